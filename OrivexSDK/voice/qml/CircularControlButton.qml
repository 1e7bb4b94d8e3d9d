import QtQuick
import Orivex.Theme

// A 64 px round control of the voice screen: filled surfaceContainer1,
// surfaceContainer3 while held down, outlined in onSurface3.
KeyboardButton {
    id: root

    property string iconName

    implicitWidth: 64
    implicitHeight: 64
    focusRadius: width / 2

    background: Rectangle {
        radius: width / 2
        color: root.pressed ? Theme.palette.surfaceContainer3 : Theme.palette.surfaceContainer1
        border.width: 1
        border.color: Theme.palette.onSurface3
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 24
            color: Theme.palette.onSurface3
        }
    }
}
