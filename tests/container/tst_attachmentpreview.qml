import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import "../support/qml/KeyboardReach.js" as KeyboardReach

// An attachment picked in the chat: its preview appears in the input bar,
// the list above gives it room, and no layout of the screen loops over it
// (the QML engine's binding-loop warning fails the test); a picked PDF's
// viewer is read and zoomed by keys.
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
        id: testCase
        name: "AttachmentPreview"
        when: windowShown && preview.ready
        visible: true

        function init() {
            failOnWarning(/Binding loop/)
            failOnWarning(/depends on non-NOTIFYable/)
        }
        // A test that failed midway leaves no viewer open and nothing
        // attached for the next one.
        function cleanup() {
            const cover = findChild(loader.item, "attachmentViewerCover")
            if (cover)
                cover.close()
            tryVerify(() => findChild(window, "pendingPdfViewer") === null, 5000)
            if (field())
                field().forceActiveFocus()
            const attachments = preview.viewModel.multiModalViewModel
            attachments.clearAttachments()
            tryVerify(() => !attachments.pdf.present && !attachments.image.present, 5000)
            waitForRendering(loader.item)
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
            // The tile is tapped once it stands where it shows: on a busy
            // machine the bar above the field may still be making room.
            const tile = findChild(loader.item, "orivex_pdf_preview")
            KeyboardReach.settleGeometry(testCase, tile)
            mouseClick(tile, 20, 10)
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

        // A picked PDF of six pages opened from its preview by keyboard.
        function openSixPages() {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.pickDocument(Qt.resolvedUrl("../media/fixtures/six-pages.pdf"))
            tryVerify(() => attachments.pdf.present && attachments.pdf.ready, 10000)
            const tile = findChild(loader.item, "orivex_pdf_preview")
            tile.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            let viewer = null
            tryVerify(() => (viewer = findChild(window, "pendingPdfViewer")) !== null && viewer.visible, 10000)
            const view = findChild(viewer, "orivex_pdf_view")
            tryCompare(view, "count", 6, 10000)
            tryVerify(() => focused() !== null && view.parent === focused(), 5000,
                      "the viewer has not the keyboard: " + focused())
            return { viewer: viewer, view: view }
        }
        function closeViewer() {
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(window, "pendingPdfViewer") === null, 5000)
            compare(focused(), findChild(loader.item, "orivex_pdf_preview"))
            field().forceActiveFocus()
            preview.viewModel.multiModalViewModel.clearAttachments()
        }
        // Where page `index` lies in the view: { top, bottom }, or null while
        // the list has not made it.
        function pageIn(opened, index) {
            const page = findChild(opened.view, "orivex_pdf_page_" + index)
            if (!page)
                return null
            const top = page.mapToItem(opened.view, 0, 0).y
            return { top: top, bottom: top + page.height }
        }
        function lastPageEndShows(opened) {
            const page = pageIn(opened, 5)
            return page !== null && page.bottom <= opened.view.height + 0.5 && page.bottom > 0
        }

        // The pages are read to the last one by keys alone, each press
        // moving on, and back to the first with the opposite key.
        function test_pdfViewerScrollsByKeys_data() {
            return [
                { tag: "Page Down, Page Up", forward: Qt.Key_PageDown, back: Qt.Key_PageUp, paged: true },
                { tag: "Space, Shift+Space", forward: Qt.Key_Space, back: Qt.Key_Space, backModifiers: Qt.ShiftModifier,
                  paged: true },
                { tag: "Down, Up", forward: Qt.Key_Down, back: Qt.Key_Up, paged: true },
                { tag: "End, Home", forward: Qt.Key_End, back: Qt.Key_Home },
                { tag: "Ctrl+End, Ctrl+Home", forward: Qt.Key_End, back: Qt.Key_Home, modifiers: Qt.ControlModifier,
                  backModifiers: Qt.ControlModifier }
            ]
        }
        function test_pdfViewerScrollsByKeys(data) {
            const opened = openSixPages()
            const view = opened.view
            const top = view.contentY
            verify(!lastPageEndShows(opened))
            let presses = 0
            while (!lastPageEndShows(opened)) {
                const before = view.contentY
                keyClick(data.forward, data.modifiers || Qt.NoModifier)
                ++presses
                verify(view.contentY > before, "press " + presses + " moved nothing from " + before)
                // Less than the view's height: nothing is passed unseen.
                if (data.paged)
                    verify(view.contentY - before < view.height, "press " + presses + " skipped a part")
                verify(presses < 200, "the last page never came into view")
            }
            // At the end the forward key moves no further.
            const end = view.contentY
            keyClick(data.forward, data.modifiers || Qt.NoModifier)
            compare(view.contentY, end)
            while (view.contentY > top) {
                const before = view.contentY
                keyClick(data.back, data.backModifiers || Qt.NoModifier)
                verify(view.contentY < before, "the way back stopped at " + before)
            }
            compare(view.contentY, top)
            const first = pageIn(opened, 0)
            verify(first !== null && first.top >= 0)
            closeViewer()
        }

        // A page zoomed wider than the view is panned by Left and Right to
        // its cut-off edges; at the fitted width they move nothing.
        function test_pdfViewerPansAZoomedPageByKeys() {
            const opened = openSixPages()
            const view = opened.view
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(view.contentX, view.originX)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Plus, Qt.ControlModifier)
            verify(view.contentWidth > view.width * 2)
            const rightEdge = view.originX + view.contentWidth - view.width
            let presses = 0
            while (view.contentX < rightEdge) {
                const before = view.contentX
                keyClick(Qt.Key_Right)
                verify(view.contentX > before, "Right moved nothing from " + before)
                verify(++presses < 200)
            }
            compare(view.contentX, rightEdge)
            const page = findChild(view, "orivex_pdf_page_0")
            compare(page.mapToItem(view, page.width, 0).x, view.width)
            while (view.contentX > view.originX) {
                const before = view.contentX
                keyClick(Qt.Key_Left)
                verify(view.contentX < before, "Left moved nothing from " + before)
            }
            // The zoomed page scrolls down as well.
            const y = view.contentY
            keyClick(Qt.Key_PageDown)
            verify(view.contentY > y)
            closeViewer()
        }
    }
}
