import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// A disliked answer with its reason form open over the chat.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: 720
    color: Theme.palette.surface1
    property bool ready: false

    MessageRowPreview {
        id: answer
        text: "The renewal closes on **March 3**."
        properties: ({ feedbackId: "fb-1" })
    }
    ChatListRow {
        id: row
        y: Theme.spacing4
        width: parent.width
        viewModel: answer.viewModel
        kind: answer.kind
        rowId: answer.rowId
    }
    // Opened once the page is in its window, as a tap would.
    Timer { interval: 50; running: true; onTriggered: answer.viewModel.feedback.feedbackPresented = true }
    Timer { interval: 600; running: true; onTriggered: page.ready = true }
}
