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
            if (item === list() || item === list().currentItem)
                return findChild(container(), "orivex_message_list_focus").visible
            // An answer's text marks the link it is on.
            const linkRing = findChild(item, "orivex_link_focus_ring")
            if (linkRing !== null)
                return linkRing.visible
            if (item.cursorVisible !== undefined)
                return item.cursorVisible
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
            for (const name of ["marvane_close", "orivex_agent_selector", "conversation_options_button"])
                verify(stops.indexOf(name) >= 0, name + " is not a Tab stop: " + stops.join(", "))
            compare(unmarked.length, 0, "stops without a focus mark: " + unmarked.join(", "))
        }

        // Return on the options button opens the menu; Escape closes it and
        // gives the focus back to the button. Space on the switcher opens the
        // agent list.
        function test_2_topBarControlsWorkByKeyboard() {
            const options = findChild(container(), "conversation_options_button")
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
            // The newest row at the top, as the list opened, pages below the
            // first (a Tab walk before may have left the list elsewhere).
            list().positionViewAtIndex(list().count - 1, ListView.Beginning)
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
            let index = -1
            tryVerify(() => {
                for (let i = 0; i < list().count; ++i) {
                    const row = list().itemAtIndex(i)
                    if (row && row.viewModel && row.viewModel.content.text.indexOf("shared folder") >= 0) {
                        answer = findChild(row, "orivex_message")
                        index = i
                    }
                }
                return answer !== null
            }, 20000)
            // The answer in view, wherever the tests before left the list.
            const inView = () => {
                list().positionViewAtIndex(index, ListView.Contain)
                const box = answer.mapToItem(list(), 0, 0)
                return box.y >= 0 && box.y + answer.height <= list().height
            }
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
                tryVerify(inView, 5000)
                mouseClick(answer, linkAt.x, linkAt.y)
                keyClick(Qt.Key_A)
                tryCompare(field(), "text", "a", 5000, "typed after a link with the focus on the " + before)
                verify(field().activeFocus)
                field().text = ""
            }
            compare(opened.count, 3)
        }

        // The row of the list that holds `item`, or null.
        function rowOf(item) {
            for (let p = item; p; p = p.parent) {
                if (p.parent === list().contentItem && p.rowId !== undefined)
                    return p
            }
            return null
        }

        // The rows whose answer has a control (like, copy ...), by index.
        function rowsWithControls() {
            const found = []
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                if (row && ItemTree.first(row, it => it.activeFocusOnTab && it.visible && it !== row) !== null)
                    found.push(i)
            }
            list().positionViewAtEnd()
            return found
        }

        // Tab from the list goes through the controls of every row, oldest
        // first, each scrolled into view with its ring, on to the field;
        // Shift+Tab from the field goes back through all of them, newest
        // first, to the list. Rows far above the newest are reached too,
        // though the list had not made them when the walk began.
        function test_5_tabWalksTheControlsOfEveryRow() {
            // An answer citing two sources, with an answer below it.
            const before = list().count
            preview.queueCitedAnswer("Acme renews in March, see the plan and the notes.", [
                { value: "https://example.com/plan", label: "Account plan", inline: [34] },
                { value: "https://example.com/notes", label: "Meeting notes", inline: [48] }
            ])
            preview.viewModel.submitUtterance("When does Acme renew?")
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
            preview.queueAnswer("Glad to help.")
            preview.viewModel.submitUtterance("Thanks")
            tryVerify(() => list().count === before + 4 && !preview.viewModel.response.isLoading, 20000)
            const cited = before + 1
            tryVerify(() => {
                list().positionViewAtIndex(cited, ListView.Contain)
                const row = list().itemAtIndex(cited)
                const sources = row ? findChild(row, "marvane_citations") : null
                return sources !== null && sources.visible && findChild(row, "inline_citations") !== null
            }, 20000, "the cited answer shows no sources")

            // The field asks for the newest row 0.5 s after it takes the
            // keyboard; that scroll happens before the walk, not during it.
            tryCompare(preview.viewModel, "scrollToBottom", false, 20000)
            list().forceActiveFocus(Qt.TabFocusReason)
            mouseClick(field())
            tryCompare(preview.viewModel, "scrollToBottom", true, 5000)

            const expected = rowsWithControls()
            let citedLinks = []
            verify(expected.indexOf(cited) >= 0, "answers with controls: " + expected.join(", "))
            verify(expected[0] < list().count - 4)

            for (const forward of [true, false]) {
                if (forward) {
                    list().positionViewAtEnd()
                    list().forceActiveFocus(Qt.TabFocusReason)
                } else {
                    mouseClick(field())
                }
                const visited = []
                // The stops of the cited answer, in the order met.
                const citedStops = []
                for (let i = 0; i < 80; ++i) {
                    // Shift+Tab as a window system sends it.
                    if (forward)
                        keyClick(Qt.Key_Tab)
                    else
                        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                    const item = window.Window.activeFocusItem
                    verify(item !== null, "the focus went nowhere after rows " + visited.join(", "))
                    if (rowOf(item) !== null && rowOf(item).index === cited) {
                        if (item.objectName === "inline_citations") {
                            const ring = findChild(item, "orivex_link_focus_ring")
                            tryVerify(() => ring.visible, 5000, "a citation link without its ring")
                            citedStops.push("link " + item.focusedLink)
                        } else {
                            citedStops.push(item.objectName)
                        }
                    }
                    const onList = item === list() || item === list().currentItem
                    const row = onList ? null : rowOf(item)
                    // Shift+Tab passes the controls below the list first.
                    if (!row && !onList && visited.length === 0 && !forward)
                        continue
                    if (!row)
                        break
                    if (visited.length === 0 || visited[visited.length - 1] !== row.index)
                        visited.push(row.index)
                    tryVerify(() => showsFocus(item), 5000, (forward ? "Tab: " : "Shift+Tab: ") + "row " + row.index + " "
                              + item.objectName + " is out of view or has no ring")
                }
                const order = visited.slice().sort((a, b) => forward ? a - b : b - a)
                compare(visited.join(","), order.join(","), (forward ? "Tab" : "Shift+Tab") + " went out of order")
                compare(visited.slice().sort((a, b) => a - b).join(","), expected.join(","),
                        (forward ? "Tab" : "Shift+Tab") + " missed rows")
                // Each citation link once, in the order of the text.
                const links = citedStops.filter(name => name.indexOf("link ") === 0)
                compare(links.length, 2, "citation links met: " + citedStops.join(", "))
                verify(links[0] !== links[1] && links.every(link => link.indexOf("link citation:") === 0),
                       citedStops.join(", "))
                if (forward)
                    citedLinks = links
                else
                    compare(links.join(","), citedLinks.slice().reverse().join(","))
                const sources = citedStops.filter(name => name === "marvane_citations").length
                compare(sources, 1, "Sources met: " + citedStops.join(", "))
                // Past the rows, the keyboard is on a stop outside them.
                const after = window.Window.activeFocusItem
                verify(after !== null && rowOf(after) === null || after === list().currentItem,
                       "the walk ended on " + after)
                if (forward)
                    verify(after !== list() && after !== list().currentItem, "Tab ended on the list")
            }
        }

        // Return on a citation link reached by Tab opens the citations
        // sheet; so does Space on "Sources".
        function test_7_citationsOpenByKeyboard_data() {
            return [{ tag: "link", name: "inline_citations", key: Qt.Key_Return },
                    { tag: "sources", name: "marvane_citations", key: Qt.Key_Space }]
        }
        function test_7_citationsOpenByKeyboard(data) {
            let row = null
            for (let i = list().count - 1; i >= 0 && row === null; --i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const candidate = list().itemAtIndex(i)
                const sources = candidate ? findChild(candidate, "marvane_citations") : null
                if (sources && sources.visible)
                    row = candidate
            }
            verify(row, "no cited answer (test 5 adds it)")
            const stop = findChild(row, data.name)
            const citations = row.viewModel.content.citationsViewModel
            mouseClick(field())
            for (let i = 0; i < 80 && !stop.activeFocus; ++i)
                keyClick(Qt.Key_Backtab)
            verify(stop.activeFocus, "Shift+Tab never reached " + data.name)
            keyClick(data.key)
            tryCompare(citations, "isSheetPresenting", true)
            keyClick(Qt.Key_Escape)
            tryCompare(citations, "isSheetPresenting", false)
            tryVerify(() => window.Window.activeFocusItem !== null)
        }

        // The list itself holds the keyboard when Tab stops at it, with its
        // spoken name and its mark, not a row that stands for it (it may lie
        // out of view); also once a control of a row had the keyboard and
        // the keyboard went elsewhere, Tab from above stops at the list, not
        // back on that control.
        function test_8_tabStopsAtTheListItself() {
            const options = findChild(container(), "conversation_options_button")
            options.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(window.Window.activeFocusItem, list())
            verify(list().Accessible.name.length > 0)
            verify(findChild(container(), "orivex_message_list_focus").visible)
            keyClick(Qt.Key_Tab)
            const control = window.Window.activeFocusItem
            verify(control !== list() && list().contentItem.mapFromItem(control, 0, 0) !== null
                   && ItemTree.first(list().contentItem, it => it === control) !== null,
                   "Tab from the list did not reach a row's control: " + control)
            mouseClick(field())
            verify(field().activeFocus)
            options.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(window.Window.activeFocusItem, list())
            verify(!control.activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(window.Window.activeFocusItem, options)
        }

        Component { id: signalSpy; SignalSpy {} }
    }
}
