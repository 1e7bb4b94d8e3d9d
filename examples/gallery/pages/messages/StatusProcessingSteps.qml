import QtQuick
import Orivex.Theme
import Orivex.Messages

// The processing entry: the four stages with the first three done, and the
// single-step variant after a reset.
Rectangle {
    property bool ready: false

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surface1

    Timer { interval: 600; running: true; onTriggered: parent.ready = true }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 24
        ConversationUIResponseProcessing {
            width: column.width
            stageDuration: 0
            finishingStageDuration: 60
        }
        ConversationUIResponseProcessing {
            width: column.width
            sessionReset: true
        }
    }
}
