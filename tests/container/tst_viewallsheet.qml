import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The "view all" sheet of an answer in the chat shows one list in full: the
// one that came on screen last, which handed the message its sheet content.
// An answer with one list shows that list. A typed list of four rows and
// more offers it as the answer's View All button, by tap and by key.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        recordNavigation: true
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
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
        name: "ViewAllSheet"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function shownPopups() {
            return Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && String(item).startsWith("QQuickPopupItem"))
        }
        function all(item, accept) {
            const found = []
            const walk = (it) => {
                if (accept(it))
                    found.push(it)
                for (const child of Array.from(it.children))
                    walk(child)
            }
            walk(item)
            return found
        }
        function named(item, name) {
            return all(item, it => it.objectName === name && it.visible)
        }
        // The record titles the cards under `item` show, in order; null
        // while a card is still loading.
        function titles(item) {
            const cards = named(item, "recordInfoView")
            if (cards.some(card => !card.model || !card.model.hasRecord))
                return null
            return cards.map(card => card.model.recordTitle)
        }
        function account(name) {
            return { kObjectInfo: { apiName: "Account", label: "Account" }, id: "001Hs00002x" + name.replace(/ /g, ""),
                     title: name, data: { Name: { value: name }, Industry: { value: "Retail" } } }
        }
        function listOf(names) {
            return { type: "flarion__listType", value: names.map(account) }
        }

        function init() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
        }
        function cleanup() {
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                wait(50)
            }
            tryVerify(() => shownPopups().length === 0)
        }

        // Each case: the answer's lists, as the record names of each in the
        // answer's order.
        function test_sheetShowsTheListThatCameLast_data() {
            return [
                { tag: "a list of two, then one of three",
                  lists: [["Acme", "Blue Harbor"], ["Cedar Peak", "Delta Row", "Elm Street"]] },
                { tag: "a list of three, then one of two",
                  lists: [["Acme", "Blue Harbor", "Cedar Peak"], ["Delta Row", "Elm Street"]] },
                { tag: "one list", lists: [["Acme", "Blue Harbor", "Cedar Peak", "Delta Row"]] }
            ]
        }
        function test_sheetShowsTheListThatCameLast(data) {
            const before = list().count
            preview.queueInform({ message: "Here are the accounts:", typedValues: data.lists.map(listOf) })
            preview.viewModel.submitUtterance("Which accounts do I own?")
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
            const index = list().count - 1
            list().positionViewAtIndex(index, ListView.Contain)
            let row = null
            tryVerify(() => (row = list().itemAtIndex(index)) !== null)

            // The row shows every list, the first three of each.
            let lists = []
            tryVerify(() => (lists = named(row, "marvane_list")).length === data.lists.length, 10000)
            for (let i = 0; i < lists.length; ++i) {
                const shown = data.lists[i].slice(0, 3)
                tryVerify(() => String(titles(lists[i])) === String(shown), 10000,
                          "list " + i + " shows " + titles(lists[i]))
            }
            // What the answer's "View all" does.
            row.viewModel.presentation.sheetPresented = true

            let sheet = null
            tryVerify(() => (sheet = shownPopups().find(item => findChild(item, "marvane_view_all") !== null))
                            !== undefined, 10000, "the sheet did not open")
            const last = data.lists[data.lists.length - 1]
            tryVerify(() => String(titles(sheet)) === String(last), 10000,
                      "the sheet shows " + titles(sheet) + ", not the last list in full")
            compare(named(sheet, "marvane_list").length, 1, "the sheet shows more than one list")
            compare(named(sheet, "record_list_divider").length, last.length - 1)
        }

        function field() { return findChild(container(), "marvaneMessage") }
        function focused() { return window.Window.activeFocusItem }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        function viewAllButtons(row) {
            return named(row, "marvane_chat_response_button").filter(button => button.title === Theme.localized("QX_VIEW_ALL"))
        }
        // Page Down (or Up) from the message field until the item `find()`
        // gives shows whole in the list, as a reader brings it into view;
        // returns that item.
        function showWhole(find) {
            const shown = () => {
                const item = find()
                if (item === null)
                    return false
                const box = item.mapToItem(list(), 0, 0)
                return box.y >= 0 && box.y + item.height <= list().height
            }
            // A press while the list scrolls stops it and taps nothing.
            const resting = () => !list().parent.scrolling && !list().moving
            field().forceActiveFocus()
            tryVerify(resting, 5000)
            for (let i = 0; i < 20 && !shown(); ++i) {
                const item = find()
                keyClick(item !== null && item.mapToItem(list(), 0, 0).y < 0 ? Qt.Key_PageUp : Qt.Key_PageDown)
                tryVerify(resting, 5000)
            }
            verify(shown(), "never came into view: " + find())
            return find()
        }
        // Asks for the accounts `names` and answers with them as one typed
        // list (type definitions cannot be fetched: the kit maps it itself).
        // Returns the index of the answer's row once its list shows its
        // first three accounts.
        function askForAccounts(names) {
            const before = list().count
            preview.queueTypedValue("flarion__listType", names.map(account), "Here are the accounts:")
            preview.viewModel.submitUtterance("Which accounts do I own?")
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
            const index = list().count - 1
            list().positionViewAtIndex(index, ListView.Contain)
            // Looked up afresh each time: the streamed answer's row and its
            // views are made again as it completes.
            const shown = () => {
                const row = list().itemAtIndex(index)
                const lists = row ? named(row, "marvane_list") : []
                return lists.length === 1 ? titles(lists[0]) : null
            }
            tryVerify(() => String(shown()) === String(names.slice(0, 3)), 10000, "the answer shows " + shown())
            return index
        }

        // Each case: the accounts of the answer, and how its View All is
        // pressed ("tap", or Tab to it and a key); none for three accounts.
        function test_typedListOffersViewAll_data() {
            const three = ["Acme", "Blue Harbor", "Cedar Peak"]
            const four = three.concat(["Delta Row"])
            return [
                { tag: "three accounts", names: three },
                { tag: "four accounts, tapped", names: four, how: "tap" },
                { tag: "four accounts, Return", names: four, how: "key", key: Qt.Key_Return },
                { tag: "four accounts, Space", names: four, how: "key", key: Qt.Key_Space },
                { tag: "five accounts, tapped", names: four.concat(["Elm Street"]), how: "tap" }
            ]
        }
        function test_typedListOffersViewAll(data) {
            const index = askForAccounts(data.names)
            const row = () => list().itemAtIndex(index)
            const viewAll = () => row() ? viewAllButtons(row())[0] || null : null
            if (!data.how) {
                // The answer is complete (its row offers what a complete
                // answer offers) and shows every account.
                tryVerify(() => row() !== null && row().viewModel.presentation.showsUtilityRow, 10000)
                compare(named(row(), "recordInfoView").length, data.names.length)
                compare(viewAllButtons(row()).length, 0, "a list of " + data.names.length + " offers View All")
                return
            }
            tryVerify(() => viewAll() !== null, 10000, "a list of " + data.names.length + " offers no View All")
            compare(viewAllButtons(row()).length, 1)
            compare(viewAll().Accessible.name, Theme.localized("QX_VIEW_ALL"))
            if (data.how === "tap") {
                mouseClick(showWhole(viewAll))
            } else {
                // From the first card's stop on through the row.
                named(row(), "recordMoreButton")[0].forceActiveFocus(Qt.TabFocusReason)
                for (let i = 0; i < 20 && focused() !== viewAll(); ++i) {
                    keyClick(Qt.Key_Tab)
                    verify(focused() !== null, "the keyboard went nowhere")
                }
                verify(focused() === viewAll(), "Tab does not reach View All: " + focused())
                keyClick(data.key)
            }
            let sheet = null
            tryVerify(() => (sheet = shownPopups().find(item => findChild(item, "marvane_view_all") !== null))
                            !== undefined, 10000, "View All opened no sheet")
            tryVerify(() => String(titles(sheet)) === String(data.names), 10000,
                      "the sheet shows " + titles(sheet) + ", not every account")
            compare(named(sheet, "record_list_divider").length, data.names.length - 1)
            if (data.how === "key")
                tryVerify(() => focused() !== null && isInside(focused(), sheet), 5000,
                          "the keyboard is not in the sheet: " + focused())
        }
    }
}
