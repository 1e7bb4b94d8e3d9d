import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The sheets, modals and viewers a row of the chat opens stay open, with
// what the reader did in them, while a new answer arrives, the list scrolls
// on under them to the newest question, lets their row go and makes it
// again, until their own close, Escape or action. Closed, they give the
// keyboard to the message field (what opened them went with its row), and
// the next key typed lands there.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        recordNavigation: true
        internalFlags: ["enableAudioUpload", "enableVideoUpload"]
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
        // Sends `text` with the attachment `pick` chooses, as the input bar
        // does.
        function send(text, pick) {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.isVideoUploadEnabled = true
            pick(attachments)
            tryVerify(() => attachments.hasAttachments && !attachments.isPreparingAttachment, 10000)
            const before = list().count
            preview.queueAnswer("Thanks, I have it.")
            container().inputActions.handleUserInput(attachments.submit(text))
            attachments.clearAttachments()
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }
        function account(id, name, industry) {
            return { kObjectInfo: { apiName: "Account", label: "Account" }, id: id, title: name,
                     data: { Name: { value: name }, Industry: { value: industry }, BillingCity: { value: "Seattle" } } }
        }

        // The rows whose sheets are tried, each with what opens one, and
        // answers below them that take the list's room.
        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
            ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.", rated: true }))
            ask("What did he say?", () => preview.queueInform({ message: "Something rude.", contentSafe: false }))
            ask("Which accounts in Seattle do I own?", () => preview.queueTypedValue("flarion__listType", [
                account("001Hs00002xYqZ1IAK", "Acme Corporation", "Manufacturing"),
                account("001Hs00002xYqZ2IAK", "Blue Harbor Logistics", "Transportation"),
                account("001Hs00002xYqZ3IAK", "Cedar Peak Outfitters", "Retail"),
                account("001Hs00002xYqZ4IAK", "Delta Row Farms", "Agriculture")], "Here are the accounts:"))
            ask("Show me the photo.", () => preview.queueInform({ message: "Here it is.", component: {
                definition: "marvane/attachment", properties: { url: Qt.resolvedUrl("../input/fixtures/photo.jpg").toString(),
                                                                name: "photo.jpg", mimeType: "image/jpeg" } } }))
            send("Here is the photo", a => a.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg")))
            send("The report", a => a.pickDocument(Qt.resolvedUrl("../input/fixtures/report.pdf")))
            send("The clip", a => a.pickVideoFile(Qt.resolvedUrl("../input/fixtures/clip.mp4")))
            for (let i = 0; i < 3; ++i)
                ask("And the cases? " + i, () => preview.queueAnswer(longAnswer))
        }

        // No sheet open and the keyboard in the message field, the list at
        // rest before each test.
        function init() {
            verify(shownPopups().length === 0, "a popup is still open: " + shownPopups().map(p => Array.from(p.children).map(c => String(c) + "/" + c.objectName).join(";")).join(" | "))
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling, 5000)
        }

        // A popup a failed test left open goes.
        function cleanup() {
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                wait(50)
            }
            tryVerify(() => shownPopups().length === 0)
        }

        // The index of the first row holding a shown item named `name` that
        // `accept` takes, or -1.
        function rowIndexWith(name, accept) {
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                if (row && openerIn(row, name, accept) !== null)
                    return i
            }
            return -1
        }
        function openerIn(row, name, accept) {
            const found = []
            const walk = (item) => {
                if (item.objectName === name && item.visible && (!accept || accept(item)))
                    found.push(item)
                for (const child of Array.from(item.children))
                    walk(child)
            }
            walk(row)
            return found.length > 0 ? found[0] : null
        }

        // Page Up or Page Down from the message field until row `index`
        // shows whole in the list (or fills it), as a reader moves it; the
        // field keeps the keyboard. Returns the row.
        function showRow(index) {
            const shown = () => {
                const row = list().itemAtIndex(index)
                if (row === null)
                    return false
                const box = row.mapToItem(list(), 0, 0)
                return (box.y >= 0 && box.y + row.height <= list().height)
                       || (box.y <= 0 && box.y + row.height >= list().height)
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

        // The sheet of the case: the popup that shows what the case's sheet
        // holds (`data.inside`), { popupItem }; null when none shows.
        function sheetOf(data) {
            const popupItem = shownPopups().find(item => findChild(item, data.inside) !== null)
            return popupItem ? { popupItem: popupItem } : null
        }
        function inSheet(sheet) {
            return focused() !== null && isInside(focused(), sheet.popupItem)
        }

        // What the reader does in the sheet of the case before its row goes,
        // and how the sheet shows it after; each case also keeps the control
        // the keyboard was moved to in the sheet.
        function fill(sheet, data) {
            switch (data.tag) {
            case "reason form of a dislike": {
                mouseClick(findChild(findChild(sheet.popupItem, "feedback_tag_other"), "kestrin_checkbox_box"))
                const text = findChild(sheet.popupItem, "feedback_text")
                tryVerify(() => text.visible)
                mouseClick(text)
                tryVerify(() => text.activeFocus)
                type("wrong room")
                compare(text.text, "wrong room")
                return { text: text.text }
            }
            case "date picker of a reply": {
                const days = findChild(sheet.popupItem, "calendar_days")
                tryVerify(() => days.activeFocus)
                const month = days.month
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                keyClick(Qt.Key_Return)
                verify(days.month !== month, "the month did not change")
                keyClick(Qt.Key_Tab)
                tryVerify(() => days.activeFocus)
                keyClick(Qt.Key_Right)
                return { month: days.month, day: days.Accessible.name }
            }
            default:
                keyClick(Qt.Key_Tab)
                verify(inSheet(sheet), "Tab left the sheet")
                return {}
            }
        }
        function checkFilled(sheet, data, filled) {
            switch (data.tag) {
            case "reason form of a dislike": {
                const text = findChild(sheet.popupItem, "feedback_text")
                verify(text.visible, "the reason form lost its ticked tag")
                compare(text.text, filled.text, "the reason form lost its text")
                return
            }
            case "view-all sheet": {
                // The list in full: the fourth record too.
                const cards = []
                const walk = (item) => {
                    if (item.objectName === "recordInfoView")
                        cards.push(item)
                    for (const child of Array.from(item.children))
                        walk(child)
                }
                walk(sheet.popupItem)
                compare(cards.length, 4, "the sheet does not show the list in full")
                return
            }
            case "date picker of a reply": {
                const days = findChild(sheet.popupItem, "calendar_days")
                compare(days.month, filled.month, "the picker lost its month")
                compare(days.Accessible.name, filled.day, "the picker lost its day")
                return
            }
            }
        }
        // The sheet's own close: Escape, or its control of that name.
        function closeSheet(sheet, data) {
            if (data.close === "Escape") {
                keyClick(Qt.Key_Escape)
                return
            }
            const control = findChild(sheet.popupItem, data.close)
            verify(control !== null && control.visible, "no " + data.close)
            if (data.closeBy === "Return") {
                control.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                mouseClick(control)
            }
        }

        // The sheet holds the keyboard where the reader left it; typed text
        // reaches nothing under it.
        function checkSheetHoldsTheKeyboard(sheet, at) {
            verify(sheet.popupItem.visible, "the sheet closed")
            verify(inSheet(sheet), "the keyboard left the sheet: " + focused())
            compare(focused(), at, "the keyboard moved in the sheet")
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

        readonly property var newestAnswers: ({
            "When does it start?": { message: "Pick the start date.", component: {
                definition: "marvane/datePicker", properties: { label: "Start", value: "2026-03-04", name: "start",
                                                                esType: "Event", property: "StartDate" } } },
            "And the voice note?": { message: "Here it is.", component: {
                definition: "marvane/attachment", properties: { url: "http://127.0.0.1:9/note.mp3", name: "note.mp3",
                                                                mimeType: "audio/mpeg" } } }
        })

        // Each case: the row's control that opens the sheet (`opener`), how
        // it is opened (a tap, Return on it, the answer's "View all", or its
        // row appearing), what the sheet holds (`inside`) and its own close
        // (Escape, or a control of the sheet tapped or pressed by Return).
        function test_sheetOutlivesItsRow_data() {
            return [
                { tag: "reason form of a dislike", opener: "response_dislike_button", how: "tap",
                  inside: "feedbackForm", close: "Escape" },
                { tag: "view-all sheet", opener: "recordMoreButton", how: "view all", inside: "marvane_view_all",
                  close: "modalClose" },
                { tag: "toxicity overview", opener: "marvane_toxicity", how: "Return", inside: "marvane_toxicity_sheet",
                  close: "marvane_close_half_sheet", closeBy: "Return" },
                { tag: "record actions", opener: "recordMoreButton", how: "Return", inside: "marvane_record_actions",
                  close: "Escape" },
                { tag: "date picker of a reply", newest: "When does it start?", opener: "marvane_date_picker_input",
                  how: "Return", inside: "calendar_days", close: "marvane_date_picker_done_button", closeBy: "Return" },
                { tag: "attachment sheet", opener: "orivex_attachment_view", how: "tap", inside: "orivex_attachment_modal",
                  close: "orivex_attachment_modal_done" },
                { tag: "sent picture", opener: "orivex_image", how: "tap", inside: "orivex_image_preview", close: "Escape" },
                { tag: "sent PDF", opener: "orivex_pdf_user_message", how: "Return", inside: "orivex_pdf_done",
                  close: "orivex_pdf_done" },
                { tag: "sent clip", opener: "orivex_video", how: "tap", inside: "orivex_video_player",
                  close: "orivex_close_video_viewer_button" },
                // Last: its row raises the alert whenever it is made, once
                // its clip's download has failed again.
                { tag: "audio clip's network alert", newest: "And the voice note?", opener: "orivex_audio_play_button",
                  how: "appears", inside: "orivex_audio_alert_okay", close: "orivex_audio_alert_okay", closeBy: "Return",
                  settled: row => {
                      const play = openerIn(row, "orivex_audio_play_button")
                      let tile = play
                      while (tile !== null && tile.model === undefined)
                          tile = tile.parent
                      return tile !== null && tile.model.hasDownloadFailed
                  } }
            ]
        }
        function test_sheetOutlivesItsRow(data) {
            let index = -1
            if (data.newest) {
                // The newest answer opens it: a reply asks for a date (its
                // field takes input until the next question), a clip that
                // cannot be fetched raises the alert as its row appears.
                ask(data.newest, () => preview.queueInform(newestAnswers[data.newest]))
                index = list().count - 1
            } else {
                index = rowIndexWith(data.opener, data.accept)
                verify(index >= 0 && index < list().count - 2, "no row to open the sheet from above the newest")
            }
            let row = null
            if (data.how === "appears")
                tryVerify(() => (row = list().itemAtIndex(index)) !== null)
            else
                row = showRow(index)
            const from = openerIn(row, data.opener, data.accept)
            verify(from !== null, "nothing opens the sheet")
            if (data.how === "tap") {
                mouseClick(from)
            } else if (data.how === "Return") {
                from.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else if (data.how === "view all") {
                // What the answer's "View all" does.
                row.viewModel.presentation.sheetPresented = true
            }
            let sheet = null
            tryVerify(() => (sheet = sheetOf(data)) !== null, 10000, "the sheet did not open")
            tryVerify(() => inSheet(sheet), 5000, "the keyboard is not in the sheet: " + focused())
            const filled = fill(sheet, data)
            const at = focused()
            const object = sheet.popupItem

            // A new question and answer: the list scrolls under the sheet,
            // the newest question to the top.
            const contentY = list().contentY
            ask("Anything else?", () => preview.queueAnswer(longAnswer))
            tryVerify(() => !chatColumn().scrolling && newestQuestionAtTop(), 5000,
                      "the newest question is not at the top: view at " + list().contentY)
            verify(list().contentY > contentY, "the list stayed by the row under the sheet")
            // The list lets the row go, once more answers came below it ...
            list().positionViewAtEnd()
            for (let i = 0; i < 4 && list().itemAtIndex(index) !== null; ++i) {
                ask("And then? " + i, () => preview.queueAnswer(longAnswer))
                list().positionViewAtEnd()
            }
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the row is still made")
            sheet = sheetOf(data)
            verify(sheet !== null && sheet.popupItem === object, "the sheet went with its row")
            checkSheetHoldsTheKeyboard(sheet, at)
            checkFilled(sheet, data, filled)
            // ... and makes it again.
            list().positionViewAtIndex(index, ListView.Beginning)
            let again = null
            tryVerify(() => (again = list().itemAtIndex(index)) !== null && again !== row, 5000,
                      "the row was not made again")
            waitForRendering(list())
            if (data.settled)
                tryVerify(() => data.settled(again), 10000, "the row made again did not settle")
            sheet = sheetOf(data)
            verify(sheet !== null && sheet.popupItem === object, "the sheet is not the one opened")
            compare(shownPopups().length, 1, "the row made again presents a sheet of its own")
            checkSheetHoldsTheKeyboard(sheet, at)
            checkFilled(sheet, data, filled)

            closeSheet(sheet, data)
            verify(!sheet.popupItem.visible, "the sheet did not close")
            verify(field().activeFocus, "the keyboard is on " + focused())
            field().text = ""
            type("ok")
            compare(field().text, "ok", "a key typed after the sheet closed was lost")
            field().text = ""
            tryVerify(() => shownPopups().length === 0, 5000, "a popup still shows")
            const presenter = findChild(container(), "orivex_row_sheet_presenter")
            tryVerify(() => presenter === null || presenter.count === 0, 5000, "the closed sheet is kept")
            if (data.tag === "date picker of a reply") {
                // Done stored the day picked in the message's answers.
                const answer = again.viewModel.formData.value("start")
                verify(answer !== undefined, "the picked day is not among the answers")
            }
        }
    }
}
