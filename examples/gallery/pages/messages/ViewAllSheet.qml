import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// The view-all sheet of an answer: the full list under the form's title.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: 640
    color: Theme.palette.surface1
    property bool ready: false

    MessageRowPreview {
        id: answer
        text: "Here are your open opportunities."
    }
    ChatListRow {
        y: Theme.spacing4
        width: parent.width
        viewModel: answer.viewModel
        kind: answer.kind
        rowId: answer.rowId
    }
    Component {
        id: fullList
        Column {
            spacing: Theme.spacing3
            Repeater {
                model: ["Acme renewal - $120,000", "Globex expansion - $48,500", "Initech pilot - $12,000",
                        "Umbrella upgrade - $86,000"]
                delegate: Text {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScaleBaseRegular
                }
            }
        }
    }
    Component.onCompleted: {
        answer.viewModel.formData.setValue("orivexModalTitle", "Open Opportunities")
        answer.viewModel.formData.contentForSheet = fullList
    }
    // Opened once the page is in its window, as a tap would.
    Timer { interval: 50; running: true; onTriggered: answer.viewModel.presentation.sheetPresented = true }
    Timer { interval: 600; running: true; onTriggered: page.ready = true }
}
