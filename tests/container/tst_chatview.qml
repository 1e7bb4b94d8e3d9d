import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The chat screen on a preview conversation: sending, the options menu and
// the rules of scrolling the list.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: [
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room.",
            "Who is coming?", "Ana, Ben and Chloe from Acme.",
            "Draft an agenda", "1. Welcome\n2. Roadmap\n3. Pricing\n4. Next steps",
            "Any open cases?", "Two: a billing question and a login problem.",
            "Summarise the billing one", "The customer was charged twice in March; a refund is pending."
        ]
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

    Component {
        id: signalSpy
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "ChatView"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }

        // A moment (0.5 s) after the field takes the keyboard, the input bar
        // asks the list for its newest row. A test of the reader's own moves
        // makes them once that request has come, as a reader who scrolls
        // sooner is brought back by it.
        function fieldRequestCame() {
            return !findChild(container(), "orivex_field_scroll_timer").running
        }

        function sendThroughInput(text, answer) {
            preview.queueAnswer(answer)
            const field = findChild(container(), "marvaneMessage")
            verify(field)
            mouseClick(field)
            field.text = text
            const send = findChild(container(), "marvaneSend")
            verify(send)
            mouseClick(send)
            tryVerify(() => preview.sentUtterances.indexOf(text) >= 0, 20000)
            compare(field.text, "")
        }

        function test_1_sendShowsTheQuestionAndTheAnswer() {
            const before = preview.viewModel.displayMessages.count
            sendThroughInput("Thanks, book a room", "Room booked for Thursday.")
            tryVerify(() => preview.viewModel.displayMessages.count === before + 2, 20000)
            tryVerify(() => findChild(container(), "orivex_row_" +
                                      preview.viewModel.displayMessages.idAt(before + 1)) !== null, 20000)
            // The rows keep their view models: no row is drawn by id look-up.
            const row = findChild(container(), "orivex_row_" + preview.viewModel.displayMessages.idAt(before))
            verify(row.viewModel !== null)
            compare(row.viewModel.content.text, "Thanks, book a room")
            compare(preview.viewModel.containerOpen, true)
        }

        function test_2_emptySendSendsNothing() {
            const sent = preview.sentUtterances.length
            const send = findChild(container(), "marvaneSend")
            mouseClick(send)
            wait(0)
            compare(preview.sentUtterances.length, sent)
        }

        // The options menu's entry titled by the text of `key`.
        function optionEntry(key) {
            return ItemTree.first(findChild(container(), "orivex_options_menu").contentItem,
                                  it => it.objectName === "conversation_options_action_item"
                                        && it.Accessible.name === Theme.localized(key))
        }

        function test_3_optionsMenuOpensAndTheResetAskedFirst() {
            const button = findChild(container(), "conversation_options_button")
            verify(button)
            mouseClick(button)
            const menu = findChild(container(), "orivex_options_menu")
            verify(menu)
            tryCompare(menu, "opened", true)
            // The menu casts a shadow below it.
            const shadow = findChild(menu.background, "orivex_options_menu_shadow_0")
            verify(shadow && shadow.visible && shadow.color.a > 0)
            verify(shadow.mapToItem(menu.background, 0, shadow.height).y > menu.background.height)
            const clear = optionEntry("QX_CLEAR_CHAT")
            verify(clear.visible)
            mouseClick(clear)
            tryCompare(menu, "opened", false)
            const alert = findChild(container(), "orivex_reset_alert")
            tryCompare(alert, "opened", true)
            compare(alert.title, "Clear chat history?")
            compare(alert.confirmLabel, "Clear History")
            // The options wait while the alert is up.
            compare(button.enabled, false)
            compare(button.opacity, 0.5)
            const cancelled = signalSpy.createObject(testCase, { target: alert, signalName: "cancelled" }) as SignalSpy
            const cancel = findChild(container(), "orivex_reset_alert_cancel")
            mouseClick(cancel)
            tryCompare(alert, "opened", false)
            compare(cancelled.count, 1)
            // Cancelled: the chat is untouched.
            verify(preview.viewModel.displayMessages.count > 0)
            compare(button.enabled, true)

            // Leaving the alert with Escape cancels it too.
            mouseClick(button)
            tryCompare(menu, "opened", true)
            mouseClick(optionEntry("QX_CLEAR_CHAT"))
            tryCompare(alert, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(alert, "opened", false)
            compare(cancelled.count, 2)
            verify(preview.viewModel.displayMessages.count > 0)
        }

        // The menu takes the keyboard while open: Escape closes it and the
        // keyboard goes back to where it was.
        function test_3c_escapeClosesTheOptionsMenu() {
            const field = findChild(container(), "marvaneMessage")
            verify(field)
            field.forceActiveFocus()
            verify(field.activeFocus)
            mouseClick(findChild(container(), "conversation_options_button"))
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            tryVerify(() => menu.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
            tryVerify(() => field.activeFocus)
            // The agent selector sheet as well (the preview has one agent,
            // so it is opened directly).
            container().openAgentSelector()
            const sheet = findChild(container(), "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => sheet.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
            tryVerify(() => field.activeFocus)
        }

        function test_3b_employeeChatsOfferNeitherTranscriptNorEnd() {
            mouseClick(findChild(container(), "conversation_options_button"))
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            verify(optionEntry("QX_CLEAR_CHAT").visible)
            verify(findChild(container(), "orivex_options_bot_divider").visible)
            verify(!optionEntry("QX_END_CHAT").visible)
            verify(!optionEntry("QX_DOWNLOAD_TRANSCRIPT").visible)
            menu.close()
            tryCompare(menu, "opened", false)
        }

        function test_5_developerSettingsWriteThroughToTheModel() {
            container().enableDebugSettings = true
            container().openDeveloperSettings()
            const settings = findChild(container(), "orivex_developer_settings")
            tryCompare(settings, "opened", true)
            const showErrors = findChild(container(), "debug_showErrors")
            verify(showErrors)
            const before = preview.viewModel.debugSettings.showErrors
            mouseClick(showErrors)
            tryCompare(preview.viewModel.debugSettings, "showErrors", !before)
            mouseClick(showErrors)
            tryCompare(preview.viewModel.debugSettings, "showErrors", before)
            mouseClick(findChild(container(), "orivex_developer_settings_ok"))
            tryCompare(settings, "opened", false)
            container().enableDebugSettings = false
        }

        function test_7_botOptionsComeFirstInTheMenu() {
            preview.offerBotOptions(["Talk to sales", "Billing"])
            mouseClick(findChild(container(), "conversation_options_button"))
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            tryCompare(preview.viewModel.optionsViewModel.botOptionTitles, "length", 2)
            let billing = null
            tryVerify(() => {
                const rows = ItemTree.all(menu.contentItem, "conversation_options_bot_option")
                billing = rows.find(row => row.modelData === "Billing") || null
                // Laid out below the first option.
                return billing !== null && billing.height > 0 && billing.y >= billing.height
            })
            mouseClick(billing)
            tryCompare(menu, "opened", false)
            tryVerify(() => preview.botOptionReplies().indexOf("Billing") >= 0, 20000)
            preview.offerBotOptions([])
        }

        // Taps in the rows' side margin, where no row control takes them.
        function tripleTap(item) {
            for (let i = 0; i < 3; ++i)
                mouseClick(item, 4, item.height / 3)
        }

        function test_6_threeQuickTapsOpenTheDeveloperSettings() {
            const settings = findChild(container(), "orivex_developer_settings")
            const timer = findChild(container(), "orivex_developer_tap_timer")
            verify(timer)
            // Without the switch taps do nothing.
            container().enableDebugSettings = false
            tripleTap(list())
            verify(!settings.opened)

            container().enableDebugSettings = true
            container().developerTapInterval = 60000
            tripleTap(list())
            tryCompare(settings, "opened", true)
            mouseClick(findChild(container(), "orivex_developer_settings_ok"))
            tryCompare(settings, "opened", false)
            // Again after closing.
            tripleTap(list())
            tryCompare(settings, "opened", true)
            mouseClick(findChild(container(), "orivex_developer_settings_ok"))
            tryCompare(settings, "opened", false)

            // Taps further apart than the interval start over.
            container().developerTapInterval = 20
            const expired = signalSpy.createObject(testCase, { target: timer, signalName: "triggered" })
            mouseClick(list(), 4, list().height / 3)
            mouseClick(list(), 4, list().height / 3)
            expired.wait(5000)
            mouseClick(list(), 4, list().height / 3)
            verify(!settings.opened)
            container().enableDebugSettings = false
        }

        function rows() { return preview.viewModel.displayMessages }
        function lastIndex() { return rows().count - 1 }
        function rowItem(index) { return list().itemAtIndex(index) }
        // Row `index` sits at the top of the list's view.
        function atTop(index) {
            const item = rowItem(index)
            return item !== null && Math.abs(list().contentY - item.y) <= 1
        }

        function test_4_opensWithTheNewestRowAtTheTop() {
            loader.active = false
            loader.active = true
            tryVerify(() => container() !== null && list() !== null && list().count === rows().count, 20000)
            verify(rows().count > 2)
            tryVerify(() => atTop(lastIndex()), 20000)
            // The spacer below it gives the newest row the room to reach the
            // top: the list area less the row and its padding.
            const last = rowItem(lastIndex())
            tryVerify(() => Math.abs(chatColumn().spacerHeight - (list().height - last.rowHeight - 16)) <= 1, 20000)
            const spacer = findChild(list(), "orivex_bottom_spacer")
            fuzzyCompare(spacer.height, Math.max(0, chatColumn().spacerHeight), 1)
            verify(!chatColumn().readerAway)
        }

        function test_4b_aNewMessageBringsTheOneBeforeItToTheTop() {
            toTheNewest()
            askAndSettle("Who else is coming?", "Dana from finance.")
            const answer = lastIndex()
            compare(rowItem(answer).viewModel.content.text, "Dana from finance.")
            // The question at the top, its answer below it.
            tryVerify(() => atTop(answer - 1), 20000)
            compare(rowItem(answer - 1).viewModel.content.text, "Who else is coming?")
            // A short answer leaves room below: the spacer follows its height.
            fuzzyCompare(chatColumn().spacerHeight, list().height - rowItem(answer).rowHeight - 16, 1)
        }

        function test_4c_aTallLastRowHasNoSpacer() {
            toTheNewest()
            let answer = ""
            for (let i = 1; i <= 40; ++i)
                answer += i + ". A long line of the report that the agent sends back.\n"
            askAndSettle("Send the whole report", answer.trim())
            const last = rowItem(lastIndex())
            tryVerify(() => last.rowHeight > list().height, 20000)
            verify(chatColumn().spacerHeight < 0)
            compare(findChild(list(), "orivex_bottom_spacer").height, 0)
        }

        // The room below a short last row is the list's height less the row
        // and its padding (16), at whatever height the list has: also when
        // the list changes height after the row measured itself (a bar below
        // it grows or shrinks, the window is resized). Row 104 high in a list
        // 700 high: 580.
        function test_4f_roomBelowTheLastRowFollowsTheListHeight_data() {
            return [ { tag: "500", list: 500 }, { tag: "700", list: 700 }, { tag: "900", list: 900 },
                     { tag: "640", list: 640 } ]
        }
        function test_4f_roomBelowTheLastRowFollowsTheListHeight(data) {
            toTheNewest()
            if (rowItem(lastIndex()).viewModel.content.text !== "Room for the three of you.")
                askAndSettle("Is the room big enough?", "Room for the three of you.")
            const outside = window.height - list().height
            window.height = data.list + outside
            tryCompare(list(), "height", data.list)
            tryVerify(() => rowItem(lastIndex()) !== null, 5000)
            const last = rowItem(lastIndex())
            verify(last.rowHeight > 20 && last.rowHeight < 200, last.rowHeight)
            // The row's own height is what it draws: its loaded view.
            compare(last.height, last.rowHeight + 16)
            const spacer = findChild(list(), "orivex_bottom_spacer")
            tryVerify(() => Math.abs(spacer.height - (data.list - last.rowHeight - 16)) <= 0.5, 5000,
                      "room " + spacer.height + " in a list " + data.list + " below a row " + last.rowHeight)
            window.height = 640
            tryCompare(list(), "height", 640 - outside)
        }

        // While a new question scrolls the one before it up and out of the
        // list, nothing of a user's bubble (its tail included) is painted
        // outside the list: not over the top bar, not over the input below.
        function test_4e_scrolledBubblesStayInsideTheList() {
            const view = list()
            // A user's bubble, for its fill: the rows in view may all be
            // answers, and the list keeps no row it does not show.
            let bubble = findChild(view, "orivex_end_user_message")
            for (let i = 0; bubble === null && i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                bubble = findChild(view, "orivex_end_user_message")
            }
            verify(bubble)
            const fill = Qt.rgba(bubble.fill.r, bubble.fill.g, bubble.fill.b, bubble.fill.a)
            toTheNewest()
            const inside = view.mapToItem(window, 0, 0, view.width, view.height)
            const strayPixels = () => {
                const image = grabImage(window)
                const found = []
                for (let y = 0; y < image.height; y += 2) {
                    for (let x = 0; x < image.width; x += 2) {
                        if (x >= inside.x && x < inside.x + inside.width
                                && y >= inside.y && y < inside.y + inside.height)
                            continue
                        if (Qt.colorEqual(image.pixel(x, y), fill))
                            found.push(x + "," + y)
                    }
                }
                return found
            }
            compare(strayPixels().length, 0, "bubble pixels outside the list before the question")
            sendThroughInput("And who takes the notes?", "Ben takes the notes.")
            // Frames all through the 0.5 s scroll and after it.
            for (let frame = 0; frame < 16; ++frame) {
                wait(50)
                const stray = strayPixels()
                compare(stray.length, 0, "bubble pixels outside the list in frame " + frame + ": "
                        + stray.slice(0, 5).join(" "))
            }
        }

        function test_4d_pageKeysScrollTheList() {
            toTheNewest()
            const view = list()
            view.forceActiveFocus()
            const start = view.contentY
            keyClick(Qt.Key_PageUp)
            verify(view.contentY < start - view.height / 2)
            verify(chatColumn().readerAway)
            const up = view.contentY
            keyClick(Qt.Key_PageDown)
            verify(view.contentY > up + view.height / 2)
            keyClick(Qt.Key_End)
            verify(!chatColumn().readerAway)
        }

        function chatColumn() { return list().parent }

        // Back at the newest row (the End key on the list).
        function toTheNewest() {
            if (chatColumn().readerAway) {
                list().forceActiveFocus()
                keyClick(Qt.Key_End)
            }
            tryVerify(() => !chatColumn().readerAway, 20000)
            settleEvents()
        }

        // Sends a question, waits for the whole answer and for the list to
        // have laid it out.
        function askAndSettle(question, answer) {
            const before = preview.viewModel.displayMessages.count
            sendThroughInput(question, answer)
            tryVerify(() => preview.viewModel.displayMessages.count >= before + 2
                      && preview.viewModel.response.latestResponseText === answer
                      && preview.viewModel.response.responseKind !== ResponseKind.Loading
                      && !preview.viewModel.response.responseStreaming, 20000)
            settleEvents()
        }

        // Lets every reaction already queued (deferred calls, layout) run.
        function settleEvents() {
            for (let i = 0; i < 10; ++i)
                wait(0)
        }

        function dragScrollBar(bar, dy) {
            const x = bar.width / 2
            const y = (bar.position + bar.size / 2) * bar.height
            mousePress(bar, x, y)
            for (let i = 1; i <= 8; ++i)
                mouseMove(bar, x, y + dy * i / 8)
            mouseRelease(bar, x, y + dy)
        }

        // Every way a reader moves the list away from the newest row keeps
        // it where the reader put it: a new answer does not pull it back, and
        // the list keeps its size (nothing is laid out below it meanwhile);
        // the End key returns to the newest row.
        function test_8_readerMovesAwayFromTheNewestRow_data() {
            return [
                {
                    tag: "scroll bar",
                    away: () => dragScrollBar(findChild(list(), "orivex_message_scrollbar"), -list().height / 2)
                },
                {
                    tag: "wheel",
                    away: () => mouseWheel(list(), list().width / 2, list().height / 2, 0, 480)
                },
                {
                    tag: "keyboard",
                    away: () => { list().forceActiveFocus(); keyClick(Qt.Key_PageUp); keyClick(Qt.Key_PageUp) }
                },
                {
                    tag: "drag",
                    away: () => mouseDrag(list(), list().width / 2, list().height / 4, 0, list().height / 2)
                }
            ]
        }

        function test_8_readerMovesAwayFromTheNewestRow(data) {
            const view = list()
            toTheNewest()
            // A slow answer: the reader moves away while it arrives.
            preview.setEventDelay(25)
            let answer = ""
            for (let i = 1; i <= 10; ++i)
                answer += i + ". Third floor, next to the lifts; ask at the desk.\n"
            sendThroughInput("Where is the room?", answer.trim())
            tryVerify(() => preview.viewModel.response.responseStreaming, 20000)
            // The new row's scroll is over, and the field's request for the
            // newest row has come, before the reader moves.
            tryVerify(() => !chatColumn().scrolling && !view.moving && fieldRequestCame(), 20000)
            const listHeight = view.height
            data.away()
            tryCompare(view, "moving", false)
            tryVerify(() => chatColumn().readerAway, 20000)
            settleEvents()
            compare(view.height, listHeight)
            const readingAt = view.contentY
            // Not pulled away while the answer streams and ends.
            tryVerify(() => !preview.viewModel.response.responseStreaming
                      && preview.viewModel.response.latestResponseText === answer.trim(), 10000)
            preview.setEventDelay(0)
            settleEvents()
            fuzzyCompare(view.contentY, readingAt, 1)
            verify(chatColumn().readerAway)

            view.forceActiveFocus()
            keyClick(Qt.Key_End)
            verify(!chatColumn().readerAway)
            tryCompare(view, "moving", false)
            const last = rowItem(lastIndex())
            verify(last.y + last.height <= view.contentY + view.height + 1)
        }

        // A long answer streamed in small chunks grows its row in place: once
        // the new row was brought in, the list does not move while the same
        // message streams.
        function test_9_aStreamingAnswerDoesNotScroll() {
            const view = list()
            toTheNewest()
            preview.setEventDelay(25)
            let answer = ""
            for (let i = 1; i <= 12; ++i)
                answer += i + ". A step of the rollout plan with its owner and its date.\n"
            const before = rows().count
            sendThroughInput("Give me the full rollout plan", answer.trim())
            tryVerify(() => preview.viewModel.response.responseStreaming, 20000)
            const answerIndex = lastIndex()
            // The new row's scroll (0.5 s) is over, and so is the field's
            // request for the newest row.
            tryVerify(() => !chatColumn().scrolling && !view.moving && fieldRequestCame(), 20000)
            verify(preview.viewModel.response.responseStreaming)
            const streamingAt = view.contentY
            const heightAt = rowItem(answerIndex).rowHeight
            let moves = 0
            const onY = () => { moves += 1 }
            view.contentYChanged.connect(onY)
            tryVerify(() => !preview.viewModel.response.responseStreaming
                      && preview.viewModel.response.latestResponseText === answer.trim(), 10000)
            settleEvents()
            view.contentYChanged.disconnect(onY)
            preview.setEventDelay(0)
            compare(moves, 0)
            compare(view.contentY, streamingAt)
            verify(rowItem(answerIndex).rowHeight > heightAt)
            compare(rows().count, before + 2)
        }
    }
}
