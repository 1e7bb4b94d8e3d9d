import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Container
import Orivex.Preview

// The citations of an answer in the chat: an inline citation opens the
// message's citations sheet, by Return on it or by a tap, and so does
// "Sources". The sheet takes the keyboard and stays, with the chat still
// under it, while the records load and other answers stream in; Escape
// closes it and gives the keyboard back to what opened it. A link opened by
// the host leaves the keyboard on it.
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
        // row's) until `reached()`.
        function tabUntil(reached, what) {
            list().forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 80 && !reached(); ++i)
                keyClick(Qt.Key_Tab)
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

        function sheetOf(row) {
            return findChild(row, "citationsView").sheet.popup
        }

        function inSheet(popup) {
            return focused() !== null && isInside(focused(), popup.contentItem.parent)
        }

        // Whatever opened it, the sheet stays open over the list, which
        // does not move, while the records load and another answer streams
        // in; the keyboard is in it and Tab goes round inside it.
        function checkSheetStays(row, index, popup) {
            tryCompare(popup, "opened", true)
            const citations = row.viewModel.content.citationsViewModel
            const contentY = list().contentY
            tryVerify(() => inSheet(popup), 5000, "the keyboard is not in the sheet: " + focused())
            tryVerify(() => !findChild(row, "citationsView").sheetModel.loading, 20000, "the records never loaded")
            ask("Anything else?", longAnswer)
            // The field asks for the newest row half a second after it takes
            // the keyboard, had it taken it.
            const fieldTimer = findChild(container(), "orivex_field_scroll_timer")
            tryVerify(() => !fieldTimer.running && !chatColumn().scrolling, 5000)
            verify(popup.opened, "the sheet closed")
            verify(citations.isSheetPresenting)
            compare(list().contentY, contentY, "the list moved under the sheet")
            compare(list().itemAtIndex(index), row, "the row was made again")
            verify(inSheet(popup), "the keyboard left the sheet: " + focused())
            const stops = []
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                verify(inSheet(popup), "Tab left the sheet for " + focused() + " after " + stops.join(", "))
                stops.push(focused().objectName)
            }
            verify(stops.indexOf("marvane_citation") >= 0, "Tab missed the sheet's citations: " + stops.join(", "))
            return contentY
        }

        function closeByEscape(row, popup, contentY) {
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(row.viewModel.content.citationsViewModel.isSheetPresenting, false)
            compare(list().contentY, contentY, "the list moved as the sheet closed")
        }

        // Each of the two citations, the second too (Tab and Escape come to
        // the first by themselves).
        function test_1_inlineCitationOpensItsSheet_data() {
            return [{ tag: "Return on [1]", at: 0 }, { tag: "Return on [2]", at: 1 },
                    { tag: "tap on [1]", at: 0, tap: true }, { tag: "tap on [2]", at: 1, tap: true }]
        }
        function test_1_inlineCitationOpensItsSheet(data) {
            const index = rowIndexWith("inline_citations")
            verify(index >= 0 && index < list().count - 2, "no cited answer above the newest")
            const row = showRow(index)
            const text = findChild(row, "inline_citations")
            const popup = sheetOf(row)
            const links = linksOf(text, "citation:")
            compare(links.length, 2, "citation links drawn: " + JSON.stringify(links))
            const link = links[data.at].link
            if (!data.tap) {
                tabUntil(() => text.activeFocus && text.focusedLink === link, link)
                keyClick(Qt.Key_Return)
            } else {
                // The list's Down key takes the answer's top out of view, the
                // citation still in it: the list stays where it is all the
                // same.
                const inList = (x, y) => text.mapToItem(list(), x, y)
                list().forceActiveFocus(Qt.TabFocusReason)
                for (let i = 0; i < 20 && inList(0, 0).y >= 0; ++i)
                    keyClick(Qt.Key_Down)
                const at = inList(links[data.at].at.x, links[data.at].at.y)
                verify(inList(0, 0).y < 0 && at.y > 0 && at.y < list().height, "the citation out of view")
                const before = list().contentY
                mouseClick(text, links[data.at].at.x, links[data.at].at.y)
                compare(list().contentY, before, "the list moved on the tap")
            }
            const contentY = checkSheetStays(row, index, popup)
            closeByEscape(row, popup, contentY)
            tryVerify(() => text.activeFocus, 5000, "the keyboard is not back on the text: " + focused())
            compare(text.focusedLink, link)
            verify(findChild(text, "orivex_link_focus_ring").visible)
            // The keyboard goes on from that citation: Shift+Tab from the
            // second comes to the first, Tab from the first to the second.
            if (data.at === 1)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            else
                keyClick(Qt.Key_Tab)
            verify(text.activeFocus)
            compare(text.focusedLink, links[1 - data.at].link)
        }

        // "Sources" opens the same sheet by Return, Space and a tap, every
        // time again; Escape closes it and the keyboard is on "Sources" (a
        // tap that opens a sheet leaves the keyboard where a key would).
        function test_2_sourcesOpenTheSheet_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space }, { tag: "tap" }]
        }
        function test_2_sourcesOpenTheSheet(data) {
            const index = rowIndexWith("inline_citations")
            const row = showRow(index)
            const sources = findChild(row, "marvane_citations")
            const popup = sheetOf(row)
            verify(sources.visible)
            if (data.key !== undefined) {
                tabUntil(() => sources.activeFocus, "Sources")
                keyClick(data.key)
            } else {
                mouseClick(sources)
            }
            const contentY = checkSheetStays(row, index, popup)
            closeByEscape(row, popup, contentY)
            tryVerify(() => sources.activeFocus, 5000, "the keyboard is not back on Sources: " + focused())
        }

        // The view that carries the sheet goes while the sheet is open (the
        // list is put at its newest row, far below): the sheet goes with it,
        // and so does the view model's flag; back at the answer no sheet
        // shows without the keyboard, and "Sources" opens it again.
        function test_3_sheetGoesWithItsView() {
            const index = rowIndexWith("inline_citations")
            let row = showRow(index)
            const citations = row.viewModel.content.citationsViewModel
            tabToLink(findChild(row, "inline_citations"), "citation:")
            keyClick(Qt.Key_Return)
            let popup = sheetOf(row)
            tryCompare(popup, "opened", true)
            tryVerify(() => inSheet(popup))
            list().positionViewAtEnd()
            list().contentY += 1
            list().positionViewAtEnd()
            tryVerify(() => list().itemAtIndex(index) === null, 5000, "the answer is still made")
            compare(citations.isSheetPresenting, false)
            row = rowIndexWith("inline_citations") >= 0 ? list().itemAtIndex(index) : null
            verify(row !== null)
            popup = sheetOf(row)
            verify(!popup.visible, "the sheet shows again")
            const sources = findChild(row, "marvane_citations")
            sources.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(popup, "opened", true)
            tryVerify(() => inSheet(popup))
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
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
