import QtQuick
import Orivex.Theme
import Orivex.Messages

// The pictures beside answers: the AI agent's built-in avatar and a human
// representative without a host image.
Rectangle {
    implicitWidth: 160
    implicitHeight: 64
    color: Theme.palette.surface1
    Row {
        anchors.centerIn: parent
        spacing: Theme.spacing6
        OrivexVaelinAvatar { isHumanAgent: false }
        OrivexVaelinAvatar { isHumanAgent: true }
    }
}
