import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The chat rows as a person uses them: rate an answer (a double tap sends one
// rating, a second tap withdraws it), copy it, tap an action button (the row
// locks once answered), and see what each kind of row shows.
TestCase {
    id: testCase
    name: "MessageRows"
    width: 390
    height: 800
    visible: true
    when: windowShown

    Component {
        id: answerPreview
        MessageRowPreview {
            text: "The renewal is **in negotiation**."
            properties: ({ feedbackId: "fb-1" })
            actions: [
                { type: "copy", label: "Copy" },
                { type: "confirm", label: "Send follow-up" },
                { type: "cancel", label: "Not now" }
            ]
        }
    }
    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }

    function makeRow(preview) {
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        verify(row)
        waitForRendering(row)
        return row
    }

    function test_rateCopyAndAct() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        compare(row.kind, MessageRow.AgentResponse)

        const like = findChild(row, "response_like_button")
        verify(like && like.visible)
        mouseClick(like)
        mouseClick(like)
        // The first tap sent the rating; the second withdrew it here only.
        compare(preview.feedbackSent, 1)
        compare(preview.viewModel.feedback.feedbackState, OrivexFeedbackState.None)
        mouseClick(like)
        compare(preview.feedbackSent, 2)
        compare(preview.viewModel.feedback.feedbackState, OrivexFeedbackState.Positive)

        const copy = findChild(row, "response_copy_button")
        verify(copy && copy.visible)
        let toasts = 0
        row.toastRequested.connect(function () { toasts += 1 })
        mouseClick(copy)
        compare(preview.copiedTexts, ["The renewal is **in negotiation**."])
        compare(toasts, 1)
        compare(preview.viewModel.presentation.toastPresented, false)

        const buttons = findChild(row, "actionButtonsRow")
        verify(buttons && buttons.visible)
        compare(preview.viewModel.actionButtons.length, 2)
        const confirm = findButton(row, "Send follow-up")
        verify(confirm)
        mouseClick(confirm)
        tryCompare(preview, "tappedActions", ["confirm:Send follow-up"])
        tryCompare(preview.viewModel, "actionButtonsReadOnly", true)
        verify(preview.viewModel.actionButtons[0].disabled)
        // A locked row takes no more taps.
        mouseClick(findButton(row, "Not now"))
        wait(0)
        compare(preview.tappedActions.length, 1)
    }

    function findButton(item, title) {
        return ItemTree.first(item, it => it.objectName === "marvane_chat_response_button" && it.title === title)
    }

    function test_dislikeOpensTheReasonForm() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        mouseClick(findChild(row, "response_dislike_button"))
        verify(preview.viewModel.feedback.feedbackPresented)
        compare(preview.feedbackSent, 0)
        preview.viewModel.submitNegativeFeedback(["inaccurate"], "Wrong stage")
        tryCompare(preview, "feedbackSent", 1)
        compare(preview.viewModel.feedback.feedbackState, OrivexFeedbackState.Negative)
    }

    Component {
        id: userPreview
        MessageRowPreview { isUser: true; text: "<b>not bold</b> & plain" }
    }
    Component {
        id: workingPreview
        MessageRowPreview { state: "processing"; hasText: false; statusText: "Looking up the account" }
    }
    Component {
        id: flaggedPreview
        MessageRowPreview { text: "Summary"; properties: ({ isContentSafe: false }) }
    }

    function test_rowKinds() {
        const user = createTemporaryObject(userPreview, testCase)
        const userRow = makeRow(user)
        compare(userRow.kind, MessageRow.UserMessage)
        const bubble = findChild(userRow, "orivex_end_user_message")
        verify(bubble)
        // The user's text is shown as it was typed.
        compare(bubble.Accessible.name, "<b>not bold</b> & plain")
        verify(!findChild(userRow, "responseUtilityRow"))

        const working = createTemporaryObject(workingPreview, testCase)
        const workingRow = makeRow(working)
        const status = findChild(workingRow, "marvane_response_status")
        verify(status && status.visible)
        compare(status.Accessible.name, "Looking up the account")
        verify(!findChild(workingRow, "responseUtilityRow").visible)

        const flagged = createTemporaryObject(flaggedPreview, testCase)
        const flaggedRow = makeRow(flagged)
        verify(findChild(flaggedRow, "card_toxicity").visible)
        verify(!findChild(makeRow(user), "card_toxicity"))
    }

    Component {
        id: typingComponent
        TypingIndicator {}
    }

    function test_typingIndicatorCycles() {
        const indicator = createTemporaryObject(typingComponent, testCase, { phaseDuration: 0.02, cyclePause: 0.02 })
        verify(indicator)
        compare(indicator.animationPhase, 0)
        tryCompare(indicator, "animationPhase", 2)
        tryCompare(indicator, "animationPhase", -1)
        tryCompare(indicator, "animationPhase", 0)
    }
}
