import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// Page Up, Page Down and the arrows on a long chat whose rows differ widely
// in height (record lists, Markdown answers, a picture and a PDF sent),
// most of them not made by the list when the keys begin: each press moves
// the view by its step over the rows as they are laid out, once the rows it
// made have filled in. The view's edge it moved away from stays in view at
// the step's distance from the other edge, so no row (nor part of one) is
// passed over unseen, and the keys reach the first row's top and the newest
// row's end.
Item {
    id: window
    width: 420
    height: 780
    visible: true

    OrivexChatPreview {
        id: preview
        script: [
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room."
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
        name: "ChatPageKeys"
        when: windowShown && preview.ready
        visible: true

        // The arrows' step; a page is the view's height less one step.
        readonly property real step: 40

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function rows() { return preview.viewModel.displayMessages }
        function lastIndex() { return preview.viewModel.lastConversationRow() }

        function answered(before) {
            return rows().count >= before + 2 && !preview.viewModel.response.isLoading
                    && !preview.viewModel.response.responseStreaming
        }

        function askRecording(question, name) {
            const before = rows().count
            verify(preview.queueRecording(name))
            preview.viewModel.submitUtterance(question)
            tryVerify(() => answered(before), 20000)
        }

        function ask(question, answer) {
            const before = rows().count
            preview.queueAnswer(answer)
            preview.viewModel.submitUtterance(question)
            tryVerify(() => answered(before), 20000)
        }

        // Sends `text` with the attachment `pick` chooses, as the input bar
        // does.
        function send(text, pick, answer) {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            pick(attachments)
            tryVerify(() => attachments.image.present || attachments.pdf.present, 10000)
            const before = rows().count
            preview.queueAnswer(answer)
            container().inputActions.handleUserInput(attachments.submit(text))
            attachments.clearAttachments()
            tryVerify(() => answered(before), 20000)
        }

        // Twelve turns: four record lists of about 600 px, two Markdown
        // answers, an agenda, a picture and a PDF sent.
        function initTestCase() {
            tryVerify(() => list() !== null && list().count === rows().count, 20000)
            askRecording("Which accounts in Seattle do I own?", "RecordList")
            askRecording("Summarize my pipeline", "Markdown")
            askRecording("Draft an agenda for Acme", "Agenda")
            send("Here is the photo", a => a.pickImageFile(Qt.resolvedUrl("../input/fixtures/photo.jpg")),
                 "Thanks, that is the Harbor View room.")
            askRecording("Which accounts in Portland do I own?", "RecordList")
            ask("Who is coming to the meeting?", "Ana, Ben and Chloe from Acme.")
            askRecording("Which accounts in Boston do I own?", "RecordList")
            send("The report", a => a.pickDocument(Qt.resolvedUrl("../input/fixtures/report.pdf")),
                 "see attached")
            askRecording("Summarize my pipeline for Boston", "Markdown")
            askRecording("Which accounts in Denver do I own?", "RecordList")
            ask("Anything else today?", "No, that is all for today.")
            compare(rows().count, 24)
            // Back at the newest row: most rows are not made.
            list().forceActiveFocus()
            keyClick(Qt.Key_End)
            tryVerify(() => settled() && newestEndInView(), 20000)
            verify(list().itemAtIndex(3) === null, "the oldest rows are made already")
        }

        // Every row the list has made has filled in: no record list waits
        // for its records.
        function settled() {
            const view = list()
            if (view.moving)
                return false
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (row === null)
                    continue
                if (ItemTree.visibleNamed(row, "recordSkeleton").length > 0)
                    return false
                const cards = ItemTree.visibleNamed(row, "recordFieldSection")
                if (!cards.every(card => ItemTree.visibleNamed(card, "recordField").length > 0))
                    return false
            }
            return true
        }

        function newestEndInView() {
            const view = list()
            const row = view.itemAtIndex(lastIndex())
            if (row === null)
                return false
            const bottom = row.y + row.height
            return bottom <= view.contentY + view.height + 1 && bottom >= view.contentY
        }

        function firstTopInView() {
            const view = list()
            const row = view.itemAtIndex(0)
            return row !== null && Math.abs(view.contentY - row.y) <= 1
        }

        // The point of the content at the view's top (bottom) edge: a row
        // and how far below its top the edge lies (the row above the edge,
        // where the edge lies in the room below the last row).
        function edgePoint(top) {
            const view = list()
            const y = top ? view.contentY : view.contentY + view.height - 1
            let index = -1
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (row !== null && row.y <= y)
                    index = i
            }
            verify(index >= 0, "no row above the view's edge " + y)
            return { index: index, into: y - view.itemAtIndex(index).y }
        }

        // Where that point lies in the view now (from its top), or NaN when
        // its row is not made.
        function placeOf(point) {
            const view = list()
            const row = view.itemAtIndex(point.index)
            return row === null ? NaN : row.y + point.into - view.contentY
        }

        // The rows the view shows (in part or whole).
        function rowsInView(seen) {
            const view = list()
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (row !== null && row.height > 0 && row.y < view.contentY + view.height
                        && row.y + row.height > view.contentY)
                    seen[i] = true
            }
        }

        function unseen(seen) {
            const missed = []
            for (let i = 0; i < list().count; ++i) {
                if (!seen[i])
                    missed.push(i)
            }
            return missed
        }

        // Lets every reaction already queued (deferred calls, layout) run.
        function settleEvents() {
            for (let i = 0; i < 10; ++i)
                wait(0)
        }

        function cleanup() {
            preview.holdRecords = false
        }

        function where() {
            const view = list()
            let made = ""
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (row !== null)
                    made += " " + i + ":" + Math.round(row.y) + "+" + Math.round(row.height)
            }
            return "view " + Math.round(view.contentY) + ".." + Math.round(view.contentY + view.height)
                    + ", rows" + made
        }

        // Presses `key` until `done` (`presses` times without one). After
        // each press, once the rows it made have filled in, the point at the
        // edge the view moved away from lies a step from the other edge (or
        // nearer, where the content ends). Returns the rows never in view.
        function pageThrough(key, done, presses) {
            const view = list()
            const up = key === Qt.Key_PageUp || key === Qt.Key_Up
            const distance = key === Qt.Key_Up || key === Qt.Key_Down ? step : view.height - step
            const seen = {}
            rowsInView(seen)
            for (let press = 0; press < presses && !(done && done()); ++press) {
                const point = edgePoint(up)
                const from = up ? 0 : view.height
                // The record lists the press makes fill in once it is done.
                preview.holdRecords = true
                keyClick(key)
                settleEvents()
                preview.holdRecords = false
                // Where the point belongs: `distance` further down (up).
                const wanted = from + (up ? distance : -distance)
                tryVerify(() => {
                    if (!settled())
                        return false
                    const at = placeOf(point)
                    // At the content's end the point lies less far.
                    const atEnd = up ? view.atYBeginning || firstTopInView() : view.atYEnd
                    return atEnd ? (up ? at >= -1 && at <= wanted + 1 : at <= view.height + 1 && at >= wanted - 1)
                                 : Math.abs(at - wanted) <= 1
                }, 10000, "press " + (press + 1) + ": the view's " + (up ? "top" : "bottom") + " edge before, row "
                   + point.index + " + " + Math.round(point.into) + ", is at " + Math.round(placeOf(point))
                   + " in the view, not " + wanted + "; " + where())
                rowsInView(seen)
            }
            if (done)
                verify(done(), "not reached after " + presses + " presses: " + where())
            return unseen(seen)
        }

        function test_1_pageUpShowsEveryRowUpToTheFirst() {
            list().forceActiveFocus()
            compare(JSON.stringify(pageThrough(Qt.Key_PageUp, firstTopInView, 40)), "[]",
                    "rows passed over by Page Up")
            verify(firstTopInView(), where())
        }

        function test_2_pageDownShowsEveryRowDownToTheNewestEnd() {
            list().forceActiveFocus()
            keyClick(Qt.Key_Home)
            tryVerify(() => settled() && firstTopInView(), 10000, where())
            const atEnd = () => newestEndInView() && list().atYEnd
            compare(JSON.stringify(pageThrough(Qt.Key_PageDown, atEnd, 40)), "[]",
                    "rows passed over by Page Down")
            verify(newestEndInView(), where())
            verify(!list().parent.readerAway)
        }

        // The arrows step by 40 the same way, both ways, among rows the
        // list makes as they come in.
        function test_3_arrowsStepOverTheRowsAsLaidOut() {
            list().forceActiveFocus()
            keyClick(Qt.Key_End)
            tryVerify(() => settled() && newestEndInView(), 10000, where())
            pageThrough(Qt.Key_Up, null, 30)
            verify(list().parent.readerAway)
            pageThrough(Qt.Key_Down, null, 12)
        }

        // A row above the view's old top that grows after a Page Up (a
        // record list filling in) pushes that top so far down that the list
        // lets its row go: the view still follows it, reckoned over the rows
        // between as they were laid out.
        function test_4_aRowGrowingAfterPageUpIsFollowed() {
            const view = list()
            view.forceActiveFocus()
            keyClick(Qt.Key_End)
            tryVerify(() => settled() && newestEndInView(), 10000, where())
            const point = edgePoint(true)
            keyClick(Qt.Key_PageUp)
            // The first row the page shows grows by more than the view's
            // height (its body laid out taller, as when its cards arrive).
            const grown = view.itemAtIndex(view.indexAt(view.width / 2, view.contentY + 1))
            verify(grown !== null && grown.index < point.index, where())
            let body = null
            for (let i = 0; i < grown.children.length && body === null; ++i) {
                if (grown.children[i].item !== undefined)
                    body = grown.children[i].item
            }
            verify(body !== null)
            const grownTo = body.implicitHeight + view.height + 100
            body.implicitHeight = grownTo
            // Laid out: the row below it follows its new end.
            const below = () => {
                const next = view.itemAtIndex(grown.index + 1)
                return next !== null && Math.abs(next.y - (grown.y + grown.height)) <= 0.5
            }
            tryVerify(() => grown.rowHeight === grownTo && below() && view.itemAtIndex(point.index) !== null
                      && Math.abs(placeOf(point) - (view.height - step)) <= 1, 10000,
                      "the view's old top, row " + point.index + ", is at " + placeOf(point) + "; " + where())
            verify(list().parent.readerAway)
        }
    }
}
