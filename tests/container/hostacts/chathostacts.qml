import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../../support/qml/KeyboardReach.js" as KeyboardReach

// The host acts on the chat under a sheet a row opened: it clears the chat,
// switches to another agent or shows another conversation. The sheet goes
// in the same turn as its message leaves the list shown, and the keyboard
// goes to the message field at once: a key typed as soon as the list shows
// the act lands in the field. With another window holding the keyboard as
// the host acts, the field is what the chat's window gives the keyboard to
// when it gets it back, and the first key typed then lands there. A sheet
// opened by a tap leaves no ring on the field.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    Component {
        id: previewComponent
        OrivexChatPreview {
            recordNavigation: true
            internalFlags: ["enableAudioUpload", "enableVideoUpload"]
            agents: [
                { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
                { agentId: "a2", label: "Service Assistant", description: "Cases" }
            ]
            script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
        }
    }
    Component {
        id: containerComponent
        ConversationUIContainer {
            anchors.fill: parent
        }
    }

    // Another window of the application, which takes the keyboard while it
    // is active.
    Window {
        id: otherWindow
        width: 200
        height: 100
        title: "Other"
        TextInput {
            objectName: "otherField"
            anchors.fill: parent
            focus: true
        }
    }

    TestCase {
        id: testCase
        name: "ChatHostActs"
        when: windowShown
        visible: true

        property OrivexChatPreview preview: null
        // The conversation the host shows instead.
        property OrivexChatPreview other: null
        property ConversationUIContainer container: null
        // The kind of rows the conversation shown ends with, and the index of
        // the row that opens their sheet; "" when none is there.
        property string rowsMade: ""
        property int rowIndex: -1

        function list() { return findChild(container, "orivex_message_list") }
        function field() { return findChild(container, "marvaneMessage") }
        function rowSheets() { return findChild(container, "orivex_row_sheet_presenter") }
        function focused() { return window.Window.activeFocusItem }
        function chatWindow() { return window.Window.window }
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
        function popupsHolding(name) {
            return shownPopups().filter(item => findChild(item, name) !== null)
        }
        function marks() { return KeyboardReach.marksShown(window).map(item => item.objectName) }

        function initTestCase() {
            preview = previewComponent.createObject(testCase)
            other = previewComponent.createObject(testCase)
            tryVerify(() => preview.ready && preview.viewModel !== null && other.ready && other.viewModel !== null,
                      20000, "the chats did not start")
            container = containerComponent.createObject(window, { viewModel: preview.viewModel })
            tryVerify(() => list() !== null && list().count >= 2 && field() !== null && field().visible, 20000)
        }
        // The chat goes before its view models.
        function cleanupTestCase() {
            if (container !== null) {
                container.destroy()
                container = null
                wait(0)
            }
            preview.destroy()
            other.destroy()
        }

        // The chat's window has the keyboard, showing the first agent's
        // conversation with no sheet open, the keyboard in the message field.
        function init() {
            const ti = Date.now()
            otherWindow.hide()
            chatWindow().requestActivate()
            tryVerify(() => chatWindow().active && window.Window.activeFocusItem !== null, 5000,
                      "the chat's window did not get the keyboard back")
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                wait(0)
            }
            if (container.viewModel !== preview.viewModel)
                container.viewModel = preview.viewModel
            if (preview.viewModel.agentSelection.currentAgentId !== "a1")
                switchTo("a1")
            tryVerify(() => shownPopups().length === 0 && rowSheets().count === 0, 5000, "a sheet stays open")
            tryVerify(() => list().model === preview.viewModel.displayMessages && !preview.viewModel.response.isLoading,
                      20000)
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            field().text = ""
        }

        function switchTo(agentId) {
            preview.viewModel.agentSelection.switchAgentTo(agentId)
            tryVerify(() => preview.viewModel.agentSelection.currentAgentId === agentId
                            && list().model === preview.viewModel.displayMessages, 20000,
                      "the chat does not show the conversation of " + agentId)
        }

        function ask(utterance, queue) {
            const before = list().count
            queue()
            preview.viewModel.submitUtterance(utterance)
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000,
                      "no answer to " + utterance)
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
            container.inputActions.handleUserInput(attachments.submit(text))
            attachments.clearAttachments()
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }
        function account(id, name) {
            return { kObjectInfo: { apiName: "Account", label: "Account" }, id: id, title: name,
                     data: { Name: { value: name }, Industry: { value: "Retail" }, BillingCity: { value: "Seattle" } } }
        }
        function fixture(name) { return Qt.resolvedUrl("../../input/fixtures/" + name) }

        // Rows whose last (or, for a sent file, last but one) opens the
        // sheet of `kind`; made only when the conversation shown does not end
        // with them. Returns that row's index.
        function makeRows(kind) {
            // A clip's tile raises its alert by itself once only.
            if (rowsMade === kind && kind !== "voice note" && rowIndex >= 0 && rowIndex < list().count)
                return rowIndex
            switch (kind) {
            case "rated":
                ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.", rated: true }))
                break
            case "unsafe":
                ask("What did he say?", () => preview.queueInform({ message: "Something rude.", contentSafe: false }))
                break
            case "records":
                ask("Which accounts in Seattle do I own?", () => preview.queueTypedValue("flarion__listType", [
                    account("001Hs00002xYqZ1IAK", "Acme Corporation"), account("001Hs00002xYqZ2IAK", "Blue Harbor"),
                    account("001Hs00002xYqZ3IAK", "Cedar Peak"), account("001Hs00002xYqZ4IAK", "Delta Row")],
                    "Here are the accounts:"))
                break
            case "date":
                ask("When does it start?", () => preview.queueInform({ message: "Pick the start date.", component: {
                    definition: "marvane/datePicker", properties: { label: "Start", value: "2026-03-04", name: "start",
                                                                    esType: "Event", property: "StartDate" } } }))
                break
            case "photo":
                ask("Show me the photo.", () => preview.queueInform({ message: "Here it is.", component: {
                    definition: "marvane/attachment", properties: { url: fixture("photo.jpg").toString(),
                                                                    name: "photo.jpg", mimeType: "image/jpeg" } } }))
                break
            case "sent photo":
                send("Here is the photo", a => a.pickImageFile(fixture("photo.jpg")))
                break
            case "sent PDF":
                send("The report", a => a.pickDocument(fixture("report.pdf")))
                break
            case "sent clip":
                send("The clip", a => a.pickVideoFile(fixture("clip.mp4")))
                break
            case "voice note":
                // The conversation's earlier clips raise their alerts again
                // as their rows are made again: this one is the only one.
                if (list().count > 1) {
                    container.resetChat()
                    tryVerify(() => list().count <= 1 && popupsHolding("orivex_audio_alert_okay").length === 0, 20000)
                }
                ask("And the voice note?", () => preview.queueInform({ message: "Here it is.", component: {
                    definition: "marvane/attachment", properties: {
                        url: OrivexTestHttp.unavailableUrl("/hostacts.mp3").toString(), name: "note.mp3",
                        mimeType: "audio/mpeg" } } }))
                break
            case "cited":
                ask("When does Acme renew?", () => preview.queueCitedAnswer(
                        "Acme renews in March, see the plan and the notes.", [
                            { value: "https://example.com/plan", label: "Account plan", inline: [34] },
                            { value: "https://example.com/notes", label: "Meeting notes", inline: [48] }]))
                break
            }
            rowsMade = kind
            rowIndex = kind.startsWith("sent") ? list().count - 2 : list().count - 1
            return rowIndex
        }

        function visibleNamed(root, accept) {
            const found = []
            const walk = (item) => {
                // A row the list lets go meanwhile has no children left.
                if (!item || item.children === undefined)
                    return
                if (item.visible && accept(item))
                    found.push(item)
                for (const child of Array.from(item.children))
                    walk(child)
            }
            walk(root)
            return found
        }
        function rowAt(index) {
            let row = null
            tryVerify(() => {
                // The screen may show no list for a moment as the chat starts.
                const shown = list()
                if (shown === null)
                    return false
                row = shown.itemAtIndex(index)
                if (row === null)
                    shown.positionViewAtIndex(index, ListView.Contain)
                return row !== null
            }, 5000, "row " + index + " was not made")
            return row
        }
        function listStill() {
            const shown = list()
            return shown !== null && !shown.moving && !shown.parent.scrolling
        }
        // Scrolls the list until the item `find()` gives shows whole in it.
        // The list may let a row go and make it again at any time: the item
        // is looked for anew after every wait.
        function bringIntoView(find) {
            tryVerify(listStill, 5000)
            let item = null
            tryVerify(() => (item = find()) !== null, 10000, "the item to tap went")
            const box = item.mapToItem(list(), 0, 0)
            if (box.y < 0 || box.y + item.height > list().height) {
                list().contentY += box.y < 0 ? box.y : box.y + item.height - list().height
                list().returnToBounds()
            }
            tryVerify(() => {
                item = find()
                if (item === null || !listStill())
                    return false
                const at = item.mapToItem(list(), 0, 0)
                return at.y >= 0 && at.y + item.height <= list().height + 1
            }, 5000, "the item to tap does not come into view")
            return item
        }

        function openerAccepts(data) {
            return data.opener === "view all"
                    ? item => item.objectName === "marvane_chat_response_button"
                              && item.title === Theme.localized("QX_VIEW_ALL")
                    : data.opener === "play" ? item => item.objectName === "orivex_audio_play_button" && item.enabled
                    : item => item.objectName === data.opener
        }
        // The item of the row `index` that opens the sheet of `data` as the
        // list shows it now, or null.
        function findOpener(data, index) {
            const shown = list()
            const row = shown !== null ? shown.itemAtIndex(index) : null
            return row !== null ? visibleNamed(row, openerAccepts(data))[0] || null : null
        }
        // The same, once there: the list may let the row go and make it
        // again meanwhile.
        function openerOf(data, index) {
            rowAt(index)
            let from = null
            tryVerify(() => (from = findOpener(data, index)) !== null, 10000, "nothing opens the sheet")
            return from
        }
        // Taps or presses Return on `target`: an item, or a function that
        // finds it as the list shows it now.
        function press(target, how) {
            const find = typeof target === "function" ? target : () => target
            if (how === "tap") {
                mouseClick(bringIntoView(find))
            } else {
                const item = find()
                verify(item !== null, "nothing to press")
                item.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            }
        }

        // Opens the sheet of `data` by `how` from its row; returns the popup
        // item that shows it, the keyboard in it. The clip's network alert
        // raises itself; it is put away, and the play that fails again
        // raises it anew.
        function openSheet(data, how) {
            const index = makeRows(data.rows)
            if (data.opener === "play") {
                let alert = null
                tryVerify(() => (alert = popupsHolding(data.inside)[0] || null) !== null, 20000, "the alert did not show")
                const okay = findChild(alert, data.inside)
                press(okay, how)
                tryVerify(() => popupsHolding(data.inside).length === 0, 5000, "Okay did not put the alert away")
            }
            let sheet = null
            const opened = () => (sheet = popupsHolding(data.inside)[0] || null) !== null
            // A tap as the list settles after the rows came in may stop it
            // and tap nothing: the reader taps again, but only while nothing
            // is on its way (on a busy machine a sheet can take seconds to
            // show, and a tap outside it as it comes would close it).
            const coming = () => opened() || shownPopups().length > 0 || rowSheets().count > 0
            for (let i = 0; i < 3 && !coming(); ++i) {
                openerOf(data, index)
                press(() => findOpener(data, index), how)
                if (how !== "tap")
                    break
                for (const deadline = Date.now() + 3000; Date.now() < deadline && !coming();)
                    wait(20)
            }
            tryVerify(opened, 20000, "the sheet did not open")
            tryVerify(() => focused() !== null && isInside(focused(), sheet), 5000,
                      "the keyboard is not in the sheet: " + focused())
            return sheet
        }

        // Sets the host's act going; returns a function that says whether
        // the chat shows it.
        function act(name, how) {
            switch (name) {
            case "chat cleared":
                rowsMade = ""
                // A tap's case through the screen, a key's through the
                // options' reset.
                if (how === "tap")
                    container.resetChat()
                else
                    preview.viewModel.resetChatLater()
                return () => list().count <= 1
            case "agent switched": {
                const rows = list().model
                preview.viewModel.agentSelection.switchAgentTo("a2")
                return () => list().model !== rows && list().model === preview.viewModel.displayMessages
            }
            case "another conversation":
                container.viewModel = other.viewModel
                return () => list().model === other.viewModel.displayMessages
            }
            fail("no act " + name)
        }

        // Waits for `shown()` between two turns of the event loop at most:
        // the first key a person can type once the chat shows the act.
        function untilShown(shown, why) {
            const deadline = Date.now() + 20000
            while (!shown()) {
                verify(Date.now() < deadline, "the chat does not show that the " + why)
                wait(0)
            }
        }

        readonly property var sheets: [
            { tag: "reason form", rows: "rated", opener: "response_dislike_button", inside: "feedbackForm" },
            { tag: "view-all sheet", rows: "records", opener: "view all", inside: "marvane_view_all" },
            { tag: "toxicity overview", rows: "unsafe", opener: "marvane_toxicity", inside: "marvane_toxicity_sheet" },
            { tag: "record actions", rows: "records", opener: "recordMoreButton", inside: "marvane_record_actions" },
            { tag: "date picker", rows: "date", opener: "marvane_date_picker_input", inside: "calendar_days" },
            { tag: "attachment sheet", rows: "photo", opener: "orivex_attachment_view", inside: "orivex_attachment_modal" },
            { tag: "picture viewer", rows: "sent photo", opener: "orivex_image", inside: "orivex_image_preview" },
            { tag: "PDF viewer", rows: "sent PDF", opener: "orivex_pdf_user_message", inside: "orivex_pdf_done" },
            { tag: "clip viewer", rows: "sent clip", opener: "orivex_video", inside: "orivex_video_player" },
            { tag: "citations sheet", rows: "cited", opener: "marvane_citations", inside: "marvane_citations_sheet" },
            { tag: "clip's network alert", rows: "voice note", opener: "play", inside: "orivex_audio_alert_okay" }
        ]

        function test_hostActsUnderASheet_data() {
            const cases = []
            for (const sheet of sheets) {
                for (const how of ["tap", "key"]) {
                    for (const road of ["chat cleared", "agent switched", "another conversation"]) {
                        for (const away of [false, true]) {
                            cases.push(Object.assign({}, sheet, {
                                tag: sheet.tag + " by " + how + ", " + road + (away ? ", window away" : ""),
                                how: how, road: road, away: away }))
                        }
                    }
                }
            }
            return cases
        }
        function test_hostActsUnderASheet(data) {
            const sheet = openSheet(data, data.how)
            if (data.away) {
                otherWindow.show()
                otherWindow.requestActivate()
                tryVerify(() => otherWindow.active && window.Window.activeFocusItem === null, 5000,
                          "the other window has no keyboard")
            }
            const shown = act(data.road, data.how)
            untilShown(shown, data.road)
            if (!data.away) {
                const at = String(focused())
                keyClick("k")
                compare(field().text, "k", "a key typed as the chat shows that the " + data.road + " went to " + at)
            } else {
                tryVerify(() => !sheet.visible && rowSheets().count === 0, 5000, "the sheet stays open")
                chatWindow().requestActivate()
                tryVerify(() => window.Window.activeFocusItem !== null, 5000,
                          "the chat's window did not get the keyboard back")
                const at = String(focused())
                keyClick("k")
                compare(field().text, "k", "the first key typed in the window back went to " + at)
            }
            verify(!sheet.visible, "the sheet stays open")
            verify(field().activeFocus)
            if (data.how === "tap")
                compare(marks(), [], "a ring shows after a sheet opened by a tap went")
        }
    }
}
