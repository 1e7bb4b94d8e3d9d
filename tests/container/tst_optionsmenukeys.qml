import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import Orivex.Theme
import "../support/qml/ItemTree.js" as ItemTree

// The options menu by keyboard, reached as a user reaches it: Tab from the
// message field through the whole chat to the options button, Return. The
// first entry takes the keyboard with its ring; the arrows, Home and End
// move; Return and Space choose; one Escape closes and gives the keyboard
// back to the button. Clear Chat by keyboard asks first and then clears
// the chat.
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
            "Any open cases?", "Two: a billing question and a login problem."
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

    TestCase {
        id: testCase
        name: "OptionsMenuKeys"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function field() { return findChild(container(), "marvaneMessage") }
        function button() { return findChild(container(), "conversation_options_button") }
        function menu() { return findChild(container(), "orivex_options_menu") }
        function focused() { return window.Window.activeFocusItem }

        // The menu's entries that show, top to bottom.
        function entries() {
            return ItemTree.all(menu().contentItem, it => it.visible && it.Accessible.role === Accessible.MenuItem
                                                          || it.objectName === "conversation_options_bot_option" && it.visible)
                .sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
        }

        function ringShown(item) {
            const ring = findChild(item, "orivex_focus_ring")
            return ring !== null && ring.visible
        }

        function init() {
            preview.offerBotOptions(["Talk to sales", "Billing"])
            tryVerify(() => findChild(container(), "orivex_message_list").count >= 6, 20000)
        }

        // Tab from the field round the chat until the options button has
        // the keyboard, then Return opens the menu.
        function openFromTheKeyboard() {
            mouseClick(field())
            for (let i = 0; i < 60 && !button().activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(button().activeFocus, "Tab never reached the options button")
            keyClick(Qt.Key_Return)
            tryCompare(menu(), "opened", true)
            tryCompare(preview.viewModel.optionsViewModel.botOptionTitles, "length", 2)
            tryVerify(() => entries().length === 3)
        }

        function test_1_arrowsMoveAndEscapeGivesTheKeyboardBack() {
            openFromTheKeyboard()
            const list = entries()
            compare(list.map(e => e.Accessible.name).join("|"), "Talk to sales|Billing|" + list[2].Accessible.name)
            tryVerify(() => list[0].activeFocus, 5000, "the first entry did not take the keyboard")
            verify(ringShown(list[0]))
            keyClick(Qt.Key_Down)
            verify(list[1].activeFocus)
            verify(ringShown(list[1]))
            verify(!ringShown(list[0]))
            keyClick(Qt.Key_Down)
            verify(list[2].activeFocus)
            keyClick(Qt.Key_Down)
            verify(list[0].activeFocus, "Down on the last entry goes round to the first")
            keyClick(Qt.Key_Up)
            verify(list[2].activeFocus, "Up on the first entry goes round to the last")
            keyClick(Qt.Key_Home)
            verify(list[0].activeFocus)
            keyClick(Qt.Key_End)
            verify(list[2].activeFocus)
            keyClick(Qt.Key_Tab)
            verify(list[0].activeFocus, "Tab stays in the open menu")
            // A letter chooses nothing and leaves the menu open.
            keyClick(Qt.Key_X)
            verify(menu().opened)
            compare(field().text, "")

            keyClick(Qt.Key_Escape)
            tryCompare(menu(), "visible", false)
            tryVerify(() => button().activeFocus, 5000, "the keyboard went to " + focused())
            verify(ringShown(button()))
            // Tab goes on from the button.
            keyClick(Qt.Key_Tab)
            verify(focused() !== null && focused() !== button())
        }

        // Space and Return choose the entry that has the keyboard.
        function test_2_aBotOptionByKeyboard_data() {
            return [{ tag: "space", key: Qt.Key_Space }, { tag: "return", key: Qt.Key_Return }]
        }
        function test_2_aBotOptionByKeyboard(data) {
            const before = preview.botOptionReplies().filter(t => t === "Billing").length
            openFromTheKeyboard()
            tryVerify(() => entries()[0].activeFocus)
            keyClick(Qt.Key_Down)
            compare(focused().Accessible.name, "Billing")
            keyClick(data.key)
            tryCompare(menu(), "visible", false)
            tryVerify(() => preview.botOptionReplies().filter(t => t === "Billing").length === before + 1, 20000)
            tryVerify(() => focused() !== null, 5000, "the keyboard went nowhere")
        }

        // Opened by a tap no entry is marked, but the keys work from there.
        function test_3_openedByATapTheArrowsStillWork() {
            mouseClick(button())
            tryCompare(menu(), "opened", true)
            tryVerify(() => entries().length === 3)
            verify(entries().every(e => !e.activeFocus))
            keyClick(Qt.Key_Down)
            verify(entries()[0].activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(menu(), "visible", false)
        }

        // Clear Chat by keyboard: its alert starts on Cancel; Escape there
        // clears nothing; Tab to the confirmation and Return clears the
        // chat. The keyboard never goes nowhere.
        function test_4_clearChatByKeyboard() {
            const list = findChild(container(), "orivex_message_list")
            const rows = list.count
            const alert = findChild(container(), "orivex_reset_alert")
            for (const confirm of [false, true]) {
                openFromTheKeyboard()
                keyClick(Qt.Key_End)
                const clear = entries()[2]
                verify(clear.activeFocus)
                compare(clear.objectName, "conversation_options_action_item")
                compare(clear.Accessible.name, Theme.localized("QX_CLEAR_CHAT"))
                keyClick(Qt.Key_Return)
                tryCompare(alert, "opened", true)
                const cancel = findChild(alert.contentItem, "orivex_reset_alert_cancel")
                tryVerify(() => cancel.activeFocus, 5000, "the alert did not start on Cancel")
                verify(ringShown(cancel))
                if (!confirm) {
                    keyClick(Qt.Key_Escape)
                    tryCompare(alert, "visible", false)
                    compare(list.count, rows)
                    tryVerify(() => focused() !== null)
                    continue
                }
                keyClick(Qt.Key_Tab)
                const ok = findChild(alert.contentItem, "orivex_reset_alert_confirm")
                verify(ok.activeFocus)
                keyClick(Qt.Key_Return)
                tryCompare(alert, "visible", false)
                tryVerify(() => list.count < rows, 20000)
                verify(!ItemTree.first(list.contentItem, it => it.viewModel !== undefined && it.viewModel !== null
                                       && it.viewModel.content !== undefined
                                       && it.viewModel.content.text.indexOf("Harbor View") >= 0),
                       "an answer from before the reset is still listed")
                tryVerify(() => focused() !== null, 5000, "the keyboard went nowhere after the reset")
            }
        }
    }
}
