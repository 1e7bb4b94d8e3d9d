import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// Going to the newest row ends with the newest row's end in view, also when
// the rows keep growing after the move: record lists whose records stream in
// and whose cards fill their fields later. So does the list's own move to a
// new row (the question at the top, its answer below it), in windows of
// several sizes.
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
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room.",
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
        name: "ChatNewestRow"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function chatColumn() { return list().parent }
        function rows() { return preview.viewModel.displayMessages }
        function lastIndex() { return preview.viewModel.lastConversationRow() }

        // The newest row's bottom edge lies within the list's view.
        function newestEndInView() {
            const view = list()
            const row = view.itemAtIndex(lastIndex())
            if (row === null)
                return false
            const bottom = row.y + row.height
            return bottom <= view.contentY + view.height + 1 && bottom >= view.contentY
        }

        function where() {
            const view = list()
            const row = view.itemAtIndex(lastIndex())
            return "newest row " + (row ? row.y + ".." + (row.y + row.height) : "not made")
                    + ", view " + view.contentY + ".." + (view.contentY + view.height)
        }

        // The answer is complete and every record card of the newest row
        // shows its fields: nothing of it grows any more.
        function recordsComplete() {
            if (preview.viewModel.response.isLoading || preview.viewModel.response.responseStreaming)
                return false
            const row = list().itemAtIndex(lastIndex())
            if (row === null)
                return false
            const cards = ItemTree.visibleNamed(row, "recordFieldSection")
            return cards.length === 3 && cards.every(card => ItemTree.visibleNamed(card, "recordField").length > 0)
        }

        // Lets every reaction already queued (deferred calls, layout) run.
        function settleEvents() {
            for (let i = 0; i < 10; ++i)
                wait(0)
        }

        function resize(data) {
            window.width = data.width
            window.height = data.height
            tryVerify(() => list() !== null && Math.abs(list().width - data.width) < 1)
        }

        // Asks for the record list, its cards waiting for their record data;
        // returns once its row is there and the list's own move to it has
        // ended.
        function askForRecords(data) {
            preview.holdRecords = true
            preview.setEventDelay(data.eventDelay)
            const before = rows().count
            verify(preview.queueRecording("RecordList"))
            preview.viewModel.submitUtterance("Which accounts in Seattle do I own?")
            tryVerify(() => rows().count >= before + 2, 20000)
            tryVerify(() => !chatColumn().scrolling && !list().moving, 20000)
            verify(!recordsComplete(), "the records were complete before the move ended")
        }

        function cleanup() {
            preview.holdRecords = false
            preview.setEventDelay(0)
            tryVerify(() => !preview.viewModel.response.isLoading && !preview.viewModel.response.responseStreaming,
                      20000)
        }

        // Window sizes, and the answer whole at once or its records
        // streamed one by one.
        function layouts() {
            return [
                { tag: "420x780, streamed", width: 420, height: 780, eventDelay: 100 },
                { tag: "420x780, at once", width: 420, height: 780, eventDelay: 0 },
                { tag: "360x640, streamed", width: 360, height: 640, eventDelay: 100 },
                { tag: "600x1000, at once", width: 600, height: 1000, eventDelay: 0 },
                { tag: "320x520, streamed", width: 320, height: 520, eventDelay: 100 }
            ]
        }

        // End from the list while the newest row still grows: once it has
        // grown, its end is in view and the reader counts as at the newest
        // row.
        function test_endShowsTheNewestRowsEnd_data() { return layouts() }
        function test_endShowsTheNewestRowsEnd(data) {
            resize(data)
            askForRecords(data)
            // Away from the newest row, then back with End before the row
            // has finished growing.
            list().forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Home)
            verify(chatColumn().readerAway)
            keyClick(Qt.Key_End)
            verify(!chatColumn().readerAway)
            // The cards fill their fields now.
            preview.holdRecords = false
            tryVerify(recordsComplete, 20000, "the records did not complete: " + where())
            settleEvents()
            tryVerify(newestEndInView, 5000, where())
            verify(!chatColumn().readerAway)
            // And it stays there.
            settleEvents()
            verify(newestEndInView(), where())
        }

        // The list's own move to a new row: the question at the top, the
        // record list below it with its end in view, once it has grown (the
        // windows are tall enough for both).
        function test_newRowMoveEndsWithTheNewestRowInView_data() {
            return [
                { tag: "420x1100, streamed", width: 420, height: 1100, eventDelay: 100 },
                { tag: "420x1100, at once", width: 420, height: 1100, eventDelay: 0 },
                { tag: "700x1000, streamed", width: 700, height: 1000, eventDelay: 100 }
            ]
        }
        function test_newRowMoveEndsWithTheNewestRowInView(data) {
            resize(data)
            askForRecords(data)
            preview.holdRecords = false
            tryVerify(recordsComplete, 20000, "the records did not complete: " + where())
            settleEvents()
            const view = list()
            const question = view.itemAtIndex(lastIndex() - 1)
            verify(question !== null)
            tryVerify(() => Math.abs(view.contentY - question.y) <= 1, 5000,
                      "question at " + question.y + ", view at " + view.contentY)
            verify(view.itemAtIndex(lastIndex()).height + question.height <= view.height,
                   "the window is too small for the question and its answer")
            tryVerify(newestEndInView, 5000, where())
            verify(!chatColumn().readerAway)
        }

        function switchTo(agentId) {
            preview.viewModel.agentSelection.switchAgentTo(agentId)
            tryCompare(preview.viewModel.agentSelection, "currentAgentId", agentId, 20000)
            tryVerify(() => list() !== null && list().count === rows().count, 20000)
        }

        function rowAtTop(index) {
            const view = list()
            const row = view.itemAtIndex(index)
            return row !== null && Math.abs(view.contentY - row.y) <= 1
        }

        // Two record lists answered: the older one lies just above the
        // newest.
        function twoRecordLists() {
            resize({ width: 420, height: 780 })
            for (let i = 0; i < 2; ++i) {
                askForRecords({ eventDelay: 0 })
                preview.holdRecords = false
                tryVerify(recordsComplete, 20000, "the records did not complete: " + where())
            }
        }

        // Rows of `index` stay where they are and are not made again while
        // the list settles.
        function staysSettled(index, what) {
            const view = list()
            const row = view.itemAtIndex(index)
            verify(row !== null, what + ": " + where())
            for (let round = 0; round < 5; ++round) {
                settleEvents()
                verify(view.itemAtIndex(index) === row, what + ": the row was made again: " + where())
                verify(rowAtTop(index), what + ": " + where())
            }
        }

        // The chat shown anew (the host hides and shows it) opens on its
        // newest row, a record list whose cards load anew as the list makes
        // it: the row stays at the top while its cards fill in, made once
        // (not lost below the view and made again and again).
        function test_chatShownAnewSettlesOnItsNewestRow() {
            twoRecordLists()
            for (let round = 0; round < 3; ++round) {
                loader.active = false
                loader.active = true
                tryVerify(() => list() !== null && list().count === rows().count, 20000)
                tryVerify(() => rowAtTop(lastIndex()) && recordsComplete(), 20000, where())
                staysSettled(lastIndex(), "round " + round)
                verify(!chatColumn().readerAway)
            }
        }

        // A conversation shown again (an agent switched back to) is no list
        // that appears: its last row changed, so the row before it (the
        // question) comes to the top with the list's scroll, the record list
        // below it, made once; and suggestions a drag hid may show again.
        function test_conversationShownAgainBringsTheRowBeforeItsNewestToTheTop() {
            twoRecordLists()
            switchTo("a2")
            const view = list()
            // A pull down on the list hides the suggestions.
            mouseDrag(view, view.width / 2, view.height / 4, 0, 80)
            tryCompare(view, "moving", false)
            verify(preview.viewModel.recommendations.dismissed)
            let scrolled = false
            const onScrolling = () => { if (chatColumn().scrolling) scrolled = true }
            chatColumn().scrollingChanged.connect(onScrolling)
            switchTo("a1")
            tryVerify(() => !chatColumn().scrolling && rowAtTop(lastIndex() - 1) && recordsComplete(), 20000,
                      where())
            chatColumn().scrollingChanged.disconnect(onScrolling)
            verify(scrolled, "the list did not scroll to the row")
            verify(!preview.viewModel.recommendations.dismissed)
            const newest = view.itemAtIndex(lastIndex())
            fuzzyCompare(newest.y, view.itemAtIndex(lastIndex() - 1).y + view.itemAtIndex(lastIndex() - 1).height, 1)
            staysSettled(lastIndex() - 1, "shown again")
            verify(view.itemAtIndex(lastIndex()) === newest, "the newest row was made again: " + where())
            verify(!chatColumn().readerAway)
        }
    }
}
