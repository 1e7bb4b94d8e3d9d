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
    }
}
