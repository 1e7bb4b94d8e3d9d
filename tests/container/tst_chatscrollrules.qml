import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The chat list's scroll rules on a list of their own over a preview
// conversation: the room below the last row, the keys, a row asked for by
// id, the request to show the newest row, a row control that takes the
// keyboard, and new rows while the reader is away.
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

    Component {
        id: chatList
        Item {
            id: holder
            readonly property alias view: view
            readonly property alias rules: rules
            anchors.fill: parent
            ListView {
                id: view
                anchors.fill: parent
                clip: true
                model: preview.viewModel.displayMessages
                delegate: ChatListDelegate {
                    width: view.width
                    onRowHeightChanged: rules.rowMeasured(index, rowHeight)
                }
                footer: Item {
                    width: 1
                    height: rules.roomBelow
                }
                PointHandler {
                    id: pointer
                }
            }
            ChatScrollRules {
                id: rules
                list: view
                viewModel: preview.viewModel
                pointer: pointer
            }
        }
    }

    TestCase {
        name: "ChatScrollRules"
        when: windowShown && preview.ready
        visible: true

        property Item holder: null

        function rows() { return preview.viewModel.displayMessages }
        function lastIndex() { return preview.viewModel.lastConversationRow() }
        function atTop(view, index) {
            const item = view.itemAtIndex(index)
            return item !== null && Math.abs(view.contentY - item.y) <= 1
        }
        function newestInView(view) {
            const item = view.itemAtIndex(lastIndex())
            return item !== null && item.y + item.height <= view.contentY + view.height + 1
        }

        // A list that has appeared with its newest row at the top.
        function init() {
            holder = createTemporaryObject(chatList, window)
            verify(holder)
            tryVerify(() => rows().count >= 10 && holder.view.count === rows().count, 20000)
            tryVerify(() => atTop(holder.view, lastIndex()), 20000)
            compare(holder.rules.lastIndex, lastIndex())
            verify(!holder.rules.readerAway)
        }

        // Only the last row's height sets the room below it: the list's
        // height less the row and its padding (16), plus the extra room;
        // the layered layout keeps at least 70.
        function test_roomBelowTheLastRow_data() {
            return [
                { tag: "short row", row: 100, buffer: 0, modern: false, room: h => h - 116 },
                { tag: "extra room", row: 100, buffer: 30, modern: false, room: h => h - 86 },
                { tag: "tall row", row: 2000, buffer: 0, modern: false, room: h => h - 2016 },
                { tag: "tall row, layered", row: 2000, buffer: 0, modern: true, room: () => 70 },
                { tag: "short row, layered", row: 100, buffer: 0, modern: true, room: h => h - 116 }
            ]
        }
        function test_roomBelowTheLastRow(data) {
            const rules = holder.rules
            const height = holder.view.height
            rules.modernSpacerRules = data.modern
            rules.transcribingBuffer = data.buffer
            rules.rowMeasured(lastIndex(), data.row)
            compare(rules.spacerHeight, data.room(height))
            // Another row's height leaves the room alone.
            rules.rowMeasured(lastIndex() - 1, data.row + 7)
            compare(rules.spacerHeight, data.room(height))
        }

        // A last row that grows (a record list filling in its cards) sets
        // the spacer as it measures itself, before the list has laid it out
        // at its new height: the content's end never draws back under the
        // view meanwhile, so the view stays where it is, the newest row at
        // its top; once laid out, the room is the spacer. Grown past the
        // list's height, it leaves no room.
        function test_aGrowingLastRowKeepsTheViewInPlace_data() {
            return [
                { tag: "within the list", growth: h => 200 },
                { tag: "past the list", growth: h => h + 300 }
            ]
        }
        function test_aGrowingLastRowKeepsTheViewInPlace(data) {
            const view = holder.view
            const rules = holder.rules
            const spacer = holder.view.footerItem
            const row = view.itemAtIndex(lastIndex())
            tryVerify(() => Math.abs(spacer.height - Math.max(0, rules.spacerHeight)) <= 0.5, 5000)
            verify(spacer.height > 200, "no room in view below the newest row: " + spacer.height)
            const at = view.contentY
            const moves = []
            const onMove = () => moves.push(view.contentY)
            view.contentYChanged.connect(onMove)
            let body = null
            for (let i = 0; i < row.children.length && body === null; ++i) {
                if (row.children[i].item !== undefined)
                    body = row.children[i].item
            }
            verify(body !== null)
            const grown = row.rowHeight + data.growth(view.height)
            body.implicitHeight = grown
            compare(row.rowHeight, grown)
            fuzzyCompare(rules.spacerHeight, view.height - grown - 16, 0.5)
            // Laid out: the row at its new height, the room the spacer.
            tryVerify(() => row.height === grown + 16 && spacer.y === row.y + row.height
                      && Math.abs(spacer.height - Math.max(0, rules.spacerHeight)) <= 0.5, 5000,
                      "room " + spacer.height + ", spacer " + rules.spacerHeight)
            settleEvents()
            view.contentYChanged.disconnect(onMove)
            compare(JSON.stringify(moves), "[]", "the view moved from " + at)
            verify(atTop(view, lastIndex()))
        }

        // Lets every reaction already queued (deferred calls, layout) run.
        function settleEvents() {
            for (let i = 0; i < 10; ++i)
                wait(0)
        }

        // The keys move the list by 40 or about a page within its ends; Home
        // leaves the newest row, End comes back to it; other keys are not
        // taken.
        function test_keys_data() {
            return [
                { tag: "up", key: Qt.Key_Up, back: Qt.Key_Down, move: () => -40 },
                { tag: "page up", key: Qt.Key_PageUp, back: Qt.Key_PageDown, move: h => -(h - 40) },
                // The newest row at the top is the content's end.
                { tag: "down at the end", key: Qt.Key_Down, back: Qt.Key_Up, move: () => 0 },
                { tag: "page down at the end", key: Qt.Key_PageDown, back: Qt.Key_Up, move: () => 0 }
            ]
        }
        function test_keys(data) {
            const view = holder.view
            const rules = holder.rules
            const start = view.contentY
            verify(rules.scrollByKey(data.key))
            fuzzyCompare(view.contentY, start + data.move(view.height), 1)
            // Away once the newest row is no longer whole in the view.
            compare(rules.readerAway, !newestInView(view))
            if (data.move(view.height) !== 0) {
                verify(rules.scrollByKey(data.back))
                fuzzyCompare(view.contentY, start, 1)
            }
            verify(!rules.scrollByKey(Qt.Key_A))
        }
        function test_homeAndEnd() {
            const view = holder.view
            const rules = holder.rules
            verify(rules.scrollByKey(Qt.Key_Home))
            fuzzyCompare(view.contentY, view.originY, 1)
            verify(rules.readerAway)
            // Up at the top stays at the top.
            verify(rules.scrollByKey(Qt.Key_Up))
            fuzzyCompare(view.contentY, view.originY, 1)
            verify(rules.scrollByKey(Qt.Key_End))
            verify(!rules.readerAway)
            verify(newestInView(view))
        }

        // A row asked for by id comes to the top and the request is cleared;
        // an unknown id moves nothing.
        function test_rowAskedForById() {
            const view = holder.view
            preview.viewModel.scrollTo = rows().idAt(2)
            compare(preview.viewModel.scrollTo, "")
            tryVerify(() => atTop(view, 2), 5000)
            const at = view.contentY
            preview.viewModel.scrollTo = "no such row"
            compare(preview.viewModel.scrollTo, "")
            compare(view.contentY, at)
        }

        // The request to show the newest row brings a reader who is away
        // back to it.
        function test_requestForTheNewestRow() {
            const view = holder.view
            const rules = holder.rules
            rules.scrollByKey(Qt.Key_Home)
            verify(rules.readerAway)
            verify(!newestInView(view))
            preview.viewModel.scrollToBottom = true
            verify(!rules.readerAway)
            verify(newestInView(view))
            preview.viewModel.scrollToBottom = false
        }

        // A control of a row that takes the keyboard is scrolled into view
        // with a margin; the list itself and items outside it move nothing.
        function test_focusedRowControlIsRevealed() {
            const view = holder.view
            const rules = holder.rules
            // The row above the newest one, just out of the view (the list
            // makes the rows around its view a moment after it has moved).
            tryVerify(() => view.itemAtIndex(lastIndex() - 1) !== null, 5000)
            const row = view.itemAtIndex(lastIndex() - 1)
            verify(row.y + row.height <= view.contentY + 1, "the row above the newest one is in the view")
            const at = view.contentY
            rules.revealFocus(view)
            rules.revealFocus(holder)
            compare(view.contentY, at)
            rules.revealFocus(row)
            verify(row.y >= view.contentY && row.y + row.height <= view.contentY + view.height,
                   "row at " + row.y + " in a view from " + view.contentY)
            compare(rules.readerAway, !newestInView(view))
        }

        // A reader who moved away is away only until the next new row: the
        // answer that arrives meanwhile brings the row before it (the
        // question) to the top.
        function test_newAnswerBringsTheReaderBack() {
            const view = holder.view
            const rules = holder.rules
            // The answer's first event comes well after the question has
            // scrolled to the top.
            preview.setEventDelay(1500)
            const before = rows().count
            preview.viewModel.submitUtterance("Who takes the notes?")
            tryVerify(() => rows().count > before && rows().idAt(before) !== "", 20000)
            const question = rows().idAt(before)
            tryVerify(() => atTop(view, rows().rowOf(question)), 20000)
            const lastBefore = rows().idAt(lastIndex())
            rules.scrollByKey(Qt.Key_Home)
            verify(rules.readerAway)
            tryVerify(() => rows().idAt(lastIndex()) !== lastBefore, 20000)
            preview.setEventDelay(0)
            tryVerify(() => rows().count >= before + 2
                      && preview.viewModel.response.responseKind !== ResponseKind.Loading
                      && !preview.viewModel.response.responseStreaming, 20000)
            tryVerify(() => !rules.readerAway, 20000)
            tryVerify(() => atTop(view, lastIndex() - 1), 20000)
            verify(!view.atYBeginning)
        }

        // While the reader is away, their own new message brings the list
        // back: the question comes to the top.
        function test_ownMessageBringsTheReaderBack() {
            const view = holder.view
            const rules = holder.rules
            rules.scrollByKey(Qt.Key_Home)
            verify(rules.readerAway)
            const before = rows().count
            preview.viewModel.submitUtterance("Who takes the notes?")
            tryVerify(() => rows().count > before, 20000)
            verify(!rules.readerAway)
            tryVerify(() => rows().count >= before + 2 && !preview.viewModel.response.responseStreaming, 20000)
            const question = rows().rowOf(rows().idAt(before))
            tryVerify(() => atTop(view, question), 20000)
            verify(!rules.readerAway)
        }
    }
}
