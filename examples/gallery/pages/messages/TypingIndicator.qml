import QtQuick
import Orivex.Theme
import Orivex.Messages

// The three typing dots beside a representative's name.
Rectangle {
    implicitWidth: 390
    implicitHeight: 64
    color: Theme.palette.surface1

    Row {
        x: Theme.spacing4
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing2
        TypingIndicator { anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "Jordan is typing"
            textFormat: Text.PlainText
            color: Theme.palette.onSurface2
            font: Theme.bodyScale1Regular
        }
    }
}
