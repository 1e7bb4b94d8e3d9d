import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Input
import Orivex.Media
import Orivex.Voice

// The input bar at the foot of the chat: a growing text field (with the
// attachment previews when attachments are offered), the send button, the
// microphone, the optional voice-mode button and attachment menu, the expand
// button that opens the compose sheet, and the dictation strip.
//
// The chat container binds the state it owns (response loading, dictation,
// human-agent mode, switches) and handles the signals: `userInput` carries
// the input dictionary of a send; dictation is asked for with
// `transcriptionRequested` (a TranscriptionRequest the chat accepts and
// finishes) and stopped on `stopTranscriptionRequested`; when nobody accepts
// the request the microphone does nothing visible.
Item {
    id: root

    // The attachment model; null shows the plain field.
    property OrivexMultiModalViewModel multiModalViewModel: null
    property OrivexInteractionController controller: defaultController
    // The picker-sheet delegate handed to the attachment menu.
    property var multiModalSheetDelegate: null
    // Whether the chat last had the field focused; when the chat opens again
    // or the application returns, the field takes the focus back. The chat
    // keeps it from fieldFocusReported.
    property bool chatFocused: false

    property bool containerOpen: true
    property bool responseLoading: false
    property bool isHumanAgentMode: false
    property bool enableVoice: false
    property bool shouldBlockMicrophone: false
    property bool isTranscribing: false
    property string transcript: ""
    property bool isGlassEnabled: false
    // Shows the attachment model's toasts: an object with
    // show(style, message), the style an Orivex.Theme ToastStyle (the theme's
    // ToastPresenter fits). A container with a toast type of its own maps the
    // style from toastRequested instead.
    property var toastPresenter: null
    // The camera authorisation the attachment menu checks before "take photo":
    // "authorized", "denied", "restricted" or "notDetermined"; with
    // "notDetermined" the menu emits cameraAccessRequested and waits for
    // answerCameraAccess(granted).
    property string cameraAuthorization: "authorized"
    // The application's state; on its return to active the field takes the
    // focus back when the chat's view model last had it focused.
    property int applicationState: Application.state
    // Whether a tapped preview opens its full-screen viewer here; off, the
    // bar only emits viewerRequested.
    property bool opensViewers: true
    property alias inputText: field.text

    readonly property bool isAwaitingResponse: !root.isHumanAgentMode && !root.enableVoice && root.responseLoading
    readonly property bool multiModalOn: root.multiModalViewModel !== null
                                         && (root.multiModalViewModel.isMultiModalEnabled
                                             || root.multiModalViewModel.isPDFFileUploadEnabled)
    readonly property bool isScrolling: field.lineCount > 5
    readonly property alias isExpandedSheetPresenting: _private.isExpandedSheetPresenting
    readonly property alias isVoiceInputInProgress: _private.isVoiceInputInProgress
    readonly property alias isUsingMic: _private.isUsingMic

    signal userInput(var input)
    signal voiceModeRequested()
    signal viewerRequested(string kind)
    // The attachment model raised a toast; `style` is an Orivex.Theme ToastStyle.
    signal toastRequested(string message, int style)
    // The camera alert's settings button: the host opens the app's settings.
    signal settingsRequested()
    // The state the chat mirrors: the field took or lost the keyboard (not
    // when only the window went to the background), the field became empty or
    // not, a send begins (before userInput, telling whether dictation ran) and
    // its suggestions are done with (after userInput), and the list is to
    // scroll to the bottom (shortly after the field took the keyboard).
    signal fieldFocusReported(bool focused)
    signal textEmptyReported(bool empty)
    signal submitStarted(bool wasTranscribing)
    signal suggestionsDismissed()
    signal scrollToBottomRequested()
    // Dictation runs and is to stop (the strip's stop button, a send, the
    // compose sheet's editor taking the focus, the container closing).
    signal stopTranscriptionRequested()
    // Dictation is to start: a handler sets request.accepted and calls
    // request.finish(error, isAuthError) once the start is over.
    signal transcriptionRequested(TranscriptionRequest request)
    // The camera's authorisation is "notDetermined": the host asks the user
    // and answers with answerCameraAccess(granted).
    signal cameraAccessRequested()

    // The answer to cameraAccessRequested; ignored when nothing was asked.
    function answerCameraAccess(granted) { menu.answerCameraAccess(granted) }

    onViewerRequested: (kind) => {
        if (root.opensViewers && root.multiModalViewModel)
            viewers.kind = kind
    }

    function submitInput() {
        // Like the disabled send button, a send that cannot go now does
        // nothing but show so: the text stays in the field.
        if (!_private.canSend) {
            if (_private.showSend)
                sendButton.refuse()
            return
        }
        // The field keeps the keyboard for the next message, and takes it
        // from the send button, which goes as the field empties; a tap on
        // the button leaves the keyboard where it was.
        if (sendButton.activeFocus)
            field.forceActiveFocus(sendButton.KeyboardFocus.visual ? Qt.TabFocusReason : Qt.OtherFocusReason)
        root.controller.reportSubmit(_private.isUsingMic, _private.sentText())
        root.submitStarted(root.isTranscribing)
        _private.stopDictationIfNeeded()
        root.userInput(_private.makeInputDictionary())
        root.suggestionsDismissed()
        field.text = ""
        root.textEmptyReported(true)
        if (root.multiModalOn)
            root.multiModalViewModel.clearAttachments()
        _private.isUsingMic = false
        _private.isExpandedSheetPresenting = false
    }

    function toggleDictation() {
        if (_private.isVoiceInputInProgress)
            return
        if (root.isTranscribing) {
            root.stopTranscriptionRequested()
            return
        }
        _private.isVoiceInputInProgress = true
        const request = transcriptionRequestComponent.createObject(root)
        request.finished.connect((error, isAuthError) => {
            _private.isVoiceInputInProgress = false
            if (error !== "" && isAuthError)
                _private.isUsingMic = false
            request.destroy()
        })
        root.transcriptionRequested(request)
        if (!request.accepted)
            request.finish("no transcriber", false)
        field.focus = false
        _private.isUsingMic = true
        root.controller.reportButton("voice", "Start Recording")
    }

    function startVoiceMode() {
        _private.stopDictationIfNeeded()
        field.focus = false
        root.voiceModeRequested()
    }

    QtObject {
        id: _private
        property bool isExpandedSheetPresenting: false
        function popupHasTheKeyboard() {
            const overlay = root.Overlay.overlay
            for (let item = root.Window.activeFocusItem; item; item = item.parent) {
                if (item === overlay)
                    return true
            }
            return false
        }
        property bool isUsingMic: false
        property bool isVoiceInputInProgress: false
        readonly property string trimmed: field.text.trim()
        readonly property bool hasImagePreview: root.multiModalViewModel !== null
                                                && root.multiModalViewModel.isMultiModalEnabled
                                                && root.multiModalViewModel.image.present
        readonly property bool pdfAttached: root.multiModalViewModel !== null
                                            && root.multiModalViewModel.isPDFFileUploadEnabled
                                            && root.multiModalViewModel.pdf.present
        readonly property bool audioAttached: root.multiModalViewModel !== null
                                              && root.multiModalViewModel.isAudioUploadEnabled
                                              && root.multiModalViewModel.audio.present
        readonly property bool videoAttached: root.multiModalViewModel !== null
                                              && root.multiModalViewModel.isVideoUploadEnabled
                                              && root.multiModalViewModel.video.present
        readonly property bool preparing: root.multiModalOn && root.multiModalViewModel.isPreparingAttachment
        readonly property bool showSend: trimmed.length > 0 || hasImagePreview || pdfAttached || audioAttached
                                         || videoAttached
        readonly property bool canSend: showSend && !root.isAwaitingResponse && !preparing
        readonly property bool showMenu: root.multiModalOn && !pdfAttached && !audioAttached && !root.enableVoice
        readonly property bool showMic: !root.shouldBlockMicrophone && field.text.length === 0 && !root.isTranscribing

        function stopDictationIfNeeded() {
            if (root.isTranscribing) {
                root.stopTranscriptionRequested()
                isVoiceInputInProgress = false
            }
        }

        // What is sent: the field's text as typed.
        function sentText() {
            return field.text
        }

        function makeInputDictionary() {
            if (root.multiModalOn)
                return root.multiModalViewModel.submit(sentText())
            return { "textSubmit": sentText() }
        }

        function handleInputTextChange(text) {
            root.textEmptyReported(field.text.length === 0)
            root.controller.handleInputTextChange(text)
        }
    }

    OrivexInteractionController { id: defaultController }

    Component {
        id: transcriptionRequestComponent
        TranscriptionRequest {}
    }

    Timer {
        id: scrollTimer
        objectName: "orivex_field_scroll_timer"
        interval: 500
        onTriggered: root.scrollToBottomRequested()
    }

    onTranscriptChanged: {
        if (root.transcript !== "" && root.isTranscribing) {
            field.text = root.transcript
        }
    }
    onContainerOpenChanged: {
        if (!root.containerOpen) {
            _private.stopDictationIfNeeded()
            field.focus = false
            root.fieldFocusReported(false)
        } else if (!root.isTranscribing && root.chatFocused) {
            field.forceActiveFocus()
        }
    }
    // Back in the foreground, the field takes the keyboard back, unless a
    // popup (a sheet, an alert, a viewer) opened meanwhile holds it: the
    // press that brings the window to the front may open one.
    onApplicationStateChanged: {
        if (root.applicationState === Qt.ApplicationActive && root.containerOpen && !root.isTranscribing
                && root.chatFocused && !_private.popupHasTheKeyboard())
            field.forceActiveFocus()
    }
    Component.onDestruction: _private.stopDictationIfNeeded()
    onIsScrollingChanged: if (root.isScrolling && root.isTranscribing) _private.isExpandedSheetPresenting = true

    Connections {
        target: root.multiModalViewModel
        function onToastChanged() {
            const model = root.multiModalViewModel
            if (!model.toastPresented)
                return
            const style = model.toastStyle
            const message = model.toastMessage
            model.toastPresented = false
            if (root.toastPresenter)
                root.toastPresenter.show(style, message)
            root.toastRequested(message, style)
        }
    }

    implicitWidth: 390
    implicitHeight: column.implicitHeight

    Column {
        id: column
        objectName: "orivex_input_column"
        width: parent.width

        Item {
            id: inputRow
            width: column.width
            height: rowContent.height + 2 * Theme.spacing2

            Row {
                id: rowContent
                objectName: "orivex_input_row"
                x: Theme.spacing3
                y: Theme.spacing2
                width: inputRow.width - 2 * Theme.spacing3
                spacing: Theme.spacing3

                // The attachment button's place in the row; the button lies
                // in the field's slot (below), drawn here.
                Item {
                    visible: _private.showMenu
                    width: menu.width
                    height: menu.height
                }

                Item {
                    id: fieldGroup
                    width: rowContent.width - (menu.visible ? menu.width + rowContent.spacing : 0)
                           - (voiceButton.visible ? voiceButton.width + rowContent.spacing : 0)
                    height: Math.max(fieldBox.height, 44)

                    Item {
                        id: fieldBox
                        width: fieldGroup.width - (sendButton.visible ? sendButton.width + Theme.spacing3 : 0)
                        height: Math.max(44, multiModal.visible ? multiModal.height : plainBox.height)

                        Rectangle {
                            id: plainBox
                            objectName: "orivex_plain_input_box"
                            visible: !root.multiModalOn
                            width: parent.width
                            height: Math.max(44, flick.height)
                            radius: Theme.radiusBorder4
                            color: root.isGlassEnabled ? "transparent" : Theme.palette.surface1
                            border.width: root.isGlassEnabled ? 0 : Theme.border1
                            border.color: Theme.palette.surfaceContainer3
                        }

                        // The keyboard's mark on the message box while its
                        // field has the keys from Tab; a tap shows the caret.
                        Rectangle {
                            objectName: "orivex_input_focus_ring"
                            anchors.fill: parent
                            anchors.margins: -3
                            z: 2
                            radius: Theme.radiusBorder4 + 3
                            color: "transparent"
                            border.width: 2
                            border.color: Theme.palette.accent1
                            visible: field.activeFocus && field.ringShown
                        }

                        MultiModalTextField {
                            id: multiModal
                            visible: root.multiModalOn
                            width: parent.width
                            viewModel: root.multiModalViewModel ? root.multiModalViewModel : placeholderModel
                            isGlassEnabled: root.isGlassEnabled
                            onViewerRequested: (kind) => root.viewerRequested(kind)
                            Item {
                                id: multiModalSlot
                                width: parent.width
                                height: flick.height

                                // Left of the field, at the foot of the row,
                                // where the row keeps its place; held here so
                                // that Tab meets the previews above the text
                                // line before it, then the field after it.
                                MultiModalInput {
                                    id: menu
                                    visible: _private.showMenu
                                    x: -(width + rowContent.spacing)
                                    anchors.bottom: parent.bottom
                                    anchors.bottomMargin: (44 - height) / 2
                                    isPDFEnabled: root.multiModalViewModel !== null
                                                  && (root.multiModalViewModel.isPDFFileUploadEnabled
                                                      || root.multiModalViewModel.isAudioUploadEnabled)
                                    delegate: root.multiModalSheetDelegate
                                    isGlassEnabled: root.isGlassEnabled
                                    cameraAuthorization: root.cameraAuthorization
                                    onCameraAccessRequested: root.cameraAccessRequested()
                                    onSettingsRequested: root.settingsRequested()
                                }
                            }
                        }

                        ScrollView {
                            id: flick
                            objectName: "orivex_input_scroll"
                            parent: root.multiModalOn ? multiModalSlot : plainBox
                            width: parent.width
                            height: Math.max(44, Math.min(field.implicitHeight,
                                                          5 * fontMetrics.lineSpacing + field.topPadding
                                                          + field.bottomPadding) + topPadding + bottomPadding)
                            // A scrolling draft is clipped inside the box, clear
                            // of its border, not at the border itself.
                            topPadding: root.isScrolling ? Theme.spacing2 : 0
                            bottomPadding: root.isScrolling ? Theme.spacing2 : 0
                            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                            TextArea {
                                id: field
                                objectName: "marvaneMessage"
                                Accessible.name: Theme.localized("QX_BOT_MESSAGE")
                                placeholderText: Theme.localized("QX_BOT_MESSAGE")
                                placeholderTextColor: Theme.dark ? Theme.hex("#D2D2D2") : Theme.hex("#939393")
                                color: Theme.palette.onSurface1
                                font: Theme.bodyScale2Regular
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                verticalAlignment: TextEdit.AlignVCenter
                                leftPadding: Theme.spacing4
                                rightPadding: Theme.spacing4 + (micButton.visible ? micButton.width - Theme.spacing4 : 0)
                                topPadding: root.isScrolling ? 0 : 10
                                bottomPadding: root.isScrolling ? 0 : 10
                                background: null
                                // Whether the keyboard came by Tab or Shift+Tab
                                // (the box shows its ring).
                                property bool reachedByKeys: false
                                onFocusReasonChanged: {
                                    if (focusReason !== Qt.ActiveWindowFocusReason && focusReason !== Qt.PopupFocusReason)
                                        reachedByKeys = focusReason === Qt.TabFocusReason
                                                        || focusReason === Qt.BacktabFocusReason
                                }
                                // Back from another window or a popup, the ring
                                // shows as the kit's record of the keyboard has
                                // it: as it was held before, but not where a tap
                                // opened or closed the popup.
                                readonly property bool ringShown: focusReason === Qt.ActiveWindowFocusReason
                                                                  || focusReason === Qt.PopupFocusReason
                                                                  ? KeyboardFocus.visual
                                                                  : reachedByKeys && KeyboardFocus.visual
                                // Return adds a line; Ctrl+Return sends. Tab
                                // moves the focus on instead of typing a tab.
                                Keys.onPressed: (event) => {
                                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                            && (event.modifiers & Qt.ControlModifier)) {
                                        event.accepted = true
                                        root.submitInput()
                                    } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                        event.accepted = true
                                        const forward = event.key === Qt.Key_Tab
                                                        && !(event.modifiers & Qt.ShiftModifier)
                                        const next = field.nextItemInFocusChain(forward)
                                        if (next && next !== field)
                                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                    }
                                }
                                onTextChanged: _private.handleInputTextChange(text)
                                onActiveFocusChanged: {
                                    // Focus lost because the window went to the
                                    // background is only suspended: the view
                                    // model keeps it for the return.
                                    if (!activeFocus && Window.window && !Window.active)
                                        return
                                    root.fieldFocusReported(activeFocus)
                                    if (activeFocus) {
                                        _private.stopDictationIfNeeded()
                                        // The list shows its newest row for a
                                        // person putting the keyboard here,
                                        // not for a popup or toast handing it
                                        // back as it closes: the reader's
                                        // place in the list stays.
                                        field.handedBack = field.KeyboardHandBack.running()
                                        if (!field.handedBack)
                                            scrollTimer.restart()
                                    } else {
                                        field.handedBack = false
                                    }
                                }
                                // The keyboard was handed back here: a press
                                // into the field is the person putting it
                                // here, and asks as taking it would have.
                                property bool handedBack: false
                                onPressed: {
                                    if (handedBack) {
                                        handedBack = false
                                        scrollTimer.restart()
                                    }
                                }
                            }
                        }

                        Item {
                            id: micButton
                            objectName: "marvane_mic"
                            Accessible.role: Accessible.Button
                            Accessible.name: root.isAwaitingResponse
                                             ? Theme.localized("QX_ACCESSIBILITY_VOICE_INPUT_DISABLED")
                                             : Theme.localized("QX_ACCESSIBILITY_VOICE_INPUT")
                            Accessible.description: Theme.localized("QX_ACCESSIBILITY_VOICE_INSTRUCTIONS")
                            visible: _private.showMic
                            // While a start is under way it is dimmed and
                            // takes no tap or key (toggleDictation), and keeps
                            // the keyboard it has: a refused start leaves it
                            // there, and the alert it raises gives it back.
                            enabled: !root.isAwaitingResponse
                            opacity: enabled && !_private.isVoiceInputInProgress ? 1 : 0.5
                            // Dictation took its place: the keyboard goes on
                            // to the strip's stop button.
                            onVisibleChanged: {
                                if (!visible && activeFocus && root.isTranscribing)
                                    transcribing.focusStop(KeyboardFocus.visual ? Qt.TabFocusReason
                                                                                : Qt.OtherFocusReason)
                            }
                            anchors.right: parent.right
                            anchors.rightMargin: -4
                            anchors.bottom: parent.bottom
                            width: Theme.iconXSmall + 2 * 22
                            height: 44
                            Icon {
                                anchors.centerIn: parent
                                name: "utility/unmuted"
                                size: Theme.iconXSmall
                                color: Theme.palette.onSurface3
                            }
                            TapHandler { onTapped: root.toggleDictation() }
                            activeFocusOnTab: (visible && enabled) || activeFocus
                            Keys.onSpacePressed: (event) => { event.accepted = true; root.toggleDictation() }
                            Keys.onReturnPressed: (event) => { event.accepted = true; root.toggleDictation() }
                            Keys.onEnterPressed: (event) => { event.accepted = true; root.toggleDictation() }
                            FocusRing { controlRadius: Theme.radiusBorder4 }
                        }
                    }

                    // Before the send button: Tab reaches it at the field's
                    // top line, the send button at its foot.
                    Item {
                        id: expandButton
                        objectName: "marvane_expand"
                        Accessible.role: Accessible.Button
                        Accessible.name: Theme.localized("QX_ACCESSIBILITY_EXPAND_INPUT")
                        visible: root.isScrolling
                        anchors.top: parent.top
                        anchors.topMargin: -10
                        anchors.right: fieldBox.right
                        anchors.rightMargin: -7
                        width: 44
                        height: 44
                        Icon {
                            anchors.centerIn: parent
                            name: "utility/expandalt"
                            size: Theme.iconXSmall
                            color: Theme.palette.onSurface3
                        }
                        TapHandler { onTapped: _private.isExpandedSheetPresenting = !_private.isExpandedSheetPresenting }
                        activeFocusOnTab: visible || activeFocus
                        Keys.onSpacePressed: (event) => {
                            event.accepted = true
                            _private.isExpandedSheetPresenting = !_private.isExpandedSheetPresenting
                        }
                        Keys.onReturnPressed: (event) => {
                            event.accepted = true
                            _private.isExpandedSheetPresenting = !_private.isExpandedSheetPresenting
                        }
                        Keys.onEnterPressed: (event) => {
                            event.accepted = true
                            _private.isExpandedSheetPresenting = !_private.isExpandedSheetPresenting
                        }
                        FocusRing { controlRadius: 22 }
                    }

                    InputSendButton {
                        id: sendButton
                        visible: _private.showSend
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 7
                        awaitingResponse: !_private.canSend
                        onClicked: root.submitInput()
                    }
                }

                // The voice module's entry button: bounces when it appears
                // and when touched; the bars stand still otherwise.
                OrivexAudioBarsButton {
                    id: voiceButton
                    visible: root.enableVoice && !root.isTranscribing
                    anchors.bottom: parent.bottom
                    barConfigurations: [{ height: 6.72, color: Theme.palette.onSurface3 },
                                        { height: 9.6, color: Theme.palette.onSurface3 },
                                        { height: 7.68, color: Theme.palette.onSurface3 }]
                    circleColor: Theme.palette.surfaceContainer3
                    backgroundStyle: "clear"
                    buttonSize: 32
                    showAppearanceAnimation: true
                    showTapAnimation: true
                    showPermanentAnimation: false
                    onClicked: root.startVoiceMode()
                }
            }
        }

        InteractionTranscribing {
            id: transcribing
            visible: root.isTranscribing
            width: column.width
            height: visible ? implicitHeight : 0
            controller: root.controller
            onStopRequested: root.stopTranscriptionRequested()
        }
    }

    FontMetrics {
        id: fontMetrics
        font: Theme.bodyScale2Regular
    }

    OrivexMultiModalViewModel { id: placeholderModel }

    Popup {
        id: sheet
        objectName: "orivex_expanded_sheet"
        parent: Overlay.overlay
        visible: _private.isExpandedSheetPresenting
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        background: Rectangle { color: Theme.palette.surface1 }
        onClosed: _private.isExpandedSheetPresenting = false
        // Built while shown, so the editor takes focus each time it opens.
        contentItem: Loader {
            active: _private.isExpandedSheetPresenting
            sourceComponent: InteractionExpandedSheet {
                inputText: field.text
                isTranscribing: root.isTranscribing
                sendEnabled: _private.canSend
                controller: root.controller
                onStopTranscribingRequested: root.stopTranscriptionRequested()
                onTextEdited: (text) => field.text = text
                onContractRequested: {
                    _private.isExpandedSheetPresenting = false
                    if (!root.isTranscribing)
                        field.forceActiveFocus()
                }
                onSubmitRequested: root.submitInput()
            }
        }
    }

    // The full-screen viewer of the tapped preview; it exists only while shown.
    QtObject {
        id: viewers
        property string kind: ""
    }
    Loader {
        objectName: "attachmentViewerLoader"
        active: viewers.kind !== ""
        sourceComponent: AttachmentViewerCover {
            objectName: "attachmentViewerCover"
            onClosed: viewers.kind = ""
            contentItem: Loader {
                sourceComponent: viewers.kind === "pdf" ? pdfViewer
                               : viewers.kind === "image" ? imageViewer
                               : viewers.kind === "video" ? videoViewer : null
            }
        }
    }
    Component {
        id: pdfViewer
        OrivexPDFViewerScreen {
            objectName: "pendingPdfViewer"
            pdfURL: root.multiModalViewModel ? root.multiModalViewModel.pdf.url : ""
            pdfName: root.multiModalViewModel ? root.multiModalViewModel.pdf.name : ""
            onDismissRequested: viewers.kind = ""
        }
    }
    Component {
        id: imageViewer
        OrivexImageViewerScreen {
            objectName: "pendingImageViewer"
            image: root.multiModalViewModel ? root.multiModalViewModel.image.url : ""
            onDismissRequested: viewers.kind = ""
        }
    }
    Component {
        id: videoViewer
        OrivexVideoViewerScreen {
            objectName: "pendingVideoViewer"
            fileName: root.multiModalViewModel ? root.multiModalViewModel.video.name : ""
            videoData: root.multiModalViewModel ? root.multiModalViewModel.video.bytes : undefined
            onDismissRequested: viewers.kind = ""
        }
    }
}
