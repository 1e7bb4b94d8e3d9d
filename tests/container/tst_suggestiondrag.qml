import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview

// Drags on the message list and the suggestion chips: pulling the content
// down hides the chips, pushing it up brings them back, and so does the next
// new message.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        // Long enough for the list to scroll.
        script: [
            "When is my next meeting?", "Thursday at 10:00 in the Harbor View room.",
            "Who is coming?", "Ana, Ben and Chloe from Acme.",
            "Draft an agenda", "1. Welcome\n2. Roadmap\n3. Pricing\n4. Next steps",
            "Any open cases?", "Two: a billing question and a login problem.",
            "Summarise the billing one", "The customer was charged twice in March; a refund is pending."
        ]
        suggestions: ["Show open cases", "Email the agenda"]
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
        name: "SuggestionDrag"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function chips() { return findChild(container(), "orivex_recommended_utterances") }
        function messageList() { return findChild(container(), "orivex_message_list") }
        function chatColumn() { return messageList().parent }

        // Moves a pressed pointer in small steps, as a hand does.
        function moveInSteps(view, x, fromY, toY) {
            const steps = Math.max(1, Math.ceil(Math.abs(toY - fromY) / 5))
            for (let i = 1; i <= steps; ++i)
                mouseMove(view, x, fromY + (toY - fromY) * i / steps)
        }

        // A drag on the message list from its middle, dy downwards.
        function dragList(dy) {
            const view = messageList()
            const x = view.width / 2
            const y = view.height / 2
            mousePress(view, x, y)
            moveInSteps(view, x, y, y + dy)
            mouseRelease(view, x, y + dy)
            tryCompare(view, "moving", false)
        }

        function shown() {
            return chips().visible && chips().height > 0
        }

        function test_1_pullingDownHidesPushingUpShows() {
            tryVerify(shown, 20000)
            const view = messageList()
            tryVerify(() => view.contentHeight > view.height && !view.atYBeginning, 20000)

            // Shorter than the drag's minimum distance: nothing.
            dragList(6)
            verify(shown())
            compare(chatColumn().recommendationsDismissed, false)

            // The list itself still scrolls under the drag.
            const readingAt = view.contentY
            dragList(60)
            verify(view.contentY < readingAt)
            compare(chatColumn().recommendationsDismissed, true)
            verify(!chips().visible)
            compare(chips().height, 0)
            compare(preview.viewModel.recommendedUtterances.length, 2)
            // New suggestions alone do not bring the list back.
            preview.viewModel.recommendedUtterances = ["Show open cases"]
            verify(!chips().visible)

            dragList(-60)
            compare(chatColumn().recommendationsDismissed, false)
            tryVerify(shown)

            // Down, then back up within one drag: the latest direction counts.
            // (Pressed away from the last release: not a double click.)
            const x = view.width / 4
            const y = view.height / 2
            mousePress(view, x, y)
            moveInSteps(view, x, y, y + 60)
            compare(chatColumn().recommendationsDismissed, true)
            moveInSteps(view, x, y + 60, y - 20)
            compare(chatColumn().recommendationsDismissed, false)
            mouseRelease(view, x, y - 20)
            tryCompare(view, "moving", false)
            tryVerify(shown)
        }

        // The drag also sets the list's bottom spacer while suggestions show:
        // the stacked layout's rule sets it to 8; the layered layout's rule
        // raises it to at least 240 on a pull down and 70 on a push up and
        // never lowers it.
        function test_1b_dragsSetTheSpacerWhileSuggestionsShow() {
            preview.viewModel.recommendedUtterances = ["Show open cases", "Email the agenda"]
            tryVerify(shown, 20000)
            const column = chatColumn()
            column.modernSpacerRules = false
            dragList(-40)
            compare(column.spacerHeight, 8)
            tryVerify(shown, 20000)

            column.modernSpacerRules = true
            dragList(-40)
            compare(column.spacerHeight, 70)
            tryVerify(shown, 20000)
            dragList(40)
            compare(column.spacerHeight, 240)
            // Hidden chips: a drag leaves the spacer alone.
            verify(!chips().visible)
            dragList(40)
            compare(column.spacerHeight, 240)
            dragList(-40)
            tryVerify(shown, 20000)
            compare(column.spacerHeight, 240)
            column.modernSpacerRules = false
        }

        // The room the list shows below the last row, once a drag with
        // suggestions shown has settled, is the spacer the drag set: 8 on
        // the stacked layout's rule, also where that room was in view (the
        // list then draws back over it); on the layered layout's, at least
        // 70 on a push up and 240 on a pull down, never lowered. A short
        // answer leaves room in view below it, a long one none.
        function test_1c_theRoomAfterADragIsTheSpacer_data() {
            const shortAnswer = "Ben takes the notes."
            const longAnswer = "1. The first step of the plan with its owner.\n".repeat(30).trim()
            return [
                { tag: "stacked, push up", modern: false, answer: shortAnswer, dy: -60, room: () => 8 },
                { tag: "stacked, pull down", modern: false, answer: shortAnswer, dy: 60, room: () => 8 },
                { tag: "layered, push up", modern: true, answer: longAnswer, dy: -60, room: () => 70 },
                { tag: "layered, pull down", modern: true, answer: longAnswer, dy: 60, room: () => 240 },
                // The layered rule never lowers the spacer.
                { tag: "layered, push up below a short answer", modern: true, answer: shortAnswer, dy: -60,
                  room: (before) => before }
            ]
        }
        function test_1c_theRoomAfterADragIsTheSpacer(data) {
            const column = chatColumn()
            const view = messageList()
            const spacer = findChild(view, "orivex_bottom_spacer")
            const before = preview.viewModel.displayMessages.count
            preview.queueAnswer(data.answer)
            preview.viewModel.submitUtterance("Who takes the notes?")
            tryVerify(() => preview.viewModel.displayMessages.count >= before + 2
                      && preview.viewModel.response.latestResponseText === data.answer
                      && !preview.viewModel.response.responseStreaming, 20000)
            // The answer's row shows the whole answer (its row grows no more
            // and the last row's rule has its final height) and the list has
            // settled, before the drag.
            tryVerify(() => {
                const row = view.itemAtIndex(preview.viewModel.displayMessages.count - 1)
                return row !== null && row.viewModel !== null && row.viewModel.content.text === data.answer
            }, 20000, "the answer's row shows the whole answer")
            tryVerify(() => !column.scrolling && !view.moving, 20000)
            preview.viewModel.recommendedUtterances = ["Show open cases", "Email the agenda"]
            tryVerify(shown, 20000)
            column.modernSpacerRules = data.modern
            tryVerify(() => Math.abs(spacer.height - Math.max(0, column.spacerHeight)) <= 0.5, 5000)
            const roomBefore = spacer.height
            if (data.answer.length < 40)
                verify(roomBefore > 100 && spacer.y < view.contentY + view.height,
                       "no room in view below a short answer: " + roomBefore)
            dragList(data.dy)
            compare(column.spacerHeight, data.room(roomBefore))
            settleEvents()
            tryVerify(() => Math.abs(spacer.height - data.room(roomBefore)) <= 0.5, 5000,
                      "room below the last row " + spacer.height + ", spacer " + column.spacerHeight)
            preview.viewModel.recommendations.dismissed = false
            column.modernSpacerRules = false
        }

        // Lets every reaction already queued (deferred calls, layout) run.
        function settleEvents() {
            for (let i = 0; i < 10; ++i)
                wait(0)
        }

        // A new last message clears the dismissal; the conversation-ended
        // row is no message and does not.
        function test_2_aNewMessageBringsTheChipsBack() {
            dragList(60)
            compare(chatColumn().recommendationsDismissed, true)
            verify(!chips().visible)

            const before = preview.viewModel.displayMessages.count
            preview.viewModel.showConversationEndedMessage = true
            compare(preview.viewModel.displayMessages.count, before + 1)
            compare(chatColumn().recommendationsDismissed, true)
            verify(!chips().visible)
            preview.viewModel.showConversationEndedMessage = false

            const rows = preview.viewModel.displayMessages.count
            verify(preview.receiveForm({
                "type": "secure",
                "title": "Update billing details",
                "secureFormMetadata": { "formTitle": { "title": "Update billing details" } },
                "fields": [
                    { "identifier": "name", "name": "CardName", "label": "Name on card", "type": "text",
                      "order": 1, "isRequired": true, "isHidden": false, "maxLength": 80 }
                ]
            }))
            tryVerify(() => preview.viewModel.displayMessages.count > rows, 20000)
            compare(chatColumn().recommendationsDismissed, false)
            preview.viewModel.recommendedUtterances = ["Show open cases"]
            tryVerify(shown)
        }
    }
}
