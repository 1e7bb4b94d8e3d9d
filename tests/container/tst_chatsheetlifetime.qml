import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// A sheet a row of the chat opens lives as long as its message in the
// conversation shown: the host clearing the chat or switching to another
// agent closes it, the keyboard goes to the message field and the next key
// typed lands there. It holds what it writes into, whatever the list does
// with its row, and a clip's network alert belongs to its tile.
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

    TestCase {
        id: testCase
        name: "ChatSheetLifetime"
        when: windowShown
        visible: true

        readonly property string longAnswer: "Acme has four open cases. The billing case was charged twice in March and its refund waits for approval. Two users are locked out after the change of sign-in. A request asks for dashboards as PDF files. The last import left duplicate contacts. The billing case is the oldest and close to its deadline."
        readonly property string unreachableClip: "http://127.0.0.1:9/note.mp3"

        property OrivexChatPreview preview: null
        property ConversationUIContainer container: null

        function list() { return findChild(container, "orivex_message_list") }
        function field() { return findChild(container, "marvaneMessage") }
        function chatColumn() { return list().parent }
        function rowSheets() { return findChild(container, "orivex_row_sheet_presenter") }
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
        function popupsHolding(name) {
            return shownPopups().filter(item => findChild(item, name) !== null)
        }

        // The chat goes before its view model.
        function cleanup() {
            if (container !== null) {
                container.destroy()
                container = null
                wait(0)
            }
        }

        // A fresh chat with two agents, the keyboard in its message field.
        function startChat() {
            preview = createTemporaryObject(previewComponent, testCase)
            tryVerify(() => preview.ready && preview.viewModel !== null, 20000, "the chat did not start")
            container = createTemporaryObject(containerComponent, window, { viewModel: preview.viewModel })
            tryVerify(() => list() !== null && list().count >= 2 && field() !== null && field().visible, 20000)
            mouseClick(field())
            tryVerify(() => field().activeFocus)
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
            container.inputActions.handleUserInput(attachments.submit(text))
            attachments.clearAttachments()
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }
        function account(id, name, industry) {
            return { kObjectInfo: { apiName: "Account", label: "Account" }, id: id, title: name,
                     data: { Name: { value: name }, Industry: { value: industry }, BillingCity: { value: "Seattle" } } }
        }
        function audioAnswer() {
            return { message: "Here it is.", component: { definition: "marvane/attachment", properties: {
                         url: unreachableClip, name: "note.mp3", mimeType: "audio/mpeg" } } }
        }

        // The rows of the case: the question and answer (or the sent
        // message) whose row opens the sheet. Returns the index of that row.
        function makeRows(data) {
            switch (data.rows) {
            case "rated":
                ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.", rated: true }))
                break
            case "unsafe":
                ask("What did he say?", () => preview.queueInform({ message: "Something rude.", contentSafe: false }))
                break
            case "records":
                ask("Which accounts in Seattle do I own?", () => preview.queueTypedValue("flarion__listType", [
                    account("001Hs00002xYqZ1IAK", "Acme Corporation", "Manufacturing"),
                    account("001Hs00002xYqZ2IAK", "Blue Harbor Logistics", "Transportation"),
                    account("001Hs00002xYqZ3IAK", "Cedar Peak Outfitters", "Retail"),
                    account("001Hs00002xYqZ4IAK", "Delta Row Farms", "Agriculture")], "Here are the accounts:"))
                break
            case "date":
                ask("When does it start?", () => preview.queueInform({ message: "Pick the start date.", component: {
                    definition: "marvane/datePicker", properties: { label: "Start", value: "2026-03-04", name: "start",
                                                                    esType: "Event", property: "StartDate" } } }))
                break
            case "photo":
                ask("Show me the photo.", () => preview.queueInform({ message: "Here it is.", component: {
                    definition: "marvane/attachment", properties: { url: Qt.resolvedUrl("../input/fixtures/photo.jpg").toString(),
                                                                    name: "photo.jpg", mimeType: "image/jpeg" } } }))
                break
            case "sent photo":
                send("Here is the photo", a => a.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg")))
                return list().count - 2
            case "sent PDF":
                send("The report", a => a.pickDocument(Qt.resolvedUrl("../input/fixtures/report.pdf")))
                return list().count - 2
            case "sent clip":
                send("The clip", a => a.pickVideoFile(Qt.resolvedUrl("../input/fixtures/clip.mp4")))
                return list().count - 2
            case "voice note":
                ask("And the voice note?", () => preview.queueInform(audioAnswer()))
                break
            case "cited":
                ask("When does Acme renew?", () => preview.queueCitedAnswer(
                        "Acme renews in March, see the plan and the notes.", [
                            { value: "https://example.com/plan", label: "Account plan", inline: [34] },
                            { value: "https://example.com/notes", label: "Meeting notes", inline: [48] }]))
                break
            }
            return list().count - 1
        }

        function openerIn(row, name) {
            const found = []
            const walk = (item) => {
                if (item.objectName === name && item.visible)
                    found.push(item)
                for (const child of Array.from(item.children))
                    walk(child)
            }
            walk(row)
            return found.length > 0 ? found[0] : null
        }
        function rowAt(index) {
            let row = null
            tryVerify(() => {
                list().positionViewAtIndex(index, ListView.Contain)
                row = list().itemAtIndex(index)
                return row !== null
            }, 5000, "row " + index + " was not made")
            return row
        }

        // Opens the sheet of the case from its row (made now); returns the
        // popup item that shows it.
        function openSheet(data, index) {
            if (data.how !== "appears") {
                const row = rowAt(index)
                waitForRendering(list())
                let from = null
                tryVerify(() => (from = openerIn(row, data.opener)) !== null, 10000, "nothing opens the sheet")
                if (data.how === "tap") {
                    mouseClick(from)
                } else if (data.how === "Return") {
                    from.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Return)
                } else if (data.how === "view all") {
                    row.viewModel.presentation.sheetPresented = true
                }
            }
            let sheet = null
            tryVerify(() => (sheet = popupsHolding(data.inside)[0] || null) !== null, 10000, "the sheet did not open")
            tryVerify(() => focused() !== null && isInside(focused(), sheet), 5000,
                      "the keyboard is not in the sheet: " + focused())
            return sheet
        }

        // The sheet is gone, nothing the chat keeps of it, the keyboard in
        // the message field, and the next keys typed land there.
        function checkSheetWent(sheet, why) {
            tryVerify(() => !sheet.visible && shownPopups().length === 0, 5000, "the sheet stayed open after " + why)
            tryVerify(() => rowSheets().count === 0, 5000, "the chat keeps the sheet after " + why)
            tryVerify(() => field().activeFocus, 5000, "after " + why + " the keyboard is on " + focused())
            field().text = ""
            type("ok")
            compare(field().text, "ok", "a key typed after " + why + " was lost")
            field().text = ""
        }

        // The chat shows the conversation of agent `agentId`.
        function switchTo(agentId) {
            const rows = preview.viewModel.displayMessages
            preview.viewModel.agentSelection.switchAgentTo(agentId)
            tryCompare(preview.viewModel.agentSelection, "currentAgentId", agentId, 20000)
            tryVerify(() => preview.viewModel.displayMessages !== rows && list().model === preview.viewModel.displayMessages,
                      20000, "the chat does not show the conversation of " + agentId)
        }

        readonly property var sheetCases: [
            { tag: "reason form of a dislike", rows: "rated", opener: "response_dislike_button", how: "tap",
              inside: "feedbackForm" },
            { tag: "view-all sheet", rows: "records", opener: "recordMoreButton", how: "view all",
              inside: "marvane_view_all" },
            { tag: "toxicity overview", rows: "unsafe", opener: "marvane_toxicity", how: "Return",
              inside: "marvane_toxicity_sheet" },
            { tag: "record actions", rows: "records", opener: "recordMoreButton", how: "Return",
              inside: "marvane_record_actions" },
            { tag: "date picker of a reply", rows: "date", opener: "marvane_date_picker_input", how: "Return",
              inside: "calendar_days" },
            { tag: "attachment sheet", rows: "photo", opener: "orivex_attachment_view", how: "tap",
              inside: "orivex_attachment_modal" },
            { tag: "sent picture", rows: "sent photo", opener: "orivex_image", how: "tap", inside: "orivex_image_preview" },
            { tag: "sent PDF", rows: "sent PDF", opener: "orivex_pdf_user_message", how: "Return",
              inside: "orivex_pdf_done" },
            { tag: "sent clip", rows: "sent clip", opener: "orivex_video", how: "tap", inside: "orivex_video_player" },
            { tag: "audio clip's network alert", rows: "voice note", how: "appears", inside: "orivex_audio_alert_okay" },
            { tag: "citations sheet", rows: "cited", opener: "marvane_citations", how: "tap",
              inside: "marvane_citations_sheet" }
        ]

        // Each sheet of a row, open, and the host clearing the chat or
        // switching to another agent under it.
        function test_sheetGoesWithItsConversation_data() {
            const cases = []
            for (const road of ["chat cleared", "agent switched"]) {
                for (const sheet of sheetCases)
                    cases.push(Object.assign({}, sheet, { tag: sheet.tag + ", " + road, road: road }))
            }
            return cases
        }
        function test_sheetGoesWithItsConversation(data) {
            startChat()
            const index = makeRows(data)
            const sheet = openSheet(data, index)
            if (data.road === "chat cleared") {
                container.resetChat()
                tryVerify(() => list().count < index, 20000, "the chat was not cleared")
            } else {
                switchTo("a2")
            }
            checkSheetWent(sheet, data.road)
        }

        // Every road by which a message leaves the conversation shown, under
        // a record card's actions.
        function test_everyRoadClosesTheSheet_data() {
            return [
                { tag: "the container's reset", act: () => container.resetChat() },
                { tag: "the view model's reset later", act: () => preview.viewModel.resetChatLater() },
                { tag: "the options' Clear Chat", act: () => preview.viewModel.optionsViewModel.confirmReset() },
                { tag: "another agent", act: () => switchTo("a2") },
                { tag: "another agent and back", act: () => { switchTo("a2"); switchTo("a1") } },
                { tag: "another chat view model", act: () => {
                    const other = createTemporaryObject(previewComponent, testCase)
                    tryVerify(() => other.ready && other.viewModel !== null, 20000)
                    container.viewModel = other.viewModel
                } }
            ]
        }
        function test_everyRoadClosesTheSheet(data) {
            startChat()
            const records = sheetCases.find(entry => entry.tag === "record actions")
            const sheet = openSheet(records, makeRows(records))
            data.act()
            checkSheetWent(sheet, data.tag)
        }

        // A sheet whose message stays in the conversation stays open while
        // other rows come and go under it: a question sent with its answer
        // (the stand-by row removed), the row moved.
        function test_sheetStaysWhileItsMessageStays() {
            startChat()
            const records = sheetCases.find(entry => entry.tag === "record actions")
            const sheet = openSheet(records, makeRows(records))
            const at = focused()
            ask("Anything else?", () => preview.queueAnswer(longAnswer))
            ask("And then?", () => preview.queueAnswer(longAnswer))
            wait(0)
            verify(sheet.visible, "the sheet closed while its message stays")
            compare(rowSheets().count, 1)
            compare(focused(), at, "the keyboard left the sheet")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible && field().activeFocus)
        }

        // A date and time reply's picker, open, its row let go by the list
        // and a garbage collection run: Done still stores the picked day in
        // the message's answers.
        function test_pickerKeepsItsModelThroughACollection() {
            startChat()
            ask("When does it start?", () => preview.queueInform({ message: "Pick the start.", component: {
                definition: "marvane/dateTimePicker", properties: { label: "When", name: "when", esType: "Event",
                                                                    property: "Start" } } }))
            const index = list().count - 1
            const message = rowAt(index).viewModel
            verify(message.formData !== null)
            const sheet = openSheet({ opener: "marvane_date_picker_input", how: "Return", inside: "calendar_days" },
                                    index)
            list().positionViewAtEnd()
            for (let i = 0; i < 6 && list().itemAtIndex(index) !== null; ++i) {
                ask("And then? " + i, () => preview.queueAnswer(longAnswer))
                list().positionViewAtEnd()
            }
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the row is still made")
            for (let i = 0; i < 3; ++i) {
                gc()
                wait(0)
            }
            verify(sheet.visible, "the picker closed")
            const days = findChild(sheet, "calendar_days")
            tryVerify(() => days.activeFocus)
            keyClick(Qt.Key_Right)
            const done = findChild(sheet, "marvane_date_picker_done_button")
            verify(done !== null && done.visible, "the picker lost its model: it shows no Done")
            mouseClick(done)
            tryVerify(() => !sheet.visible, 5000, "the picker stayed open")
            tryVerify(() => message.formData.value("when") !== undefined, 5000,
                      "the picked day is not among the answers")
        }

        function tileOf(row) {
            let tile = openerIn(row, "orivex_audio_play_button")
            while (tile !== null && tile.model === undefined)
                tile = tile.parent
            return tile
        }
        function okay(alert) {
            const button = findChild(alert, "orivex_audio_alert_okay")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        }

        // Two answers carrying the same clip that cannot be fetched: each
        // tile raises its own alert, Okay lowers its own tile's flag, and a
        // failed retry raises the alert again.
        function test_eachTileRaisesItsOwnNetworkAlert() {
            startChat()
            ask("The voice note?", () => preview.queueInform(audioAnswer()))
            const first = list().count - 1
            tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 1, 20000, "the first tile raised no alert")
            ask("The voice note again?", () => preview.queueInform(audioAnswer()))
            const second = list().count - 1
            tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 2, 20000,
                      "the second tile raised no alert of its own")
            const tiles = [tileOf(rowAt(first)), tileOf(rowAt(second))]
            verify(tiles[0] !== null && tiles[1] !== null && tiles[0] !== tiles[1])
            verify(tiles[0].model.showErrorAlert && tiles[1].model.showErrorAlert)
            // The alert on top is the newest tile's.
            okay(popupsHolding("orivex_audio_alert_okay")[1])
            tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 1)
            tryVerify(() => !tiles[1].model.showErrorAlert, 5000, "Okay did not lower its tile's flag")
            verify(tiles[0].model.showErrorAlert, "Okay lowered another tile's flag")
            okay(popupsHolding("orivex_audio_alert_okay")[0])
            tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 0)
            tryVerify(() => !tiles[0].model.showErrorAlert)

            // Each retry that fails raises it again. The list may have made
            // the rows again meanwhile: each tile is looked for anew, and
            // tapped once the list stands still.
            for (const index of [first, second]) {
                let tile = null
                let play = null
                tryVerify(() => {
                    list().positionViewAtIndex(index, ListView.Contain)
                    const row = list().itemAtIndex(index)
                    tile = row !== null ? tileOf(row) : null
                    play = tile !== null ? openerIn(tile, "orivex_audio_play_button") : null
                    return play !== null && play.enabled && !list().moving
                }, 10000, "the tile of row " + index + " cannot be played")
                mouseClick(play)
                tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 1, 20000,
                          "a failed retry raised no alert")
                verify(tile.model.showErrorAlert)
                okay(popupsHolding("orivex_audio_alert_okay")[0])
                tryVerify(() => popupsHolding("orivex_audio_alert_okay").length === 0 && !tile.model.showErrorAlert)
            }
        }

        // The audio tiles of a row, in order.
        function tilesIn(row) {
            return ItemTree.all(row, item => item.objectName === "orivex_audio_play_button" && item.visible)
                .map(play => tileOf(play))
        }
        function networkAlerts() { return popupsHolding("orivex_audio_alert_okay") }

        // One answer carrying the same clip twice, from a peer on 127.0.0.1
        // that answers 503: each tile raises its own alert, also when the
        // list makes the row again while they show; Okay lowers its own
        // tile's flag only; each tile's failed retry raises its alert again.
        function test_eachTileOfOneAnswerRaisesItsOwnNetworkAlert() {
            const path = "/both.mp3"
            const url = OrivexTestHttp.unavailableUrl(path).toString()
            verify(url !== "", "the peer does not listen")
            const clip = { definition: "marvane/attachment", properties: { url: url, name: "note.mp3",
                                                                           mimeType: "audio/mpeg" } }
            startChat()
            ask("Both voice notes?", () => preview.queueInform({ message: "Here are both.", components: [clip, clip] }))
            const index = list().count - 1
            const row = rowAt(index)
            let tiles = []
            tryVerify(() => (tiles = tilesIn(row)).length === 2, 10000, "the answer shows no two tiles")
            tryVerify(() => tiles.every(tile => tile.model.hasDownloadFailed), 20000, "the tiles' downloads did not fail")
            verify(OrivexTestHttp.requests(path) > 0, "the tiles asked the peer nothing")
            tryVerify(() => networkAlerts().length === 2, 5000,
                      "2 tiles failed, " + networkAlerts().length + " alerts show")
            verify(tiles.every(tile => tile.model.showErrorAlert))
            const shown = networkAlerts()

            // The list lets the row go and makes it again while both alerts
            // show: its tiles fail again and raise no second alert.
            list().positionViewAtEnd()
            for (let i = 0; i < 6 && list().itemAtIndex(index) !== null; ++i) {
                ask("And then? " + i, () => preview.queueAnswer(longAnswer))
                list().positionViewAtEnd()
            }
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the row is still made")
            let again = null
            tryVerify(() => {
                list().positionViewAtIndex(index, ListView.Beginning)
                again = list().itemAtIndex(index)
                return again !== null && again !== row
            }, 5000, "the row was not made again")
            tryVerify(() => (tiles = tilesIn(again)).length === 2 && tiles.every(tile => tile.model.hasDownloadFailed),
                      20000, "the tiles made again did not fail")
            verify(tiles.every(tile => tile.model.showErrorAlert))
            wait(0)
            compare(networkAlerts().length, 2, "the tiles made again raised alerts of their own")
            verify(networkAlerts().every(alert => shown.indexOf(alert) >= 0), "an alert shown is not one raised first")

            // Okay on one alert lowers one tile's flag; the other's stays up
            // with its alert.
            okay(networkAlerts()[1])
            tryVerify(() => networkAlerts().length === 1, 5000, "Okay did not put its alert away")
            tryVerify(() => tiles.some(tile => !tile.model.showErrorAlert), 5000, "Okay lowered no tile's flag")
            wait(0)
            const first = tiles.find(tile => !tile.model.showErrorAlert)
            const second = tiles.find(tile => tile.model.showErrorAlert)
            verify(second !== undefined, "Okay lowered both tiles' flags")
            compare(networkAlerts().length, 1)
            okay(networkAlerts()[0])
            tryVerify(() => networkAlerts().length === 0 && !second.model.showErrorAlert, 5000,
                      "Okay on the other alert did not lower the other tile's flag")

            // A failed retry of either tile raises that tile's alert, and
            // only that one.
            for (const [tile, other] of [[first, second], [second, first]]) {
                const play = findChild(tile, "orivex_audio_play_button")
                rowAt(index)
                tryVerify(() => play.enabled, 10000)
                const before = OrivexTestHttp.requests(path)
                mouseClick(play)
                tryVerify(() => networkAlerts().length === 1, 20000, "a failed retry raised no alert")
                verify(OrivexTestHttp.requests(path) > before, "the retry asked the peer nothing")
                verify(tile.model.showErrorAlert)
                verify(!other.model.showErrorAlert, "the other tile raised its alert too")
                wait(0)
                compare(networkAlerts().length, 1)
                okay(networkAlerts()[0])
                tryVerify(() => networkAlerts().length === 0 && !tile.model.showErrorAlert)
            }
        }
    }
}
