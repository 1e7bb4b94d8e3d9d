import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A 64 px round control of the voice screen: filled surfaceContainer1,
// surfaceContainer3 while held down, outlined in onSurface3.
AbstractButton {
    id: root

    property string iconName

    implicitWidth: 64
    implicitHeight: 64
    Accessible.role: Accessible.Button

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
