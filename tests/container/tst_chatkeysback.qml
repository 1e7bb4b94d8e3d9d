import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// A reader scrolled up in a long chat, the message field holding the
// keyboard, opens a sent picture's viewer, an answer's reason form or
// reaches the toast, and closes it: the keyboard goes back to the field
// and the list stays where the reader left it. A click into the field, or
// Tab into it, still brings the newest message into view.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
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
        name: "ChatKeysBack"
        when: windowShown && preview.ready
        visible: true

        readonly property string longAnswer: "Acme has four open cases. The billing case was charged twice in March and its refund waits for approval. Two users are locked out after the change of sign-in. A request asks for dashboards as PDF files. The last import left duplicate contacts. The billing case is the oldest and close to its deadline."

        // How often the chat was asked for its newest message.
        property int scrollRequests: 0

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function chatColumn() { return list().parent }
        function fieldTimer() { return findChild(container(), "orivex_field_scroll_timer") }
        function focused() { return window.Window.activeFocusItem }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        function shownPopups() {
            return Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && String(item).startsWith("QQuickPopupItem"))
        }

        function ask(utterance, queue) {
            const before = list().count
            queue()
            preview.viewModel.submitUtterance(utterance)
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }
        function sendPicture(text) {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg"))
            tryVerify(() => attachments.hasAttachments && !attachments.isPreparingAttachment, 10000)
            const before = list().count
            preview.queueAnswer("Thanks, I have it.")
            container().inputActions.handleUserInput(attachments.submit(text))
            attachments.clearAttachments()
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }

        // A chat several screens long: answers, the sent picture, more
        // answers below it.
        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
            for (let i = 0; i < 3; ++i)
                ask("What about Acme? " + i, () => preview.queueInform({ message: longAnswer, rated: true }))
            sendPicture("Here is the photo")
            for (let i = 0; i < 4; ++i)
                ask("And the cases? " + i, () => preview.queueAnswer(longAnswer))
            preview.viewModel.scrollToBottomChanged.connect(() => {
                if (preview.viewModel.scrollToBottom)
                    ++testCase.scrollRequests
            })
        }

        // No popup open, the keyboard in the message field and the list at
        // rest by its newest message before each test.
        function init() {
            verify(shownPopups().length === 0, "a popup is still open")
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            tryVerify(() => !fieldTimer().running && !chatColumn().scrolling, 5000)
        }

        function cleanup() {
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => shownPopups().length < i + 1 || !shownPopups()[0].visible, 1000)
            }
            const toast = findChild(container(), "orivexToast")
            if (toast.visible)
                toast.isPresented = false
            tryVerify(() => shownPopups().length === 0 && !toast.visible)
        }

        function rowWith(name, accept) {
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                if (row && itemIn(row, name, accept) !== null)
                    return i
            }
            return -1
        }
        function itemIn(row, name, accept) {
            if (row.objectName === name && row.visible && (!accept || accept(row)))
                return row
            for (const child of Array.from(row.children)) {
                const found = itemIn(child, name, accept)
                if (found !== null)
                    return found
            }
            return null
        }
        function newestInView() {
            const item = list().itemAtIndex(list().count - 1)
            return item !== null && item.y < list().contentY + list().height
                   && item.y + item.height > list().contentY
        }

        // Page Up from the message field until the item named `name` of
        // row `index` shows, as a reader moves the list; the field keeps the
        // keyboard and the newest message is out of view. Returns the item.
        function scrollUpTo(index, name) {
            list().positionViewAtEnd()
            tryVerify(() => !chatColumn().scrolling)
            const target = () => {
                const row = list().itemAtIndex(index)
                return row !== null ? itemIn(row, name) : null
            }
            const shown = () => {
                const item = target()
                if (item === null)
                    return false
                const centre = item.mapToItem(list(), item.width / 2, item.height / 2)
                return centre.y > 10 && centre.y < list().height - 10
            }
            for (let i = 0; i < 40 && !shown(); ++i) {
                keyClick(Qt.Key_PageUp)
                tryVerify(() => !chatColumn().scrolling)
            }
            verify(shown(), name + " of row " + index + " never came into view")
            verify(field().activeFocus, "the keyboard left the field: " + focused())
            verify(!newestInView(), "the newest message still shows")
            return target()
        }

        // The keyboard is back in the field and the list has not moved: no
        // request for the newest message was made as it came back (the
        // field makes it as it takes the keyboard, 0.5 s later), none is
        // pending.
        function checkStayed(contentY, requests, what) {
            tryVerify(() => field().activeFocus, 5000, what + ": the keyboard is on " + focused())
            verify(!fieldTimer().running, what + ": the field asks for the newest message")
            compare(scrollRequests, requests, what + ": the chat was asked for the newest message")
            verify(!chatColumn().scrolling, what + ": the list scrolls")
            compare(list().contentY, contentY, what + ": the list moved")
            verify(!newestInView(), what + ": the newest message shows")
            // A letter typed next lands in the field.
            field().text = ""
            keyClick(Qt.Key_K)
            compare(field().text, "k", what + ": the key typed next was lost")
            field().text = ""
            verify(!fieldTimer().running)
            compare(list().contentY, contentY, what + ": the list moved as a key was typed")
        }

        // A sent picture's viewer, opened by a tap and closed by Escape or
        // its close button, a few times over; an answer's reason form,
        // opened by a tap on its dislike, closed by Escape; the toast,
        // reached by key from the field, closed by Return on its close
        // glyph or by its time-out.
        function test_listStaysAsTheKeyboardComesBack_data() {
            return [
                { tag: "picture viewer, Escape", what: "viewer", close: "Escape" },
                { tag: "picture viewer, its close button", what: "viewer", close: "orivex_close_image_preview_button" },
                { tag: "reason form, Escape", what: "reason form", close: "Escape" },
                { tag: "toast, Return on its close glyph", what: "toast", close: "Return" },
                { tag: "toast, time-out", what: "toast", close: "time-out" }
            ]
        }
        function test_listStaysAsTheKeyboardComesBack(data) {
            if (data.what === "viewer") {
                const index = rowWith("orivex_image")
                verify(index >= 0 && index < list().count - 4, "no sent picture above the newest answers")
                for (let attempt = 0; attempt < 3; ++attempt) {
                    const picture = scrollUpTo(index, "orivex_image")
                    const contentY = list().contentY
                    const requests = scrollRequests
                    mouseClick(picture)
                    let viewer = null
                    tryVerify(() => (viewer = shownPopups().find(p => findChild(p, "orivex_image_preview") !== null)) !== undefined,
                              10000, "the viewer did not open")
                    tryVerify(() => isInside(focused(), viewer), 5000, "the keyboard is not in the viewer: " + focused())
                    if (data.close === "Escape")
                        keyClick(Qt.Key_Escape)
                    else
                        mouseClick(findChild(viewer, data.close))
                    tryVerify(() => !viewer.visible, 5000, "the viewer did not close")
                    checkStayed(contentY, requests, data.tag + " #" + attempt)
                }
                return
            }
            if (data.what === "reason form") {
                const index = rowWith("response_dislike_button")
                verify(index >= 0 && index < list().count - 2, "no answer to dislike above the newest")
                const dislike = scrollUpTo(index, "response_dislike_button")
                const contentY = list().contentY
                const requests = scrollRequests
                mouseClick(dislike)
                let sheet = null
                tryVerify(() => (sheet = shownPopups().find(p => findChild(p, "feedbackForm") !== null)) !== undefined,
                          10000, "the reason form did not open")
                tryVerify(() => isInside(focused(), sheet), 5000, "the keyboard is not in the form: " + focused())
                keyClick(Qt.Key_Escape)
                tryVerify(() => !sheet.visible, 5000, "the reason form did not close")
                checkStayed(contentY, requests, data.tag)
                return
            }
            scrollUpTo(rowWith("orivex_image"), "orivex_image")
            const contentY = list().contentY
            const requests = scrollRequests
            const toast = findChild(container(), "orivexToast")
            toast.handler.show(ToastStyle.Success, "Copied")
            tryVerify(() => toast.visible)
            const close = findChild(toast, "toastClose")
            close.forceActiveFocus(Qt.TabFocusReason)
            verify(close.activeFocus)
            if (data.close === "Return")
                keyClick(Qt.Key_Return)
            tryVerify(() => !toast.visible, 10000, "the toast did not close")
            checkStayed(contentY, requests, data.tag)
        }

        // The reader's own act still brings the newest message: a click
        // into the field, Shift+Tab into it from the stop after it.
        function test_newestComesWithTheFieldTaken_data() {
            return [
                { tag: "click into the field", by: "click" },
                { tag: "Shift+Tab into the field", by: "Shift+Tab" },
                { tag: "click into the field a viewer gave the keyboard back to", by: "click", after: "viewer" }
            ]
        }
        function test_newestComesWithTheFieldTaken(data) {
            const picture = scrollUpTo(rowWith("orivex_image"), "orivex_image")
            const contentY = list().contentY
            const requests = scrollRequests
            if (data.after === "viewer") {
                // The viewer closes and hands the keyboard back to the
                // field, which moves nothing; the click into the field
                // that follows is the reader's.
                mouseClick(picture)
                let viewer = null
                tryVerify(() => (viewer = shownPopups().find(p => findChild(p, "orivex_image_preview") !== null)) !== undefined,
                          10000, "the viewer did not open")
                keyClick(Qt.Key_Escape)
                tryVerify(() => !viewer.visible, 5000, "the viewer did not close")
                tryVerify(() => field().activeFocus, 5000, "the keyboard is on " + focused())
                verify(!fieldTimer().running)
                compare(list().contentY, contentY)
                mouseClick(field())
                tryCompare(testCase, "scrollRequests", requests + 1, 5000)
                tryVerify(() => !chatColumn().scrolling && newestInView(), 5000, "the newest message did not come into view")
                verify(list().contentY > contentY)
                return
            }
            // The keyboard leaves the field for the stop after it, in the
            // input bar; the list stays.
            const after = field().nextItemInFocusChain(true)
            verify(after !== null && after !== field() && !isInside(after, list()), "no stop after the field: " + after)
            after.forceActiveFocus(Qt.TabFocusReason)
            verify(!field().activeFocus)
            compare(list().contentY, contentY)
            if (data.by === "click")
                mouseClick(field())
            else
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(field().activeFocus, "the keyboard is on " + focused())
            tryCompare(testCase, "scrollRequests", requests + 1, 5000)
            tryVerify(() => !chatColumn().scrolling && newestInView(), 5000, "the newest message did not come into view")
            verify(list().contentY > contentY)
        }
    }
}
