import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// Chat rows whose components are drawn through the rows' own view provider:
// a failed answer's error bubble, the processing stages, a reset, the status
// line, a list of three of five rows, an attachment tile and a form link.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    property bool ready: false
    Timer { interval: 600; running: true; onTriggered: parent.ready = true }

    MessageRowPreview {
        id: error
        hasText: false
        components: [{ definition: "marvane/chatResponseError",
                       properties: { error: "Something went wrong while answering. Try again in a moment." } }]
    }
    MessageRowPreview {
        id: processing
        hasText: false
        components: [{ definition: "marvane/chatResponseProcessing", properties: {} }]
    }
    MessageRowPreview {
        id: reset
        hasText: false
        components: [{ definition: "marvane/chatReset", properties: {} }]
    }
    MessageRowPreview {
        id: status
        hasText: false
        components: [{ definition: "marvane/chatResponseStatus", properties: { text: "Checking the renewal dates" } }]
    }
    MessageRowPreview {
        id: list
        hasText: false
        components: [{ definition: "marvane/list", properties: {}, subComponents: [
            { definition: "marvane/markdown", properties: { value: "**Acme** renewal, in negotiation" } },
            { definition: "marvane/markdown", properties: { value: "**Globex** expansion, proposal sent" } },
            { definition: "marvane/markdown", properties: { value: "**Initech** upgrade, closed won" } },
            { definition: "marvane/markdown", properties: { value: "**Umbrella** pilot" } },
            { definition: "marvane/markdown", properties: { value: "**Hooli** trial" } }
        ] }]
        actions: [{ type: "viewAll", label: "View all" }]
    }
    MessageRowPreview {
        id: attachment
        hasText: false
        components: [{ definition: "marvane/attachment", properties: {
            url: "https://files.example/q3-forecast.csv", name: "q3-forecast.csv", mimeType: "text/csv" } }]
    }
    MessageRowPreview {
        id: formLink
        hasText: false
        components: [{ definition: "marvane/formLink", properties: { form: {
            type: "secure", fields: [], secureFormMetadata: { formTitle: { title: "Secure payment details" } } } } }]
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing4
        Repeater {
            model: [error, processing, reset, status, list, attachment, formLink]
            delegate: ChatListRow {
                required property var modelData
                width: column.width
                viewModel: modelData.viewModel
                kind: modelData.kind
                rowId: modelData.rowId
                selectedAgentName: "Sales Agent"
                buttonAlignment: modelData.buttonAlignment
                buttonStyle: modelData.buttonStyle
            }
        }
    }
}
