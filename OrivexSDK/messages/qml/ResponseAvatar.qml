import QtQuick
import Orivex.Theme

// The 32-point picture beside an answer: the agent's sparkle on an accent
// square, or a person glyph for a human representative.
Rectangle {
    id: root

    property bool isHumanAgent: false

    width: 32
    height: 32
    radius: 8
    color: root.isHumanAgent ? Theme.palette.accent4 : Theme.palette.accent3
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        visible: !root.isHumanAgent
        text: "\u2726"
        color: Theme.palette.accent1
        font.pixelSize: 18
        font.family: Theme.bodyScale2Regular.family
    }
    Icon {
        anchors.centerIn: parent
        visible: root.isHumanAgent
        name: "utility/user"
        size: 20
        color: Theme.palette.accent3
    }
}
