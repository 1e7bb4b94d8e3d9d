import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// Tab and Shift+Tab through the rows of a chat whose agents were switched
// back and forth: Shift+Tab walks exactly the stops Tab walks, in reverse,
// through every row (those the list had not made when the walk began too),
// a record card's own stop and its more button included, in each
// conversation shown again.
Item {
    id: window
    width: 420
    height: 780
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases" }
        ]
        script: [
            "Where are the notes?", "In the [shared folder](https://example.com/notes) of the account.",
            "Draft an agenda", "1. Welcome\n2. Roadmap\n3. Pricing\n4. Next steps\n5. Questions\n6. Close"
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
        name: "ChatTabWalk"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function rows() { return preview.viewModel.displayMessages }

        // The row of the list that holds `item`, or null.
        function rowOf(item) {
            for (let p = item; p; p = p.parent) {
                if (p.parent === list().contentItem && p.rowId !== undefined)
                    return p
            }
            return null
        }

        function isStop(item) {
            return item.activeFocusOnTab && item.visible && item.enabled
        }

        // A stop by what it is, not by its object (the list makes rows
        // again as it scrolls): its row, its name, which of the row's stops
        // of that name it is and, for an answer's text, the link marked.
        function stopKey(item) {
            const row = rowOf(item)
            const same = ItemTree.all(row, it => it.objectName === item.objectName && isStop(it))
            let key = "row " + row.index + " " + item.objectName + " #" + same.indexOf(item)
            if (item.focusedLink !== undefined)
                key += " " + item.focusedLink
            return key
        }

        // An answer's text marks a link as it takes the keyboard.
        function settledStop(item) {
            if (item.focusedLink !== undefined)
                tryVerify(() => item.focusedLink !== "", 5000, "no link marked in row " + rowOf(item).index)
            return stopKey(item)
        }

        // The stops of every row, counted through the list's rows one by one.
        function stopsPerRow() {
            const found = {}
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                const stops = row ? ItemTree.all(row, it => it !== row && isStop(it)) : []
                if (stops.length > 0)
                    found[i] = stops.length
            }
            list().positionViewAtEnd()
            return found
        }

        // From the list through its rows with Tab, or from the message field
        // back through them with Shift+Tab (past the controls below the list
        // first): the stops met in the rows.
        function walk(forward) {
            if (forward) {
                list().forceActiveFocus(Qt.TabFocusReason)
            } else {
                mouseClick(field())
                verify(field().activeFocus)
            }
            const met = []
            for (let i = 0; i < 120; ++i) {
                if (forward)
                    keyClick(Qt.Key_Tab)
                else
                    keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                const item = window.Window.activeFocusItem
                verify(item !== null, "the keyboard went nowhere after " + met.join(", "))
                const onList = item === list() || item === list().currentItem
                const row = onList ? null : rowOf(item)
                if (row === null) {
                    if (!forward && !onList && met.length === 0)
                        continue
                    // Before the first row Shift+Tab comes back to the list.
                    if (!forward)
                        verify(onList, "Shift+Tab left the rows for " + item)
                    return met
                }
                met.push(settledStop(item))
            }
            fail("the walk did not leave the rows: " + met.join(", "))
        }

        function ask(question, answer) {
            const before = rows().count
            preview.queueAnswer(answer)
            preview.viewModel.submitUtterance(question)
            tryVerify(() => rows().count >= before + 2 && !preview.viewModel.response.isLoading, 20000)
            // The answer has streamed to its end and its row shows all of it
            // (its links among its stops).
            tryVerify(() => {
                if (preview.viewModel.response.responseStreaming)
                    return false
                const last = rows().count - 1
                list().positionViewAtIndex(last, ListView.Contain)
                const row = list().itemAtIndex(last)
                return row !== null && row.viewModel !== null && row.viewModel.content.text === answer
            }, 20000, "the answer's row does not show the whole answer")
        }

        function askForRecords(question) {
            const before = rows().count
            verify(preview.queueRecording("RecordList"))
            preview.viewModel.submitUtterance(question)
            tryVerify(() => rows().count >= before + 2 && !preview.viewModel.response.isLoading, 20000)
            // The answer has streamed to its end (its rating shows) and the
            // three cards show their records.
            tryVerify(() => {
                if (preview.viewModel.response.responseStreaming)
                    return false
                list().positionViewAtIndex(rows().count - 1, ListView.Contain)
                const row = list().itemAtIndex(rows().count - 1)
                return row !== null && ItemTree.visibleNamed(row, "recordMoreButton").length === 3
            }, 20000, "the record cards did not show")
        }

        function switchTo(agentId) {
            preview.viewModel.agentSelection.switchAgentTo(agentId)
            tryCompare(preview.viewModel.agentSelection, "currentAgentId", agentId, 20000)
            tryVerify(() => list() !== null && list().count === rows().count
                      && !preview.viewModel.response.isLoading, 20000)
        }

        // Both walks over the conversation shown, compared stop by stop.
        function compareWalks(what) {
            // The field asks for the newest row once after it takes the
            // keyboard; that happens before the walks, not during them.
            if (!preview.viewModel.scrollToBottom) {
                mouseClick(field())
                tryCompare(preview.viewModel, "scrollToBottom", true, 5000)
            }
            const expected = stopsPerRow()
            const forward = walk(true)
            const backward = walk(false)
            compare(backward.slice().reverse().join(" | "), forward.join(" | "),
                    what + ": Shift+Tab is not Tab reversed")
            // Every stop of every row, the cards' own and their more buttons.
            const metPerRow = {}
            for (const key of forward) {
                const stop = key.split(" ").slice(0, 4).join(" ")
                const row = key.split(" ")[1]
                metPerRow[row] = metPerRow[row] || []
                if (metPerRow[row].indexOf(stop) < 0)
                    metPerRow[row].push(stop)
            }
            const counted = {}
            for (const row in metPerRow)
                counted[row] = metPerRow[row].length
            compare(JSON.stringify(counted), JSON.stringify(expected), what + ": stops met per row")
            const cards = forward.filter(key => key.indexOf("recordFieldSection") >= 0).length
            compare(forward.filter(key => key.indexOf("recordMoreButton") >= 0).length, cards)
            verify(cards >= 3, what + ": " + forward.join(" | "))
        }

        function test_shiftTabWalksTabsStopsInReverseAfterAgentSwitches() {
            // Enough rows on the first agent that the oldest are not made
            // when its conversation is shown again.
            askForRecords("Which accounts in Seattle do I own?")
            for (let i = 1; i <= 4; ++i)
                ask("And step " + i + "?", "Step " + i + "\nis in the [plan](https://example.com/plan" + i
                    + ") and the [notes](https://example.com/notes" + i + ").")
            compareWalks("first agent")

            switchTo("a2")
            ask("Any open cases?", "Two: see the [case list](https://example.com/cases).")
            askForRecords("Which records changed this week?")
            compareWalks("second agent")

            switchTo("a1")
            ask("Who is coming?", "Ana and [Ben](https://example.com/ben).")
            compareWalks("first agent again")

            switchTo("a2")
            compareWalks("second agent again")

            switchTo("a1")
            tryVerify(() => list().itemAtIndex(1) === null && list().itemAtIndex(rows().count - 1) !== null, 20000,
                      "the oldest rows are made already")
            compareWalks("first agent, third time")
        }

        // The control the keyboard holds lies within the list's view.
        function inView(item) {
            const box = item.mapToItem(list(), 0, 0, item.width, item.height)
            return box.y + box.height > 0 && box.y < list().height
        }

        // Tab from the list while the list scrolls to the place of a
        // conversation shown again (an agent switched back to): the keyboard
        // reaches the first stop of the rows and keeps it once the list has
        // settled, in view. Pressed as the scroll begins (the list still
        // laying out the rows) and while it moves the list.
        function test_tabFromTheListWhileItScrollsAfterASwitchBack_data() {
            return [
                { tag: "as the scroll begins", whileMoving: false },
                { tag: "while the scroll moves the list", whileMoving: true }
            ]
        }
        function test_tabFromTheListWhileItScrollsAfterASwitchBack(data) {
            if (preview.viewModel.agentSelection.currentAgentId !== "a1")
                switchTo("a1")
            // Rows enough that the oldest are not made when the conversation
            // shows again.
            for (let i = 1; rows().count < 12; ++i)
                ask("And part " + i + "?", "Part " + i + " is in the [plan](https://example.com/part" + i + ").")
            switchTo("a2")
            tryVerify(() => !list().parent.scrolling && !list().moving, 20000)

            let movedWhileScrolling = false
            let scrollStartY = NaN
            const watch = () => {
                if (!list().parent.scrolling)
                    scrollStartY = NaN
                else if (isNaN(scrollStartY))
                    scrollStartY = list().contentY
                else if (list().contentY !== scrollStartY)
                    movedWhileScrolling = true
            }
            list().contentYChanged.connect(watch)
            list().parent.scrollingChanged.connect(watch)
            preview.viewModel.agentSelection.switchAgentTo("a1")
            // A scroll that ended before it was seen moving leaves the
            // press after it, which must hold as well.
            if (data.whileMoving)
                tryVerify(() => movedWhileScrolling || (list().count === rows().count && !list().parent.scrolling
                                                        && preview.viewModel.agentSelection.currentAgentId === "a1"),
                          20000)
            else
                tryVerify(() => list().parent.scrolling, 20000, "the list did not scroll after the switch back")
            list().contentYChanged.disconnect(watch)
            list().parent.scrollingChanged.disconnect(watch)

            list().forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            const stop = window.Window.activeFocusItem
            verify(stop !== null && rowOf(stop) !== null, "Tab from the list left the keyboard on " + stop)
            tryVerify(() => !list().parent.scrolling && !list().moving, 20000)
            tryCompare(preview.viewModel.agentSelection, "currentAgentId", "a1", 20000)
            compare(window.Window.activeFocusItem, stop, "the keyboard left the stop Tab reached")
            verify(inView(stop), "the stop Tab reached is out of view")
            // It is the rows' first stop.
            const firstRow = rowOf(stop).index
            const expected = stopsPerRow()
            compare(firstRow, Number(Object.keys(expected)[0]))
        }
    }
}
