import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Container
import Orivex.Preview

// A question sent from the message field brings itself to the top of the
// list while its answer arrives and streams, whatever the reader's hand does
// at once after the send: a press held on an answer's control, as a hand
// clicks, that opens a sheet over the chat or opens nothing. A tap only keeps
// the list from scrolling to what was tapped.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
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
        name: "ChatPressDuringScroll"
        when: windowShown && preview.ready
        visible: true

        readonly property string longAnswer: "Acme has four open cases. The billing case was charged twice in March and its refund waits for approval. Two users are locked out after the change of sign-in. A request asks for dashboards as PDF files. The last import left duplicate contacts. The billing case is the oldest and close to its deadline."

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function chatColumn() { return list().parent }
        function rows() { return preview.viewModel.displayMessages }
        function focused() { return window.Window.activeFocusItem }
        function shownPopups() {
            return Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && String(item).startsWith("QQuickPopupItem"))
        }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }

        // The newest question's top at the list's top.
        function newestQuestionAtTop() {
            const question = list().itemAtIndex(rows().count - 2)
            return question !== null && Math.abs(list().contentY - question.y) <= 1
        }
        function atRest() {
            return !chatColumn().scrolling && !list().moving
                   && !findChild(container(), "orivex_field_scroll_timer").running
        }

        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
        }

        // A rated answer is the newest row, the list at rest on it and the
        // keyboard in the message field.
        function init() {
            preview.setEventDelay(0)
            const before = rows().count
            preview.queueInform({ message: "It was, as far as I can tell.", rated: true })
            preview.viewModel.submitUtterance("Was that right?")
            tryVerify(() => rows().count === before + 2 && !preview.viewModel.response.isLoading
                      && !preview.viewModel.response.responseStreaming, 20000)
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            tryVerify(() => atRest() && newestQuestionAtTop(), 10000)
        }

        function cleanup() {
            for (let i = 0; i < 4 && shownPopups().length > 0; ++i) {
                keyClick(Qt.Key_Escape)
                wait(50)
            }
            tryVerify(() => shownPopups().length === 0)
            preview.setEventDelay(0)
            tryVerify(() => !preview.viewModel.response.isLoading && !preview.viewModel.response.responseStreaming,
                      20000)
        }

        function test_pressHeldAtOnceAfterASend_data() {
            return [
                { tag: "dislike, which opens the reason form", button: "response_dislike_button",
                  sheet: "feedbackForm" },
                { tag: "like, which opens nothing", button: "response_like_button", sheet: "" }
            ]
        }
        function test_pressHeldAtOnceAfterASend(data) {
            const answerRow = list().itemAtIndex(rows().count - 1)
            const button = findChild(answerRow, data.button)
            verify(button !== null && button.visible, "no " + data.button)

            // The question typed and sent from the field; the answer streams.
            preview.setEventDelay(40)
            preview.queueAnswer(longAnswer)
            const before = rows().count
            for (const key of "Any news?")
                keyClick(key)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            // At once the press, held while the answer's row comes in below
            // the question and streams, and the list moves.
            mousePress(button)
            tryVerify(() => rows().count === before + 2 && preview.viewModel.response.responseStreaming
                      && chatColumn().scrolling, 10000, "the answer did not stream while the list moved")
            mouseRelease(button)

            if (data.sheet !== "") {
                let sheet = null
                tryVerify(() => (sheet = shownPopups().find(p => findChild(p, data.sheet) !== null)) !== undefined,
                          5000, "the sheet did not open")
                tryVerify(() => focused() !== null && isInside(focused(), sheet), 5000, "the keyboard is not in the sheet")
            } else {
                compare(shownPopups().length, 0, "a popup opened")
            }
            tryVerify(() => !chatColumn().scrolling && newestQuestionAtTop(), 5000,
                      "the newest question is not at the top: view at " + list().contentY)
            tryVerify(() => !preview.viewModel.response.responseStreaming
                      && preview.viewModel.response.latestResponseText === longAnswer, 20000)
            tryVerify(() => atRest(), 5000)
            verify(newestQuestionAtTop(), "the newest question left the top while its answer streamed")

            if (data.sheet !== "") {
                keyClick(Qt.Key_Escape)
                tryVerify(() => shownPopups().length === 0, 5000, "the sheet did not close")
                tryVerify(() => atRest(), 5000)
                verify(newestQuestionAtTop(), "the newest question left the top as the sheet closed")
            }
        }
    }
}
