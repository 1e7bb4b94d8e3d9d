import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The agent selector of the top bar: it lists the agents, marks the current
// one, closes without switching on the current row and switches on another;
// with nothing selected the default agent is the current one; a long list
// scrolls inside the window; without the multi-agent flag the bar shows the
// kit's title.
Item {
    id: window
    width: 400
    height: 720
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases" },
            { agentId: "a3", label: "Field Scheduler", description: "" }
        ]
        script: ["Hi", "Hello!"]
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

    // A chat of its own over the shared one: a preview and its container.
    Component {
        id: chatComponent
        Item {
            id: chat
            property alias preview: ownPreview
            property alias agents: ownPreview.agents
            property alias scenario: ownPreview.scenario
            readonly property Item container: ownLoader.item as Item
            anchors.fill: parent
            z: 10

            OrivexChatPreview {
                id: ownPreview
                script: ["Hi", "Hello!"]
            }
            Loader {
                id: ownLoader
                anchors.fill: parent
                active: ownPreview.viewModel !== null
                sourceComponent: Component {
                    ConversationUIContainer {
                        viewModel: ownPreview.viewModel
                    }
                }
            }
        }
    }

    TestCase {
        name: "AgentSelector"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }

        // Waits until the sheet has laid its rows out.
        function waitForRows(sheet) {
            tryVerify(() => rowOf(sheet, "Field Scheduler") !== null && rowOf(sheet, "Sales Assistant") !== null
                             && rowOf(sheet, "Field Scheduler").mapToItem(null, 0, 0).y
                                > rowOf(sheet, "Sales Assistant").mapToItem(null, 0, 0).y + 100, 3000)
        }

        // The row of an agent in the sheet, by its label (a row kept hidden
        // for reuse may still hold an agent it showed before).
        function rowOf(sheet, label) {
            const rows = ItemTree.all(sheet.contentItem, it => it.objectName === "agent_row" && it.visible
                                                               && it.Accessible.name === label)
            return rows.length > 0 ? rows[rows.length - 1] : null
        }

        function selectedMark(row) { return findChild(row, "agent_selected") }

        function makeChat(properties) {
            const chat = createTemporaryObject(chatComponent, window, properties)
            verify(chat)
            tryVerify(() => chat.preview.ready && chat.container !== null, 20000)
            return chat
        }

        function many(count) {
            const agents = []
            for (let i = 1; i <= count; ++i)
                agents.push({ agentId: "m" + i, label: "Agent " + i, description: "Helps with topic " + i,
                              isDefault: i === 1 })
            return agents
        }

        function test_1_selectorListsAgentsAndMarksTheCurrent() {
            const arrow = findChild(container(), "agent_selector_arrow")
            verify(arrow.visible)
            mouseClick(findChild(container(), "orivex_agent_selector"))
            const sheet = findChild(container(), "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.height, 3 * 80 + 56 + 24)
            waitForRows(sheet)
            // Three rows fit: nothing scrolls.
            const list = findChild(sheet.contentItem, "agent_selector_list")
            verify(list.contentHeight <= list.height)
            compare(findChild(list, "agent_selector_scrollbar").policy, ScrollBar.AlwaysOff)
            // Tapping the current agent closes without a switch.
            const session = preview.viewModel.agentSelection.selectedAgentId
            compare(session, "a1")
            const current = rowOf(sheet, "Sales Assistant")
            verify(current)
            verify(selectedMark(current).visible)
            verify(!selectedMark(rowOf(sheet, "Service Assistant")).visible)
            mouseClick(current)
            tryCompare(sheet, "opened", false)
            compare(preview.viewModel.agentSelection.selectedAgentId, "a1")
        }

        function test_2_anotherAgentSwitches() {
            container().openAgentSelector()
            const sheet = findChild(container(), "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            waitForRows(sheet)
            const target = rowOf(sheet, "Service Assistant")
            verify(target)
            mouseClick(target)
            tryCompare(sheet, "opened", false)
            tryCompare(preview.viewModel.agentSelection, "selectedAgentId", "a2")
            compare(preview.viewModel.agentSelection.currentAgentId, "a2")
            const title = findChild(container(), "orivex_agent_title")
            tryCompare(title, "text", "Service Assistant")
        }

        function test_3_withNothingSelectedTheDefaultAgentIsCurrent() {
            // Never bound: no agent is selected.
            const chat = makeChat({ scenario: "loading", agents: [
                { agentId: "b1", label: "Travel Desk", description: "Trips" },
                { agentId: "b2", label: "Expenses", description: "Receipts", isDefault: true }
            ] })
            const vm = chat.preview.viewModel
            tryCompare(vm.agentSelection.agents, "length", 2)
            compare(vm.agentSelection.selectedAgentId, "")
            // The conversation's own agent is the default one.
            compare(vm.agentSelection.currentAgentId, "b1")
            tryCompare(findChild(chat.container, "orivex_agent_title"), "text", "Travel Desk")

            chat.container.openAgentSelector()
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Expenses") !== null)
            verify(selectedMark(rowOf(sheet, "Travel Desk")).visible)
            verify(!selectedMark(rowOf(sheet, "Expenses")).visible)
            // The current row closes the sheet without a switch.
            mouseClick(rowOf(sheet, "Travel Desk"))
            tryCompare(sheet, "opened", false)
            compare(vm.agentSelection.currentAgentId, "b1")
            compare(vm.agentSelection.selectedAgentId, "")
        }

        function test_4_manyAgentsScrollInsideTheWindow() {
            const chat = makeChat({ agents: many(10) })
            const vm = chat.preview.viewModel
            tryCompare(vm.agentSelection.agents, "length", 10)
            mouseClick(findChild(chat.container, "orivex_agent_selector"))
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            // The sheet stays inside the window, its header on screen.
            verify(sheet.height < 10 * 80 + 56 + 24)
            const top = sheet.contentItem.mapToItem(null, 0, 0).y
            verify(sheet.y >= 0)
            verify(sheet.y + sheet.height <= window.height)
            const header = findChild(sheet.contentItem, "agent_selector_title")
            verify(header.mapToItem(null, 0, 0).y >= top)
            verify(header.visible)
            // The first row sits right under the header.
            tryVerify(() => rowOf(sheet, "Agent 1") !== null)
            compare(rowOf(sheet, "Agent 1").mapToItem(null, 0, 0).y, top + 56)

            // The list scrolls, with its scroll bar shown, to the last agent.
            const list = findChild(sheet.contentItem, "agent_selector_list")
            verify(list.contentHeight > list.height)
            compare(findChild(list, "agent_selector_scrollbar").policy, ScrollBar.AlwaysOn)
            const before = list.contentY
            mouseDrag(list, list.width / 2, list.height - 10, 0, -(list.height - 20))
            tryVerify(() => list.contentY > before)
            list.positionViewAtEnd()
            tryVerify(() => rowOf(sheet, "Agent 10") !== null)
            const last = rowOf(sheet, "Agent 10")
            const lastY = last.mapToItem(null, 0, 0).y
            verify(lastY >= top + 56)
            verify(lastY + last.height <= sheet.y + sheet.height)
            mouseClick(last)
            tryCompare(sheet, "opened", false)
            compare(vm.agentSelection.currentAgentId, "m10")
        }

        function test_5_withoutMultiAgentTheBarShowsTheKitsTitle() {
            // One agent: the multi-agent flag is off.
            const chat = makeChat({ agents: [{ agentId: "c1", label: "Only Agent", description: "", isDefault: true }] })
            const vm = chat.preview.viewModel
            compare(vm.agentSelection.multiAgent, false)
            tryCompare(vm.agentSelection, "selectedAgentId", "c1")
            const title = findChild(chat.container, "orivex_agent_title")
            compare(title.text, Theme.localized("QX_ORIVEX"))
            verify(title.text !== "Only Agent")
            verify(!findChild(chat.container, "agent_selector_arrow").visible)
            mouseClick(findChild(chat.container, "orivex_agent_selector"))
            verify(!findChild(chat.container, "orivex_switch_agent_sheet").visible)
        }

        // An empty description still takes the second line; only an agent
        // without a description has a single line.
        function test_6_emptyDescriptionKeepsItsLine() {
            const chat = makeChat({ agents: [
                { agentId: "d1", label: "Empty Note", description: "", isDefault: true },
                { agentId: "d2", label: "No Note" },
                { agentId: "d3", label: "Some Note", description: "Helps" }
            ] })
            chat.container.openAgentSelector()
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Empty Note") !== null && rowOf(sheet, "No Note") !== null
                             && rowOf(sheet, "Some Note") !== null, 3000)
            const line = label => findChild(rowOf(sheet, label), "agent_description")
            const labelY = label => {
                const row = rowOf(sheet, label)
                return findChild(row, "agent_label").mapToItem(row, 0, 0).y
            }
            verify(line("Empty Note").visible)
            verify(line("Empty Note").height > 0)
            verify(line("Some Note").visible)
            verify(!line("No Note").visible)
            // Two lines sit higher in the row than one.
            compare(labelY("Empty Note"), labelY("Some Note"))
            verify(labelY("Empty Note") < labelY("No Note"))
            sheet.close()
            tryCompare(sheet, "opened", false)
        }

        function ringShown(item) {
            const ring = findChild(item, "orivex_focus_ring")
            return ring !== null && ring.visible
        }

        // Inside the sheet's list, not clipped away.
        function inView(sheet, row) {
            const list = findChild(sheet.contentItem, "agent_selector_list")
            const box = row.mapToItem(list, 0, 0)
            return box.y >= -1 && box.y + row.height <= list.height + 1
        }

        // The sheet by keyboard: Return on the switcher opens it on the
        // current agent's row, with its ring; Down and Up move (scrolling a
        // long list); Return chooses and gives the keyboard back to the
        // switcher; Space opens it again on the new agent; Escape closes it
        // without a switch; Tab reaches the close button, which Return
        // presses.
        function test_7_anAgentIsChosenByKeyboard() {
            const chat = makeChat({ agents: many(10) })
            const vm = chat.preview.viewModel
            tryCompare(vm.agentSelection.agents, "length", 10)
            const selector = findChild(chat.container, "orivex_agent_selector")
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            const focused = () => window.Window.activeFocusItem

            selector.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Agent 1") !== null && rowOf(sheet, "Agent 1").activeFocus, 5000,
                      "the current agent's row did not take the keyboard")
            verify(ringShown(rowOf(sheet, "Agent 1")))
            for (let i = 2; i <= 10; ++i) {
                keyClick(Qt.Key_Down)
                compare(focused().Accessible.name, "Agent " + i)
                verify(ringShown(focused()))
                tryVerify(() => inView(sheet, focused()), 3000, "Agent " + i + " is out of view")
            }
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "visible", false)
            tryCompare(vm.agentSelection, "currentAgentId", "m10")
            tryVerify(() => selector.activeFocus, 5000, "the keyboard went to " + focused())

            keyClick(Qt.Key_Space)
            tryCompare(sheet, "opened", true)
            tryVerify(() => focused() !== null && focused().Accessible.name === "Agent 10", 5000)
            keyClick(Qt.Key_Up)
            compare(focused().Accessible.name, "Agent 9")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(vm.agentSelection.currentAgentId, "m10")
            tryVerify(() => selector.activeFocus)

            keyClick(Qt.Key_Return)
            tryCompare(sheet, "opened", true)
            const close = findChild(sheet.contentItem, "agent_selector_close")
            for (let i = 0; i < 4 && !close.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(close.activeFocus, "Tab did not reach the close button")
            verify(ringShown(close))
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "visible", false)
            compare(vm.agentSelection.currentAgentId, "m10")
        }

        // Home and End go to the first and the last agent, scrolled into
        // view and marked, whether the sheet was opened by a key (the keyboard
        // on the current agent's row) or by a tap (on the sheet itself);
        // Return then chooses the agent they went to.
        function test_9_homeAndEndGoToTheFirstAndLastAgent_data() {
            return [
                { tag: "by key, End", byTap: false, keys: [Qt.Key_End], at: "Agent 12", chosen: "m12" },
                { tag: "by key, Down, Home", byTap: false, keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Home],
                  at: "Agent 1", chosen: "m1" },
                { tag: "by key, End, Home, Down", byTap: false, keys: [Qt.Key_End, Qt.Key_Home, Qt.Key_Down],
                  at: "Agent 2", chosen: "m2" },
                { tag: "by tap, End", byTap: true, keys: [Qt.Key_End], at: "Agent 12", chosen: "m12" },
                { tag: "by tap, End, Up", byTap: true, keys: [Qt.Key_End, Qt.Key_Up], at: "Agent 11", chosen: "m11" },
                { tag: "by tap, Home", byTap: true, keys: [Qt.Key_Home], at: "Agent 1", chosen: "m1" },
                { tag: "by key, Tab to close, End", byTap: false, keys: [Qt.Key_Tab, Qt.Key_End], at: "Agent 12",
                  chosen: "m12" }
            ]
        }
        function test_9_homeAndEndGoToTheFirstAndLastAgent(data) {
            const chat = makeChat({ agents: many(12) })
            const vm = chat.preview.viewModel
            tryCompare(vm.agentSelection.agents, "length", 12)
            const selector = findChild(chat.container, "orivex_agent_selector")
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            const focused = () => window.Window.activeFocusItem
            if (data.byTap) {
                mouseClick(selector)
            } else {
                selector.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            }
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Agent 1") !== null)
            for (const key of data.keys)
                keyClick(key)
            compare(focused().Accessible.name, data.at)
            verify(ringShown(focused()))
            tryVerify(() => inView(sheet, focused()), 3000, data.at + " is out of view")
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "visible", false)
            tryCompare(vm.agentSelection, "currentAgentId", data.chosen)
        }

        // Each row shown names its own agent, with the selected mark on the
        // current agent's only and the divider below all but the last, also
        // a row that showed another agent before (kept for reuse).
        function rowsShowTheirAgents(sheet, count, current) {
            const rows = ItemTree.all(sheet.contentItem, it => it.objectName === "agent_row" && it.visible)
            verify(rows.length > 0)
            for (const row of rows) {
                compare(row.Accessible.name, "Agent " + (row.index + 1))
                compare(findChild(row, "agent_label").text, "Agent " + (row.index + 1))
                compare(findChild(row, "agent_description").text, "Helps with topic " + (row.index + 1))
                compare(selectedMark(row).visible, row.index === current, row.Accessible.name)
                compare(findChild(row, "agent_selector_item_divider").visible, row.index < count - 1,
                        row.Accessible.name)
            }
        }

        // Page Down and Page Up move the list by its height less a row and
        // the keyboard by as many rows, so the row with the keyboard keeps
        // its place on screen; at the ends the keyboard goes on to the first
        // or the last agent. Home and End reach the first and the last of
        // 60 agents, scrolled into view.
        function test_10_pageKeysMoveTheListAndTheKeyboardByAPage() {
            const chat = makeChat({ agents: many(60) })
            const vm = chat.preview.viewModel
            tryCompare(vm.agentSelection.agents, "length", 60)
            const selector = findChild(chat.container, "orivex_agent_selector")
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            const focused = () => window.Window.activeFocusItem
            selector.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "opened", true)
            tryVerify(() => focused() !== null && focused().Accessible.name === "Agent 1", 5000)
            const list = findChild(sheet.contentItem, "agent_selector_list")
            const rows = Math.floor(list.height / 80) - 1
            verify(rows >= 1, "the list shows " + list.height)
            const top = () => list.contentY - list.originY
            const screenY = () => focused().mapToItem(list, 0, 0).y

            let at = 1
            let placed = screenY()
            for (let page = 1; at + rows <= 60 && top() + rows * 80 <= list.contentHeight - list.height; ++page) {
                const before = top()
                keyClick(Qt.Key_PageDown)
                at += rows
                compare(focused().Accessible.name, "Agent " + at, "page " + page)
                compare(top(), before + rows * 80, "page " + page)
                verify(ringShown(focused()))
                compare(screenY(), placed, "the row moved on screen on page " + page)
            }
            // The list can go no further: the keyboard goes on to the last
            // agent, in view.
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_PageDown)
            compare(focused().Accessible.name, "Agent 60")
            compare(top(), list.contentHeight - list.height)
            verify(inView(sheet, focused()))
            placed = screenY()
            keyClick(Qt.Key_PageUp)
            compare(focused().Accessible.name, "Agent " + (60 - rows))
            compare(screenY(), placed)
            verify(ringShown(focused()))
            for (let i = 0; i < 60 / rows + 1; ++i)
                keyClick(Qt.Key_PageUp)
            compare(focused().Accessible.name, "Agent 1")
            compare(top(), 0)

            rowsShowTheirAgents(sheet, 60, 0)
            keyClick(Qt.Key_End)
            compare(focused().Accessible.name, "Agent 60")
            verify(inView(sheet, focused()))
            verify(ringShown(focused()))
            rowsShowTheirAgents(sheet, 60, 0)
            keyClick(Qt.Key_Home)
            compare(focused().Accessible.name, "Agent 1")
            verify(inView(sheet, focused()))
            compare(top(), 0)
            rowsShowTheirAgents(sheet, 60, 0)

            // The wheel took the list away from the keyboard's row: Page Down
            // goes on from the rows shown.
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120 * 3)
            tryVerify(() => top() > 80 && !list.moving, 5000, "the wheel moved the list to " + top())
            verify(top() + rows * 80 <= list.contentHeight - list.height)
            verify(!inView(sheet, focused()))
            const firstShown = Math.ceil(top() / 80 - 0.01)
            const wheeled = top()
            keyClick(Qt.Key_PageDown)
            compare(focused().Accessible.name, "Agent " + (firstShown + rows + 1))
            compare(top(), wheeled + rows * 80)
            verify(inView(sheet, focused()))
            keyClick(Qt.Key_Return)
            tryCompare(sheet, "visible", false)
            tryCompare(vm.agentSelection, "currentAgentId", "m" + (firstShown + rows + 1))
        }

        // Opened by a tap, Page Down takes the keyboard into the rows a page
        // down, and the list with it.
        function test_11_pageDownFromTheSheetItself() {
            const chat = makeChat({ agents: many(60) })
            tryCompare(chat.preview.viewModel.agentSelection.agents, "length", 60)
            mouseClick(findChild(chat.container, "orivex_agent_selector"))
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Agent 2") !== null)
            const list = findChild(sheet.contentItem, "agent_selector_list")
            const rows = Math.floor(list.height / 80) - 1
            verify(!list.activeFocus)
            keyClick(Qt.Key_PageDown)
            const focused = window.Window.activeFocusItem
            compare(focused.Accessible.name, "Agent " + (1 + rows))
            compare(list.contentY - list.originY, rows * 80)
            verify(inView(sheet, focused))
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }

        // Opened by a tap, no row is marked; an arrow goes to the rows.
        function test_8_openedByATapTheArrowsReachTheRows() {
            const chat = makeChat({ agents: many(3) })
            mouseClick(findChild(chat.container, "orivex_agent_selector"))
            const sheet = findChild(chat.container, "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => rowOf(sheet, "Agent 2") !== null)
            verify(!rowOf(sheet, "Agent 1").activeFocus)
            keyClick(Qt.Key_Down)
            verify(rowOf(sheet, "Agent 1").activeFocus)
            keyClick(Qt.Key_Down)
            verify(rowOf(sheet, "Agent 2").activeFocus)
            keyClick(Qt.Key_Enter)
            tryCompare(sheet, "visible", false)
            tryCompare(chat.preview.viewModel.agentSelection, "currentAgentId", "m2")
        }
    }
}
