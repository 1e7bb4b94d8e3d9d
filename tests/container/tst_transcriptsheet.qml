import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview

// The transcript sheet of the conversation options: a spinner while the
// transcript downloads, then the document in the attachment viewer, whose
// Done closes the sheet.
Item {
    id: window
    width: 400
    height: 720
    visible: true

    OrivexChatPreview {
        id: preview
        sessionId: "preview-session"
        script: ["Summarise case 00042", "A refund is pending approval."]
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: Component {
            ConversationUIContainer {
                viewModel: preview.viewModel
            }
        }
    }

    TestCase {
        name: "TranscriptSheet"
        when: windowShown && preview.ready

        function test_downloadedTranscriptOpensInTheViewer() {
            const options = preview.viewModel.optionsViewModel
            const sheet = findChild(loader.item, "orivex_transcript_sheet")
            verify(sheet)
            verify(!sheet.visible)
            options.downloadTranscript()
            tryCompare(sheet, "opened", true)
            const viewer = findChild(sheet.contentItem, "orivex_transcript_viewer")
            tryVerify(() => viewer.item !== null, 20000)
            verify(!findChild(sheet.contentItem, "orivex_transcript_progress").visible)
            verify(!findChild(sheet.contentItem, "orivex_transcript_unavailable").visible)
            const title = findChild(viewer.item, "orivex_attachment_modal_title")
            compare(title.text, options.transcriptFileName)
            verify(title.text.endsWith(".pdf"))

            mouseClick(findChild(viewer.item, "orivex_attachment_modal_done"))
            tryCompare(sheet, "visible", false)
            compare(options.showTranscriptSheet, false)
        }

        // The transcript viewer takes the keys as it shows: Ctrl+plus,
        // Ctrl+minus and Ctrl+0 zoom without a click on it first.
        function test_transcriptViewerTakesTheKeys() {
            const options = preview.viewModel.optionsViewModel
            const sheet = findChild(loader.item, "orivex_transcript_sheet")
            mouseClick(findChild(loader.item, "marvaneMessage"))
            options.downloadTranscript()
            tryCompare(sheet, "opened", true)
            const viewer = findChild(sheet.contentItem, "orivex_transcript_viewer")
            tryVerify(() => viewer.item !== null, 20000)
            const view = findChild(viewer.item, "orivex_pdf_view")
            verify(view)
            tryVerify(() => view.count > 0, 20000)
            tryVerify(() => window.Window.activeFocusItem === view.parent, 5000,
                      "the viewer has not the keyboard: " + window.Window.activeFocusItem)
            keyClick(Qt.Key_Plus, Qt.ControlModifier)
            compare(view.renderScale, 1.25)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            compare(view.renderScale, 1)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            compare(view.renderScale, 0.8)
            keyClick(Qt.Key_0, Qt.ControlModifier)
            compare(view.renderScale, 1)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }
    }
}
