import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// What a row opens and how it moves: the reason form of a dislike, the
// view-all sheet, the attachment viewers, the roll when a chat-status banner
// arrives, and an action button that waits for its running action.
TestCase {
    id: testCase
    name: "MessageRowSheets"
    width: 390
    height: 800
    visible: true
    when: windowShown

    Component {
        id: answerPreview
        MessageRowPreview {
            text: "The renewal is in negotiation."
            properties: ({ feedbackId: "fb-1" })
            actions: [
                { type: "confirm", label: "Send follow-up" },
                { type: "cancel", label: "Not now" }
            ]
        }
    }
    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }

    function makeRow(preview, extra) {
        const properties = {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        }
        for (const key in extra)
            properties[key] = extra[key]
        const row = createTemporaryObject(rowComponent, testCase, properties)
        verify(row)
        waitForRendering(row)
        return row
    }

    // The open popup of the sheet or cover named `name` (a closed one is
    // destroyed later, so an old one may still be found for a moment).
    function openedPopup(row, name, popupOf) {
        let found = null
        tryVerify(() => {
            const item = findChild(row, name)
            const popup = item ? popupOf(item) : null
            if (popup && popup.opened === true)
                found = popup
            return found !== null
        })
        return found
    }

    function findButton(item, title) {
        return ItemTree.first(item, it => it.objectName === "marvane_chat_response_button" && it.title === title)
    }

    function test_actionButtonWaitsForItsAction() {
        const preview = createTemporaryObject(answerPreview, testCase, { holdActions: true })
        const row = makeRow(preview)
        const button = findButton(row, "Send follow-up")
        verify(button)
        let finished = 0
        button.actionFinished.connect(function () { finished += 1 })

        mouseClick(button)
        compare(preview.tappedActions, ["confirm:Send follow-up"])
        verify(button.running)
        // A second tap while the action runs is ignored by the button.
        mouseClick(button)
        compare(preview.tappedActions.length, 1)
        compare(finished, 0)
        compare(preview.viewModel.actionButtonsReadOnly, false)

        preview.releaseActions()
        tryCompare(button, "running", false)
        compare(finished, 1)
        tryCompare(preview.viewModel, "actionButtonsReadOnly", true)
        compare(preview.tappedActions.length, 1)
    }

    function test_dislikeOpensTheReasonFormAndSubmitsIt() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        mouseClick(findChild(row, "response_dislike_button"))
        verify(preview.viewModel.feedback.feedbackPresented)
        const popup = findChild(row, "feedbackSheet").popup
        verify(popup)
        tryCompare(popup, "opened", true)
        const form = findChild(popup.contentItem, "feedbackForm")
        verify(form)
        compare(preview.feedbackSent, 0)

        const tag = findChild(form, "feedback_tag_inaccurate")
        verify(tag)
        mouseClick(tag)
        compare(form.viewModel.selectedTagTexts, ["inaccurate"])
        mouseClick(findChild(form, "feedback_submit"))
        tryCompare(preview, "feedbackSent", 1)
        tryCompare(preview.viewModel.feedback, "feedbackState", OrivexFeedbackState.Negative)
        compare(preview.viewModel.feedback.feedbackPresented, false)
        // Closed sheets are not kept.
        tryVerify(() => findChild(row, "feedbackSheet") === null)
    }

    function test_reasonFormClosedWithoutSubmitSendsNothing() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        preview.viewModel.feedback.feedbackPresented = true
        const popup = findChild(row, "feedbackSheet").popup
        tryCompare(popup, "opened", true)
        // Dismissed by the user (outside tap or escape): the flag follows.
        popup.close()
        tryCompare(preview.viewModel.feedback, "feedbackPresented", false)
        compare(preview.feedbackSent, 0)
        // And the next request opens it again, with a fresh form.
        preview.viewModel.feedback.feedbackPresented = true
        const again = openedPopup(row, "feedbackSheet", s => s.popup)
        const form = findChild(again.contentItem, "feedbackForm")
        compare(form.viewModel.selectedTagTexts, [])
    }

    Component {
        id: sheetContent
        Text { objectName: "fullList"; text: "Every record"; height: 120 }
    }

    function test_viewAllSheetShowsTheFormsListUnderItsTitle() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        preview.viewModel.formData.setValue("orivexModalTitle", "All opportunities")
        preview.viewModel.formData.contentForSheet = sheetContent
        preview.viewModel.presentation.sheetPresented = true
        const popup = findChild(row, "viewAllSheet").popup
        verify(popup)
        tryCompare(popup, "opened", true)
        const modal = findChild(popup.contentItem, "marvane_view_all")
        verify(modal)
        compare(modal.title, "All opportunities")
        verify(findChild(modal, "fullList"))
        verify(popup.height >= 40)

        popup.close()
        tryCompare(preview.viewModel.presentation, "sheetPresented", false)

        // A title that is not a string shows an empty one.
        preview.viewModel.formData.setValue("orivexModalTitle", 42)
        preview.viewModel.presentation.sheetPresented = true
        const again = openedPopup(row, "viewAllSheet", s => s.popup)
        compare(findChild(again.contentItem, "marvane_view_all").title, "")
    }

    Component {
        id: pdfPreview
        MessageRowPreview { text: "The summary:"; pdfName: "Summary.pdf" }
    }

    function test_tappedAttachmentsOpenTheirViewers() {
        const pdf = createTemporaryObject(pdfPreview, testCase)
        const pdfRow = makeRow(pdf)
        const column = findChild(pdfRow, "agentResponse")
        const card = findChild(pdfRow, "pdfAttachmentCard")
        verify(card && card.visible)
        mouseClick(card)
        verify(column.pdfViewerOpen)
        const cover = findChild(pdfRow, "pdfViewerCover")
        tryCompare(cover, "opened", true)
        cover.close()
        tryCompare(column, "pdfViewerOpen", false)
        // Closed once, it opens again on the next tap.
        mouseClick(card)
        verify(column.pdfViewerOpen)
        // The closed cover is gone; a new one opens.
        openedPopup(pdfRow, "pdfViewerCover", c => c).close()
        tryCompare(column, "pdfViewerOpen", false)

        // A holder that shows its own viewers only hears of the tap.
        const reported = makeRow(pdf, { showsAttachmentViewers: false })
        let kinds = []
        reported.attachmentOpenRequested.connect(function (kind) { kinds.push(kind) })
        mouseClick(findChild(reported, "pdfAttachmentCard"))
        compare(kinds, ["pdf"])
        verify(!findChild(reported, "agentResponse").pdfViewerOpen)
    }

    Component {
        id: imagePreview
        MessageRowPreview { text: "The chart:"; imageAttachment: ":/orivex/images/avatar.png" }
    }

    function test_tappedImageOpensTheImageViewer() {
        const preview = createTemporaryObject(imagePreview, testCase)
        const row = makeRow(preview)
        const column = findChild(row, "agentResponse")
        const thumbnail = findChild(row, "orivex_image")
        verify(thumbnail && thumbnail.visible)
        compare(thumbnail.width, 100)
        compare(thumbnail.height, 100)
        verify(!findChild(row, "pdfAttachmentCard").visible)
        mouseClick(thumbnail)
        verify(column.imageViewerOpen)
        const cover = findChild(row, "imageViewerCover")
        tryCompare(cover, "opened", true)
        const viewer = findChild(cover.contentItem, "orivex_image_preview")
        verify(viewer)
        compare(viewer.source.toString(), preview.viewModel.attachment.attachmentImageSource)
        cover.close()
        tryCompare(column, "imageViewerOpen", false)
    }

    function test_nameAboveTheAnswer() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const defaultRow = makeRow(preview)
        compare(findChild(defaultRow, "marvane_name").text, Theme.localized("QX_BOT_NAME"))
        const selected = makeRow(preview, { selectedAgentName: "Sales Agent" })
        compare(findChild(selected, "marvane_name").text, "Sales Agent")
        // A chosen agent with an empty name is shown as it is.
        const empty = makeRow(preview, { selectedAgentName: "", hasSelectedAgent: true })
        compare(findChild(empty, "marvane_name").text, "")

        // Without host images the kit's own avatar is drawn, and it loads.
        const avatar = findChild(defaultRow, "avatarImage")
        verify(avatar.visible)
        compare(avatar.source.toString(), "qrc:/orivex/images/avatar.png")
        tryCompare(avatar, "status", Image.Ready)
    }

    function test_rollWhenTheChatStatusBannerArrives() {
        const preview = createTemporaryObject(answerPreview, testCase)
        const row = makeRow(preview)
        compare(row.isAnimating, false)
        compare(row.contentViewOpacity, 1)

        preview.showChatStatus = true
        preview.rebuild()
        verify(row.isAnimating)
        compare(row.animationPhase, ChatListRow.RollingUpOld)
        compare(row.contentViewOpacity, 0)
        // A second start while rolling does nothing.
        row.startChatStatusAnimation()
        compare(row.animationPhase, ChatListRow.RollingUpOld)
        tryCompare(row, "isAnimating", false)
        compare(row.animationPhase, ChatListRow.Idle)
        tryCompare(row, "contentViewOpacity", 1)

        // Switching the banner off starts nothing.
        preview.showChatStatus = false
        preview.rebuild()
        verify(!row.isAnimating)

        // A row that appears with the banner on rolls once.
        const shown = createTemporaryObject(answerPreview, testCase, { showChatStatus: true })
        const shownRow = makeRow(shown)
        verify(shownRow.isAnimating)
        tryCompare(shownRow, "isAnimating", false)
    }
}
