import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The conversation's transcript, downloaded from the options, in the
// attachment viewer.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        sessionId: "preview-session"
        script: ["Summarise case 00042", "The customer was charged twice in March; a refund is pending approval."]
        onReadyChanged: if (ready) preview.viewModel.optionsViewModel.downloadTranscript()
    }

    Connections {
        target: preview.viewModel ? preview.viewModel.optionsViewModel : null
        function onTranscriptStateChanged() {
            if (preview.viewModel.optionsViewModel.transcriptAttachmentViewModel !== null)
                settle.start()
        }
    }

    // The viewer draws the document's first page.
    Timer {
        id: settle
        interval: 800
        onTriggered: page.ready = true
    }

    Loader {
        id: chat
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
        }
    }
}
