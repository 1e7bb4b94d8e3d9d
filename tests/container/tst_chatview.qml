import QtQuick
import QtTest
import Orivex.Container

// The chat screen on a preview conversation: sending, the options menu and
// the rules of following new messages.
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
        function findChildren(item, name) {
            let found = []
            if (!item)
                return found
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findChildren(item.children[i], name))
            return found
        }
        function list() { return findChild(container(), "orivex_message_list") }

        function sendThroughInput(text, answer) {
            preview.queueAnswer(answer)
            const field = findChild(container(), "marvaneMessage")
            verify(field)
            mouseClick(field)
            field.text = text
            const send = findChild(container(), "marvaneSend")
            verify(send)
            mouseClick(send)
            tryVerify(() => preview.sentUtterances.indexOf(text) >= 0, 5000)
            compare(field.text, "")
        }

        function test_1_sendShowsTheQuestionAndTheAnswer() {
            const before = preview.viewModel.displayMessages.count
            sendThroughInput("Thanks, book a room", "Room booked for Thursday.")
            tryVerify(() => preview.viewModel.displayMessages.count === before + 2, 5000)
            tryVerify(() => findChild(container(), "orivex_row_" +
                                      preview.viewModel.displayMessages.idAt(before + 1)) !== null, 5000)
            compare(preview.viewModel.containerOpen, true)
        }

        function test_2_emptySendSendsNothing() {
            const sent = preview.sentUtterances.length
            const send = findChild(container(), "marvaneSend")
            mouseClick(send)
            wait(0)
            compare(preview.sentUtterances.length, sent)
        }

        function test_3_optionsMenuOpensAndTheResetAskedFirst() {
            const button = findChild(container(), "orivex_options_button")
            verify(button)
            mouseClick(button)
            const menu = findChild(container(), "orivex_options_menu")
            verify(menu)
            tryCompare(menu, "opened", true)
            // The menu casts a shadow below it.
            const shadow = findChild(menu.background, "orivex_options_menu_shadow_0")
            verify(shadow && shadow.visible && shadow.color.a > 0)
            verify(shadow.mapToItem(menu.background, 0, shadow.height).y > menu.background.height)
            const clear = findChild(container(), "orivex_options_clear_chat")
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
            const cancelled = signalSpy.createObject(testCase, { target: alert, signalName: "cancelled" })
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
            mouseClick(findChild(container(), "orivex_options_clear_chat"))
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
            mouseClick(findChild(container(), "orivex_options_button"))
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
            mouseClick(findChild(container(), "orivex_options_button"))
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            verify(findChild(container(), "orivex_options_clear_chat").visible)
            verify(findChild(container(), "orivex_options_bot_divider").visible)
            verify(!findChild(container(), "orivex_options_end_chat").visible)
            verify(!findChild(container(), "orivex_options_transcript").visible)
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
            mouseClick(findChild(container(), "orivex_options_button"))
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            tryCompare(preview.viewModel.optionsViewModel.botOptionTitles, "length", 2)
            let billing = null
            tryVerify(() => {
                const rows = findChildren(menu.contentItem, "conversation_options_bot_option")
                billing = rows.find(row => row.modelData === "Billing") || null
                // Laid out below the first option.
                return billing !== null && billing.height > 0 && billing.y >= billing.height
            })
            mouseClick(billing)
            tryCompare(menu, "opened", false)
            tryVerify(() => preview.botOptionReplies().indexOf("Billing") >= 0, 5000)
            preview.offerBotOptions([])
        }

        function tripleTap(item) {
            for (let i = 0; i < 3; ++i)
                mouseClick(item, item.width / 2, item.height / 3)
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
            mouseClick(list(), list().width / 2, list().height / 3)
            mouseClick(list(), list().width / 2, list().height / 3)
            expired.wait(5000)
            mouseClick(list(), list().width / 2, list().height / 3)
            verify(!settings.opened)
            container().enableDebugSettings = false
        }

        function test_4_followsNewMessagesOnlyAtTheBottom() {
            const view = list()
            verify(view)
            tryVerify(() => view.contentHeight > view.height, 5000)
            tryCompare(view, "atYEnd", true)
            compare(container().children.length > 0, true)

            // The reader scrolls up: a new answer does not pull them down.
            mouseDrag(view, view.width / 2, view.height / 4, 0, view.height / 2)
            tryCompare(view, "moving", false)
            verify(!view.atYEnd)
            const chat = findChild(container(), "orivex_jump_to_newest")
            tryCompare(chat, "visible", true)
            const readingAt = view.contentY
            sendThroughInput("One more thing", "Sure, what is it?")
            tryVerify(() => preview.viewModel.responseKind !== 0 /* Loading */, 5000)
            wait(100)
            compare(view.contentY, readingAt)
            verify(!view.atYEnd)

            // The way back to the newest message; from there it follows again.
            mouseClick(chat)
            tryCompare(view, "atYEnd", true)
            tryCompare(chat, "visible", false)
            sendThroughInput("And the pricing?", "Pricing is on slide 3.")
            tryVerify(() => preview.viewModel.displayMessages.count > 0 && view.atYEnd, 5000)
            wait(100)
            verify(view.atYEnd)
        }

        function chatColumn() { return list().parent }
        function jumpButton() { return findChild(container(), "orivex_jump_to_newest") }

        // Back at the newest row, following it.
        function toTheBottom() {
            if (!chatColumn().followsNewest || !list().atYEnd)
                mouseClick(jumpButton())
            tryVerify(() => chatColumn().followsNewest && list().atYEnd, 5000)
        }

        // Sends a question, waits for the whole answer and for the list to
        // have laid it out.
        function askAndSettle(question, answer) {
            const before = preview.viewModel.displayMessages.count
            sendThroughInput(question, answer)
            tryVerify(() => preview.viewModel.displayMessages.count >= before + 2
                      && preview.viewModel.latestResponseText === answer
                      && preview.viewModel.responseKind !== OrivexContainer.Loading
                      && !preview.viewModel.responseStreaming, 5000)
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

        // Every way a reader moves the list away from the newest row stops
        // the following, like a touch drag, and every way back resumes it.
        function test_8_readerMovesAwayFromTheNewestRow_data() {
            return [
                {
                    tag: "scroll bar",
                    away: () => dragScrollBar(findChild(list(), "orivex_message_scrollbar"), -list().height / 3),
                    back: () => dragScrollBar(findChild(list(), "orivex_message_scrollbar"), list().height)
                },
                {
                    tag: "wheel",
                    away: () => mouseWheel(list(), list().width / 2, list().height / 2, 0, 240),
                    back: () => mouseWheel(list(), list().width / 2, list().height / 2, 0, -24000)
                },
                {
                    tag: "keyboard",
                    away: () => { list().forceActiveFocus(); keyClick(Qt.Key_PageUp) },
                    back: () => { list().forceActiveFocus(); keyClick(Qt.Key_End) }
                }
            ]
        }

        function test_8_readerMovesAwayFromTheNewestRow(data) {
            const view = list()
            toTheBottom()
            data.away()
            tryCompare(view, "moving", false)
            verify(!view.atYEnd)
            compare(chatColumn().followsNewest, false)
            tryCompare(jumpButton(), "visible", true)
            // Not pulled back once the list is idle again ...
            settleEvents()
            verify(!view.atYEnd)
            const readingAt = view.contentY
            // ... nor by a new answer.
            askAndSettle("Where is the room?", "Third floor, next to the lifts.\nAsk at the front desk for a badge.")
            // (Rows laid out again may settle it by a fraction of a pixel.)
            fuzzyCompare(view.contentY, readingAt, 1)
            verify(!view.atYEnd)
            verify(jumpButton().visible)

            data.back()
            tryCompare(view, "moving", false)
            tryCompare(view, "atYEnd", true)
            compare(chatColumn().followsNewest, true)
            tryCompare(jumpButton(), "visible", false)
            askAndSettle("Thanks", "You are welcome.")
            tryCompare(view, "atYEnd", true)
            verify(!jumpButton().visible)
        }

        // A long answer streamed in small chunks grows the last row; the list
        // stays on it: it only moves up when the end itself moves up (the
        // stand-by row giving way to a shorter answer row), never away from it.
        function test_9_aStreamingAnswerAtTheBottomStaysFollowed() {
            const view = list()
            toTheBottom()
            let jumps = []
            let lostTheBottom = false
            let last = view.contentY
            const onY = () => {
                if (view.contentY < last - 0.5 && !view.atYEnd)
                    jumps.push(last + " -> " + view.contentY)
                last = view.contentY
            }
            const onFollow = () => { if (!chatColumn().followsNewest) lostTheBottom = true }
            view.contentYChanged.connect(onY)
            chatColumn().followsNewestChanged.connect(onFollow)
            let answer = ""
            for (let i = 1; i <= 12; ++i)
                answer += i + ". A step of the rollout plan with its owner and its date.\n"
            askAndSettle("Give me the full rollout plan", answer.trim())
            view.contentYChanged.disconnect(onY)
            chatColumn().followsNewestChanged.disconnect(onFollow)
            tryCompare(view, "atYEnd", true)
            verify(!lostTheBottom)
            compare(jumps.join(", "), "")
            verify(!jumpButton().visible)
        }
    }
}
