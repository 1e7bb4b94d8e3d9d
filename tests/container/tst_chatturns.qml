import QtQuick
import QtTest
import Orivex.Container
import Orivex.Theme
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// Turns that do not go as asked, through the chat on its own preview
// conversation: a question the service never answers ends in the time-out
// message and leaves a chat that sends again; a send refused while an answer
// is prepared leaves the text as it was typed.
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
        name: "ChatTurns"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function field() { return findChild(container(), "marvaneMessage") }
        function rows() { return preview.viewModel.displayMessages }

        function cleanup() {
            preview.viewModel.debugSettings.mockQuickTimeout = false
            preview.setEventDelay(0)
        }

        // Texts of the chat that are drawn, with the given text.
        function shownTexts(text) {
            return ItemTree.all(container(), it => it instanceof Text && it.text === text && it.visible)
        }

        // The chat row drawn for the message with this text, or null.
        function rowWithText(text) {
            for (let i = rows().count - 1; i >= 0; --i) {
                const row = findChild(container(), "orivex_row_" + rows().idAt(i))
                if (row && row.viewModel && row.viewModel.content && row.viewModel.content.text === text)
                    return row
            }
            return null
        }

        // Types `text` into the empty field and sends it with Ctrl+Return.
        function typeAndSend(text) {
            const input = field()
            input.forceActiveFocus()
            verify(input.activeFocus)
            compare(input.text, "")
            input.text = text
            keyClick(Qt.Key_Return, Qt.ControlModifier)
        }

        function test_1_aTurnWithoutAnswerEndsInTheTimeOutMessage() {
            const timeoutText = Theme.localized("QX_ERROR_STREAMING_TIMEOUT")
            verify(timeoutText !== "" && timeoutText !== "QX_ERROR_STREAMING_TIMEOUT")
            compare(shownTexts(timeoutText).length, 0)
            preview.viewModel.debugSettings.mockQuickTimeout = true
            preview.queueSilence()
            const before = rows().count
            typeAndSend("Are you still there?")
            tryVerify(() => preview.sentUtterances.indexOf("Are you still there?") >= 0, 20000)
            // The question, then the time-out message in the chat.
            tryVerify(() => shownTexts(timeoutText).length === 1, 30000, "no time-out message shown")
            compare(rows().count, before + 2)
            tryCompare(preview.viewModel.response, "isLoading", false, 20000)

            // The chat sends and answers again.
            preview.viewModel.debugSettings.mockQuickTimeout = false
            preview.queueAnswer("Yes, still here.")
            typeAndSend("Hello again")
            tryVerify(() => preview.sentUtterances.indexOf("Hello again") >= 0, 20000)
            tryVerify(() => rowWithText("Yes, still here.") !== null, 20000)
            compare(shownTexts(timeoutText).length, 1)
        }

        // While the answer is prepared, Ctrl+Return does not send: the text
        // stays in the field as typed, unselected, with the caret where it
        // was, and what is typed next goes on from it.
        function test_2_aRefusedSendKeepsTheTextAsTyped() {
            // The answer is prepared until the test lets it come.
            preview.queueSilence()
            typeAndSend("What is the plan?")
            tryVerify(() => preview.sentUtterances.indexOf("What is the plan?") >= 0, 20000)
            tryVerify(() => preview.viewModel.response.isLoading, 20000)

            const input = field()
            const send = findChild(container(), "marvaneSend")
            keyClick(Qt.Key_W)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_O)
            compare(input.text, "who")
            verify(preview.viewModel.response.isLoading)
            const refusedBefore = send.refusals
            const inputBar = findChild(container(), "orivex_input_column")
            const drawnTexts = () => ItemTree.all(inputBar, it => it instanceof Text && it.visible && it.text !== "")
                                        .map(it => it.text)
            const textsBefore = drawnTexts()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(send.refusals, refusedBefore + 1)
            compare(preview.sentUtterances.indexOf("who"), -1)
            compare(input.text, "who")
            compare(input.selectedText, "")
            compare(input.cursorPosition, 3)
            verify(input.activeFocus)
            // Nothing but the shaking button answers the refusal.
            compare(drawnTexts(), textsBefore)

            // Typing on keeps what was typed.
            keyClick(Qt.Key_M)
            compare(input.text, "whom")

            // Once the answer is in, the field's text goes out whole.
            preview.answerNow("Here is the plan.")
            tryVerify(() => rowWithText("Here is the plan.") !== null, 20000)
            tryCompare(preview.viewModel.response, "isLoading", false, 30000)
            preview.queueAnswer("B.")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryVerify(() => preview.sentUtterances.indexOf("whom") >= 0, 20000)
            compare(input.text, "")
        }
    }
}
