import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A 44 x 44 icon button of the media navigation bars.
KeyboardButton {
    id: root

    property string iconName
    property color iconColor: Theme.palette.accent1

    implicitWidth: 44
    implicitHeight: 44
    focusRadius: Theme.radiusBorder2

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 20
            color: root.iconColor
            opacity: root.pressed ? 0.6 : 1
        }
    }
}
