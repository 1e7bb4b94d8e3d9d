import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// A finished answer: Markdown with inline citation links, the citations
// card, action buttons and the like, dislike and copy row.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    readonly property string answerText: "Here is where **Acme** stands:\n\n1. Renewal is *in negotiation*\n"
                                         + "2. Quote sent on Monday\n\n"
                                         + "See the [account plan](https://example.test/acme) for details."

    MessageRowPreview {
        id: answer
        text: page.answerText
        properties: ({ feedbackId: "fb-1" })
        citations: [
            { value: "https://example.test/renewals", label: "Renewal playbook", inline: [page.answerText.indexOf(":")] },
            { value: "https://example.test/quote", label: "Quote Q-1042", inline: [page.answerText.indexOf(" on Monday")] }
        ]
        actions: [
            { type: "copy", label: "Copy" },
            { type: "confirm", label: "Send follow-up" },
            { type: "cancel", label: "Not now" }
        ]
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        ChatListRow {
            width: parent.width
            viewModel: answer.viewModel
            kind: answer.kind
            rowId: answer.rowId
            selectedAgentName: "Sales Agent"
            buttonAlignment: answer.buttonAlignment
            buttonStyle: answer.buttonStyle
        }
    }
}
