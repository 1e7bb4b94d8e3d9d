import QtQuick
import Orivex.Theme

// One option of a radio group: the ring (filled with the dot when selected)
// and the option's header. A tap, Enter, Space or the accessibility press
// runs `select` unless the row is disabled.
Item {
    id: root

    // {"id", "header"}: one OrivexSingleSelectionListField.
    required property var item
    property bool isSelected: false
    property bool isDisabled: false

    signal select()

    QtObject {
        id: _private
        readonly property real ringSide: 20
        readonly property real dotSide: 10
        function activate() {
            if (!root.isDisabled)
                root.select()
        }
    }

    implicitWidth: 320
    implicitHeight: Math.max(ring.height, header.implicitHeight) + 2 * Theme.spacing3
    enabled: !root.isDisabled
    activeFocusOnTab: !root.isDisabled
    Accessible.role: Accessible.RadioButton
    Accessible.name: root.item ? root.item.header : ""
    Accessible.checked: root.isSelected
    Accessible.onPressAction: _private.activate()
    Keys.onReturnPressed: _private.activate()
    Keys.onEnterPressed: _private.activate()
    Keys.onSpacePressed: _private.activate()

    Rectangle {
        anchors.fill: parent
        visible: root.KeyboardFocus.visual
        color: "transparent"
        border.width: 2
        border.color: Theme.palette.accent1
        radius: Theme.radiusBorder1
    }
    Rectangle {
        id: ring
        objectName: "radio_option_ring"
        x: Theme.spacing4
        anchors.verticalCenter: parent.verticalCenter
        width: _private.ringSide
        height: _private.ringSide
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: root.isSelected ? Theme.palette.accent1 : Theme.palette.onSurface3

        Rectangle {
            objectName: "radio_option_dot"
            anchors.centerIn: parent
            width: _private.dotSide
            height: _private.dotSide
            radius: width / 2
            visible: root.isSelected
            color: Theme.palette.accent1
        }
    }
    Text {
        id: header
        objectName: "radio_option_header"
        anchors.left: ring.right
        anchors.leftMargin: Theme.spacing2
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        anchors.verticalCenter: parent.verticalCenter
        text: root.item ? root.item.header : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.isDisabled ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    TapHandler {
        onTapped: _private.activate()
    }
}
