import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// An answer that arrived with the chat-status banner, after its roll-in.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: row.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    property bool ready: false

    MessageRowPreview {
        id: answer
        text: "I escalated the case to a specialist; they will reply here."
        showChatStatus: true
        chatStatusTitle: "A specialist joined the conversation"
    }
    ChatListRow {
        id: row
        y: Theme.spacing4
        width: parent.width
        viewModel: answer.viewModel
        kind: answer.kind
        rowId: answer.rowId
    }
    // The picture is taken once the roll has settled.
    Connections {
        target: row
        function onIsAnimatingChanged() { if (!row.isAnimating) page.ready = true }
    }
}
