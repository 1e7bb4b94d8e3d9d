import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The text input of a messaging-channel form field: a bordered, rounded box
// whose border shows the error state and whose fill the read-only state. The
// option menu and the date input repeat this frame (FormFieldBox). The
// focus ring marks it while it has the keyboard.
TextField {
    id: root

    property bool hasError: false
    property bool isReadOnly: false

    font.family: Theme.fontFamily
    font.pixelSize: 13
    topPadding: 10
    bottomPadding: 10
    leftPadding: 12
    rightPadding: 32
    color: root.isReadOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
    placeholderTextColor: Theme.palette.onSurface3
    selectByMouse: true
    enabled: !root.isReadOnly

    background: Rectangle {
        implicitHeight: 32
        radius: Theme.radiusBorder1
        color: root.isReadOnly ? Theme.palette.onDisabled2 : Theme.palette.surface1
        border.width: 1
        border.color: root.hasError ? Theme.palette.error1 : Theme.palette.onSurface3
    }

    FocusRing { controlRadius: Theme.radiusBorder1 }
}
