import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A 44 x 44 icon button of the media navigation bars.
AbstractButton {
    id: root

    property string iconName
    property color iconColor: Theme.palette.accent1

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    // Tab reaches it; Space (the button's own), Return and Enter press it.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: (event) => { event.accepted = true; root.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; root.clicked() }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 20
            color: root.iconColor
            opacity: root.pressed ? 0.6 : 1
        }
    }

    FocusRing { controlRadius: Theme.radiusBorder2 }
}
