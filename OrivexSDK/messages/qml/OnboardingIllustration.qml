import QtQuick
import Orivex.Theme

// The kit's illustration of the status screens: an agent's reply beside a
// user's question on a soft accent disc. Drawn, so it scales without loss;
// hidden from assistive technology.
Item {
    id: root

    implicitWidth: 250
    implicitHeight: 180
    Accessible.ignored: true

    Item {
        // Designed at 250 x 180, scaled to fit with the aspect kept.
        readonly property real factor: Math.min(root.width / 250, root.height / 180)
        width: 250
        height: 180
        anchors.centerIn: parent
        scale: factor
        Rectangle {
            x: 45
            y: 10
            width: 160
            height: 160
            radius: 80
            antialiasing: true
            color: Theme.palette.accentContainer1
            opacity: Theme.dark ? 0.35 : 1
        }
        Rectangle {
            x: 20
            y: 40
            width: 140
            height: 52
            radius: 16
            antialiasing: true
            color: Theme.palette.surface1
            border.color: Theme.palette.border1
            Text {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2726"
                color: Theme.palette.accent1
                font.pixelSize: 22
                font.family: Theme.fontFamily
            }
            Column {
                x: 44
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle { width: 80; height: 7; radius: 3.5; color: Theme.palette.onSurface3 }
                Rectangle { width: 56; height: 7; radius: 3.5; color: Theme.palette.border1 }
            }
        }
        Rectangle {
            x: 100
            y: 104
            width: 130
            height: 44
            radius: 16
            antialiasing: true
            color: Theme.palette.accent1
            Column {
                anchors.centerIn: parent
                spacing: 6
                Rectangle { width: 86; height: 7; radius: 3.5; color: Theme.palette.onAccent1; opacity: 0.9 }
                Rectangle { width: 60; height: 7; radius: 3.5; color: Theme.palette.onAccent1; opacity: 0.6 }
            }
        }
    }
}
