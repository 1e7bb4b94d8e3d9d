import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The embeddable card and the response card views on preview conversations:
// they draw their row with the chat list's own delegate, keep to their height budgets and show
// the loading row, the waiting text and the toggles by their rules.
Item {
    id: window
    width: 440
    height: 1400
    visible: true

    readonly property string longAnswer: "Acme has **four open cases**:\n\n1. *Billing*: charged twice in March, refund pending approval.\n2. *Login*: two users locked out after the SSO change.\n3. *Feature request*: export of dashboards to PDF.\n4. *Data*: duplicate contacts after the last import.\n\nThe billing case is the oldest (9 days) and is close to its service-level deadline. Finance has been asked twice; the next reminder goes out on Monday."

    OrivexChatPreview {
        id: longChat
        script: ["Summarise the open cases", window.longAnswer]
    }
    OrivexChatPreview {
        id: shortChat
        script: ["Who owns the renewal?", "Dev **Patel**."]
    }
    OrivexChatPreview {
        id: loadingChat
        scenario: "loading"
    }
    OrivexChatPreview {
        id: formChat
        script: ["I need to change my billing details", "Sure."]
    }
    OrivexChatPreview {
        id: cardsChat
        cardScript: ["Summarise the open cases", window.longAnswer, "Who owns the renewal?", "Dev **Patel**."]
    }

    Column {
        width: 420
        Loader {
            id: longLoader
            width: parent.width
            active: longChat.viewModel !== null
            sourceComponent: OrivexCard { viewModel: longChat.viewModel }
        }
        Loader {
            id: shortLoader
            width: parent.width
            active: shortChat.viewModel !== null
            sourceComponent: OrivexCard { viewModel: shortChat.viewModel }
        }
        Loader {
            id: loadingLoader
            width: parent.width
            active: loadingChat.viewModel !== null
            sourceComponent: OrivexCard { viewModel: loadingChat.viewModel }
        }
        Loader {
            id: formLoader
            width: parent.width
            active: formChat.viewModel !== null
            sourceComponent: OrivexCard { viewModel: formChat.viewModel }
        }
        Repeater {
            id: responseCards
            model: cardsChat.cardManager ? cardsChat.cardManager.count : 0
            delegate: OrivexResponseCardView {
                required property int index
                width: 420
                card: cardsChat.cardManager.cardAt(index)
            }
        }
        // A second view of the first response card.
        Loader {
            id: secondView
            width: 420
            active: cardsChat.cardManager !== null && cardsChat.cardManager.count > 0
            sourceComponent: OrivexResponseCardView { card: cardsChat.cardManager.cardAt(0) }
        }
    }

    // A field of the host's, beside the cards.
    TextInput {
        id: hostField
        objectName: "hostField"
        x: 20
        y: window.height - 40
        width: 300
        height: 30
        Accessible.name: "Notes"
    }

    // Stands in for another window that takes the keyboard.
    Window {
        id: otherWindow
        width: 200
        height: 100
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CardViews"
        when: windowShown && longChat.ready && shortChat.ready && formChat.ready && cardsChat.ready
              && loadingChat.viewModel !== null
        visible: true

        function rowOf(item, name) {
            const row = findChild(item, name)
            verify(row, name)
            return row
        }

        // The chat list's delegate drawing the one row of a card's row column.
        function delegateIn(column) {
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].objectName.startsWith("orivex_row_"))
                    return column.children[i]
            }
            return null
        }

        function test_cardDrawsTheChatRowWithMarkdown() {
            const card = longLoader.item as OrivexCard
            verify(card.showsLatestMessage)
            const row = rowOf(card, "orivex_card_row")
            tryVerify(() => findChild(row, "chatListRow") !== null, 20000)
            const text = findChild(row, "orivex_message")
            verify(text)
            // Rendered, not shown as the raw Markdown.
            verify(text.text.indexOf("four open cases") >= 0)
            verify(text.text.indexOf("**") < 0)
            verify(findChild(row, "marvane_response_status") === null)
        }

        function test_longAnswerIsCutToTheBudgetWithTheFooter() {
            const card = longLoader.item as OrivexCard
            tryVerify(() => card.contentHeight > card.fixedHeight, 20000)
            compare(card.fixedHeight, 252)
            const footer = rowOf(card, "orivex_card_footer")
            verify(footer.visible)
            verify(card.footerHeight > 0)
            compare(card.messageAreaHeight, card.fixedHeight - card.footerHeight)
            compare(rowOf(card, "orivex_card_message_area").height, card.fixedHeight - card.footerHeight)
            verify(rowOf(card, "orivex_card_fade").visible)
            const button = rowOf(card, "orivex_card_follow_up")
            verify(button.visible)
            compare(button.label, "Ask a follow-up")
            const toggle = rowOf(card, "orivex_card_toggle")
            compare(toggle.text, Theme.localized("QX_SHOW_MORE"))

            mouseClick(toggle)
            verify(card.isExpanded)
            tryCompare(rowOf(card, "orivex_card_message_area"), "height", card.contentHeight, 2000)
            verify(!rowOf(card, "orivex_card_fade").visible)
            compare(toggle.text, Theme.localized("QX_SHOW_LESS"))
            mouseClick(toggle)
            verify(!card.isExpanded)
            tryCompare(rowOf(card, "orivex_card_message_area"), "height",
                       card.fixedHeight - card.footerHeight, 2000)
        }

        function test_followUpOnlyCallsTheHost() {
            const card = longLoader.item as OrivexCard
            const spy = spyComponent.createObject(card, { target: card, signalName: "launchChatView" }) as SignalSpy
            const sent = longChat.sentUtterances.length
            mouseClick(rowOf(card, "orivex_card_follow_up"))
            compare(spy.count, 1)
            compare(longChat.sentUtterances.length, sent)
        }

        function test_rowToastIsTheCardsOwn() {
            const card = shortLoader.item
            const toast = rowOf(card, "orivex_card_toast")
            verify(!toast.visible)
            delegateIn(rowOf(card, "orivex_card_row")).toastRequested("Copied", 3)
            verify(toast.visible)
            compare(toast.message, "Copied")
            compare(toast.toastStyle, ToastStyle.Success)
            // The chat's own toast state is not touched; the card hides its
            // toast 2 s after it appeared.
            const timer = rowOf(card, "orivex_card_toast_timer")
            compare(timer.interval, 2000)
            verify(timer.running)
            tryVerify(() => !toast.visible, 20000)

            const view = responseCards.itemAt(1)
            delegateIn(rowOf(view, "orivex_response_card_row")).toastRequested("Copied", 2)
            verify(view.card.toastHandler.toastPresented)
            compare(view.card.toastHandler.toastStyle, ToastStyle.Error)
            compare(view.card.toastHandler.toastMessage, "Copied")
            view.card.toastHandler.toastPresented = false
        }

        // The card's toast closed by Return or Space on its close, which the
        // keyboard reached by Tab, or hidden 2 s after it appeared (also
        // while another window has the keyboard): the keyboard is back in the
        // host's field that had it, and no key typed next is lost.
        function test_cardToastGivesTheKeyboardBack_data() {
            return [
                { tag: "Return", way: "Return" },
                { tag: "Space", way: "Space" },
                { tag: "time-out", way: "time-out" },
                { tag: "time-out while another window has the keyboard", way: "time-out", away: true }
            ]
        }
        function test_cardToastGivesTheKeyboardBack(data) {
            const card = shortLoader.item
            const toast = rowOf(card, "orivex_card_toast")
            const close = findChild(toast, "toastClose")
            tryVerify(() => delegateIn(rowOf(card, "orivex_card_row")) !== null, 20000)
            tryVerify(() => !toast.visible, 20000)
            hostField.text = ""
            mouseClick(hostField)
            verify(hostField.activeFocus)
            keyClick(Qt.Key_A)
            delegateIn(rowOf(card, "orivex_card_row")).toastRequested("Copied", 3)
            verify(toast.visible)
            close.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(close, "orivex_focus_ring").visible)
            if (data.away) {
                otherWindow.show()
                otherWindow.requestActivate()
                tryVerify(() => otherWindow.active && window.Window.activeFocusItem === null, 5000)
            }
            if (data.way === "Return")
                keyClick(Qt.Key_Return)
            else if (data.way === "Space")
                keyClick(Qt.Key_Space)
            tryVerify(() => !toast.visible, 20000)
            if (data.away) {
                otherWindow.close()
                window.Window.window.requestActivate()
                tryVerify(() => window.Window.window.active && window.Window.activeFocusItem !== null, 5000)
            }
            verify(hostField.activeFocus, "the keyboard is on " + window.Window.activeFocusItem)
            verify(hostField.KeyboardFocus.visual)
            keyClick(Qt.Key_B)
            compare(hostField.text, "ab")
            // The card's 2 s hide is never cancelled: the next toast waits
            // for a fresh one.
            tryVerify(() => !rowOf(card, "orivex_card_toast_timer").running, 5000)
        }

        function test_shortAnswerHasNoFooter() {
            const card = shortLoader.item
            verify(card.showsLatestMessage)
            tryVerify(() => card.contentHeight > 0, 20000)
            verify(card.contentHeight <= card.fixedHeight)
            verify(!rowOf(card, "orivex_card_footer").visible)
            verify(!rowOf(card, "orivex_card_follow_up").visible)
            verify(!rowOf(card, "orivex_card_fade").visible)
            compare(card.messageAreaHeight, card.contentHeight)
            verify(findChild(rowOf(card, "orivex_card_row"), "chatListRow") !== null)
        }

        function test_emptyChatShowsTheLoadingRow() {
            const card = loadingLoader.item as OrivexCard
            verify(!card.showsLatestMessage)
            const row = rowOf(card, "orivex_card_row")
            // The card's own stand-by row, drawn as the chat draws one.
            tryVerify(() => findChild(row, "marvane_response_status") !== null, 20000)
            verify(findChild(row, "responseAvatar") !== null)
            const standBy = delegateIn(row)
            compare(standBy.kind, MessageRow.AgentResponse)
            // Made by the card: the chat has no list yet.
            compare(loadingChat.viewModel.displayMessages, null)
            compare(card.messageAreaHeight, card.contentHeight)
        }

        function test_answerOfComponentsOnlyEndsTheLoadingRow() {
            const card = formLoader.item
            verify(formChat.receiveForm({
                "type": "secure",
                "title": "Update billing details",
                "secureFormMetadata": { "formTitle": { "title": "Update billing details" } },
                "fields": [
                    { "identifier": "name", "name": "CardName", "label": "Name on card", "type": "text",
                      "order": 1, "isRequired": true, "isHidden": false, "maxLength": 80 }
                ]
            }))
            const row = rowOf(card, "orivex_card_row")
            tryVerify(() => findChild(row, "formLinkView") !== null, 20000)
            verify(card.showsLatestMessage)
            verify(findChild(row, "marvane_response_status") === null)
            verify(findChild(row, "chatListRow") !== null)
        }

        function test_collapsibleResponseCardKeepsToItsBudget() {
            compare(responseCards.count, 2)
            const view = responseCards.itemAt(0)
            const card = (view as OrivexResponseCardView).card
            verify(!card.isLoading)
            compare(view.content, OrivexResponseCardView.Response)
            const row = rowOf(view, "orivex_response_card_row")
            tryVerify(() => findChild(row, "chatListRow") !== null, 20000)
            verify(findChild(row, "orivex_message").text.indexOf("**") < 0)
            tryVerify(() => card.contentHeight > card.fixedHeight, 20000)
            compare(card.fixedHeight, 196)
            const toggle = rowOf(view, "orivex_response_card_toggle")
            verify(toggle.visible)
            verify(card.footerHeight > 0)
            compare(toggle.text, Theme.localized("QX_SHOW_MORE"))
            const expected = Math.min(Math.max(100, card.contentHeight), card.fixedHeight - card.footerHeight)
            compare(rowOf(view, "orivex_response_card_area").height, expected)
            verify(rowOf(view, "orivex_response_card_fade").visible)

            // The second view of the same card follows the toggle.
            const other = secondView.item
            mouseClick(toggle)
            verify(card.isExpanded)
            tryCompare(rowOf(view, "orivex_response_card_area"), "height", card.contentHeight, 2000)
            tryCompare(rowOf(other, "orivex_response_card_area"), "height", card.contentHeight, 2000)
            compare(rowOf(other, "orivex_response_card_toggle").text, Theme.localized("QX_SHOW_LESS"))
            verify(!rowOf(view, "orivex_response_card_fade").visible)
            mouseClick(toggle)
            tryCompare(rowOf(view, "orivex_response_card_area"), "height", expected, 2000)
        }

        function test_fixedResponseCardShowsTheWholeAnswer() {
            const view = responseCards.itemAt(1)
            const card = (view as OrivexResponseCardView).card
            verify(card.isExpanded)
            tryVerify(() => card.contentHeight > 0, 20000)
            compare(rowOf(view, "orivex_response_card_area").height, card.contentHeight)
            verify(!rowOf(view, "orivex_response_card_toggle").visible)
            verify(!rowOf(view, "orivex_response_card_fade").visible)
            verify(findChild(rowOf(view, "orivex_response_card_row"), "chatListRow") !== null)
        }

        // The tile follows the host's scheme, as the answer row inside does,
        // so the answer stays readable in a dark host.
        function test_responseCardTileFollowsTheHostsScheme() {
            const tile = rowOf(responseCards.itemAt(1), "orivex_response_card_tile")
            const before = Theme.dark
            Theme.dark = true
            compare(tile.color, Theme.palette.surfaceContainer1)
            verify(!Qt.colorEqual(Theme.palette.surfaceContainer1, Theme.basePalette.surfaceContainer1))
            Theme.dark = false
            compare(tile.color, Theme.palette.surfaceContainer1)
            Theme.dark = before
        }

        // Runs last: the conversation's list is emptied.
        function test_zz_answerNoLongerListedShowsTheWaitingText() {
            const view = responseCards.itemAt(1)
            const card = (view as OrivexResponseCardView).card
            const height = card.contentHeight
            verify(height > 0)
            card.viewModel.resetChatLater()
            tryVerify(() => !card.hasResponse, 20000)
            compare(view.content, OrivexResponseCardView.Waiting)
            const waiting = rowOf(view, "orivex_response_card_waiting")
            verify(waiting.visible)
            compare(waiting.text, "Waiting for response...")
            compare(card.contentHeight, height)
            verify(!card.isLoading)
            verify(!card.hasError)
        }
    }
}
