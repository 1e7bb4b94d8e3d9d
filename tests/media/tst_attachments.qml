import QtQuick
import QtQuick.Controls
import QtMultimedia
import QtTest
import Orivex.Theme
import Orivex.Media

TestCase {
    id: testCase
    name: "Attachments"
    width: 420
    height: 760
    visible: true
    when: windowShown

    // A mono 8-bit PCM WAVE clip of `seconds` at `rate` Hz, as bytes.
    function wav(seconds, rate) {
        const n = Math.round(seconds * rate)
        const buffer = new ArrayBuffer(44 + n)
        const v = new DataView(buffer)
        const text = (o, s) => { for (let i = 0; i < s.length; ++i) v.setUint8(o + i, s.charCodeAt(i)) }
        text(0, "RIFF"); v.setUint32(4, 36 + n, true); text(8, "WAVEfmt ")
        v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, 1, true)
        v.setUint32(24, rate, true); v.setUint32(28, rate, true); v.setUint16(32, 1, true); v.setUint16(34, 8, true)
        text(36, "data"); v.setUint32(40, n, true)
        for (let i = 0; i < n; ++i) v.setUint8(44 + i, 128)
        return buffer
    }

    function attachment(values) {
        return MediaUtils.createAttachment(values)
    }

    Component { id: tileComponent; KestrinAttachmentView {} }
    Component { id: modalComponent; AttachmentModalView {} }
    Component { id: audioComponent; AudioAttachmentView {} }
    Component { id: previewComponent; AudioAttachmentPreviewView {} }
    Component { id: imageScreenComponent; OrivexImageViewerScreen {} }
    Component { id: videoComponent; OrivexVideoViewerScreen {} }
    Component { id: pdfScreenComponent; OrivexPDFViewerScreen {} }

    function test_modalTitlesAndShare_data() {
        return [
            { tag: "image named", mime: "image/png", name: "cat.png", title: "cat.png", share: true },
            { tag: "image unnamed", mime: "image/png", title: Theme.localized("QX_IMAGE_VIEWER_TITLE"), share: true },
            { tag: "pdf unnamed", mime: "application/pdf", title: Theme.localized("QX_PDF_VIEWER_TITLE"), share: true },
            { tag: "video unnamed", mime: "video/mp4", video: true, title: "", share: true },
            { tag: "video switch off", mime: "video/mp4", title: "File", share: false, unavailable: true },
            { tag: "audio unnamed", mime: "audio/mpeg", audio: true, title: "Audio", share: false },
            { tag: "docx", mime: "application/msword", name: "a.doc", title: "a.doc", share: false, unavailable: true },
        ]
    }
    function test_modalTitlesAndShare(data) {
        const values = { url: "http://127.0.0.1:9/x", mimeType: data.mime,
                         enableVideo: !!data.video, enableAudio: !!data.audio }
        if (data.name !== undefined)
            values.fileName = data.name
        const modal = createTemporaryObject(modalComponent, testCase, { viewModel: attachment(values) })
        verify(modal)
        compare(findChild(modal, "orivex_attachment_modal_title").text, data.title)
        compare(findChild(modal, "orivex_attachment_modal_share").visible, data.share)
        compare(findChild(modal, "orivex_attachment_unavailable") !== null, !!data.unavailable)
        const dismissed = signalSpy.createObject(modal, { target: modal, signalName: "dismissRequested" })
        mouseClick(findChild(modal, "orivex_attachment_modal_done"))
        compare(dismissed.count, 1)
    }

    function test_modalAudioWithBytesIsNamedAudio() {
        const modal = createTemporaryObject(modalComponent, testCase, {
            viewModel: attachment({ url: "https://x.test/a.m4a", mimeType: "audio/mp4", enableAudio: true,
                                    data: wav(2, 1000) })
        })
        const tile = findChild(modal, "orivex_attachment_modal_audio")
        verify(tile)
        compare(tile.fileName, "Audio")
        tryCompare(findChild(tile, "orivex_audio_status"), "text", "0:02")
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    function test_tilesByKind() {
        const docx = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: "https://x.test/files/report.docx", mimeType: "application/x-doc",
                                    fileName: "other.txt" })
        })
        tryVerify(() => findChild(docx, "orivex_attachment_generic_label") !== null)
        compare(findChild(docx, "orivex_attachment_generic_label").text, "DOCX")
        compare(docx.width, 200)

        const image = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: "https://x.test/cat.png", mimeType: "image/png" }), y: 160
        })
        tryVerify(() => findChild(image, "orivex_attachment_image_placeholder") !== null)
        verify(findChild(image, "orivex_attachment_image_placeholder").visible)
        // A tap opens the sheet with the modal.
        mouseClick(image)
        verify(image.isModalPresented)
        tryVerify(() => findChild(Overlay.overlay, "orivex_attachment_modal") !== null)
        mouseClick(findChild(Overlay.overlay, "orivex_attachment_modal_done"))
        tryCompare(image, "isModalPresented", false)
    }

    function test_audioTileTakesNoTap() {
        const tile = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: "data:audio/wav;base64,AAAA", mimeType: "audio/wav", enableAudio: true })
        })
        tryVerify(() => findChild(tile, "orivex_audio_status") !== null)
        compare(findChild(tile, "orivex_audio_status").text, "Audio")
        mouseClick(tile, 20, tile.height / 2)
        verify(!tile.isModalPresented)
    }

    function test_pdfTileNameBar() {
        const named = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: Qt.resolvedUrl("report.pdf"), mimeType: "application/pdf",
                                    fileName: "a-very-long-quarterly-report-name-for-the-board.pdf" })
        })
        tryVerify(() => findChild(named, "orivex_attachment_pdf_name") !== null)
        const name = findChild(named, "orivex_attachment_pdf_name")
        verify(name.visible)
        verify(name.truncated)
        tryCompare(findChild(named, "orivex_attachment_pdf_thumbnail"), "pageCount", 2)

        const unnamed = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: Qt.resolvedUrl("report.pdf"), mimeType: "application/pdf" })
        })
        tryVerify(() => findChild(unnamed, "orivex_attachment_pdf_name") !== null)
        verify(!findChild(unnamed, "orivex_attachment_pdf_name").visible)
    }

    function test_audioTileWithBytes() {
        const tile = createTemporaryObject(audioComponent, testCase, { fileName: "memo.wav", audioData: wav(65.4, 1000) })
        compare(tile.width, 260)
        tryCompare(findChild(tile, "orivex_audio_status"), "text", "1:05")
        const fill = findChild(tile, "orivex_audio_progress_track")
        verify(!fill.visible) // never played: empty space, no bar
        compare(findChild(tile, "orivex_audio_play_button").Accessible.name, "Play audio")
    }

    function test_failedDownloadShowsTheAlert() {
        const tile = createTemporaryObject(audioComponent, testCase, { audioURL: "http://127.0.0.1:9/memo.m4a" })
        compare(findChild(tile, "orivex_audio_file_name").text, "memo.m4a")
        const status = findChild(tile, "orivex_audio_status")
        tryCompare(status, "text", "Download failed", 10000)
        compare(findChild(tile, "orivex_audio_play_button").Accessible.name, "Retry download")
        const alert = findChild(tile, "orivex_audio_network_alert")
        tryCompare(alert, "visible", true)
        mouseClick(findChild(Overlay.overlay, "orivex_audio_alert_okay"))
        tryCompare(alert, "visible", false)
        verify(!tile.model.showErrorAlert)
    }

    Component { id: imageViewComponent; ImageWebViewWrapper { width: 300; height: 200 } }

    function test_imageViewLoadsAndZooms() {
        const view = createTemporaryObject(imageViewComponent, testCase, { url: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGM4oaGBFTEMpAQAgPc0gUXKIv0AAAAASUVORK5CYII=" })
        tryCompare(view, "status", Image.Ready)
        verify(!findChild(view, "orivex_image_error").visible)
        compare(view.zoom, 1)
        mouseDoubleClickSequence(view, 150, 100)
        compare(view.zoom, 2)
        mouseDoubleClickSequence(view, 150, 100)
        compare(view.zoom, 1)
    }

    function test_imageViewRefusesCredentialsAndOtherSchemes_data() {
        return [
            { tag: "user information", url: "http://user:secret@127.0.0.1:9/a.png" },
            { tag: "javascript", url: "javascript:alert(1)" },
            { tag: "ftp", url: "ftp://127.0.0.1/a.png" },
        ]
    }
    function test_imageViewRefusesCredentialsAndOtherSchemes(data) {
        const view = createTemporaryObject(imageViewComponent, testCase, { url: data.url })
        verify(findChild(view, "orivex_image_error").visible)
        compare(findChild(view, "orivex_image_view").source.toString(), "")
    }

    function test_audioPreview() {
        const preview = createTemporaryObject(previewComponent, testCase, { fileName: "note.wav" })
        compare(findChild(preview, "orivex_audio_preview_duration").text, "Audio")
        preview.audioData = wav(60, 1000)
        tryCompare(findChild(preview, "orivex_audio_preview_duration"), "text", "1:00")
        const removed = signalSpy.createObject(preview, { target: preview, signalName: "removeRequested" }) as SignalSpy
        mouseClick(findChild(preview, "orivex_audio_preview_remove"))
        compare(removed.count, 1)
        compare(findChild(preview, "orivex_audio_preview_name").text, "note.wav")
    }

    // Voice notes in the compressed formats (committed 2 s clips) show their
    // length on the input bar's preview and on the message's audio tile.
    function test_compressedVoiceNotesShowTheirLength_data() {
        return [
            { tag: "MP3 preview", file: "fixtures/voice.mp3", preview: true },
            { tag: "AAC preview", file: "fixtures/voice-aac.m4a", preview: true },
            { tag: "MP3 tile", file: "fixtures/voice.mp3", preview: false },
            { tag: "AAC tile", file: "fixtures/voice-aac.m4a", preview: false },
        ]
    }
    function test_compressedVoiceNotesShowTheirLength(data) {
        const bytes = OrivexTestFiles.readFile(Qt.resolvedUrl(data.file))
        verify(bytes.byteLength > 1000)
        const view = createTemporaryObject(data.preview ? previewComponent : audioComponent, testCase,
                                           { fileName: "note", audioData: bytes })
        const length = findChild(view, data.preview ? "orivex_audio_preview_duration" : "orivex_audio_status")
        tryCompare(length, "text", "0:02", 60000)
    }

    function test_imageViewerSwipe_data() {
        return [
            { tag: "short swipe stays", dy: 90, dismissed: 0 },
            { tag: "upward swipe stays", dy: -150, dismissed: 0 },
            { tag: "long downward swipe closes", dy: 150, dismissed: 1 },
        ]
    }
    function test_imageViewerSwipe(data) {
        const screen = createTemporaryObject(imageScreenComponent, testCase, {
            image: Qt.resolvedUrl("report.pdf"), width: 400, height: 700
        })
        const dismissed = signalSpy.createObject(screen, { target: screen, signalName: "dismissRequested" }) as SignalSpy
        const picture = findChild(screen, "orivex_image_preview")
        mousePress(picture, 200, 300)
        for (let i = 1; i <= 10; ++i)
            mouseMove(picture, 200, 300 + data.dy * i / 10)
        mouseRelease(picture, 200, 300 + data.dy)
        compare(dismissed.count, data.dismissed)
        mouseClick(findChild(screen, "orivex_close_image_preview_button"))
        compare(dismissed.count, data.dismissed + 1)
    }

    // The committed clip: 2 s of 160 x 120 H.264 with AAC sound, every frame
    // green (20, 180, 40) on its left half and blue (32, 64, 192) on its
    // right half. Without the media backend's H.264 decoder these tests fail.
    readonly property url h264ClipUrl: Qt.resolvedUrl("fixtures/clip-h264.mp4")

    // The viewer plays the clip: it is loaded with its video and length, a
    // tap on play starts it, its frames reach the view, and the failed state
    // never shows.
    function test_videoViewerPlaysAnH264Clip() {
        const bytes = OrivexTestFiles.readFile(testCase.h264ClipUrl)
        verify(bytes.byteLength > 1000)
        const screen = createTemporaryObject(videoComponent, testCase, {
            videoData: bytes, fileName: "clip.mp4", width: 400, height: 600
        })
        tryCompare(screen.model, "loadingState", VideoLoadingState.Ready)
        const player = findChild(screen, "orivex_video_media_player")
        verify(player)
        tryVerify(() => player.mediaStatus === MediaPlayer.LoadedMedia || player.error !== MediaPlayer.NoError, 60000)
        compare(player.error, MediaPlayer.NoError, player.errorString)
        verify(player.hasVideo)
        verify(player.hasAudio)
        verify(Math.abs(player.duration - 2000) < 200, player.duration)
        verify(findChild(screen, "orivex_video_player").visible)
        mouseClick(findChild(screen, "orivex_video_play_pause"))
        tryCompare(player, "playbackState", MediaPlayer.PlayingState, 20000)
        const output = findChild(screen, "orivex_video_output")
        tryVerify(() => output.sourceRect.width === 160 && output.sourceRect.height === 120, 60000)
        tryVerify(() => player.position > 0 || player.mediaStatus === MediaPlayer.EndOfMedia, 60000)
        compare(player.error, MediaPlayer.NoError, player.errorString)
        verify(!findChild(screen, "orivex_video_error").visible)
        verify(!findChild(screen, "orivex_video_loading").visible)
    }

    // The tile of the clip shows its first frame, dimmed, around the badge.
    function test_videoThumbnailOfAnH264Clip() {
        const bytes = OrivexTestFiles.readFile(testCase.h264ClipUrl)
        verify(bytes.byteLength > 1000)
        const tile = createTemporaryObject(videoThumbnailComponent, testCase, {
            videoData: bytes, fileName: "clip.mp4", thumbnailSize: Qt.size(80, 60)
        })
        tryVerify(() => tile.hasFrame, 60000)
        verify(findChild(tile, "orivex_video_thumbnail_frame").visible)
        verify(!findChild(tile, "orivex_video_thumbnail_placeholder").visible)
        waitForRendering(tile)
        const image = grabImage(tile)
        // Dimmed by 0.3 black: the green half at about 0.5 green, the blue
        // half at about 0.5 blue.
        const left = image.pixel(12, 30)
        verify(left.g > 0.35 && left.r < 0.2 && left.b < 0.25, left)
        const right = image.pixel(68, 30)
        verify(right.b > 0.4 && right.g < 0.3 && right.r < 0.2, right)
    }

    function test_videoWithoutSource() {
        const screen = createTemporaryObject(videoComponent, testCase)
        tryCompare(findChild(screen, "orivex_video_error"), "text", "No video source provided")
        verify(findChild(screen, "orivex_video_error").visible)
    }

    function test_pdfScreen() {
        const screen = createTemporaryObject(pdfScreenComponent, testCase, {
            pdfName: "", pdfURL: Qt.resolvedUrl("report.pdf"), width: 400, height: 600
        })
        compare(findChild(screen, "orivex_pdf_title").text, "")
        const done = findChild(screen, "orivex_pdf_done")
        compare(done.text, Theme.localized("QX_DONE"))
        const dismissed = signalSpy.createObject(screen, { target: screen, signalName: "dismissRequested" }) as SignalSpy
        mouseClick(done)
        compare(dismissed.count, 1)
        const view = findChild(screen, "orivex_pdf_view")
        tryCompare(view, "visible", true)
        // The first page is drawn: the document's blue heading bar shows up.
        tryVerify(() => hasBluePixel(grabImage(view), view.width, view.height), 20000)
        // Every page has its item, fitted to the width; zoom stays within
        // a quarter and four times.
        compare(view.count, 2)
        tryVerify(() => findChild(view, "orivex_pdf_page_0") !== null && findChild(view, "orivex_pdf_page_0").rendered)
        compare(findChild(view, "orivex_pdf_page_0").width, view.width)
        compare(view.clampZoom(10), 4)
        compare(view.clampZoom(0.1), 0.25)
        view.renderScale = 2
        tryCompare(findChild(view, "orivex_pdf_page_0"), "width", view.width * 2)
    }

    // In the dark palette the pages still read as black ink on white paper:
    // the blank margin of a page is white, not the dark view behind it.
    function test_pdfPagesAreWhiteInTheDark() {
        Theme.dark = true
        try {
            const screen = createTemporaryObject(pdfScreenComponent, testCase, {
                pdfName: "report.pdf", pdfURL: Qt.resolvedUrl("report.pdf"), width: 400, height: 600
            })
            const view = findChild(screen, "orivex_pdf_view")
            tryCompare(view, "visible", true)
            tryVerify(() => findChild(view, "orivex_pdf_page_0") !== null && findChild(view, "orivex_pdf_page_0").rendered)
            const page = findChild(view, "orivex_pdf_page_0")
            tryVerify(() => hasBluePixel(grabImage(view), view.width, view.height), 20000)
            const image = grabImage(view)
            // Inside the viewer's focus ring (it has the keyboard once open).
            const corner = page.mapToItem(view, page.width - 8, page.height - 8)
            const pixel = image.pixel(Math.floor(corner.x), Math.min(view.height - 1, Math.floor(corner.y)))
            verify(Qt.colorEqual(pixel, "white"), "page margin is " + pixel)
        } finally {
            Theme.dark = false
        }
    }

    // The attachment modal has Done on the leading side of its bar and the
    // share button on the trailing side; the PDF screen has its Done
    // trailing.
    function test_barButtonsWhereEachViewerPlacesThem() {
        const modal = createTemporaryObject(modalComponent, testCase, {
            width: 400, viewModel: attachment({ url: "http://127.0.0.1:9/x.png", mimeType: "image/png" })
        })
        const screen = createTemporaryObject(pdfScreenComponent, testCase, {
            pdfName: "x", pdfURL: Qt.resolvedUrl("report.pdf"), width: 400, height: 600
        })
        const edges = (button) => {
            const left = button.mapToItem(button.parent, 0, 0).x
            return { left: left, right: button.parent.width - (left + button.width) }
        }
        const done = findChild(modal, "orivex_attachment_modal_done")
        const share = findChild(modal, "orivex_attachment_modal_share")
        verify(done.visible && share.visible)
        verify(edges(done).left <= 24, "modal Done starts at " + edges(done).left)
        verify(edges(share).right <= 24, "modal share ends " + edges(share).right + " before the edge")
        const screenDone = findChild(screen, "orivex_pdf_done")
        verify(edges(screenDone).right <= 24, "PDF screen Done ends " + edges(screenDone).right + " before the edge")
    }

    // The keyboard reaches the modal's bar: Tab goes to Done, then share
    // (each with its focus ring); Return on Done closes the sheet, and so
    // does Escape.
    function test_modalByKeyboard() {
        const tile = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: "http://127.0.0.1:9/report.pdf", mimeType: "application/pdf",
                                    fileName: "report.pdf" })
        })
        // The sheet exists only while it shows.
        compare(findChild(tile, "orivex_attachment_sheet"), null)
        for (const close of ["return", "escape"]) {
            mouseClick(tile)
            const sheet = findChild(tile, "orivex_attachment_sheet")
            verify(sheet)
            tryCompare(sheet, "opened", true)
            const done = findChild(sheet.contentItem, "orivex_attachment_modal_done")
            const share = findChild(sheet.contentItem, "orivex_attachment_modal_share")
            let tabs = 0
            while (!done.activeFocus && tabs++ < 6)
                keyClick(Qt.Key_Tab)
            verify(done.activeFocus, "Tab never reached Done")
            verify(findChild(done, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Tab)
            verify(share.activeFocus, "Tab after Done did not reach share")
            verify(findChild(share, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Backtab)
            verify(done.activeFocus)
            keyClick(close === "return" ? Qt.Key_Return : Qt.Key_Escape)
            compare(tile.isModalPresented, false)
            tryVerify(() => findChild(tile, "orivex_attachment_sheet") === null)
        }
    }

    function hasBluePixel(image, w, h) {
        for (let y = 0; y < h; y += 2) {
            for (let x = 0; x < w; x += 4) {
                const c = image.pixel(x, y)
                if (c.b > 0.7 && c.r < 0.4 && c.g < 0.6)
                    return true
            }
        }
        return false
    }

    Component { id: pdfWrapperComponent; PDFViewerWrapper { width: 400; height: 500 } }

    // Two touch points spread from `from` to `to` pixels apart around the
    // item's centre, in small steps.
    function pinch(item, from, to) {
        const cx = item.width / 2
        const cy = item.height / 2
        const touch = touchEvent(item)
        touch.press(0, item, cx - from / 2, cy).press(1, item, cx + from / 2, cy).commit()
        const steps = 24
        for (let i = 1; i <= steps; ++i) {
            const d = from + (to - from) * i / steps
            touch.move(0, item, cx - d / 2, cy).move(1, item, cx + d / 2, cy).commit()
            wait(10)
        }
        touch.release(0, item, cx - to / 2, cy).release(1, item, cx + to / 2, cy).commit()
        wait(20)
    }

    // The first document shown stays, whatever the URL or the bytes say
    // later; an input that gives no document leaves room for the next one.
    function test_pdfWrapperKeepsItsFirstDocument() {
        const wrapper = createTemporaryObject(pdfWrapperComponent, testCase, {
            url: Qt.resolvedUrl("no-such-file.pdf")
        })
        wait(50)
        compare(wrapper.pageCount, 0)
        wrapper.url = Qt.resolvedUrl("report.pdf")
        tryCompare(wrapper, "pageCount", 2)
        wrapper.url = Qt.resolvedUrl("no-such-file.pdf")
        wrapper.pdfData = new ArrayBuffer(64)
        wait(50)
        compare(wrapper.pageCount, 2)
        verify(wrapper.view.visible)
        tryVerify(() => findChild(wrapper.view, "orivex_pdf_page_0") !== null
                         && findChild(wrapper.view, "orivex_pdf_page_0").rendered, 20000)
    }

    // A spread zooms all the way to four times, also once the zoomed list
    // scrolls sideways, and a second pinch starts from the current zoom.
    function test_pdfWrapperPinchReachesFourTimes() {
        const wrapper = createTemporaryObject(pdfWrapperComponent, testCase, { url: Qt.resolvedUrl("report.pdf") })
        tryCompare(wrapper, "pageCount", 2)
        const view = wrapper.view
        compare(view.renderScale, 1)
        pinch(wrapper, 60, 150)
        verify(view.renderScale > 1.3, view.renderScale)
        verify(view.renderScale < 2.6, view.renderScale)
        const first = view.renderScale
        // Zoomed: the list now flicks both ways; the pinch still wins.
        compare(view.flickableDirection, Flickable.HorizontalAndVerticalFlick)
        pinch(wrapper, 60, 380)
        compare(view.renderScale, 4)
        verify(view.renderScale > first)
        pinch(wrapper, 390, 6)
        compare(view.renderScale, 0.25)
    }

    // Pinches in a row zoom by the whole spread of each, from where the
    // fingers went down: from the lower limit three spreads of 2.52 times
    // (together a little over 16) end exactly on four times, and three
    // pinches back end exactly on a quarter.
    function test_pdfPinchSequenceClampsAtBothLimits() {
        const wrapper = createTemporaryObject(pdfWrapperComponent, testCase, { url: Qt.resolvedUrl("report.pdf") })
        tryCompare(wrapper, "pageCount", 2)
        const view = wrapper.view
        pinch(wrapper, 390, 6)
        compare(view.renderScale, 0.25)
        const seen = []
        for (let i = 0; i < 3; ++i) {
            pinch(wrapper, 100, 252)
            seen.push(view.renderScale)
        }
        fuzzyCompare(seen[0], 0.63, 0.01)
        fuzzyCompare(seen[1], 1.5876, 0.01)
        compare(view.renderScale, 4, "spreads ended at " + seen.join(", "))
        seen.length = 0
        for (let i = 0; i < 3; ++i) {
            pinch(wrapper, 252, 100)
            seen.push(view.renderScale)
        }
        fuzzyCompare(seen[0], 4 / 2.52, 0.01)
        compare(view.renderScale, 0.25, "pinches ended at " + seen.join(", "))
    }

    // The desktop's forms of the pinch zoom the same way and within the same
    // limits: Ctrl with the wheel, Ctrl with plus and minus, a double-click
    // (fit to twice the fit and back); without Ctrl the wheel scrolls.
    function test_pdfDesktopZoom_data() {
        return [
            { tag: "ctrl+wheel", zoomIn: (w) => mouseWheel(w, 200, 250, 0, 120, Qt.NoButton, Qt.ControlModifier),
              zoomOut: (w) => mouseWheel(w, 200, 250, 0, -120, Qt.NoButton, Qt.ControlModifier) },
            { tag: "ctrl+plus/minus", zoomIn: (w) => keyClick(Qt.Key_Plus, Qt.ControlModifier),
              zoomOut: (w) => keyClick(Qt.Key_Minus, Qt.ControlModifier) },
            { tag: "ctrl+equal/minus", zoomIn: (w) => keyClick(Qt.Key_Equal, Qt.ControlModifier),
              zoomOut: (w) => keyClick(Qt.Key_Minus, Qt.ControlModifier) },
        ]
    }
    function test_pdfDesktopZoom(data) {
        const wrapper = createTemporaryObject(pdfWrapperComponent, testCase, { url: Qt.resolvedUrl("report.pdf") })
        tryCompare(wrapper, "pageCount", 2)
        const view = wrapper.view
        // A click gives the viewer the keyboard.
        mouseClick(wrapper, 200, 250)
        verify(wrapper.activeFocus)
        data.zoomIn(wrapper)
        verify(view.renderScale > 1.1 && view.renderScale < 1.6, view.renderScale)
        data.zoomOut(wrapper)
        compare(view.renderScale, 1)
        for (let i = 0; i < 20; ++i)
            data.zoomIn(wrapper)
        compare(view.renderScale, 4)
        for (let i = 0; i < 30; ++i)
            data.zoomOut(wrapper)
        compare(view.renderScale, 0.25)
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(view.renderScale, 1)
    }

    function test_pdfDoubleClickAndPlainWheel() {
        const wrapper = createTemporaryObject(pdfWrapperComponent, testCase, { url: Qt.resolvedUrl("report.pdf") })
        tryCompare(wrapper, "pageCount", 2)
        const view = wrapper.view
        mouseDoubleClickSequence(wrapper, 200, 250)
        compare(view.renderScale, 2)
        mouseDoubleClickSequence(wrapper, 200, 250)
        compare(view.renderScale, 1)
        // A wheel without Ctrl scrolls the pages and leaves the zoom alone.
        const y = view.contentY
        mouseWheel(wrapper, 200, 250, 0, -240)
        tryVerify(() => view.contentY > y)
        compare(view.renderScale, 1)
    }

    // The image view's pinch continues from the zoom it finds.
    function test_imageViewPinchContinuesFromTheCurrentZoom() {
        const view = createTemporaryObject(imageViewComponent, testCase, { url: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGM4oaGBFTEMpAQAgPc0gUXKIv0AAAAASUVORK5CYII=" })
        tryCompare(view, "status", Image.Ready)
        mouseDoubleClickSequence(view, 150, 100)
        compare(view.zoom, 2)
        // Spread to less than twice the distance: from 1 it could not pass 2.
        pinch(view, 80, 150)
        verify(view.zoom > 2.2, view.zoom)
        verify(view.zoom < 4, view.zoom)
        pinch(view, 40, 280)
        compare(view.zoom, 4)
        pinch(view, 200, 20)
        compare(view.zoom, 0.5)
    }

    Component { id: videoThumbnailComponent; VideoPreviewThumbnailView {} }

    // The video tile: the first frame from a URL (an image file stands in
    // for a clip), dimmed by 0.3 black under a 32-point #FAFAFA badge, all
    // rounded by 8; without a frame the placeholder shows instead.
    function test_videoThumbnailFromUrl() {
        const tile = createTemporaryObject(videoThumbnailComponent, testCase, {
            url: Qt.resolvedUrl("../input/fixtures/photo.jpg"), thumbnailSize: Qt.size(80, 80)
        })
        compare(tile.width, 80)
        compare(tile.height, 80)
        tryVerify(() => tile.hasFrame, 10000)
        verify(findChild(tile, "orivex_video_thumbnail_frame").visible)
        verify(!findChild(tile, "orivex_video_thumbnail_placeholder").visible)
        const dim = findChild(tile, "orivex_video_thumbnail_dim")
        compare(dim.radius, 8)
        verify(Qt.colorEqual(dim.color, Qt.rgba(0, 0, 0, 0.3)))
        compare(findChild(tile, "orivex_video_thumbnail_frame").radius, 8)
        const badge = findChild(tile, "orivex_video_thumbnail_badge")
        compare(badge.width, 32)
        compare(badge.height, 32)
        verify(Qt.colorEqual(badge.color, "#FAFAFA"))
        compare(badge.x, 24)
        compare(badge.y, 24)
        verify(!findChild(tile, "video_preview_remove_button").visible)
        // Rounded: the very corner shows the white window, not the dimmed
        // frame; inside, the dimming darkens every channel.
        waitForRendering(tile)
        const image = grabImage(tile)
        const corner = image.pixel(0, 0)
        verify(corner.r > 0.95 && corner.g > 0.95 && corner.b > 0.95, corner)
        const inside = image.pixel(40, 10)
        verify(Math.max(inside.r, inside.g, inside.b) < 0.72, inside)
    }

    // The attachment tile of a video draws its first frame from the URL.
    function test_videoTileShowsTheFrameFromItsUrl() {
        const tile = createTemporaryObject(tileComponent, testCase, {
            viewModel: attachment({ url: Qt.resolvedUrl("../input/fixtures/photo.jpg"), mimeType: "video/mp4",
                                    enableVideo: true })
        })
        tryVerify(() => findChild(tile, "orivex_attachment_video_thumbnail") !== null)
        const thumbnail = findChild(tile, "orivex_attachment_video_thumbnail")
        compare(tile.width, 265)
        compare(tile.height, 180)
        tryVerify(() => thumbnail.hasFrame, 10000)
        verify(!findChild(thumbnail, "video_preview_remove_button").visible)
    }

    function test_videoThumbnailWithoutVideoShowsThePlaceholder() {
        const tile = createTemporaryObject(videoThumbnailComponent, testCase, {
            videoData: new ArrayBuffer(32), thumbnailSize: Qt.size(265, 180), removable: true
        })
        wait(100)
        verify(!tile.hasFrame)
        const placeholder = findChild(tile, "orivex_video_thumbnail_placeholder")
        verify(placeholder.visible)
        verify(Qt.colorEqual(placeholder.color, Theme.palette.surfaceContainer2))
        verify(findChild(tile, "orivex_video_thumbnail_badge").visible)
        const remove = findChild(tile, "video_preview_remove_button")
        verify(remove.visible)
        compare(remove.Accessible.name, Theme.localized("QX_REMOVE"))
        const removed = signalSpy.createObject(tile, { target: tile, signalName: "removeRequested" }) as SignalSpy
        mouseClick(remove)
        compare(removed.count, 1)
    }
}
