import QtQuick
import QtMultimedia
import QtTest
import Orivex.Theme
import Orivex.Media
import Orivex.Messages
import Orivex.Preview
import "../support/qml"
import "../support/qml/ItemTree.js" as ItemTree
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the attachment tiles and viewers that a tap reaches, the
// keyboard reaches: a stop with a mark and a spoken name, Return and Space
// doing what the tap does. The attachment tile is walked in the chat row of
// an answer, as the chat shows it.
TestCase {
    id: testCase
    name: "MediaKeyboardReach"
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

    readonly property url pdfUrl: Qt.resolvedUrl("report.pdf")
    readonly property url clipUrl: Qt.resolvedUrl("fixtures/clip-h264.mp4")
    readonly property url voiceUrl: Qt.resolvedUrl("fixtures/voice.mp3")
    readonly property url photoUrl: Qt.resolvedUrl("../input/fixtures/photo.jpg")
    readonly property string pixel: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGM4oaGBFTEMpAQAgPc0gUXKIv0AAAAASUVORK5CYII="

    Component {
        id: frameComponent
        ReachFrame {}
    }

    // What the share buttons put on the clipboard, read by pasting it.
    TextEdit {
        id: clipboard
        visible: false
        function reset() {
            text = "-"
            selectAll()
            copy()
        }
        function read() {
            text = ""
            paste()
            return text
        }
    }

    // An answer whose only content is one attachment component, in its chat
    // row; the outcome is whether the tile's sheet is up, with what the row
    // records of its other controls.
    Component {
        id: attachmentRow
        Item {
            id: host
            property ReachFrame frame
            property var attachment: ({})
            property var flags: []
            // Made with the attachment and the flags in hand: the row's
            // providers are settled when the preview completes.
            readonly property MessageRowPreview preview: previewComponent.createObject(host, {
                internalFlags: host.flags,
                components: [{ definition: "marvane/attachment", properties: host.attachment }]
            })
            height: row.height
            // The sheet lives in the window's overlay: it goes with the row.
            onVisibleChanged: if (!visible && host.tile()) host.tile().isModalPresented = false
            function tile() {
                return ItemTree.first(row, "orivex_attachment_view")
            }
            function outcome() {
                const tile = host.tile()
                return "presented " + (tile ? tile.isModalPresented : "none")
                        + ", copied " + host.preview.copiedTexts.length + ", feedback " + host.preview.feedbackSent
            }
            ChatListRow {
                id: row
                width: host.width
                viewModel: host.preview.viewModel
                kind: host.preview.kind
                rowId: host.preview.rowId
                buttonAlignment: host.preview.buttonAlignment
                buttonStyle: host.preview.buttonStyle
            }
        }
    }
    Component {
        id: previewComponent
        MessageRowPreview { hasText: false }
    }

    // The attachment sheet's content; Done and share leave what they did in
    // the log and on the clipboard.
    Component {
        id: modal
        AttachmentModalView {
            property ReachFrame frame
            property var values: ({})
            height: 520
            viewModel: MediaUtils.createAttachment(values)
            onDismissRequested: frame.record("dismissed")
        }
    }

    Component {
        id: audioTile
        AudioAttachmentView {
            property ReachFrame frame
            fileName: "memo.wav"
            audioData: testCase.wav(2, 1000)
        }
    }

    Component {
        id: audioPreview
        AudioAttachmentPreviewView {
            property ReachFrame frame
            fileName: "note.wav"
            onRemoveRequested: frame.record("removed")
        }
    }

    Component {
        id: videoThumbnail
        Item {
            property ReachFrame frame
            height: 180
            VideoPreviewThumbnailView {
                url: testCase.photoUrl
                removable: true
                onRemoveRequested: frame.record("removed")
            }
        }
    }

    Component {
        id: imageScreen
        OrivexImageViewerScreen {
            property ReachFrame frame
            height: 400
            image: testCase.photoUrl
            onDismissRequested: frame.record("dismissed")
        }
    }

    Component {
        id: pdfScreen
        OrivexPDFViewerScreen {
            property ReachFrame frame
            height: 400
            pdfName: "report.pdf"
            pdfURL: testCase.pdfUrl
            onDismissRequested: frame.record("dismissed")
        }
    }

    Component {
        id: videoScreen
        OrivexVideoViewerScreen {
            property ReachFrame frame
            height: 400
            fileName: "clip.mp4"
            videoData: OrivexTestFiles.readFile(testCase.clipUrl)
            onDismissRequested: frame.record("dismissed")
        }
    }

    Component {
        id: pdfWrapper
        PDFViewerWrapper {
            property ReachFrame frame
            height: 300
            url: testCase.pdfUrl
        }
    }

    // A photo, not a pixel of one colour: its zoom shows.
    Component {
        id: imageWrapper
        ImageWebViewWrapper {
            property ReachFrame frame
            height: 300
            url: testCase.photoUrl
        }
    }

    // No camera on a test machine: the shutter is enabled as a camera would
    // enable it, and its presses are logged.
    Component {
        id: camera
        CameraCapture {
            property ReachFrame frame
            height: 300
            onCompleted: (succeeded, jpegData, error) => frame.record("completed " + succeeded + " " + error)
            Component.onCompleted: {
                const shutter = ItemTree.first(this, "orivex_camera_shutter")
                shutter.enabled = true
                shutter.clicked.connect(() => frame.record("shutter"))
            }
        }
    }

    function frameFor(view, properties) {
        return frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
    }
    // A frame that goes when the test function ends, passed or failed.
    function temporaryFrame(view, properties) {
        return createTemporaryObject(frameComponent, testCase, { view: view, properties: properties, width: 400 })
    }

    function make(row) {
        return () => {
            clipboard.reset()
            const properties = typeof row.properties === "function" ? row.properties() : row.properties || {}
            const frame = frameFor(row.view, properties)
            const view = frame.item
            const extra = {}
            if (row.outcome)
                extra.outcome = () => row.outcome(frame, view)
            else
                extra.outcome = () => [frame.outcome(), clipboard.read()].filter(s => s !== "" && s !== "-").join(", ")
            if (row.ready)
                extra.ready = () => row.ready(view)
            if (row.eventual)
                extra.eventual = true
            if (row.exempt)
                extra.exempt = row.exempt
            // An open popup keeps Tab inside it, going round.
            if (row.popup) {
                testCase.tryVerify(() => row.popup(view) !== null && row.popup(view).opened, 10000,
                                   "the popup did not open")
                const content = row.popup(view).contentItem
                Object.assign(extra, { view: content, from: content, to: content, ring: true })
            }
            return frame.fixture(extra)
        }
    }

    function playing(view) {
        const player = findChild(view, "orivex_video_media_player")
        return player ? "playback " + player.playbackState : "no player"
    }
    function videoReady(view) {
        const player = findChild(view, "orivex_video_media_player")
        return player && player.mediaStatus === MediaPlayer.LoadedMedia
                && ItemTree.first(view, "orivex_video_play_pause").visible
    }
    // The audio tile of `view` (itself, or the one inside it).
    function audioView(view) {
        return ItemTree.first(view, item => item.model instanceof AudioAttachmentModel)
    }
    // Each audio tile plays a clip of its own (a clip is known by its bytes
    // and its name): the shared player may still hold the clip of a tile
    // gone a moment ago.
    property int clips: 0
    function clipName() {
        return "memo-" + (++clips) + ".wav"
    }
    // A failed download raises the network alert (walked in
    // test_networkAlertByKeyboard); it is put away before the tile is walked.
    function failedAndAlertAway(view) {
        const tile = audioView(view)
        if (!tile || !tile.model.hasDownloadFailed)
            return false
        tile.model.showErrorAlert = false
        return true
    }
    function alertState(view) {
        return "alert " + audioView(view).model.showErrorAlert
    }
    function audioState(view) {
        return view.model.buttonAccessibilityLabel + ", playing " + view.model.isCurrentlyPlaying
    }

    // The picture and PDF views take the keyboard once they show; they are
    // walked after that.
    function viewerHasKeys(view, kind) {
        const viewer = ItemTree.first(view, item => item instanceof kind)
        return viewer !== null && viewer.activeFocus
    }
    // The PDF view's taps zoom (a double tap); the keyboard zooms with
    // Ctrl+plus, Ctrl+minus and Ctrl+0 (test_pdfDesktopZoom).
    readonly property var pdfGestures: ["orivex_pdf_gestures"]

    function test_reach_data() {
        const row = (tag, attachment, flags) => ({
            tag: tag, view: attachmentRow, properties: { attachment: attachment, flags: flags || [] },
            outcome: (frame, view) => view.outcome(), ready: view => view.tile() !== null
        })
        return [
            row("picture in a chat row", { url: "https://files.test/chart.png", name: "chart.png", mimeType: "image/png" }),
            row("PDF in a chat row", { url: String(testCase.pdfUrl), name: "report.pdf", mimeType: "application/pdf" }),
            row("clip in a chat row", { url: String(testCase.photoUrl), name: "clip.mp4", mimeType: "video/mp4" },
                ["enableVideoUpload"]),
            // Its clip cannot be fetched here: the tile offers the retry,
            // which fails again and raises the alert again.
            Object.assign(row("audio in a chat row", { url: "http://127.0.0.1:9/voice.mp3", name: "voice.mp3",
                                                       mimeType: "audio/mpeg" }, ["enableAudioUpload"]), {
                ready: view => testCase.failedAndAlertAway(view), eventual: true,
                outcome: (frame, view) => view.outcome() + ", " + testCase.alertState(view)
            }),
            row("other file in a chat row", { url: "https://files.test/report.docx", name: "report.docx",
                                              mimeType: "application/msword" }),
            { tag: "sheet of a picture", view: modal,
              properties: { values: { url: testCase.pixel, mimeType: "image/png", fileName: "dot.png" } },
              ready: view => testCase.viewerHasKeys(view, ImageWebViewWrapper) },
            { tag: "sheet of a PDF", view: modal,
              properties: { values: { url: testCase.pdfUrl, mimeType: "application/pdf", fileName: "report.pdf" } },
              ready: view => ItemTree.first(view, "orivex_pdf_page_0") !== null
                             && testCase.viewerHasKeys(view, PDFViewerWrapper),
              exempt: testCase.pdfGestures },
            // The sheet fetches its clip, which cannot be done here: the
            // video viewer's controls are walked in the video viewer below.
            { tag: "sheet of a clip", view: modal,
              properties: { values: { url: testCase.clipUrl, mimeType: "video/mp4", enableVideo: true } },
              ready: view => ItemTree.first(view, "orivex_video_error") !== null
                             && ItemTree.first(view, "orivex_video_error").text !== "" },
            { tag: "sheet of an audio clip", view: modal,
              properties: () => ({ values: { url: "https://x.test/a.wav", fileName: testCase.clipName(),
                                             mimeType: "audio/wav", enableAudio: true, data: testCase.wav(2, 1000) } }),
              ready: view => ItemTree.first(view, "orivex_audio_status").text === "0:02", eventual: true,
              outcome: (frame, view) => [frame.outcome(), testCase.audioState(testCase.audioView(view))]
                                        .filter(s => s !== "").join(", ") },
            { tag: "sheet of an unsupported file", view: modal,
              properties: { values: { url: "https://x.test/a.doc", mimeType: "application/msword" } } },
            { tag: "audio tile", view: audioTile, properties: () => ({ fileName: testCase.clipName() }),
              ready: view => ItemTree.first(view, "orivex_audio_status").text === "0:02", eventual: true,
              outcome: (frame, view) => testCase.audioState(view) },
            { tag: "audio tile after a failed download", view: audioTile,
              properties: { audioData: undefined, fileName: "", audioURL: "http://127.0.0.1:9/memo.m4a" },
              ready: view => testCase.failedAndAlertAway(view), eventual: true,
              outcome: (frame, view) => testCase.alertState(view) },
            { tag: "network alert of a failed download", view: audioTile,
              properties: { audioData: undefined, fileName: "", audioURL: "http://127.0.0.1:9/alert.m4a" },
              popup: view => findChild(view, "orivex_audio_network_alert"),
              outcome: (frame, view) => testCase.alertState(view) },
            { tag: "audio preview", view: audioPreview },
            { tag: "video thumbnail with its remove button", view: videoThumbnail },
            { tag: "picture viewer", view: imageScreen },
            { tag: "PDF viewer", view: pdfScreen, exempt: testCase.pdfGestures,
              ready: view => ItemTree.first(view, "orivex_pdf_page_0") !== null
                             && testCase.viewerHasKeys(view, PDFViewerWrapper) },
            { tag: "video viewer", view: videoScreen, ready: view => testCase.videoReady(view), eventual: true,
              outcome: (frame, view) => [frame.outcome(), testCase.playing(view)].filter(s => s !== "").join(", ") },
            { tag: "PDF view", view: pdfWrapper, exempt: testCase.pdfGestures,
              ready: view => view.pageCount > 0 && view.activeFocus },
            { tag: "picture view", view: imageWrapper, ready: view => view.status === Image.Ready && view.activeFocus },
            { tag: "camera", view: camera }
        ]
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it: AttachmentAudioTile in the sheet of an
    // audio clip; AttachmentRemoveButton in the audio preview and the video
    // thumbnail; MediaIconButton and MediaTextButton in the viewers and the
    // sheets; VideoControls in the video viewer and the sheet of a clip;
    // AudioNetworkAlert as a failed download of an audio tile raises it.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["AttachmentModalView", "AttachmentRemoveButton", "AudioAttachmentPreviewView",
                          "AudioAttachmentView", "AudioNetworkAlert", "CameraCapture", "ImageWebViewWrapper",
                          "KestrinAttachmentView",
                          "MediaIconButton", "MediaTextButton", "OrivexImageViewerScreen", "OrivexPDFViewerScreen",
                          "OrivexVideoViewerScreen", "PDFViewerWrapper", "VideoControls",
                          "VideoPreviewThumbnailView"]
        compare(OrivexTestProbe.viewsWithTapTargets("media"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, make(data)), [])
    }

    Component {
        id: pictureView
        ImageWebViewWrapper {
            width: 300
            height: 200
            url: testCase.pixel
        }
    }

    // The picture zooms by Ctrl+plus (or Ctrl+=) and Ctrl+minus in steps of
    // a quarter, within 0.5 and 4 times, and Ctrl+0 fits it again; only
    // while it has the keyboard, which it takes when it shows and when it
    // is clicked.
    function test_pictureZoomKeys_data() {
        return [
            { tag: "plus", zoomIn: Qt.Key_Plus },
            { tag: "equal", zoomIn: Qt.Key_Equal }
        ]
    }
    function test_pictureZoomKeys(data) {
        const view = createTemporaryObject(pictureView, testCase)
        tryCompare(view, "status", Image.Ready)
        tryVerify(() => view.activeFocus, 5000, "the picture never took the keyboard")
        keyClick(data.zoomIn, Qt.ControlModifier)
        compare(view.zoom, 1.25)
        keyClick(Qt.Key_Minus, Qt.ControlModifier)
        compare(view.zoom, 1)
        for (let i = 0; i < 10; ++i)
            keyClick(data.zoomIn, Qt.ControlModifier)
        compare(view.zoom, 4)
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(view.zoom, 1)
        for (let i = 0; i < 10; ++i)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
        compare(view.zoom, 0.5)
        // Without Ctrl the keys leave the zoom alone.
        keyClick(data.zoomIn)
        keyClick(Qt.Key_0)
        compare(view.zoom, 0.5)
        // Elsewhere the keys do not reach it; a click gives it the keyboard back.
        testCase.forceActiveFocus()
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(view.zoom, 0.5)
        mouseClick(view, 150, 100)
        verify(view.activeFocus)
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(view.zoom, 1)
    }

    // In the sheet the picture has the keyboard at once, and Tab walks the
    // sheet's bar and the picture.
    function test_pictureInItsSheetTakesTheKeys() {
        const frame = temporaryFrame(modal, { values: { url: testCase.pixel, mimeType: "image/png" } })
        const picture = ItemTree.first(frame.item, item => item instanceof ImageWebViewWrapper)
        verify(picture)
        tryVerify(() => picture.activeFocus, 5000, "the picture never took the keyboard")
        compare(picture.Accessible.name, Theme.localized("QX_IMAGE_VIEWER_TITLE"))
        keyClick(Qt.Key_Plus, Qt.ControlModifier)
        compare(picture.zoom, 1.25)
    }

    // Return on a tile of an answer opens its sheet; Escape closes the sheet
    // and gives the keyboard back to the tile.
    function test_tileOpensItsSheetByKeyboard_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
            { tag: "Space", key: Qt.Key_Space }
        ]
    }
    function test_tileOpensItsSheetByKeyboard(data) {
        const frame = temporaryFrame(attachmentRow, { attachment: { url: "https://files.test/report.docx", name: "report.docx",
                                                              mimeType: "application/msword" } })
        const host = frame.item
        tryVerify(() => host.tile() !== null)
        const tile = host.tile()
        frame.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(tile.activeFocus, "Tab did not reach the tile")
        verify(ItemTree.first(tile, item => item.objectName === "orivex_focus_ring" && item.visible))
        keyClick(data.key)
        verify(tile.isModalPresented)
        const sheet = findChild(tile, "orivex_attachment_sheet")
        tryCompare(sheet, "opened", true)
        verify(!tile.activeFocus)
        keyClick(Qt.Key_Escape)
        verify(!tile.isModalPresented)
        tryVerify(() => findChild(tile, "orivex_attachment_sheet") === null)
        verify(tile.activeFocus, "the keyboard did not come back to the tile")
    }

    // A failed download raises the network alert with the keyboard on
    // "Okay"; Return or Escape closes it and the keyboard goes back to the
    // play button, whose retry raised it.
    function test_networkAlertByKeyboard_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Escape", key: Qt.Key_Escape }
        ]
    }
    function test_networkAlertByKeyboard(data) {
        const frame = temporaryFrame(audioTile, { audioData: undefined, fileName: "",
                                            audioURL: "http://127.0.0.1:9/alert-" + data.tag + ".m4a" })
        const tile = frame.item
        tryVerify(() => testCase.failedAndAlertAway(tile), 10000)
        // The alert exists only while it shows.
        const alert = () => findChild(tile, "orivex_audio_network_alert")
        tryVerify(() => alert() === null)
        const play = ItemTree.first(tile, "orivex_audio_play_button")
        frame.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(play.activeFocus)
        keyClick(Qt.Key_Return)
        tryVerify(() => alert() !== null && alert().opened, 10000)
        const okay = ItemTree.first(alert().contentItem, "orivex_audio_alert_okay")
        verify(okay.activeFocus, "the keyboard is not on Okay")
        verify(ItemTree.first(okay, item => item.objectName === "orivex_focus_ring" && item.visible))
        keyClick(data.key)
        tryVerify(() => alert() === null)
        verify(!tile.model.showErrorAlert)
        verify(play.activeFocus, "the keyboard did not come back to the play button")
    }
}
