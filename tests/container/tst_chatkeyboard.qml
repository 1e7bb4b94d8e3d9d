import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The chat screen by keyboard: every control of the top bar is a Tab stop,
// every Tab stop shows that it has the focus, the page keys scroll the list
// from the message field, and a link opened in an answer leaves the
// keyboard with the message field.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases" }
        ]
        script: [
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room.",
            "Who is coming?", "Ana, Ben and Chloe from Acme.",
            "Draft an agenda", "1. Welcome\n2. Roadmap\n3. Pricing\n4. Next steps\n5. Questions\n6. Close",
            "Any open cases?", "Two: a billing question and a login problem.",
            "Where are the notes?", "In the [shared folder](https://example.com/notes) of the account."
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
        name: "ChatKeyboard"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }

        function rings(item) {
            return ItemTree.all(item, it => it.objectName === "orivex_focus_ring" && it.visible && it.border.width > 0)
        }

        // `item` shows that it has the keyboard: a visible focus ring drawn
        // round it, or, for a text field, its caret; the list has a mark of
        // its own.
        function showsFocus(item) {
            const box = item.mapToItem(window, 0, 0, item.width, item.height)
            // A control of a row is scrolled into the list's view.
            if (item !== list() && item !== list().currentItem && list().contentItem.mapFromItem(item, 0, 0) !== null) {
                let p = item
                while (p && p !== list().contentItem)
                    p = p.parent
                if (p) {
                    const view = list().mapToItem(window, 0, 0, list().width, list().height)
                    if (box.y < view.y - 1 || box.y + box.height > view.y + view.height + 1)
                        return false
                }
            }
            for (const ring of rings(window)) {
                const r = ring.mapToItem(window, 0, 0, ring.width, ring.height)
                if (r.x <= box.x + 1 && r.y <= box.y + 1 && r.x + r.width >= box.x + box.width - 1
                        && r.y + r.height >= box.y + box.height - 1)
                    return true
            }
            if (item.cursorVisible !== undefined)
                return item.cursorVisible
            if (item === list() || item === list().currentItem)
                return findChild(container(), "orivex_message_list_focus").visible
            return false
        }

        function init() {
            tryVerify(() => list() !== null && list().count >= 10, 20000)
        }

        // Tab from the message field round the whole screen: the close
        // button, the agent switcher and the options button are stops, and
        // every stop shows its focus.
        function test_1_tabReachesTheTopBarAndEveryStopShowsIt() {
            mouseClick(field())
            verify(field().activeFocus)
            const stops = []
            const unmarked = []
            for (let i = 0; i < 40; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.Window.activeFocusItem
                verify(item !== null, "Tab left the focus nowhere after " + stops.join(", "))
                if (item === field())
                    break
                const name = item.objectName !== "" ? item.objectName : String(item)
                stops.push(name)
                if (!showsFocus(item))
                    unmarked.push(name)
            }
            verify(window.Window.activeFocusItem === field(), "Tab did not come back round: " + stops.join(", "))
            for (const name of ["marvane_close", "orivex_agent_selector", "orivex_options_button"])
                verify(stops.indexOf(name) >= 0, name + " is not a Tab stop: " + stops.join(", "))
            compare(unmarked.length, 0, "stops without a focus mark: " + unmarked.join(", "))
        }

        // Return on the options button opens the menu; Escape closes it and
        // gives the focus back to the button. Space on the switcher opens the
        // agent list.
        function test_2_topBarControlsWorkByKeyboard() {
            const options = findChild(container(), "orivex_options_button")
            options.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const menu = findChild(container(), "orivex_options_menu")
            tryCompare(menu, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            tryVerify(() => options.activeFocus)

            const selector = findChild(container(), "orivex_agent_selector")
            selector.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const sheet = findChild(window, "orivex_switch_agent_sheet")
            verify(sheet, "no agent selector sheet")
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }

        // Page Up and Page Down typed in the message field scroll the list
        // by about a page, and the field keeps the keyboard.
        function test_3_pageKeysFromTheFieldScrollTheList() {
            // The list has opened on its newest rows, pages below the first.
            tryVerify(() => list().contentY > list().height, 20000)
            mouseClick(field())
            field().text = "draft"
            const start = list().contentY
            keyClick(Qt.Key_PageUp)
            verify(list().contentY < start - list().height / 2, "Page Up moved " + (start - list().contentY))
            const up = list().contentY
            keyClick(Qt.Key_PageDown)
            verify(list().contentY > up + list().height / 2, "Page Down moved " + (list().contentY - up))
            verify(field().activeFocus)
            compare(field().text, "draft")
            field().text = ""
        }

        // After a click on a link of an answer, typed text reaches the
        // message field and Tab moves on from there with a mark; so it does
        // when the list had the keyboard, and when the focus went nowhere.
        function test_4_aLinkLeavesTheKeyboardWithTheField() {
            let answer = null
            tryVerify(() => {
                for (let i = 0; i < list().count; ++i) {
                    const row = list().itemAtIndex(i)
                    if (row && row.viewModel && row.viewModel.content.text.indexOf("shared folder") >= 0)
                        answer = findChild(row, "orivex_message")
                }
                return answer !== null
            }, 20000)
            let linkAt = null
            for (let y = 2; y < answer.height && linkAt === null; y += 4)
                for (let x = 2; x < answer.width && linkAt === null; x += 4)
                    if (answer.linkAt(x, y) !== "")
                        linkAt = Qt.point(x, y)
            verify(linkAt !== null, "no link drawn in the answer")
            const opened = signalSpy.createObject(this, { target: answer, signalName: "linkActivated" })

            for (const before of ["field", "list", "nowhere"]) {
                if (before === "field")
                    mouseClick(field())
                else if (before === "list")
                    list().forceActiveFocus(Qt.TabFocusReason)
                else
                    window.Window.contentItem.forceActiveFocus()
                mouseClick(answer, linkAt.x, linkAt.y)
                keyClick(Qt.Key_A)
                tryCompare(field(), "text", "a", 5000, "typed after a link with the focus on the " + before)
                verify(field().activeFocus)
                field().text = ""
            }
            compare(opened.count, 3)
        }

        // Return on the jump-to-newest button brings the newest row back
        // and hides the button; the keyboard it had goes to the field, and
        // what is typed next arrives there.
        function test_6_jumpButtonGivesTheKeyboardToTheField() {
            failOnWarning(/Cannot set activeFocusOnTab/)
            const jump = findChild(container(), "orivex_jump_to_newest")
            for (const key of [Qt.Key_Return, Qt.Key_Space]) {
                mouseClick(field())
                for (let i = 0; i < 3; ++i)
                    keyClick(Qt.Key_PageUp)
                tryCompare(jump, "visible", true)
                jump.forceActiveFocus(Qt.TabFocusReason)
                verify(showsFocus(jump))
                keyClick(key)
                tryCompare(jump, "visible", false)
                verify(field().activeFocus, "the keyboard went to " + window.Window.activeFocusItem)
                keyClick(Qt.Key_B)
                compare(field().text, "b")
                field().text = ""
            }
        }

        Component { id: signalSpy; SignalSpy {} }
    }
}
