import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Container
import Orivex.Preview

// The sheets, modals and viewers a row of the chat opens stay open, with
// what the reader did in them, while new answers arrive, the list scrolls on
// under them and lets their row go and makes it again, until their own
// close, Escape or action. Closed, they give the keyboard to the message
// field (what opened them went with its row), and the next key typed lands
// there.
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
        name: "ChatRowSheets"
        when: windowShown && preview.ready
        visible: true

        readonly property string longAnswer: "Acme has four open cases. The billing case was charged twice in March and its refund waits for approval. Two users are locked out after the change of sign-in. A request asks for dashboards as PDF files. The last import left duplicate contacts. The billing case is the oldest and close to its deadline."

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function chatColumn() { return list().parent }
        function focused() { return window.Window.activeFocusItem }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        function type(text) {
            for (const key of text)
                keyClick(key)
        }

        function ask(utterance, queue) {
            const before = list().count
            queue()
            preview.viewModel.submitUtterance(utterance)
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }

        // The rows whose sheets are tried, each answer with what opens one,
        // and answers below them that take the list's room.
        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
            ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.", rated: true }))
            for (let i = 0; i < 3; ++i)
                ask("And the cases? " + i, () => preview.queueAnswer(longAnswer))
        }

        // No sheet open and the keyboard in the message field, the list at
        // rest before each test.
        function init() {
            verify(!Array.from(window.Overlay.overlay.children).some(item => item.visible), "a popup is still open")
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling, 5000)
        }

        // A popup a failed test left open goes.
        function cleanup() {
            const shown = () => Array.from(window.Overlay.overlay.children).some(item => item.visible)
            for (let i = 0; i < 4 && shown(); ++i) {
                keyClick(Qt.Key_Escape)
                wait(50)
            }
            tryVerify(() => !shown())
        }

        // The index of the first row holding an item named `name` that
        // `accept` takes, or -1.
        function rowIndexWith(name, accept) {
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                const item = row ? findChild(row, name) : null
                if (item && item.visible && (!accept || accept(item)))
                    return i
            }
            return -1
        }

        // Page Up or Page Down from the message field until row `index`
        // shows whole in the list, as a reader moves it; the field keeps the
        // keyboard. Returns the row.
        function showRow(index) {
            const shown = () => {
                const row = list().itemAtIndex(index)
                if (row === null)
                    return false
                const box = row.mapToItem(list(), 0, 0)
                return box.y >= 0 && box.y + row.height <= list().height
            }
            for (let i = 0; i < 40 && !shown(); ++i) {
                const row = list().itemAtIndex(index)
                const above = row !== null ? row.mapToItem(list(), 0, 0).y < 0
                                           : list().indexAt(list().width / 2, list().contentY + 1) > index
                keyClick(above ? Qt.Key_PageUp : Qt.Key_PageDown)
                tryVerify(() => !chatColumn().scrolling)
            }
            verify(shown(), "row " + index + " never came into view")
            verify(field().activeFocus)
            return list().itemAtIndex(index)
        }

        // Tab from the message field back through the rows (newest first)
        // until `reached()`.
        function tabBackUntil(reached, what) {
            field().forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 80 && !reached(); ++i)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(reached(), "Shift+Tab never reached " + what + ": " + focused())
        }

        function inSheet(sheet) {
            return focused() !== null && isInside(focused(), sheet.popupItem)
        }

        // ---- the cases ----------------------------------------------------

        // What each case opens: the row that holds its opener (found by the
        // opener's name), how the opener opens it, what the sheet is, what
        // the reader does in it and how it shows, and its own close.
        function opener(row, data) {
            return findChild(row, data.opener)
        }

        // The sheet of the case: { object (what was presented), popup,
        // popupItem }.
        function sheetOf(data) {
            const object = findChild(container(), data.sheet)
            if (object === null)
                return null
            const popup = object.popup !== undefined ? object.popup : object
            return { object: object, popup: popup, popupItem: popup.contentItem.parent }
        }

        function fill(sheet, data) {
            switch (data.tag) {
            case "feedback": {
                const other = findChild(sheet.popupItem, "feedback_tag_other")
                mouseClick(findChild(other, "kestrin_checkbox_box"))
                const text = findChild(sheet.popupItem, "feedback_text")
                tryVerify(() => text.visible)
                mouseClick(text)
                tryVerify(() => text.activeFocus)
                type("wrong room")
                compare(text.text, "wrong room")
                return
            }
            }
        }
        function checkFilled(sheet, data) {
            switch (data.tag) {
            case "feedback": {
                const text = findChild(sheet.popupItem, "feedback_text")
                verify(text.visible, "the reason form lost its ticked tag")
                compare(text.text, "wrong room", "the reason form lost its text")
                return
            }
            }
        }
        function closeSheet(sheet, data) {
            if (data.close === "Escape") {
                keyClick(Qt.Key_Escape)
                return
            }
            mouseClick(findChild(sheet.popupItem, data.close))
        }

        // The sheet holds the keyboard; typed text reaches nothing under it.
        function checkSheetHoldsTheKeyboard(sheet) {
            verify(sheet.popup.opened, "the sheet closed")
            verify(inSheet(sheet), "the keyboard left the sheet: " + focused())
            const text = field().text
            keyClick(Qt.Key_Q)
            keyClick(Qt.Key_Backspace)
            compare(field().text, text, "the chat under the sheet took a key")
        }

        // The list's move to a new row: the newest question at the top.
        function newestQuestionAtTop() {
            const question = list().itemAtIndex(list().count - 2)
            return question !== null && Math.abs(list().contentY - question.y) <= 1
        }

        function test_sheetOutlivesItsRow_data() {
            return [{ tag: "feedback", row: "response_dislike_button", opener: "response_dislike_button",
                      how: "tap", sheet: "feedbackSheet", close: "Escape" }]
        }
        function test_sheetOutlivesItsRow(data) {
            const index = rowIndexWith(data.row)
            verify(index >= 0 && index < list().count - 2, "no row to open the sheet from above the newest")
            const row = showRow(index)
            const from = opener(row, data)
            verify(from !== null && from.visible, "nothing opens the sheet")
            if (data.how === "tap") {
                mouseClick(from)
            } else {
                tabBackUntil(() => from.activeFocus, data.opener)
                keyClick(Qt.Key_Return)
            }
            let sheet = null
            tryVerify(() => (sheet = sheetOf(data)) !== null && sheet.popup.opened, 5000, "the sheet did not open")
            tryVerify(() => inSheet(sheet), 5000, "the keyboard is not in the sheet: " + focused())
            fill(sheet, data)
            const object = sheet.object

            // A new question and answer: the list scrolls under the sheet,
            // the newest question to the top.
            const contentY = list().contentY
            ask("Anything else?", () => preview.queueAnswer(longAnswer))
            tryVerify(() => !chatColumn().scrolling && newestQuestionAtTop(), 5000,
                      "the newest question is not at the top: view at " + list().contentY)
            verify(list().contentY > contentY, "the list stayed by the row under the sheet")
            // The list lets the row go ...
            list().positionViewAtEnd()
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the row is still made")
            sheet = sheetOf(data)
            verify(sheet !== null && sheet.object === object, "the sheet went with its row")
            checkSheetHoldsTheKeyboard(sheet)
            checkFilled(sheet, data)
            // ... and makes it again.
            list().positionViewAtIndex(index, ListView.Beginning)
            let again = null
            tryVerify(() => (again = list().itemAtIndex(index)) !== null && again !== row, 5000,
                      "the row was not made again")
            waitForRendering(list())
            sheet = sheetOf(data)
            verify(sheet !== null && sheet.object === object, "the sheet is not the one opened")
            verify(Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && item.objectName !== "").length <= 1)
            checkSheetHoldsTheKeyboard(sheet)
            checkFilled(sheet, data)

            closeSheet(sheet, data)
            tryVerify(() => !object || !sheet.popup.visible, 5000, "the sheet did not close")
            verify(field().activeFocus, "the keyboard is on " + focused())
            field().text = ""
            type("ok")
            compare(field().text, "ok", "a key typed after the sheet closed was lost")
            field().text = ""
        }
    }
}
