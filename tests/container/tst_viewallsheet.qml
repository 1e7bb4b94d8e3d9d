import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Container
import Orivex.Preview

// The "view all" sheet of an answer in the chat shows one list in full: the
// one that came on screen last, which handed the message its sheet content.
// An answer with one list shows that list.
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
    }
}
