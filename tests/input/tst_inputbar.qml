import QtQuick
import QtTest
import QtQuick.Controls
import Orivex.Input
import Orivex.Theme

// The input bar: typing, attaching through the picker sheets with a picker
// that hands in files, previews, removing, preparing and sending.
Item {
    id: root
    width: 420
    height: 600

    readonly property url photoUrl: Qt.resolvedUrl("fixtures/photo.jpg")
    readonly property url pdfUrl: Qt.resolvedUrl("fixtures/report.pdf")
    readonly property url audioUrl: Qt.resolvedUrl("fixtures/voice-note.wav")
    readonly property url clipUrl: Qt.resolvedUrl("fixtures/clip.mp4")

    Component {
        id: fakePickerComponent
        QtObject {
            property var requests: []
            signal picked(string kind, url fileUrl)
            signal cancelled(string kind)
            function open(kind, nameFilters) { requests.push({ kind: kind, filters: nameFilters }) }
        }
    }

    Component {
        id: fakeCameraComponent
        Item {
            signal completed(bool succeeded, var jpegData, int error)
        }
    }

    Component {
        id: kitCameraComponent
        InputCameraCapture {}
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    Component {
        id: containerModelComponent
        QtObject {
            property bool isFocused: false
            property bool inputTextEmpty: true
            property bool scrollToBottom: false
            property bool wasTranscribingOnSubmit: false
            property var recommendedUtterances: ["suggestion"]
        }
    }

    Component {
        id: fixtureComponent
        Item {
            id: fixture
            width: root.width
            height: root.height
            property alias model: model
            property alias bar: bar
            property alias sheets: sheets
            property var picker: null
            property var inputs: []
            property var viewers: []

            OrivexMultiModalViewModel {
                id: model
                isMultiModalEnabled: true
                isPDFFileUploadEnabled: true
                isAudioUploadEnabled: true
                isVideoUploadEnabled: false
            }
            MultiModalSheets {
                id: sheets
                multiModalViewModel: model
                picker: fixture.picker
            }
            OrivexInteractionContent {
                id: bar
                y: 300
                width: parent.width
                multiModalViewModel: model
                multiModalSheetDelegate: sheets
                onUserInput: (input) => fixture.inputs.push(input)
                onViewerRequested: (kind) => fixture.viewers.push(kind)
            }
        }
    }

    TestCase {
        name: "InputBar"
        when: windowShown
        visible: true

        property var fixture: null
        property var picker: null

        function init() {
            picker = createTemporaryObject(fakePickerComponent, root)
            fixture = createTemporaryObject(fixtureComponent, root, { picker: picker })
        }

        // Positioners lay out on the next polish; a click waits for it so it
        // lands where the item is shown.
        function clickItem(name, x, y) {
            for (const positioner of ["orivex_input_row", "orivex_input_column", "orivex_multimodal_column"]) {
                const p = findChild(fixture, positioner)
                if (p)
                    tryVerify(() => !isPolishScheduled(p))
            }
            if (x === undefined)
                mouseClick(item(name))
            else
                mouseClick(item(name), x, y)
        }

        // Wires the bar to a stand-in for the chat's view model, as the chat
        // screen does.
        function mirrorInto(vm) {
            const bar = fixture.bar
            bar.chatFocused = Qt.binding(() => vm.isFocused)
            bar.fieldFocusReported.connect((focused) => { vm.isFocused = focused })
            bar.textEmptyReported.connect((empty) => { vm.inputTextEmpty = empty })
            bar.submitStarted.connect((wasTranscribing) => { vm.wasTranscribingOnSubmit = wasTranscribing })
            bar.suggestionsDismissed.connect(() => { vm.recommendedUtterances = [] })
            bar.scrollToBottomRequested.connect(() => { vm.scrollToBottom = true })
        }

        function item(name) {
            const found = findChild(fixture, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function test_typeAndSend() {
            const field = item("marvaneMessage")
            const send = item("marvaneSend")
            const mic = item("marvane_mic")
            verify(!send.visible)
            verify(mic.visible)
            clickItem("marvaneMessage")
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            compare(fixture.bar.inputText, "hi")
            verify(send.visible)
            verify(!mic.visible)
            // One typing event per change of the text.
            compare(fixture.bar.controller.typingEventsSent, 2)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].textSubmit, "hi")
            compare(Object.keys(fixture.inputs[0]).length, 1)
            compare(fixture.bar.inputText, "")
            verify(!send.visible)
        }

        function test_spacesOnlyShowNoSend() {
            fixture.bar.inputText = "   "
            verify(!item("marvaneSend").visible)
            verify(!item("marvane_mic").visible)
            compare(fixture.bar.controller.typingEventsSent, 0)
        }

        function test_attachPhotoWaitsThenSends() {
            // What the bar allows the moment the photo shows, before its
            // compression can finish (the read and the compression run off
            // the UI thread).
            const send = item("marvaneSend")
            const whilePreparing = []
            const check = () => {
                if (!fixture.model.image.present || fixture.model.image.ready)
                    return
                // The send action itself refuses (a click could race the
                // compression finishing).
                fixture.bar.submitInput()
                whilePreparing.push({ enabled: send.enabled, sent: fixture.inputs.length,
                                      preparing: fixture.model.isPreparingAttachment })
            }
            fixture.model.image.changed.connect(check)
            fixture.sheets.showImagePicker()
            compare(picker.requests.length, 1)
            compare(picker.requests[0].kind, "image")
            verify(fixture.sheets.showingImagePicker)
            picker.picked("image", root.photoUrl)
            verify(!fixture.sheets.showingImagePicker)
            // The file is read off the UI thread: preparing from the pick on.
            verify(fixture.model.isPreparingAttachment)
            verify(!send.enabled)
            tryVerify(() => fixture.model.image.present)
            fixture.model.image.changed.disconnect(check)
            compare(whilePreparing.length, 1)
            compare(whilePreparing[0], { enabled: false, sent: 0, preparing: true })
            verify(fixture.model.image.present)
            verify(item("orivex_image_preview").visible)
            verify(send.visible)
            tryCompare(fixture.model.image, "ready", true)
            verify(send.enabled)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            verify(fixture.inputs[0].image.byteLength > 0)
            compare(fixture.inputs[0].textSubmit, "")
            verify(!fixture.model.image.present)
        }

        // With video upload on, the photo library offers videos too; a picked
        // video is pending at once (nothing to prepare) and can be removed.
        function test_videoFromPhotoLibrary() {
            fixture.sheets.showImagePicker()
            verify(picker.requests[0].filters[0].indexOf("*.mp4") < 0)
            picker.cancelled("image")
            fixture.model.isVideoUploadEnabled = true
            fixture.sheets.showImagePicker()
            verify(picker.requests[1].filters[0].indexOf("*.mp4") >= 0)
            picker.picked("image", root.clipUrl)
            verify(fixture.model.isPreparingAttachment)
            tryVerify(() => fixture.model.video.present)
            verify(!fixture.model.image.present)
            verify(fixture.model.video.name.endsWith(".mp4"))
            verify(!fixture.model.isPreparingAttachment)
            verify(item("orivex_video_preview").visible)
            // The media module's first-frame tile at the bar's 80 points.
            compare(item("orivex_video_preview").thumbnailSize, Qt.size(80, 80))
            compare(item("orivex_video_preview").width, 80)
            verify(item("orivex_video_preview").removable)
            verify(item("marvaneSend").enabled)
            clickItem("video_preview_remove_button")
            verify(!fixture.model.video.present)
        }

        // A file of a kind its picker does not offer (its path typed into
        // the dialog) is refused: no preview, nothing pending, and typing
        // then sends the text alone. Each picker offers its optional kind
        // while that kind's switch is on.
        function test_pickedKindNotOffered_data() {
            return [
                { tag: "video off: clip in the photo library", sheet: "image", file: root.clipUrl,
                  video: false, audio: true, attachedAs: "" },
                { tag: "video off: clip in the file picker", sheet: "document", file: root.clipUrl,
                  video: false, audio: true, attachedAs: "" },
                { tag: "video on: clip in the photo library", sheet: "image", file: root.clipUrl,
                  video: true, audio: true, attachedAs: "video" },
                { tag: "video on: clip in the file picker", sheet: "document", file: root.clipUrl,
                  video: true, audio: true, attachedAs: "" },
                { tag: "audio off: voice note in the file picker", sheet: "document", file: root.audioUrl,
                  video: true, audio: false, attachedAs: "" },
                { tag: "audio off: voice note in the photo library", sheet: "image", file: root.audioUrl,
                  video: true, audio: false, attachedAs: "" },
                { tag: "audio on: voice note in the file picker", sheet: "document", file: root.audioUrl,
                  video: false, audio: true, attachedAs: "audio" },
            ]
        }
        function test_pickedKindNotOffered(data) {
            fixture.model.isVideoUploadEnabled = data.video
            fixture.model.isAudioUploadEnabled = data.audio
            if (data.sheet === "image")
                fixture.sheets.showImagePicker()
            else
                fixture.sheets.showDocumentPicker()
            picker.picked(data.sheet, data.file)
            verify(!fixture.sheets.showingImagePicker && !fixture.sheets.showingDocumentPicker)
            tryVerify(() => !fixture.model.isPreparingAttachment)
            const previews = { video: "orivex_video_preview", audio: "orivex_audio_preview_view" }
            const send = item("marvaneSend")
            if (data.attachedAs === "") {
                verify(!fixture.model.hasAttachments)
                for (const name of ["orivex_image_preview", "orivex_video_preview", "orivex_pdf_preview",
                                    "orivex_audio_preview_view"])
                    verify(!item(name).visible, name)
                verify(!send.visible)
            } else {
                verify(item(previews[data.attachedAs]).visible)
                verify(send.visible)
            }
            clickItem("marvaneMessage")
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            tryVerify(() => send.enabled)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].textSubmit, "hi")
            const keys = Object.keys(fixture.inputs[0]).filter(key => key !== "textSubmit")
            if (data.attachedAs === "")
                compare(keys, [])
            else
                verify(keys.indexOf(data.attachedAs) >= 0, keys.join(", "))
        }

        // Each remove control is a Tab stop with a name, marked while it
        // has the keyboard, and Return presses it.
        function test_removeByKeyboard() {
            fixture.model.pickImageFile(root.photoUrl)
            tryCompare(fixture.model.image, "ready", true)
            const remove = item("orivex_image_preview_remove")
            verify(remove.activeFocusOnTab)
            verify(remove.Accessible.name.length > 0)
            remove.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(remove, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Return)
            verify(!fixture.model.image.present)
        }

        // The remove control's glyph stands out from its circle in both
        // palettes.
        function test_removeGlyphReadsInBothPalettes() {
            fixture.model.pickImageFile(root.photoUrl)
            tryCompare(fixture.model.image, "ready", true)
            const remove = item("orivex_image_preview_remove")
            for (const dark of [false, true]) {
                Theme.dark = dark
                const glyph = findChild(remove, "orivex_remove_glyph")
                verify(glyph)
                verify(Theme.contrastRatio(glyph.color, Theme.palette.onSurface3) >= 3,
                       (dark ? "dark " : "light ") + glyph.color)
            }
            Theme.dark = false
        }

        // A long draft scrolls inside the field, clear of its border.
        function test_longDraftKeepsClearOfTheBorder() {
            fixture.bar.multiModalViewModel = null
            fixture.bar.inputText = "line\n".repeat(12) + "last"
            tryVerify(() => fixture.bar.isScrolling)
            const box = item("orivex_plain_input_box")
            const flick = item("orivex_input_scroll")
            const viewport = flick.contentItem
            const top = viewport.mapToItem(box, 0, 0).y
            const bottom = viewport.mapToItem(box, 0, viewport.height).y
            verify(top >= 4, "the text starts " + top + " below the border")
            verify(box.height - bottom >= 4, "the text ends " + (box.height - bottom) + " above the border")
        }

        function test_removePhoto() {
            fixture.model.pickImageFile(root.photoUrl)
            tryCompare(fixture.model.image, "ready", true)
            clickItem("orivex_image_preview_remove")
            verify(!fixture.model.image.present)
            verify(!item("orivex_image_preview").visible)
            verify(!item("marvaneSend").visible)
        }

        function test_pdfHidesMenuAndSends() {
            const menu = item("marvane_action_list")
            verify(menu.visible)
            fixture.sheets.showDocumentPicker()
            compare(picker.requests[0].kind, "document")
            verify(picker.requests[0].filters[0].indexOf("*.wav") >= 0)
            picker.picked("document", root.pdfUrl)
            verify(!fixture.sheets.showingDocumentPicker)
            verify(item("orivex_pdf_preview").visible)
            verify(!menu.visible)
            tryCompare(fixture.model.pdf, "ready", true)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].pdfName, "report.pdf")
            verify(fixture.inputs[0].pdf.byteLength > 0)
            verify(menu.visible)
        }

        function test_removeAudio() {
            fixture.sheets.showDocumentPicker()
            picker.picked("document", root.audioUrl)
            verify(item("orivex_audio_preview_view").visible)
            compare(fixture.model.audio.mimeType, "audio/wav")
            // The media module's preview: the file name and the clip's
            // length as minutes and two-digit seconds (the clip lasts 12 s).
            tryCompare(fixture.model.audio, "ready", true)
            compare(item("orivex_audio_preview_name").text, "voice-note.wav")
            tryCompare(item("orivex_audio_preview_duration"), "text", "0:12")
            clickItem("orivex_audio_preview_remove")
            verify(!fixture.model.audio.present)
            verify(!item("orivex_audio_preview_view").visible)
        }

        // The tapped preview names its own viewer.
        function test_tappedPreviewNamesViewer() {
            fixture.bar.opensViewers = false
            fixture.model.pickImageFile(root.photoUrl)
            fixture.model.pickDocument(root.pdfUrl)
            tryCompare(fixture.model, "isPreparingAttachment", false)
            clickItem("orivex_pdf_preview", 30, 20)
            clickItem("orivex_image_preview", 30, 60)
            compare(fixture.viewers, ["pdf", "image"])
        }

        // The tapped preview opens its own full-screen viewer over the chat.
        function test_tappedPreviewOpensItsViewer() {
            fixture.model.pickImageFile(root.photoUrl)
            fixture.model.pickDocument(root.pdfUrl)
            tryCompare(fixture.model, "isPreparingAttachment", false)
            const loader = findChild(fixture.bar, "attachmentViewerLoader")
            verify(!loader.active)

            clickItem("orivex_image_preview", 30, 60)
            tryVerify(() => loader.item !== null && loader.item.contentItem.item !== null)
            const imageViewer = loader.item.contentItem.item
            compare(imageViewer.objectName, "pendingImageViewer")
            verify(imageViewer.image.toString().startsWith("data:image/jpeg;base64,"))
            loader.item.close()
            tryVerify(() => !loader.active)

            clickItem("orivex_pdf_preview", 30, 20)
            tryVerify(() => loader.item !== null && loader.item.contentItem.item !== null)
            const pdfViewer = loader.item.contentItem.item
            compare(pdfViewer.objectName, "pendingPdfViewer")
            compare(pdfViewer.pdfName, fixture.model.pdf.name)
            compare(pdfViewer.pdfURL, fixture.model.pdf.url)
            pdfViewer.dismissRequested()
            tryVerify(() => !loader.active)
            compare(fixture.viewers, ["image", "pdf"])
        }

        // A pending preview by keyboard: Tab meets it (before its remove
        // button, both before the attachment button and the field), Return,
        // Enter or Space opens its viewer, Escape closes the viewer and the
        // keyboard is on the preview again.
        function test_previewOpensItsViewerByKeyboard_data() {
            return [
                { tag: "picture, Return", kind: "image", key: Qt.Key_Return, viewer: "pendingImageViewer" },
                { tag: "PDF, Space", kind: "pdf", key: Qt.Key_Space, viewer: "pendingPdfViewer" },
                { tag: "clip, Enter", kind: "video", key: Qt.Key_Enter, viewer: "pendingVideoViewer" }
            ]
        }
        function test_previewOpensItsViewerByKeyboard(data) {
            fixture.model.isVideoUploadEnabled = true
            if (data.kind === "image")
                fixture.model.pickImageFile(root.photoUrl)
            else if (data.kind === "pdf")
                fixture.model.pickDocument(root.pdfUrl)
            else
                fixture.model.pickVideoFile(root.clipUrl)
            tryCompare(fixture.model[data.kind], "ready", true)
            tryCompare(fixture.model, "isPreparingAttachment", false)
            const preview = item("orivex_" + data.kind + "_preview")
            const remove = findChild(preview, data.kind === "video" ? "video_preview_remove_button"
                                                                    : "orivex_" + data.kind + "_preview_remove")
            verify(remove, "no remove button")
            // A PDF hides the attachment button.
            const expected = data.kind === "pdf" ? [remove, preview]
                                                 : [item("orivex_attachment_button"), remove, preview]
            clickItem("marvaneMessage")
            const walkedBack = []
            for (let i = 0; i < expected.length; ++i) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                walkedBack.push(root.Window.activeFocusItem)
            }
            compare(walkedBack, expected)
            verify(findChild(preview, "orivex_focus_ring").visible)
            verify(preview.Accessible.name.length > 0)

            const loader = findChild(fixture.bar, "attachmentViewerLoader")
            verify(!loader.active)
            keyClick(data.key)
            tryVerify(() => loader.item !== null && loader.item.contentItem.item !== null)
            compare(loader.item.contentItem.item.objectName, data.viewer)
            compare(fixture.viewers, [data.kind])
            tryVerify(() => loader.item.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !loader.active)
            compare(root.Window.activeFocusItem, preview)
        }

        function test_cancelledPickersCloseTheirSheets() {
            fixture.sheets.showImagePicker()
            picker.cancelled("image")
            verify(!fixture.sheets.showingImagePicker)
            verify(!fixture.model.hasAttachments)
            fixture.sheets.showDocumentPicker()
            picker.cancelled("document")
            verify(!fixture.sheets.showingDocumentPicker)
        }

        // A result of a kind no sheet asked for still closes the open sheets.
        function test_unexpectedResultStillCompletes() {
            fixture.sheets.showImagePicker()
            fixture.sheets.showDocumentPicker()
            picker.picked("camera-roll", root.photoUrl)
            verify(!fixture.sheets.showingImagePicker)
            verify(!fixture.sheets.showingDocumentPicker)
            verify(!fixture.model.hasAttachments)
        }

        function test_cameraWithoutCaptureCompletes() {
            fixture.sheets.showCameraCapture()
            verify(!fixture.sheets.showingCameraCapture)
            verify(!fixture.model.hasAttachments)
        }

        // A camera shown in its sheet: its answer goes to the model and the
        // sheet closes, a failure included.
        function test_cameraSheetCompletes() {
            fixture.sheets.cameraCaptureComponent = fakeCameraComponent
            fixture.sheets.showCameraCapture()
            verify(fixture.sheets.showingCameraCapture)
            tryVerify(() => fixture.sheets.cameraItem !== null)
            fixture.sheets.cameraItem.completed(false, undefined, 1)
            verify(!fixture.sheets.showingCameraCapture)
            verify(!fixture.model.hasAttachments)
        }

        // The kit's camera without a camera device answers while it is
        // being created; the answer still reaches the sheet, which closes.
        function test_kitCameraWithoutDeviceCloses() {
            fixture.sheets.cameraCaptureComponent = kitCameraComponent
            fixture.sheets.showCameraCapture()
            verify(fixture.sheets.showingCameraCapture)
            const item = fixture.sheets.cameraItem
            if (item !== null && item.capture.handler.cameraAvailable)
                skip("a camera device is attached")
            tryVerify(() => !fixture.sheets.showingCameraCapture)
            verify(!fixture.model.hasAttachments)
        }

        function test_awaitingResponseBlocksSend() {
            fixture.bar.responseLoading = true
            fixture.bar.inputText = "next"
            const send = item("marvaneSend")
            verify(send.visible)
            verify(!send.enabled)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 0)
            fixture.bar.isHumanAgentMode = true
            verify(send.enabled)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
        }

        // A dictation request nobody accepts ends at once, so the microphone
        // is not left waiting; an accepted one waits for its one finish.
        function test_dictationRequestNeedsAHandler() {
            clickItem("marvane_mic")
            verify(!fixture.bar.isVoiceInputInProgress)
            let request = null
            fixture.bar.transcriptionRequested.connect((r) => { r.accepted = true; request = r })
            clickItem("marvane_mic")
            verify(request !== null)
            verify(fixture.bar.isVoiceInputInProgress)
            request.finish("denied", true)
            verify(!fixture.bar.isVoiceInputInProgress)
            verify(!fixture.bar.isUsingMic)
            verify(request.done)
        }

        function test_dictationStartAndStop() {
            let starts = 0
            let stops = 0
            let completion = null
            fixture.bar.transcriptionRequested.connect((request) => {
                starts++
                request.accepted = true
                completion = (error, isAuthError) => request.finish(error, isAuthError)
            })
            fixture.bar.stopTranscriptionRequested.connect(() => { stops++ })
            const mic = item("marvane_mic")
            clickItem("marvane_mic")
            clickItem("marvane_mic")
            compare(starts, 1) // the second tap waits for the first start
            verify(fixture.bar.isVoiceInputInProgress)
            completion(null, false)
            verify(!fixture.bar.isVoiceInputInProgress)
            fixture.bar.isTranscribing = true
            fixture.bar.transcript = "dictated words"
            // The strip is laid out below the row on the next polish.
            const strip = item("marvane_stop_transcribing")
            tryVerify(() => strip.mapToItem(root, 0, 0).y > item("marvaneSend").mapToItem(root, 0, 32).y)
            compare(fixture.bar.inputText, "dictated words")
            clickItem("marvane_stop_transcribing")
            compare(stops, 1)
            clickItem("marvaneSend")
            compare(stops, 2) // a send during dictation stops it first
            compare(fixture.inputs[0].textSubmit, "dictated words")
        }

        // The bar mirrors its focus and text state into the container's view
        // model, asks the list to scroll once the field is focused, and the
        // return key starts a new line instead of sending.
        function test_containerStateAndReturnKey() {
            const vm = createTemporaryObject(containerModelComponent, root)
            mirrorInto(vm)
            const field = item("marvaneMessage")
            clickItem("marvaneMessage")
            tryCompare(vm, "isFocused", true)
            tryCompare(vm, "scrollToBottom", true)
            keyClick(Qt.Key_A)
            compare(vm.inputTextEmpty, false)
            keyClick(Qt.Key_Return)
            compare(fixture.bar.inputText, "a\n")
            compare(fixture.inputs.length, 0)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            // The text goes as typed, its trailing new line included.
            compare(fixture.inputs[0].textSubmit, "a\n")
            compare(vm.inputTextEmpty, true)
            compare(vm.recommendedUtterances.length, 0)
            compare(vm.wasTranscribingOnSubmit, false)
            // The field keeps the keyboard for the next message.
            verify(field.activeFocus)
            compare(vm.isFocused, true)
        }

        // A desktop keyboard: Tab and Shift+Tab move the focus (no tab
        // character), every control shows a focus ring and works with Space
        // or Return, Ctrl+Return sends the text as typed, and the
        // focus comes back to the field after each send, also while an
        // answer loads.
        function test_keyboardOnly() {
            const field = item("marvaneMessage")
            const send = item("marvaneSend")
            const mic = item("marvane_mic")
            const attach = item("orivex_attachment_button")
            // A tap on the field shows its caret; the box's ring marks the
            // keyboard's arrival by Tab.
            const fieldRing = item("orivex_input_focus_ring")
            clickItem("marvaneMessage")
            verify(field.activeFocus)
            verify(!fieldRing.visible)

            // Empty field: Tab reaches the microphone, Space starts dictation.
            let starts = 0
            fixture.bar.transcriptionRequested.connect((request) => {
                starts++
                request.accepted = true
                request.finish(null, false)
            })
            keyClick(Qt.Key_Tab)
            verify(mic.activeFocus)
            verify(findChild(mic, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Space)
            compare(starts, 1)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(field.activeFocus)
            verify(!findChild(mic, "orivex_focus_ring").visible)
            verify(fieldRing.visible)
            // The keyboard back from another window keeps the ring.
            mic.forceActiveFocus(Qt.ActiveWindowFocusReason)
            field.forceActiveFocus(Qt.ActiveWindowFocusReason)
            verify(fieldRing.visible)
            // Before the field: the attachment button, opened with Return.
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(attach.activeFocus)
            verify(findChild(attach, "orivex_focus_ring").visible)
            const menu = item("orivex_attachment_menu")
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", true)
            menu.close()
            tryCompare(menu, "visible", false)
            field.forceActiveFocus()

            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Tab)
            compare(fixture.bar.inputText, "x")
            verify(send.activeFocus)
            verify(findChild(send, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Space)
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].textSubmit, "x")
            verify(field.activeFocus)

            // Return adds lines; Ctrl+Return sends the text with them.
            keyClick(Qt.Key_Y)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            compare(fixture.bar.inputText, "y\n\n")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(fixture.inputs.length, 2)
            compare(fixture.inputs[1].textSubmit, "y\n\n")
            compare(fixture.bar.inputText, "")
            verify(field.activeFocus)

            // While the answer loads the field still takes the next message.
            fixture.bar.responseLoading = true
            verify(field.activeFocus)
            keyClick(Qt.Key_Z)
            compare(fixture.bar.inputText, "z")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(fixture.inputs.length, 2)
            fixture.bar.responseLoading = false
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(fixture.inputs.length, 3)
            verify(field.activeFocus)
        }

        // The attachment menu opened by a tap while the message field has the
        // keyboard: the arrows reach its choices and Return chooses one, Tab
        // and Escape as well; closed, the keyboard is back in the field and
        // what is typed next lands there.
        function test_menuOpenedByATapTakesTheKeys_data() {
            return [
                { tag: "Escape", keys: [Qt.Key_Escape], chosen: [] },
                { tag: "Tab, Tab, Escape", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Escape], chosen: [] },
                { tag: "Down, Return", keys: [Qt.Key_Down, Qt.Key_Return], chosen: ["document"] },
                { tag: "Down, Down, Space", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Space], chosen: ["camera"] },
                { tag: "Up, Return", keys: [Qt.Key_Up, Qt.Key_Return], chosen: ["image"] }
            ]
        }
        function test_menuOpenedByATapTakesTheKeys(data) {
            // The sheets asked for, by name.
            const asked = []
            fixture.bar.multiModalSheetDelegate = {
                showDocumentPicker: () => asked.push("document"),
                showImagePicker: () => asked.push("image"),
                showCameraCapture: () => asked.push("camera")
            }
            const field = item("marvaneMessage")
            clickItem("marvaneMessage")
            keyClick(Qt.Key_A)
            verify(field.activeFocus)
            const menu = item("orivex_attachment_menu")
            clickItem("orivex_attachment_button")
            tryCompare(menu, "opened", true)
            for (const key of data.keys)
                keyClick(key)
            tryCompare(menu, "visible", false)
            compare(asked, data.chosen)
            verify(field.activeFocus, "the keyboard went to " + root.Window.activeFocusItem)
            keyClick(Qt.Key_B)
            compare(fixture.bar.inputText, "ab")
        }

        // With voice on, the voice-mode button replaces the attachment menu
        // and a loading answer never blocks sending; the button asks for the
        // voice mode and stops a running dictation first.
        function test_voiceModeButtonAndSendingWhileLoading() {
            const voice = item("orivexVoiceButton")
            const menu = item("marvane_action_list")
            // The voice module's animated entry button, set up as the bar
            // wants it: three bars, a clear circle, 32 points, no endless
            // motion.
            compare(voice.barConfigurations.map(c => c.height), [6.72, 9.6, 7.68])
            verify(voice.barConfigurations.every(c => Qt.colorEqual(c.color, Theme.palette.onSurface3)))
            verify(Qt.colorEqual(voice.circleColor, Theme.palette.surfaceContainer3))
            compare(voice.backgroundStyle, "clear")
            compare(voice.buttonSize, 32)
            compare(voice.width, 44)
            verify(voice.showAppearanceAnimation && voice.showTapAnimation)
            verify(!voice.showPermanentAnimation && !voice.permanentTimerRunning)
            verify(!voice.visible)
            verify(menu.visible)
            fixture.bar.responseLoading = true
            fixture.bar.inputText = "while you think"
            verify(!item("marvaneSend").enabled)
            // No bounce of the bar's making is left: a bounce now comes from
            // appearing.
            tryVerify(() => !voice.bouncing, 20000)
            compare(voice.barScales, [1.0, 1.0, 1.0])
            // Every scale the bars take, however briefly.
            let highest = 1.0
            const onScales = () => { highest = Math.max(highest, ...voice.barScales) }
            voice.barScalesChanged.connect(onScales)
            fixture.bar.enableVoice = true
            verify(voice.visible)
            // Coming into view, the bars bounce once and settle.
            verify(voice.bouncing)
            tryVerify(() => !voice.bouncing, 20000)
            verify(highest > 1.0)
            compare(voice.barScales, [1.0, 1.0, 1.0])
            verify(!menu.visible)
            verify(item("marvaneSend").enabled)
            clickItem("marvaneSend")
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].textSubmit, "while you think")

            let stops = 0
            fixture.bar.stopTranscriptionRequested.connect(() => { stops++ })
            fixture.bar.isTranscribing = true
            verify(!voice.visible)
            fixture.bar.isTranscribing = false
            const requests = signalSpy.createObject(root, { target: fixture.bar, signalName: "voiceModeRequested" })
            clickItem("orivexVoiceButton")
            compare(requests.count, 1)
            // A touch makes the bars bounce (once the click's bounce is over).
            tryVerify(() => !voice.bouncing, 20000)
            highest = 1.0
            mousePress(voice)
            verify(voice.bouncing)
            mouseRelease(voice)
            tryVerify(() => !voice.bouncing, 20000)
            verify(highest > 1.0)
            compare(voice.barScales, [1.0, 1.0, 1.0])
            voice.barScalesChanged.disconnect(onScales)
            requests.destroy()
        }

        // The attachment model's toast leaves the bar with its own style and
        // is marked shown on the model; a presenter gets the same style.
        function test_modelToastIsHandedOn() {
            const shown = []
            const presenter = { show: (style, message) => shown.push([style, message]) }
            fixture.bar.toastPresenter = presenter
            const spy = signalSpy.createObject(root, { target: fixture.bar, signalName: "toastRequested" })
            fixture.model.showToast("File too large", ToastStyle.Error)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "File too large")
            compare(spy.signalArguments[0][1], ToastStyle.Error)
            compare(shown, [[ToastStyle.Error, "File too large"]])
            compare(fixture.model.toastPresented, false)
            spy.destroy()
        }

        // The camera inputs of the bar reach its attachment menu: a denied
        // camera shows the alert, whose settings button the bar passes on.
        function test_cameraPermissionThroughTheBar() {
            fixture.bar.cameraAuthorization = "denied"
            const settings = signalSpy.createObject(root, { target: fixture.bar, signalName: "settingsRequested" })
            const menu = item("marvane_action_list")
            menu.choose("takePhoto")
            tryCompare(menu, "showPermissionAlert", true)
            verify(!fixture.sheets.showingCameraCapture)
            mouseClick(findChild(menu.alertContent, "orivex_camera_alert_settings"))
            compare(settings.count, 1)
            tryCompare(menu, "showPermissionAlert", false)

            // Allowed on first use: the camera sheet is asked for.
            let answer = null
            fixture.bar.cameraAuthorization = "notDetermined"
            fixture.bar.cameraAccessRequested.connect(
                () => { answer = (granted) => fixture.bar.answerCameraAccess(granted) })
            fixture.sheets.cameraCaptureComponent = fakeCameraComponent
            menu.choose("takePhoto")
            verify(answer !== null)
            verify(!fixture.sheets.showingCameraCapture)
            fixture.bar.cameraAuthorization = "authorized"
            answer(true)
            verify(fixture.sheets.showingCameraCapture)
            verify(!menu.showPermissionAlert)
            settings.destroy()
        }

        // A viewer opened before the photo is ready shows it once it is.
        function test_imageViewerFollowsThePhoto() {
            fixture.bar.viewerRequested("image")
            const loader = findChild(fixture.bar, "attachmentViewerLoader")
            tryVerify(() => loader.item !== null && loader.item.contentItem.item !== null)
            const viewer = loader.item.contentItem.item
            compare(viewer.image.toString(), "")
            fixture.model.pickImageFile(root.photoUrl)
            tryCompare(fixture.model.image, "ready", true)
            verify(viewer.image.toString().startsWith("data:image/jpeg;base64,"))
            loader.item.close()
            tryVerify(() => !loader.active)
        }

        // Back in the foreground, the field takes the focus back when the
        // chat last had it focused and is open; not otherwise, and not from a
        // sheet that the press bringing the window to the front opened.
        function test_focusReturnsWithTheApplication_data() {
            return [
                { tag: "focused and open", focused: true, open: true, restored: true },
                { tag: "closed", focused: true, open: false, restored: false },
                { tag: "not focused", focused: false, open: true, restored: false },
                { tag: "a sheet holds the keyboard", focused: true, open: true, restored: false, sheet: true }
            ]
        }
        function test_focusReturnsWithTheApplication(data) {
            const vm = createTemporaryObject(containerModelComponent, root)
            mirrorInto(vm)
            fixture.bar.containerOpen = data.open
            const field = item("marvaneMessage")
            verify(!field.activeFocus)
            vm.isFocused = data.focused
            fixture.bar.applicationState = Qt.ApplicationSuspended
            verify(!field.activeFocus)
            let sheet = null
            if (data.sheet) {
                sheet = createTemporaryObject(sheetComponent, fixture.bar)
                sheet.open()
                tryVerify(() => sheet.opened && sheet.input.activeFocus)
            }
            fixture.bar.applicationState = Qt.ApplicationActive
            compare(field.activeFocus, data.restored)
            compare(vm.isFocused, data.focused)
            if (sheet) {
                verify(sheet.input.activeFocus, "the field took the keyboard from the sheet")
                keyClick(Qt.Key_A)
                compare(sheet.input.text, "a")
            }
        }
        Component {
            id: sheetComponent
            Popup {
                readonly property alias input: sheetInput
                parent: Overlay.overlay
                width: 200
                height: 80
                focus: true
                TextInput {
                    id: sheetInput
                    anchors.fill: parent
                    focus: true
                }
            }
        }

        function test_longTextShowsExpand() {
            const expand = item("marvane_expand")
            verify(!expand.visible)
            fixture.bar.inputText = "1\n2\n3\n4\n5\n6"
            verify(expand.visible)
            clickItem("marvane_expand")
            verify(fixture.bar.isExpandedSheetPresenting)
            fixture.bar.inputText = "short"
            verify(!expand.visible)
        }

        // The compose sheet by keyboard: the editor has the focus, Tab
        // leaves it without typing a tab, Ctrl+Return sends and closes it.
        function test_composeSheetByKeyboard() {
            fixture.bar.inputText = "1\n2\n3\n4\n5\n6"
            clickItem("marvane_expand")
            verify(fixture.bar.isExpandedSheetPresenting)
            let editor = null
            tryVerify(() => (editor = findChild(Overlay.overlay, "orivex_expanded_editor")) !== null && editor.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(!editor.activeFocus)
            compare(fixture.bar.inputText, "1\n2\n3\n4\n5\n6")
            editor.forceActiveFocus()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(fixture.inputs.length, 1)
            compare(fixture.inputs[0].textSubmit, "1\n2\n3\n4\n5\n6")
            tryVerify(() => !fixture.bar.isExpandedSheetPresenting)
        }
    }
}
