import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Container
import Orivex.Preview

// The citations of an answer in the chat: an inline citation opens the
// message's citations sheet, by Return on it or by a tap, and so does
// "Sources". The sheet takes the keyboard and stays while the records load
// and other answers come in, the list scrolling on under it to the newest
// question, and while the list lets the cited answer's row go and makes it
// again. Escape or its close gives the keyboard back to what opened it when
// that still shows, else to the message field; no key typed next is lost.
// A link opened by the host leaves the keyboard on it.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        recordNavigation: true
        script: [
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room.",
            "Who is coming?", "Ana, Ben and Chloe from Acme.",
            "Where are the notes?", "In the [shared folder](https://example.com/notes) of the account, beside [the plan](https://example.com/plan)."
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
        name: "ChatCitations"
        when: windowShown && preview.ready
        visible: true

        readonly property string longAnswer: "Acme has four open cases. The billing case was charged twice in March and its refund waits for approval. Two users are locked out after the change of sign-in. A request asks for dashboards as PDF files. The last import left duplicate contacts. The billing case is the oldest and close to its deadline."

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function chatColumn() { return list().parent }
        function focused() { return window.Window.activeFocusItem }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }

        // The index of the first row whose answer holds `name`, or -1.
        function rowIndexWith(name) {
            for (let i = 0; i < list().count; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                if (row && findChild(row, name) !== null)
                    return i
            }
            return -1
        }

        function ask(utterance, answer) {
            const before = list().count
            if (answer === "Agenda")
                verify(preview.queueRecording("Agenda"))
            else
                preview.queueAnswer(answer)
            preview.viewModel.submitUtterance(utterance)
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
        }

        // The agenda answer, which cites two sources inline, with answers
        // below it that take the list's room.
        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 6, 20000)
            ask("Please draft an agenda for it.", "Agenda")
            for (let i = 0; i < 3; ++i)
                ask("And the cases? " + i, longAnswer)
        }

        // No sheet open and the keyboard in the message field, the list at
        // rest before each test.
        function init() {
            verify(!Array.from(window.Overlay.overlay.children).some(item => item.visible), "a popup is still open")
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling, 5000)
        }

        // The item that opened the sheet, while it is there.
        property Item opener: null

        // A sheet a failed test left open goes.
        function cleanup() {
            if (presenter().sheetModel.sheetPresenting)
                presenter().sheetModel.sheetPresenting = false
            tryVerify(() => !sheetPopup().visible)
        }

        // The citation links of `text` with a point inside each, in reading
        // order: {link, at}.
        function linksOf(text, prefix) {
            const found = []
            for (let y = 2; y < text.height; y += 4) {
                for (let x = 2; x < text.width; x += 2) {
                    const link = text.linkAt(x, y)
                    if (link.indexOf(prefix) === 0 && !found.some(f => f.link === link))
                        found.push({ link: link, at: Qt.point(x + 1, y) })
                }
            }
            return found
        }

        // Tab from the list itself (the rows' first stop is its oldest
        // row's) until `reached()`; `back`: Shift+Tab from the message field
        // (through the newest row first).
        function tabUntil(reached, what, back) {
            if (back)
                field().forceActiveFocus(Qt.TabFocusReason)
            else
                list().forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 80 && !reached(); ++i) {
                if (back)
                    keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                else
                    keyClick(Qt.Key_Tab)
            }
            verify(reached(), "Tab never reached " + what + ": " + focused())
        }

        // The keyboard on the first link of `text` that starts with `prefix`;
        // returns that link.
        function tabToLink(text, prefix) {
            tabUntil(() => text.activeFocus && text.focusedLink.indexOf(prefix) === 0, prefix)
            return text.focusedLink
        }

        // Page Up or Page Down from the message field until row `index`
        // shows whole in the list, as a reader moves it; the field keeps the
        // keyboard. Returns the row.
        function showRow(index) {
            const shown = () => {
                const row = list().itemAtIndex(index)
                if (row === null)
                    return false
                const box = row.mapToItem(list(), 0, 0)
                return box.y >= 0 && box.y + row.height <= list().height
            }
            for (let i = 0; i < 40 && !shown(); ++i) {
                const row = list().itemAtIndex(index)
                const above = row !== null ? row.mapToItem(list(), 0, 0).y < 0
                                           : list().indexAt(list().width / 2, list().contentY + 1) > index
                keyClick(above ? Qt.Key_PageUp : Qt.Key_PageDown)
                tryVerify(() => !chatColumn().scrolling)
            }
            verify(shown(), "row " + index + " never came into view")
            verify(field().activeFocus)
            return list().itemAtIndex(index)
        }

        function presenter() { return findChild(container(), "orivex_citations_sheet_presenter") }
        function sheetPopup() { return presenter().sheet.popup }

        function inSheet() {
            return focused() !== null && isInside(focused(), sheetPopup().contentItem.parent)
        }

        function type(text) {
            for (const key of text)
                keyClick(key)
        }

        // Opens the sheet of the cited answer at `index` as `how` says
        // ("Return", "Space" or "tap", on citation `at` of its text, or on
        // "Sources" when `at` is undefined); returns the item that opened it
        // and the citation's link: { opener, link }.
        function openSheet(index, how, at) {
            const row = showRow(index)
            const newest = index === list().count - 1
            let opener = null
            let link = ""
            if (at === undefined) {
                opener = findChild(row, "marvane_citations")
                verify(opener.visible)
                if (how === "tap") {
                    mouseClick(opener)
                } else {
                    tabUntil(() => opener.activeFocus, "Sources", newest)
                    keyClick(how === "Space" ? Qt.Key_Space : Qt.Key_Return)
                }
            } else {
                opener = findChild(row, "inline_citations")
                const links = linksOf(opener, "citation:")
                compare(links.length, 2, "citation links drawn: " + JSON.stringify(links))
                link = links[at].link
                if (how === "tap") {
                    // The list's Down key takes the answer's top out of view,
                    // the citation still in it: the list stays where it is all
                    // the same.
                    const inList = (x, y) => opener.mapToItem(list(), x, y)
                    list().forceActiveFocus(Qt.TabFocusReason)
                    for (let i = 0; i < 20 && inList(0, 0).y >= 0; ++i)
                        keyClick(Qt.Key_Down)
                    const point = inList(links[at].at.x, links[at].at.y)
                    verify(inList(0, 0).y < 0 && point.y > 0 && point.y < list().height, "the citation out of view")
                    const before = list().contentY
                    mouseClick(opener, links[at].at.x, links[at].at.y)
                    compare(list().contentY, before, "the list moved on the tap")
                } else {
                    tabUntil(() => opener.activeFocus && opener.focusedLink === link, link, newest)
                    keyClick(Qt.Key_Return)
                }
            }
            tryCompare(sheetPopup(), "opened", true)
            compare(presenter().viewModel, row.viewModel.content.citationsViewModel)
            tryVerify(inSheet, 5000, "the keyboard is not in the sheet: " + focused())
            tryVerify(() => !presenter().sheetModel.loading, 20000, "the records never loaded")
            return { opener: opener, link: link }
        }

        // The sheet is open with the keyboard in it, the records shown; Tab
        // goes round inside it and typed text reaches nothing under it.
        function checkSheetHoldsTheKeyboard(citations) {
            verify(sheetPopup().opened, "the sheet closed")
            verify(citations.isSheetPresenting)
            verify(inSheet(), "the keyboard left the sheet: " + focused())
            const stops = []
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                verify(inSheet(), "Tab left the sheet for " + focused() + " after " + stops.join(", "))
                stops.push(focused().objectName)
            }
            verify(stops.indexOf("marvane_citation") >= 0, "Tab missed the sheet's citations: " + stops.join(", "))
            const text = field().text
            type("q")
            compare(field().text, text, "the chat under the sheet took a key")
        }

        // The list's move to a new row: the newest question at the top.
        function newestQuestionAtTop() {
            const question = list().itemAtIndex(list().count - 2)
            return question !== null && Math.abs(list().contentY - question.y) <= 1
        }

        function close(how) {
            if (how === "Escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(sheetPopup().contentItem, "marvane_close_half_sheet"))
            verify(!sheetPopup().visible)
        }

        // The keyboard is in the message field, and text typed at once
        // lands there.
        function checkKeysReachTheField() {
            verify(field().activeFocus, "the keyboard is on " + focused())
            field().text = ""
            type("ok")
            compare(field().text, "ok")
            field().text = ""
        }

        // Whatever opened it, the sheet stays open while the records load and
        // a new question and answer arrive, and the list scrolls under it as
        // it does without a sheet: the newest question comes to the top.
        // Closed, it gives the keyboard to the message field, since what
        // opened it is out of view: gone with its row (an older answer), or
        // still made just above the view (the answer that was the newest);
        // the list stays with the newest question.
        function test_1_listScrollsUnderTheSheet_data() {
            return [{ tag: "Return on [1], Escape", how: "Return", at: 0, close: "Escape" },
                    { tag: "tap on [2], its close", how: "tap", at: 1, close: "close" },
                    { tag: "Return on Sources, its close", how: "Return", close: "close" },
                    { tag: "tap on Sources, Escape", how: "tap", close: "Escape" },
                    { tag: "Return on [2] of the newest, Escape", how: "Return", at: 1, close: "Escape", newest: true },
                    { tag: "tap on Sources of the newest, its close", how: "tap", close: "close", newest: true }]
        }
        function test_1_listScrollsUnderTheSheet(data) {
            let index = rowIndexWith("inline_citations")
            verify(index >= 0 && index < list().count - 2, "no cited answer above the newest")
            if (data.newest) {
                ask("And another agenda?", "Agenda")
                index = list().count - 1
                // The answer shows its two citations and "Sources" once its
                // last update has reached the row.
                tryVerify(() => {
                    const row = list().itemAtIndex(index)
                    const text = row !== null ? findChild(row, "inline_citations") : null
                    return text !== null && linksOf(text, "citation:").length === 2
                           && findChild(row, "marvane_citations").visible
                }, 20000, "the newest answer shows no citations")
            }
            testCase.opener = openSheet(index, data.how, data.at).opener
            const citations = presenter().viewModel
            const contentY = list().contentY
            ask("Anything else?", longAnswer)
            tryVerify(() => !chatColumn().scrolling && newestQuestionAtTop(), 5000,
                      "the newest question is not at the top: view at " + list().contentY)
            verify(list().contentY > contentY, "the list stayed by the cited answer")
            checkSheetHoldsTheKeyboard(citations)
            const top = list().contentY
            compare(testCase.opener !== null, data.newest === true, "what opened the sheet is made")
            if (testCase.opener !== null) {
                const box = testCase.opener.mapToItem(list(), 0, 0, testCase.opener.width, testCase.opener.height)
                verify(box.y + box.height < 0, "what opened the sheet is in view: " + box.y + ", " + box.height)
            }
            close(data.close)
            compare(citations.isSheetPresenting, false)
            checkKeysReachTheField()
            compare(list().contentY, top, "the list moved as the sheet closed")
        }

        // With the list where it was, the sheet gives the keyboard back to
        // what opened it: to the citation it was opened from (Tab goes on
        // from there), to "Sources". The ring shows where the keyboard came
        // back by key (Escape after a key opened the sheet), none after a tap
        // on the close, and a key typed then reaches the message field.
        function test_2_keyboardBackToWhatOpenedTheSheet_data() {
            return [{ tag: "Return on [1], Escape", how: "Return", at: 0, close: "Escape", ring: true },
                    { tag: "Return on [2], its close", how: "Return", at: 1, close: "close", ring: false },
                    { tag: "tap on [1], its close", how: "tap", at: 0, close: "close", ring: false },
                    { tag: "tap on [2], its close", how: "tap", at: 1, close: "close", ring: false },
                    { tag: "tap on [2], Escape", how: "tap", at: 1, close: "Escape" },
                    { tag: "Return on Sources, Escape", how: "Return", close: "Escape", ring: true },
                    { tag: "Space on Sources, its close", how: "Space", close: "close", ring: false },
                    { tag: "tap on Sources, its close", how: "tap", close: "close", ring: false }]
        }
        function test_2_keyboardBackToWhatOpenedTheSheet(data) {
            const index = rowIndexWith("inline_citations")
            const opened = openSheet(index, data.how, data.at)
            const opener = opened.opener
            const link = opened.link
            const citations = presenter().viewModel
            const contentY = list().contentY
            checkSheetHoldsTheKeyboard(citations)
            close(data.close)
            compare(citations.isSheetPresenting, false)
            verify(opener.activeFocus, "the keyboard is not back on what opened the sheet: " + focused())
            compare(list().contentY, contentY, "the list moved as the sheet closed")
            const ring = data.at === undefined ? findChild(opener, "orivex_focus_ring")
                                               : findChild(opener, "orivex_link_focus_ring")
            if (data.at !== undefined)
                compare(opener.focusedLink, link)
            if (data.ring !== undefined)
                compare(ring.visible, data.ring, "the focus ring")
            if (data.at !== undefined && data.how === "tap") {
                // Tab (Shift+Tab from the second) to the other citation: a
                // key moved the keyboard, the ring shows.
                if (data.at === 1)
                    keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                else
                    keyClick(Qt.Key_Tab)
                verify(opener.activeFocus)
                compare(opener.focusedLink, linksOf(opener, "citation:")[1 - data.at].link)
                verify(ring.visible, "no ring after Tab")
            }
            if (data.ring === false || data.how === "tap") {
                field().text = ""
                type("ok")
                compare(field().text, "ok", "a key typed on what opened the sheet was lost")
                verify(field().activeFocus)
                field().text = ""
            }
        }

        // The row that opened the sheet goes while the sheet is open (the
        // list is put at its newest row, far below) and is made again (the
        // list brought back to it): the sheet stays open over both with the
        // keyboard in it, and the row made again presents no sheet of its
        // own. Closed, it gives the keyboard to the message field (what opened
        // it went with its row).
        function test_3_sheetOutlivesItsRow_data() {
            return [{ tag: "Return on [1], Escape", how: "Return", at: 0, close: "Escape" },
                    { tag: "tap on Sources, its close", how: "tap", close: "close" }]
        }
        function test_3_sheetOutlivesItsRow(data) {
            const index = rowIndexWith("inline_citations")
            openSheet(index, data.how, data.at)
            const row = list().itemAtIndex(index)
            const citations = presenter().viewModel
            list().positionViewAtEnd()
            list().contentY += 1
            list().positionViewAtEnd()
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the answer is still made")
            checkSheetHoldsTheKeyboard(citations)
            list().positionViewAtIndex(index, ListView.Beginning)
            let again = null
            tryVerify(() => (again = list().itemAtIndex(index)) !== null && again !== row, 5000,
                      "the answer was not made again")
            verify(findChild(again, "citationsView").sheet === null, "the row presents a sheet of its own")
            checkSheetHoldsTheKeyboard(citations)
            compare(presenter().viewModel, citations)
            close(data.close)
            compare(citations.isSheetPresenting, false)
            checkKeysReachTheField()
            // "Sources" of the row made again opens the sheet anew.
            const sources = findChild(again, "marvane_citations")
            sources.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(sheetPopup(), "opened", true)
            tryVerify(inSheet)
            keyClick(Qt.Key_Escape)
            tryCompare(sheetPopup(), "visible", false)
            tryVerify(() => sources.activeFocus)
        }

        // Return on a web link of an answer: the host's navigation opens it
        // and the keyboard stays on that link, also when the page took the
        // keyboard to another window and the chat gets it back; Shift+Tab goes
        // on from there. A tap on a link leaves the keyboard in the field.
        function test_4_aLinkOpenedByReturnKeepsTheKeyboard() {
            let index = -1
            for (let i = 0; i < list().count && index < 0; ++i) {
                list().positionViewAtIndex(i, ListView.Contain)
                const row = list().itemAtIndex(i)
                const text = row ? findChild(row, "orivex_message") : null
                if (text && text.viewModel.content.text.indexOf("shared folder") >= 0)
                    index = i
            }
            verify(index >= 0, "no answer with links")
            let text = findChild(showRow(index), "orivex_message")
            tabUntil(() => text.activeFocus && text.focusedLink === "https://example.com/plan", "the plan")
            const opened = preview.openedLinks.length
            keyClick(Qt.Key_Return)
            tryCompare(preview.openedLinks, "length", opened + 1)
            compare(preview.openedLinks[opened], "https://example.com/plan")
            // Past the field's own half second, had it taken the keyboard.
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling)
            verify(text.activeFocus, "the keyboard left the link for " + focused())
            compare(text.focusedLink, "https://example.com/plan")
            verify(findChild(text, "orivex_link_focus_ring").visible)
            // The page opened in another window, which takes the keyboard;
            // back in the chat, the keyboard is on the link again.
            const page = pageComponent.createObject(testCase)
            page.requestActivate()
            tryVerify(() => page.active && window.Window.activeFocusItem === null, 5000)
            verify(!text.activeFocus)
            page.destroy()
            window.Window.window.requestActivate()
            tryVerify(() => text.activeFocus, 5000)
            compare(text.focusedLink, "https://example.com/plan")
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(text.focusedLink, "https://example.com/notes")

            // A tap on a link: the keyboard stays in the field.
            mouseClick(field())
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling)
            text = findChild(showRow(index), "orivex_message")
            const links = linksOf(text, "https:")
            compare(links.length, 2)
            mouseClick(text, links[0].at.x, links[0].at.y)
            tryCompare(preview.openedLinks, "length", opened + 2)
            compare(preview.openedLinks[opened + 1], "https://example.com/notes")
            verify(field().activeFocus, "a tap on a link moved the keyboard to " + focused())
            verify(!text.activeFocus)
        }

        Component {
            id: pageComponent
            Window { width: 200; height: 100; visible: true }
        }
    }
}
