import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview

// The suggested utterances above the input: shown while the input is empty,
// a tapped chip empties the list, is sent and stays marked; the options
// menu's reset drops the marks.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
        suggestions: ["Who is attending?", "Draft an agenda"]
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
        name: "Suggestions"
        when: windowShown && preview.ready

        function container() { return loader.item }

        function test_1_chipsFollowTheInputAndATapSendsOnce() {
            const list = findChild(container(), "orivex_recommended_utterances")
            verify(list)
            tryVerify(() => list.visible && list.height > 0, 20000)
            compare(findChild(list, "orivex_recommended_title").text.length > 0, true)
            const chip = findChild(list, "orivex_recommended_utterance_1")
            verify(chip)
            compare(chip.height, 44)
            compare(chip.opacity, 1.0)
            // Title and chip texts: the system font at 14, regular.
            const title = findChild(list, "orivex_recommended_title")
            compare(title.font.pixelSize, 14)
            compare(title.font.weight, Font.Normal)
            const chipText = findChild(chip, "orivex_recommended_utterance_text")
            compare(chipText.text, "Draft an agenda")
            compare(chipText.font.pixelSize, 14)
            compare(chipText.font.weight, Font.Normal)

            // Typing hides the list; clearing the input shows it again.
            preview.viewModel.recommendations.inputTextEmpty = false
            tryVerify(() => !list.visible)
            preview.viewModel.recommendations.inputTextEmpty = true
            tryVerify(() => list.visible)
            // The chips stand above the input area once laid out again.
            const input = findChild(container(), "orivex_input_area")
            tryVerify(() => chip.mapToItem(window, 0, chip.height).y <= input.mapToItem(window, 0, 0).y)

            preview.queueAnswer("Here is a draft agenda.")
            mouseClick(chip)
            compare(preview.viewModel.recommendedUtterances.length, 0)
            verify(!list.visible)
            verify(container().inputActions.isInvoked("Draft an agenda"))
            verify(!container().inputActions.isInvoked("Who is attending?"))
            tryVerify(() => preview.sentUtterances.indexOf("Draft an agenda") >= 0, 20000)
        }

        function test_2_resetOfTheOptionsMenuDropsTheMarks() {
            verify(container().inputActions.utterancesInvoked !== undefined)
            preview.viewModel.optionsViewModel.confirmReset()
            tryVerify(() => container().inputActions.utterancesInvoked === undefined, 20000)
            verify(!container().inputActions.isInvoked("Draft an agenda"))
        }
    }
}
