import QtQuick
import Orivex.Theme

// One pill of a button choice. A tap, Return or Space chooses it, unless it
// is disabled (then it is no keyboard stop either).
KeyboardButton {
    id: root

    required property var item
    property bool isSelected: false
    property bool isDisabled: false
    property real uniformWidth: 205

    signal tapped()

    QtObject {
        id: _private
        property bool tapAnimating: false
        readonly property color foreground: root.isSelected ? Theme.palette.onDisabled1 : Theme.palette.accent1
    }

    implicitWidth: root.uniformWidth
    implicitHeight: 37
    enabled: !root.isDisabled
    focusRadius: height / 2
    Accessible.name: root.item.title

    Timer {
        id: release
        interval: 120
        onTriggered: _private.tapAnimating = false
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        scale: _private.tapAnimating ? 0.98 : 1.0
        color: root.isSelected ? Theme.palette.disabledContainer1 : Theme.palette.surface1
        border.width: 1
        border.color: root.isSelected ? Theme.palette.onSurface2 : Theme.palette.onSurface3
        Behavior on scale { SpringAnimation { spring: 6; damping: 0.7 } }
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * Theme.spacing2)
            spacing: Theme.spacing2
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.isSelected
                name: "utility/check"
                size: 12
                color: _private.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.uniformWidth - 2 * Theme.spacing4 - (root.isSelected ? 20 : 0))
                text: root.item.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: _private.foreground
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    onClicked: {
        _private.tapAnimating = true
        release.restart()
        root.tapped()
    }
}
