import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// An answer while the agent works: first its processing stage with the
// sparkle stars, then the text as it streams in (no utility row yet).
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    MessageRowPreview {
        id: working
        state: "processing"
        hasText: false
        statusText: Theme.localized("QX_PROCESSING_ANALYZING")
    }
    MessageRowPreview {
        id: streaming
        state: "streaming"
        text: "Acme's renewal is **in negotiation**. The last activity was a call with"
        components: [{ definition: "marvane/richText", properties: { value: "Acme's renewal is in negotiation." } }]
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing6
        ChatListRow { width: parent.width; viewModel: working.viewModel; kind: working.kind; selectedAgentName: "Sales Agent" }
        ChatListRow { width: parent.width; viewModel: streaming.viewModel; kind: streaming.kind; selectedAgentName: "Sales Agent" }
    }
}
