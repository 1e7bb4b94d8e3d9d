import QtQuick
import Orivex.Theme

// The frame shared by the form's option menu and date input: the text field's
// box with a leading text (`text`) and a trailing icon. A tap, Return or Space
// emits `tapped`; read-only, it is neither a tap target nor a keyboard stop.
KeyboardButton {
    id: root

    property color textColor: Theme.palette.onSurface1
    property string iconName: ""
    property color iconColor: Theme.palette.onSurface3
    property bool hasError: false
    property bool isReadOnly: false

    signal tapped()

    implicitWidth: 240
    implicitHeight: 36
    enabled: !root.isReadOnly
    focusRadius: Theme.radiusBorder1
    onClicked: root.tapped()

    background: Rectangle {
        radius: Theme.radiusBorder1
        color: root.isReadOnly ? Theme.palette.onDisabled2 : Theme.palette.surface1
        border.width: 1
        border.color: root.hasError ? Theme.palette.error1 : Theme.palette.onSurface3
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: icon.left
        anchors.rightMargin: Theme.spacing2
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: root.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    Icon {
        id: icon
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconName
        size: 16
        color: root.iconColor
        visible: root.iconName !== ""
    }
}
