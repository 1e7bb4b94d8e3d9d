import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container
import Orivex.Input
import Orivex.Messages

// The chat: the message list, the status rows (typing, queue, system
// messages), the suggested utterances and the input area.
//
// Scrolling: the list follows new content only while the reader is at the
// bottom; a reader who scrolled up (by dragging the list or its scroll bar,
// with the wheel or the keyboard) stays where they are and gets a button
// back to the newest message. A streaming answer grows in its own row.
//
// Suggestions: pulling the list's content down hides them, pushing it up
// shows them again, and so does the next new message.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel
    property ContainerToastHandler toastHandler: null
    property Component inputComponent: null
    // The screen's input actions (submission, chip taps); null sends through
    // the view model directly.
    property ContainerInputActions inputActions: null
    // The camera authorisation the attachment menu checks before "take
    // photo" ("authorized", "denied", "restricted" or "notDetermined") and, for
    // "notDetermined", the request: function(callback(granted)).
    property string cameraAuthorization: "authorized"
    property var requestCameraAccess: null
    // The camera shown full screen for "take photo".
    property Component cameraCaptureComponent: Component { InputCameraCapture {} }
    // Three quick taps on the list open the developer settings.
    property bool enableDebugSettings: false
    // The longest pause between the three taps (ms).
    property int developerTapInterval: Qt.styleHints.mouseDoubleClickInterval

    signal developerSettingsRequested()
    readonly property alias list: messageList
    readonly property bool followsNewest: _private.followBottom
    readonly property bool showsNewest: messageList.atYEnd
    // Suggestions hidden by a drag on the list.
    readonly property bool recommendationsDismissed: _private.dismissRecommendations

    QtObject {
        id: _private
        property bool followBottom: true
        property int developerTaps: 0
        property bool dismissRecommendations: false
        readonly property bool showSuggestions: root.viewModel.inputTextEmpty
                                                && root.viewModel.recommendedUtterances.length > 0
                                                && !dismissRecommendations
                                                && root.viewModel.recommendationsAllowed
        // A drag counts once the pointer has moved this far from the press.
        readonly property real dragMinimumDistance: 10
        // Set once the current drag went beyond dragMinimumDistance.
        property bool dragCounted: false
        // The pointer's vertical travel as the pointer handler saw it before
        // the list took the drag over (from then on the handler sees no moves).
        property real pointerDy: 0
        // While the list drags: the pointer's travel is this plus the
        // list's own travel (contentTravel()).
        property real dragBase: 0
        // The id of the newest conversation row (the conversation-ended row
        // does not count); a new one brings dismissed suggestions back.
        property string lastRowId: ""

        // Rows and the input bar ask for toasts in the theme's ToastStyle
        // order (info, info without icon, error, success, warning); the
        // chat's toast knows success, error and info.
        function showToast(message, style) {
            if (!root.toastHandler)
                return
            root.toastHandler.show(style === ToastStyle.Error ? OrivexContainer.ToastError
                                 : style === ToastStyle.Success ? OrivexContainer.ToastSuccess
                                 : OrivexContainer.ToastInfo, message)
        }
        // How far the arrow keys scroll.
        readonly property real keyScrollStep: 40
        property int settleRounds: 0
        readonly property url kitInputBarUrl: "qrc:/Orivex/Input/OrivexInteractionContent.qml"
        // Asked once: whether the input module is part of the application.
        readonly property bool kitInputBarLinked: {
            const component = Qt.createComponent(kitInputBarUrl, Component.PreferSynchronous)
            const ready = component.status === Component.Ready
            component.destroy()
            return ready
        }
        // Rows measure themselves after they are made, so one jump to the
        // end can land short of it; a few more rounds reach it.
        function keepAtBottom() {
            if (!followBottom)
                return
            messageList.positionViewAtEnd()
            if (!messageList.atYEnd && settleRounds < 5) {
                ++settleRounds
                Qt.callLater(keepAtBottom)
            } else {
                settleRounds = 0
            }
        }

        // dy: the pointer's vertical travel since the press, downwards
        // positive. Content pulled down hides the suggestions, pushed up
        // clears that again.
        function dragMoved(dx, dy) {
            if (!dragCounted && Math.hypot(dx, dy) < dragMinimumDistance)
                return
            dragCounted = true
            dismissRecommendations = dy >= 0
        }

        // How far the content was pulled down, overshoot past the ends
        // included (the content itself stops there, the drag does not).
        function contentTravel() {
            return -(messageList.contentY + messageList.verticalOvershoot)
        }

        function listDragMoved() {
            if (messageList.dragging)
                dragMoved(0, dragBase + contentTravel())
        }

        function currentLastRowId() {
            const rows = root.viewModel.displayMessages
            const last = rows.count - (root.viewModel.showConversationEndedMessage ? 2 : 1)
            return last >= 0 ? rows.idAt(last) : ""
        }

        function noteLastRow() {
            const id = currentLastRowId()
            if (id === lastRowId)
                return
            lastRowId = id
            dismissRecommendations = false
        }

        // A move of the reader's (keyboard): the list follows again only
        // when it ends at the bottom.
        function scrollBy(delta) {
            followBottom = false
            const top = messageList.originY
            const bottom = Math.max(top, messageList.originY + messageList.contentHeight - messageList.height)
            messageList.contentY = Math.max(top, Math.min(bottom, messageList.contentY + delta))
            followBottom = messageList.atYEnd
        }

        function scrollByKey(key) {
            const page = Math.max(keyScrollStep, messageList.height - keyScrollStep)
            switch (key) {
            case Qt.Key_Up:
                scrollBy(-keyScrollStep)
                return true
            case Qt.Key_Down:
                scrollBy(keyScrollStep)
                return true
            case Qt.Key_PageUp:
                scrollBy(-page)
                return true
            case Qt.Key_PageDown:
                scrollBy(page)
                return true
            case Qt.Key_Home:
                followBottom = false
                messageList.positionViewAtBeginning()
                followBottom = messageList.atYEnd
                return true
            case Qt.Key_End:
                followBottom = true
                keepAtBottom()
                return true
            }
            return false
        }
    }

    Connections {
        target: root.viewModel
        function onDisplayMessagesChanged() { _private.noteLastRow() }
    }
    Component.onCompleted: _private.lastRowId = _private.currentLastRowId()

    ListView {
        id: messageList
        objectName: "orivex_message_list"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomStack.top
        clip: true
        model: root.viewModel.displayMessages
        spacing: 0
        // The content stops at the ends, but drags past them are still
        // reported (verticalOvershoot) for the suggestions' drag rule.
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        // Rows are not selectable: the keys scroll the list instead.
        keyNavigationEnabled: false
        activeFocusOnTab: true
        Keys.onPressed: (event) => { event.accepted = _private.scrollByKey(event.key) }
        ScrollBar.vertical: ScrollBar {
            objectName: "orivex_message_scrollbar"
            // Moving the bar is the reader's move: no following while it
            // is held, and afterwards only when it was left at the bottom.
            onPressedChanged: _private.followBottom = pressed ? false : messageList.atYEnd
        }

        header: Item {
            readonly property bool shown: root.viewModel.escalationValue !== undefined
            objectName: "orivex_escalation"
            visible: shown
            width: messageList.width
            height: shown ? escalationRow.implicitHeight + 2 * Theme.spacing2 : 0
            EscalationStatusView {
                id: escalationRow
                visible: parent.shown
                x: Theme.spacing3
                y: Theme.spacing2
                width: parent.width - 2 * Theme.spacing3
                escalation: parent.shown ? root.viewModel.escalationValue : ({ state: StatusRow.Requested })
                showQueueDetails: true
                isCompact: true
            }
        }

        delegate: ChatMessageRow {
            width: messageList.width
            containerViewModel: root.viewModel
            onToastRequested: (message, style) => _private.showToast(message, style)
        }

        // Three taps, each within developerTapInterval of the one before.
        TapHandler {
            enabled: root.enableDebugSettings
            onTapped: {
                _private.developerTaps += 1
                if (_private.developerTaps >= 3) {
                    _private.developerTaps = 0
                    developerTapTimer.stop()
                    root.developerSettingsRequested()
                } else {
                    developerTapTimer.restart()
                }
            }
        }

        // The pointer's travel on the list, watched without taking the
        // drag from the list itself; once the list drags, its own travel
        // continues the measure (listDragMoved).
        PointHandler {
            id: dragWatch
            onTranslationChanged: {
                if (!active || messageList.dragging)
                    return
                _private.pointerDy = translation.y
                _private.dragMoved(translation.x, translation.y)
            }
            onActiveChanged: {
                if (active)
                    _private.pointerDy = 0
                else if (!messageList.dragging)
                    _private.dragCounted = false
            }
        }

        // A reader who moves the list (drag, flick, wheel) decides whether
        // it follows: only a list left at its end keeps following.
        onMovementStarted: _private.followBottom = false
        onMovementEnded: _private.followBottom = messageList.atYEnd
        onFlickEnded: _private.followBottom = messageList.atYEnd
        onDraggingChanged: {
            if (dragging) {
                _private.followBottom = false
                _private.dragBase = _private.pointerDy - _private.contentTravel()
            } else if (!dragWatch.active) {
                _private.dragCounted = false
            }
        }
        onVerticalOvershootChanged: _private.listDragMoved()
        onContentHeightChanged: Qt.callLater(_private.keepAtBottom)
        onCountChanged: Qt.callLater(_private.keepAtBottom)
        onHeightChanged: Qt.callLater(_private.keepAtBottom)
        onContentYChanged: {
            _private.listDragMoved()
            if (_private.followBottom && !moving && !atYEnd)
                Qt.callLater(_private.keepAtBottom)
        }
        // Rows that measure themselves late can leave the end without any
        // move of the list (the content grows under a still contentY).
        onAtYEndChanged: if (_private.followBottom && !moving && !atYEnd) Qt.callLater(_private.keepAtBottom)
    }

    Rectangle {
        id: jumpButton
        objectName: "orivex_jump_to_newest"
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_JUMP_TO_NEWEST")
        Accessible.role: Accessible.Button
        visible: !_private.followBottom && messageList.count > 0 && !messageList.atYEnd
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: bottomStack.top
        anchors.bottomMargin: Theme.spacing3
        width: Theme.sizing9
        height: Theme.sizing9
        radius: width / 2
        color: Theme.palette.surface1
        border.width: Theme.border1
        border.color: Theme.palette.border2
        Icon {
            anchors.centerIn: parent
            name: "utility/jump_to_bottom"
            size: Theme.iconSmall
            color: Theme.palette.onSurface2
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                _private.followBottom = true
                messageList.positionViewAtEnd()
            }
        }
    }

    Column {
        id: bottomStack
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 0

        Column {
            objectName: "orivex_status_rows"
            x: Theme.spacing3
            width: parent.width - 2 * Theme.spacing3
            spacing: Theme.spacing2

            TypingIndicatorView {
                objectName: "orivex_typing_row"
                visible: root.viewModel.typingIndicatorValues.length > 0
                x: -Theme.spacing3
                width: parent.width + 2 * Theme.spacing3
                typingIndicators: root.viewModel.typingIndicatorValues
                showParticipantNames: root.viewModel.showParticipantNames
            }
            EstimatedWaitBanner {
                objectName: "orivex_queue_status"
                visible: root.viewModel.queueStatusMessage !== ""
                x: -Theme.spacing3
                width: parent.width + 2 * Theme.spacing3
                primaryText: root.viewModel.queueStatusMessage
            }
            Repeater {
                model: root.viewModel.temporarySystemMessageIds
                delegate: SystemMessageView {
                    id: systemRow
                    required property string modelData
                    objectName: "orivex_system_message"
                    visible: message.message !== undefined
                    width: parent.width
                    message: root.viewModel.systemMessageValue(modelData)
                    style: StatusRow.Subtle
                    showTimestamp: false
                    isDismissible: true
                    dismissHandler: function (id) { root.viewModel.dismissSystemMessage(id) }
                }
            }
        }

        RecommendedUtterances {
            objectName: "orivex_recommended_utterances"
            width: parent.width
            visible: _private.showSuggestions
            utterances: root.viewModel.recommendedUtterances
            loading: root.viewModel.responseKind === OrivexContainer.Loading
            // Re-read when the tapped map changes.
            isInvoked: {
                const map = root.inputActions ? root.inputActions.utterancesInvoked : undefined
                return function (utterance) { return map !== undefined && map[utterance] === true }
            }
            onChosen: (utterance) => {
                if (root.inputActions)
                    root.inputActions.tapRecommendedUtterance(utterance)
                else
                    root.viewModel.submitRecommendedUtterance(utterance)
            }
        }

        Loader {
            id: inputLoader
            objectName: "orivex_input_area"
            width: parent.width
            active: !root.viewModel.hideInteractionContent
            sourceComponent: root.inputComponent ? root.inputComponent
                           : _private.kitInputBarLinked ? kitInputBar : placeholderInput
        }
    }

    DictationPermissionAlert {
        parent: root
        viewModel: root.viewModel
    }

    // The camera, photo and document pickers the input bar's attachment menu
    // opens; their results go to the view model's attachments.
    MultiModalSheets {
        id: sheets
        objectName: "orivex_multimodal_sheets"
        anchors.fill: parent
        multiModalViewModel: root.viewModel.multiModalViewModel
        cameraCaptureComponent: root.cameraCaptureComponent
    }

    Timer {
        id: developerTapTimer
        objectName: "orivex_developer_tap_timer"
        interval: root.developerTapInterval
        onTriggered: _private.developerTaps = 0
    }

    // The kit's input bar (Orivex.Input) when the application links it.
    Component {
        id: kitInputBar
        Loader {
            objectName: "orivex_kit_input_bar"
            source: _private.kitInputBarUrl
            onLoaded: {
                item.viewModel = root.viewModel
                item.multiModalViewModel = root.viewModel.multiModalViewModel
                item.controller = root.viewModel.interactionController
                item.multiModalSheetDelegate = sheets
                item.containerOpen = Qt.binding(() => root.viewModel.containerOpen)
                item.responseLoading = Qt.binding(() => root.viewModel.responseKind === OrivexContainer.Loading)
                item.isTranscribing = Qt.binding(() => root.viewModel.isTranscribing)
                item.transcript = Qt.binding(() => root.viewModel.transcript)
                item.shouldBlockMicrophone = root.viewModel.shouldBlockMicrophone
                item.startTranscription = (done) => root.viewModel.startTranscriptionForView(done)
                item.stopTranscription = () => root.viewModel.stopTranscription()
                item.enableVoice = root.viewModel.enableVoice
                item.isHumanAgentMode = Qt.binding(() => root.viewModel.isHumanAgentMode)
                item.cameraAuthorization = Qt.binding(() => root.cameraAuthorization)
                item.requestCameraAccess = Qt.binding(() => root.requestCameraAccess)
                item.settingsRequested.connect(() => root.viewModel.openAppSettings())
                item.voiceModeRequested.connect(() => root.viewModel.userInitiatedVoice())
                item.toastRequested.connect((message, style) => _private.showToast(message, style))
                item.userInput.connect(function (input) {
                    if (root.inputActions)
                        root.inputActions.handleUserInput(input)
                    else if (typeof input.textSubmit === "string")
                        root.viewModel.submitUtterance(input.textSubmit)
                })
            }
        }
    }

    Component {
        id: placeholderInput
        PlaceholderInputBar {
            viewModel: root.viewModel
        }
    }
}
