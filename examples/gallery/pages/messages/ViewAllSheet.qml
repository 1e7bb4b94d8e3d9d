import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// The view-all sheet of an answer with two lists: the list that came on
// screen last, in full, under the form's title.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: 640
    color: Theme.palette.surface1
    property bool ready: false

    function row(text) {
        return { definition: "marvane/markdown", properties: { value: text } }
    }

    MessageRowPreview {
        id: answer
        text: "Here are your accounts and open opportunities."
        components: [
            { definition: "marvane/list", properties: {}, subComponents: [
                page.row("**Acme** Corporation, Seattle"), page.row("**Globex**, Portland")] },
            { definition: "marvane/list", properties: {}, subComponents: [
                page.row("**Acme** renewal, $120,000"), page.row("**Globex** expansion, $48,500"),
                page.row("**Initech** pilot, $12,000"), page.row("**Umbrella** upgrade, $86,000")] }
        ]
        actions: [{ type: "viewAll", label: "View all" }]
    }
    ChatListRow {
        y: Theme.spacing4
        width: parent.width
        viewModel: answer.viewModel
        kind: answer.kind
        rowId: answer.rowId
    }
    Component.onCompleted: answer.viewModel.formData.setValue("orivexModalTitle", "Open Opportunities")
    // Opened once the page is in its window, as a tap would.
    Timer { interval: 50; running: true; onTriggered: answer.viewModel.presentation.sheetPresented = true }
    Timer { interval: 600; running: true; onTriggered: page.ready = true }
}
