import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview

// An attachment picked in the chat: its preview appears in the input bar,
// the list above gives it room, and no layout of the screen loops over it
// (the QML engine's binding-loop warning fails the test).
Item {
    id: window
    width: 400
    height: 700
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["Hi", "Hello there."]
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
        name: "AttachmentPreview"
        when: windowShown && preview.ready
        visible: true

        function init() {
            failOnWarning(/Binding loop/)
            failOnWarning(/depends on non-NOTIFYable/)
        }

        function test_previewsAppearWithoutLoops() {
            const list = findChild(loader.item, "orivex_message_list")
            tryVerify(() => list !== null && list.count > 0, 20000)
            const listHeight = list.height
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg"))
            tryVerify(() => attachments.image.present, 10000)
            // The input bar grew with the preview; the list gave up the room.
            tryVerify(() => list.height < listHeight - 40, 10000)
            attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
            tryVerify(() => attachments.pdf.present, 10000)
            const withBoth = list.height
            attachments.removeImage()
            tryVerify(() => list.height > withBoth, 10000)
            attachments.clearAttachments()
            tryCompare(list, "height", listHeight, 10000)
        }

        function field() { return findChild(loader.item, "marvaneMessage") }
        function focused() { return window.Window.activeFocusItem }

        // Return or Space on a preview's remove button removes it; the
        // button goes with it, and the keyboard goes to the message field,
        // where what is typed next arrives.
        function test_removedPreviewLeavesTheKeyboardWithTheField_data() {
            return [
                { tag: "photo by return", remove: "orivex_image_preview_remove", key: Qt.Key_Return,
                  present: a => a.image.present },
                { tag: "pdf by space", remove: "orivex_pdf_preview_remove", key: Qt.Key_Space,
                  present: a => a.pdf.present }
            ]
        }
        function test_removedPreviewLeavesTheKeyboardWithTheField(data) {
            const list = findChild(loader.item, "orivex_message_list")
            const listHeight = list.height
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg"))
            attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
            tryVerify(() => attachments.image.present && attachments.pdf.present, 10000)
            mouseClick(field())
            const remove = findChild(loader.item, data.remove)
            remove.forceActiveFocus(Qt.BacktabFocusReason)
            verify(remove.activeFocus)
            keyClick(data.key)
            tryVerify(() => !data.present(attachments), 5000)
            verify(field().activeFocus, "the keyboard went to " + focused())
            keyClick(Qt.Key_C)
            compare(field().text, "c")
            field().text = ""
            attachments.clearAttachments()
            tryCompare(list, "height", listHeight, 10000)
        }

        // The PDF viewer of a pending attachment takes the keys as it
        // opens: Ctrl+plus, Ctrl+minus and Ctrl+0 zoom at once, no click
        // on the viewer first; Escape or Done closes it.
        function test_pdfViewerTakesTheKeysAsItOpens() {
            const list = findChild(loader.item, "orivex_message_list")
            const listHeight = list.height
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
            tryVerify(() => attachments.pdf.present && attachments.pdf.ready, 10000)
            mouseClick(field())
            mouseClick(findChild(loader.item, "orivex_pdf_preview"), 20, 10)
            let viewer = null
            tryVerify(() => (viewer = findChild(window, "pendingPdfViewer")) !== null && viewer.visible, 10000)
            const view = findChild(viewer, "orivex_pdf_view")
            tryVerify(() => view.count > 0, 10000)
            tryVerify(() => focused() !== null && view.parent === focused(), 5000,
                      "the viewer has not the keyboard: " + focused())
            keyClick(Qt.Key_Plus, Qt.ControlModifier)
            compare(view.renderScale, 1.25)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            compare(view.renderScale, 0.8)
            keyClick(Qt.Key_0, Qt.ControlModifier)
            compare(view.renderScale, 1)
            mouseClick(findChild(viewer, "orivex_pdf_done"))
            tryVerify(() => findChild(window, "pendingPdfViewer") === null, 5000)
            attachments.clearAttachments()
            tryCompare(list, "height", listHeight, 10000)
        }
    }
}
