import QtQuick
import QtTest
import QtMultimedia
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// The user's side of a chat row: the preview of what was sent (audio, PDF,
// image or video, each chosen from the message's attachment), the text
// bubble and the delivery line that only human-agent chats show.
TestCase {
    id: testCase
    name: "UserBubble"
    width: 390
    height: 800
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }
    Component {
        id: previewComponent
        MessageRowPreview { isUser: true }
    }

    function makeRow(description) {
        const preview = createTemporaryObject(previewComponent, testCase, description)
        verify(preview && preview.viewModel)
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId
        })
        verify(row)
        compare(row.kind, MessageRow.UserMessage)
        waitForRendering(row)
        return row
    }

    // Nine in the evening of 8 December 2025 (UTC), sent as seconds.
    readonly property var sentAt: ({ timestamp: 1765227600 })

    function test_deliveryLine_data() {
        return [
            { tag: "AI agent, time known", humanAgentMode: false, properties: sentAt, shown: false },
            { tag: "human agent, time known", humanAgentMode: true, properties: sentAt, shown: true },
            { tag: "human agent, read", humanAgentMode: true,
              properties: ({ timestamp: 1765227600, isRead: true }), shown: true, status: true }
        ]
    }

    function test_deliveryLine(data) {
        const row = makeRow({ text: "Is the order on its way?", humanAgentMode: data.humanAgentMode,
                              properties: data.properties })
        const bubble = findChild(row, "userMessage")
        verify(bubble)
        compare(bubble.viewModel.wasCreatedDuringHumanAgentMode, data.humanAgentMode)
        const line = findChild(row, "deliveryLine")
        verify(line)
        compare(line.visible, data.shown)
        if (data.shown) {
            verify(bubble.viewModel.presentation.utteranceDeliveryTimeStampStr !== "")
            verify(line.Accessible.name.indexOf(bubble.viewModel.presentation.utteranceDeliveryTimeStampStr) === 0)
            verify(line.height > 0)
        }
        if (data.status) {
            verify(bubble.viewModel.presentation.utteranceDeliveryStatus !== "")
            verify(line.Accessible.name.indexOf(" • " + bubble.viewModel.presentation.utteranceDeliveryStatus) > 0)
        }
    }

    function test_textBubble() {
        const row = makeRow({ text: "Antidisestablishmentarianism".repeat(8) })
        const bubble = findChild(row, "orivex_end_user_message")
        verify(bubble && bubble.visible)
        // A long word wraps: the bubble keeps 40 free on the leading side.
        verify(bubble.width <= row.width - 40)
        const start = bubble.mapToItem(row, 0, 0)
        verify(start.x >= 40)
        verify(bubble.height > 3 * 12)

        // No text, no bubble.
        const empty = makeRow({ text: "", imageAttachment: ":/orivex/images/avatar.png" })
        verify(findChild(empty, "orivex_image").visible)
        verify(!findChild(empty, "orivex_end_user_message") || !findChild(empty, "orivex_end_user_message").visible)
        verify(!findChild(empty, "orivex_image_user_message").visible)
    }

    // The bubble's fill is there in the very first frame that shows the text,
    // on both sides of the text.
    function test_bubbleDrawnInItsFirstFrame() {
        const preview = createTemporaryObject(previewComponent, testCase, { text: "Yes, please draft an agenda for it." })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId
        })
        verify(row)
        const bubble = findChild(row, "orivex_end_user_message")
        verify(bubble && bubble.visible)
        const image = grabImage(row)
        const fill = Theme.palette.accentContainer1
        const topLeft = bubble.mapToItem(row, 0, 0)
        for (const x of [topLeft.x + 4, topLeft.x + bubble.width - 4]) {
            const pixel = image.pixel(Math.round(x), Math.round(topLeft.y + bubble.height / 2))
            verify(Qt.colorEqual(pixel, fill), "pixel " + pixel + " at x " + x + " is not the bubble's " + fill)
        }
    }

    function test_textAlignsByItsDirection_data() {
        return [
            { tag: "left to right", text: "Please draft an agenda for the meeting with the whole team on Thursday morning.",
              alignment: Text.AlignLeft },
            { tag: "right to left", text: "هل يمكنك إعداد جدول أعمال للاجتماع مع الفريق بأكمله صباح يوم الخميس القادم من فضلك؟",
              alignment: Text.AlignRight }
        ]
    }

    function test_textAlignsByItsDirection(data) {
        const row = makeRow({ text: data.text })
        const label = findChild(row, "orivex_user_message_label")
        verify(label)
        // Long enough to wrap: the alignment shows on the shorter line.
        verify(label.lineCount > 1)
        compare(label.effectiveHorizontalAlignment, data.alignment)
    }

    function test_imageOpensFullScreen() {
        const row = makeRow({ text: "The chart:", imageAttachment: ":/orivex/images/avatar.png" })
        const image = findChild(row, "orivex_image")
        verify(image && image.visible)
        compare(image.width, 100)
        compare(image.height, 100)
        tryCompare(image, "status", Image.Ready)
        verify(findChild(row, "orivex_image_user_message").visible)
        // The tile stands above the bubble.
        verify(image.mapToItem(row, 0, 0).y < findChild(row, "orivex_image_user_message").mapToItem(row, 0, 0).y)

        const bubble = findChild(row, "userMessage")
        mouseClick(image)
        verify(bubble.attachmentViewerOpen)
        const cover = findChild(row, "imageViewerCover")
        verify(cover)
        tryCompare(cover, "opened", true)
        const viewer = findChild(cover.contentItem, "orivex_image_preview")
        verify(viewer)
        compare(viewer.source.toString(), bubble.viewModel.attachment.attachmentImageSource)
        cover.close()
        tryCompare(bubble, "attachmentViewerOpen", false)
    }

    Component {
        id: fieldComponent
        TextInput { width: 100; height: 20; text: "draft" }
    }

    // A full-screen viewer takes the keyboard: Escape closes it and the
    // keyboard returns to where it was.
    function test_escapeClosesTheViewer_data() {
        return [
            { tag: "image", description: { text: "The chart:", imageAttachment: ":/orivex/images/avatar.png" },
              tile: "orivex_image", cover: "imageViewerCover", flag: "attachmentViewerOpen" },
            { tag: "pdf", description: { text: "Signed copy", pdfName: "contract.pdf" },
              tile: "orivex_pdf_user_message", cover: "pdfViewerCover", flag: "pdfViewerOpen" }
        ]
    }
    function test_escapeClosesTheViewer(data) {
        const field = createTemporaryObject(fieldComponent, testCase, { y: 780 })
        field.forceActiveFocus()
        const row = makeRow(data.description)
        const bubble = findChild(row, "userMessage")
        mouseClick(findChild(row, data.tile))
        verify(bubble[data.flag])
        const cover = findChild(row, data.cover)
        tryCompare(cover, "opened", true)
        tryVerify(() => cover.activeFocus)
        keyClick(Qt.Key_Escape)
        tryCompare(bubble, data.flag, false)
        tryVerify(() => field.activeFocus)
    }

    function test_pdfOpensFullScreen() {
        const row = makeRow({ text: "Signed copy", pdfName: "contract.pdf" })
        const card = findChild(row, "orivex_pdf_user_message")
        verify(card && card.visible)
        compare(card.color, Theme.palette.accent5)
        verify(card.width <= row.width - 40)
        verify(findChild(row, "orivex_pdf_user_message_text").visible)
        const bubble = findChild(row, "userMessage")
        mouseClick(card)
        verify(bubble.pdfViewerOpen)
        const cover = findChild(row, "pdfViewerCover")
        verify(cover)
        tryCompare(cover, "opened", true)
        compare(cover.contentItem.item.pdfName, "contract.pdf")
        cover.close()
        tryCompare(bubble, "pdfViewerOpen", false)
    }

    function test_audioPreview() {
        // Audio wins over every other reading of the bytes.
        const row = makeRow({ text: "Voice note", audioName: "note.mp3" })
        const audio = findChild(row, "orivex_audio_user_message")
        verify(audio && audio.visible)
        compare(audio.fileName, "note.mp3")
        verify(audio.width > 0 && audio.height > 0)
        compare(findChild(row, "orivex_image"), null)
        compare(findChild(row, "orivex_pdf_user_message"), null)
        verify(findChild(row, "orivex_image_user_message").visible)
    }

    function test_videoPreviewOpensFullScreen() {
        // Bytes that are neither audio, PDF nor an image are a video.
        const row = makeRow({ text: "The clip", videoAttachment: ":/simulated/Message.json" })
        const video = findChild(row, "orivex_video")
        verify(video && video.visible)
        compare(video.width, 265)
        compare(video.height, 180)
        // The shared first-frame tile: bytes that hold no clip keep its
        // placeholder under the dimming layer and the play badge.
        compare(video.thumbnailSize, Qt.size(265, 180))
        verify(findChild(video, "orivex_video_thumbnail_placeholder").visible)
        verify(findChild(video, "orivex_video_thumbnail_badge").visible)
        compare(findChild(row, "orivex_image"), null)
        // A video does not count as a previewable attachment for the bubble.
        verify(findChild(row, "orivex_end_user_message").visible)

        const bubble = findChild(row, "userMessage")
        mouseClick(video)
        verify(bubble.attachmentViewerOpen)
        const cover = findChild(row, "videoViewerCover")
        verify(cover)
        tryCompare(cover, "opened", true)
        compare(findChild(row, "imageViewerCover"), null)
        cover.close()
        tryCompare(bubble, "attachmentViewerOpen", false)

        // Opened again, its own close button closes it, by Tab and Return
        // as well as by a click.
        mouseClick(video)
        let close = null
        tryVerify(() => (close = findChild(row, "orivex_close_video_viewer_button")) !== null && close.visible)
        close.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(close, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Return)
        tryCompare(bubble, "attachmentViewerOpen", false)
        mouseClick(video)
        tryVerify(() => (close = findChild(row, "orivex_close_video_viewer_button")) !== null && close.visible)
        mouseClick(close)
        tryCompare(bubble, "attachmentViewerOpen", false)
    }

    // A sent H.264 clip, the common video: the row's tile shows its first
    // frame, and the viewer the tile opens loads and plays it.
    function test_sentH264ClipShowsItsFrameAndPlays() {
        const clip = String(Qt.resolvedUrl("../media/fixtures/clip-h264.mp4")).replace(/^file:\/\//, "")
        const row = makeRow({ text: "The clip", videoAttachment: clip })
        const video = findChild(row, "orivex_video")
        verify(video && video.visible)
        tryVerify(() => findChild(video, "orivex_video_thumbnail_frame").visible, 60000)
        verify(!findChild(video, "orivex_video_thumbnail_placeholder").visible)

        const bubble = findChild(row, "userMessage")
        mouseClick(video)
        verify(bubble.attachmentViewerOpen)
        let player = null
        tryVerify(() => (player = findChild(row, "orivex_video_media_player")) !== null)
        tryVerify(() => player.mediaStatus === MediaPlayer.LoadedMedia || player.error !== MediaPlayer.NoError, 60000)
        compare(player.error, MediaPlayer.NoError, player.errorString)
        verify(player.hasVideo)
        mouseClick(findChild(row, "orivex_video_play_pause"))
        tryCompare(player, "playbackState", MediaPlayer.PlayingState, 20000)
        verify(!findChild(row, "orivex_video_error").visible)
        findChild(row, "videoViewerCover").close()
        tryCompare(bubble, "attachmentViewerOpen", false)
    }

    // The PDF card's badge label reads on the badge in both palettes.
    function test_pdfBadgeReadsInBothPalettes() {
        for (const dark of [false, true]) {
            Theme.dark = dark
            const row = makeRow({ text: "Signed copy", pdfName: "contract.pdf" })
            const label = findChild(row, "pdfAttachmentCardBadgeLabel")
            verify(label)
            verify(Theme.contrastRatio(label.color, label.parent.color) >= 4.5,
                   (dark ? "dark: " : "light: ") + label.color + " on " + label.parent.color)
        }
        Theme.dark = false
    }
}
