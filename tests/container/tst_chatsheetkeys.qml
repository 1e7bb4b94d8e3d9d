import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/KeyboardReach.js" as KeyboardReach

// The keyboard as the sheets of the chat's rows take it. Opened by a key,
// each sheet gives the keyboard to a stop of its own with its ring at once;
// opened by a tap, none shows a ring (a tap stays a tap). An alert raised
// and put away by taps leaves no ring behind where the keyboard goes back.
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
        name: "ChatSheetKeys"
        when: windowShown && preview.ready
        visible: true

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
        function shownPopups() {
            return Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && String(item).startsWith("QQuickPopupItem"))
        }
        function marks() { return KeyboardReach.marksShown(window).map(item => item.objectName) }

        function ask(utterance, queue) {
            const before = list().count
            queue()
            preview.viewModel.submitUtterance(utterance)
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }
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
        function account(id, name) {
            return { kObjectInfo: { apiName: "Account", label: "Account" }, id: id, title: name,
                     data: { Name: { value: name }, Industry: { value: "Retail" }, BillingCity: { value: "Seattle" } } }
        }

        // A row for every sheet; the newest asks for a date (its field takes
        // input until the next question).
        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
            ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.", rated: true }))
            ask("What did he say?", () => preview.queueInform({ message: "Something rude.", contentSafe: false }))
            ask("Which accounts do I own?", () => preview.queueTypedValue("flarion__listType", [
                account("001Hs00002xYqZ1IAK", "Acme Corporation"),
                account("001Hs00002xYqZ2IAK", "Blue Harbor Logistics"),
                account("001Hs00002xYqZ3IAK", "Cedar Peak Outfitters"),
                account("001Hs00002xYqZ4IAK", "Delta Row Farms")], "Here are the accounts:"))
            ask("Please draft an agenda.", () => verify(preview.queueRecording("Agenda")))
            ask("Show me the photo.", () => preview.queueInform({ message: "Here it is.", component: {
                definition: "marvane/attachment", properties: { url: Qt.resolvedUrl("../input/fixtures/photo.jpg").toString(),
                                                                name: "photo.jpg", mimeType: "image/jpeg" } } }))
            send("Here is the photo", a => a.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg")))
            send("The report", a => a.pickDocument(Qt.resolvedUrl("../input/fixtures/report.pdf")))
            send("The clip", a => a.pickVideoFile(Qt.resolvedUrl("../input/fixtures/clip.mp4")))
            ask("When does it start?", () => preview.queueInform({ message: "Pick the start date.", component: {
                definition: "marvane/datePicker", properties: { label: "Start", value: "2026-03-04", name: "start",
                                                                esType: "Event", property: "StartDate" } } }))
        }

        // No sheet open and the keyboard in the message field, the list at
        // rest before each test.
        function init() {
            verify(shownPopups().length === 0, "a popup is still open")
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling, 5000)
        }

        function cleanup() {
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                wait(50)
            }
            tryVerify(() => shownPopups().length === 0)
        }

        // The first shown item named `name` in the rows that `accept` takes,
        // and its row, brought into view by Page Up or Page Down from the
        // message field, as a reader moves the list: { row, item }, or null.
        function find(name, accept) {
            let index = -1
            for (let i = 0; i < list().count && index < 0; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                if (row && firstIn(row, name, accept))
                    index = i
            }
            if (index < 0)
                return null
            const row = showRow(index)
            return { row: row, item: firstIn(row, name, accept) }
        }
        function showRow(index) {
            const shown = () => {
                const row = list().itemAtIndex(index)
                if (row === null)
                    return false
                const box = row.mapToItem(list(), 0, 0)
                return (box.y >= 0 && box.y + row.height <= list().height)
                       || (box.y <= 0 && box.y + row.height >= list().height)
            }
            field().forceActiveFocus()
            for (let i = 0; i < 40 && !shown(); ++i) {
                const row = list().itemAtIndex(index)
                const above = row !== null ? row.mapToItem(list(), 0, 0).y < 0
                                           : list().indexAt(list().width / 2, list().contentY + 1) > index
                keyClick(above ? Qt.Key_PageUp : Qt.Key_PageDown)
                tryVerify(() => !chatColumn().scrolling && !list().moving)
            }
            verify(shown(), "row " + index + " never came into view")
            return list().itemAtIndex(index)
        }
        function firstIn(item, name, accept) {
            if (item.objectName === name && item.visible && (!accept || accept(item)))
                return item
            for (const child of Array.from(item.children)) {
                const found = firstIn(child, name, accept)
                if (found)
                    return found
            }
            return null
        }

        // Whether an item around `item` is of the view type `type`.
        function within(item, type) {
            for (let p = item; p; p = p.parent) {
                if (String(p).startsWith(type))
                    return true
            }
            return false
        }

        // The sheet that shows what the case's sheet holds.
        function sheetOf(data) {
            const popup = shownPopups().find(item => findChild(item, data.inside) !== null)
            return popup === undefined ? null : popup
        }

        // Opens the case's sheet by `how` ("key" or "tap") from its opener;
        // returns the sheet once it has the keyboard.
        function open(data, how) {
            const found = find(data.opener, data.accept)
            verify(found !== null, "nothing opens the sheet")
            const opener = found.item
            if (how === "key") {
                opener.forceActiveFocus(Qt.TabFocusReason)
                if (data.flag) {
                    // What the answer's "View all" does, Return pressed on it.
                    keyClick(Qt.Key_Shift)
                    data.flag(found.row)
                } else {
                    keyClick(Qt.Key_Return)
                }
            } else if (data.flag) {
                // What the answer's "View all" does, tapped.
                mouseClick(field())
                data.flag(found.row)
            } else {
                mouseClick(opener)
            }
            let sheet = null
            tryVerify(() => (sheet = sheetOf(data)) !== null, 10000, "the sheet did not open")
            tryVerify(() => focused() !== null && isInside(focused(), sheet), 5000,
                      "the keyboard is not in the sheet: " + focused())
            return sheet
        }

        function test_sheetOpened_data() {
            const sheets = [
                { tag: "reason form", opener: "response_dislike_button", inside: "feedbackForm" },
                { tag: "toxicity overview", opener: "marvane_toxicity", inside: "marvane_toxicity_sheet" },
                // Its card's taps are tried in the rows' own tests.
                { tag: "record actions", opener: "recordMoreButton", inside: "marvane_record_actions", keyOnly: true },
                { tag: "view-all sheet", opener: "recordFieldSection", inside: "marvane_view_all",
                  flag: row => { row.viewModel.presentation.sheetPresented = true } },
                { tag: "sent picture", opener: "orivex_image", inside: "orivex_image_preview",
                  accept: item => within(item, "UserMessageBubble") },
                { tag: "sent clip", opener: "orivex_video", inside: "orivex_video_player" },
                { tag: "citations sheet", opener: "marvane_citations", inside: "marvane_citations_sheet" },
                { tag: "date picker", opener: "marvane_date_picker_input", inside: "calendar_days" },
                { tag: "attachment sheet", opener: "orivex_attachment_view", inside: "orivex_attachment_modal" },
                { tag: "sent PDF", opener: "orivex_pdf_user_message", inside: "orivex_pdf_done" }
            ]
            const cases = []
            for (const how of ["key", "tap"]) {
                for (const sheet of sheets.filter(sheet => how === "key" || !sheet.keyOnly))
                    cases.push(Object.assign({}, sheet, { tag: sheet.tag + " by " + how, how: how }))
            }
            return cases
        }

        // Opened by a key, the sheet's keyboard is on a stop of its own with
        // its ring shown at once; opened by a tap, no ring shows anywhere.
        function test_sheetOpened(data) {
            const sheet = open(data, data.how)
            if (data.how === "key") {
                tryVerify(() => isInside(focused(), sheet) && focused().activeFocusOnTab === true, 5000,
                          "the sheet holds the keyboard on no stop: " + focused())
                verify(focused().KeyboardFocus.visual, "the stop " + focused() + " shows no ring")
            } else {
                // Once what the open set going has settled.
                waitForRendering(sheet)
                verify(isInside(focused(), sheet), "the keyboard left the sheet: " + focused())
                compare(marks(), [], "a ring shows")
                verify(!focused().KeyboardFocus.visual, focused() + " has the keyboard as by a key")
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => shownPopups().length === 0, 5000, "the sheet did not close")
        }
    }
}
