import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container
import Orivex.Input
import Orivex.Messages

// The chat: the message list, the status rows (typing, queue, system
// messages), the suggested utterances and the input area.
//
// Scrolling: the list opens with its newest row at the top; when a new row
// arrives, the row before it is brought to the top so that a question sits
// at the top with its answer growing below it; a row that changes in place
// (a streamed answer) never scrolls the list. The spacer below the last row
// gives it room to reach the top. A reader who moved the list away from the
// newest row (drag, wheel, scroll bar or keys) is not pulled back by a new
// answer and gets a button back to the newest row.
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
    property int developerTapInterval: ContainerStyleHints.mouseDoubleClickInterval
    // The spacer rules of the layered layout: the spacer keeps at least 70
    // (240 while suggestions or the queue status show) and drags only raise it.
    property bool modernSpacerRules: Theme.isGlassEnabled
    // Extra room added below the last row.
    property real transcribingBuffer: 0

    signal developerSettingsRequested()
    readonly property alias list: messageList
    // The reader moved the list away from the newest row.
    readonly property bool readerAway: _private.readerAway
    readonly property real spacerHeight: _private.spacerHeight
    // Suggestions hidden by a drag on the list.
    readonly property bool recommendationsDismissed: root.viewModel.recommendations.dismissed
    // The list shows its newest row at the end of its content.
    readonly property bool showsNewest: messageList.atYEnd

    QtObject {
        id: _private
        property int developerTaps: 0
        readonly property OrivexRecommendationsViewModel recommendations: root.viewModel.recommendations
        readonly property bool showSuggestions: recommendations.showsSuggestions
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

        property real spacerHeight: 0
        // The last row's rule set the spacer last: it follows the list's
        // height too (a bar that grows or shrinks below the list, a window
        // resized). A spacer set by a drag or the bottom-room rule stays
        // until the next row change.
        property bool spacerFollowsRow: false
        // The last row's height the rule last ran with: a row view made
        // again (the list laid out anew) reports the same height without a
        // change of size.
        property real measuredRowHeight: -1
        function lastRowMeasured(height) {
            if (height !== measuredRowHeight)
                lastRowRule(height)
        }
        property bool readerAway: false
        // The last row of the conversation (the conversation-ended row does
        // not count) and its id; a new id scrolls the list.
        property int lastIndex: -1
        property string lastId: ""
        property bool appeared: false

        // Rows and the input bar ask for toasts in the theme's ToastStyle.
        function showToast(message, style) {
            if (root.toastHandler)
                root.toastHandler.show(style, message)
        }
        // How far the arrow keys scroll.
        readonly property real keyScrollStep: 40

        function rows() { return root.viewModel.displayMessages }

        function currentLastIndex() { return root.viewModel.lastConversationRow() }

        // The last row's height, once it has measured itself. Runs when the
        // last row changes or measures itself anew, and when the list's
        // height changes while this rule holds the spacer.
        function lastRowRule(height) {
            let spacer = messageList.height - height - 16 + root.transcribingBuffer
            if (root.modernSpacerRules)
                spacer = Math.max(spacer, 70)
            spacerHeight = spacer
            spacerFollowsRow = true
            measuredRowHeight = height
        }

        function measureLastRow() {
            const item = lastIndex >= 0 ? messageList.itemAtIndex(lastIndex) as ChatListDelegate : null
            if (item)
                lastRowRule(item.rowHeight)
        }

        function bottomRoomRule() {
            if (!root.modernSpacerRules)
                return
            const room = showSuggestions || root.viewModel.status.showsQueueStatus ? 240 : 70
            if (spacerHeight < room) {
                spacerHeight = room
                spacerFollowsRow = false
            }
        }

        // Scrolls row `index` to `mode` (ListView.Beginning, End, Contain);
        // animated: a 0.5 s ease standing in for a critically damped spring.
        function scrollToRow(index, mode, animated) {
            if (index < 0 || index >= messageList.count)
                return
            scrollAnimation.stop()
            if (!animated) {
                messageList.positionViewAtIndex(index, mode)
                return
            }
            const from = messageList.contentY
            messageList.positionViewAtIndex(index, mode)
            const to = messageList.contentY
            messageList.contentY = from
            scrollTarget = index
            scrollMode = mode
            scrollAnimation.from = from
            scrollAnimation.to = to
            scrollAnimation.start()
        }

        // Rows laid out again during the animation move its target: once it
        // ends, the row is placed where it was meant to be.
        property int scrollTarget: -1
        property int scrollMode: ListView.Beginning
        function scrollFinished() {
            if (scrollTarget >= 0 && scrollTarget < messageList.count && !messageList.moving)
                messageList.positionViewAtIndex(scrollTarget, scrollMode)
            scrollTarget = -1
        }

        function lastTop(animated) { scrollToRow(lastIndex, ListView.Beginning, animated) }
        function previousTop(animated) {
            scrollToRow(lastIndex >= 1 ? lastIndex - 1 : lastIndex, ListView.Beginning, animated)
        }

        function rowsChanged() {
            const index = currentLastIndex()
            const rows = _private.rows()
            const id = rows && index >= 0 ? rows.idAt(index) : ""
            lastIndex = index
            if (id === lastId)
                return
            lastId = id
            // A new row ends the settling of the first position.
            appearSettle.stop()
            Qt.callLater(measureLastRow)
            if (!appeared || id === "")
                return
            // The reader's own message always shows; an answer does not pull
            // a reader who scrolled away.
            const own = rows.data(rows.index(index, 0), MessageListModel.KindRole) === MessageRow.UserMessage
            if (readerAway && !own)
                return
            readerAway = false
            Qt.callLater(previousTopAfterLayout)
        }

        function previousTopAfterLayout() {
            measureLastRow()
            previousTop(true)
            recommendations.dismissed = false
        }

        function appear() {
            appeared = true
            lastIndex = currentLastIndex()
            const rows = _private.rows()
            lastId = rows && lastIndex >= 0 ? rows.idAt(lastIndex) : ""
            if (lastIndex < 0)
                return
            // Positioning makes the row; once it measured itself the spacer
            // lets it reach the top. Rows above measure themselves late and
            // move it again: a few more rounds settle it, unless the reader
            // moves the list first.
            messageList.positionViewAtIndex(lastIndex, ListView.Beginning)
            measureLastRow()
            settleRounds = 0
            appearSettle.restart()
        }

        property int settleRounds: 0
        function settleAppear() {
            if (messageList.moving || readerAway || lastIndex < 0)
                return
            const item = messageList.itemAtIndex(lastIndex)
            const placed = item !== null && Math.abs(messageList.contentY - item.y) <= 1
            measureLastRow()
            lastTop(false)
            if ((!placed || settleRounds < 2) && ++settleRounds < 20)
                appearSettle.restart()
        }

        // The newest row is on screen (its bottom edge within the view).
        function newestInView() {
            const item = lastIndex >= 0 ? messageList.itemAtIndex(lastIndex) : null
            if (!item)
                return messageList.count === 0 || messageList.atYEnd
            return item.y + item.height <= messageList.contentY + messageList.height + 1
        }

        function newestPartlyInView() {
            const item = lastIndex >= 0 ? messageList.itemAtIndex(lastIndex) : null
            return item !== null && item.y < messageList.contentY + messageList.height
                   && item.y + item.height > messageList.contentY
        }

        function readerMoved() {
            appearSettle.stop()
            readerAway = !newestInView()
        }

        // dy: the pointer's vertical travel since the press, downwards
        // positive. Content pulled down hides the suggestions, pushed up
        // clears that again; with suggestions shown the drag also sets the
        // spacer (the layered layout's rule only raises it).
        function dragMoved(dx, dy) {
            if (!dragCounted && Math.hypot(dx, dy) < dragMinimumDistance)
                return
            dragCounted = true
            const suggestionsShown = showSuggestions
            recommendations.dismissed = dy >= 0
            if (!suggestionsShown)
                return
            spacerFollowsRow = false
            if (root.modernSpacerRules)
                spacerHeight = Math.max(spacerHeight, dy >= 0 ? 240 : 70)
            else
                spacerHeight = 8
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

        // A move of the reader's (keyboard).
        function scrollBy(delta) {
            scrollAnimation.stop()
            const top = messageList.originY
            const bottom = Math.max(top, messageList.originY + messageList.contentHeight - messageList.height)
            messageList.contentY = Math.max(top, Math.min(bottom, messageList.contentY + delta))
            readerMoved()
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
                messageList.positionViewAtBeginning()
                readerMoved()
                return true
            case Qt.Key_End:
                jumpToNewest()
                return true
            }
            return false
        }

        // Gives the keyboard to the input area's text field (the kit's
        // input bar or a host's own input); returns it, or null.
        function focusInput() {
            const within = (item) => {
                for (let p = item; p; p = p.parent) {
                    if (p === inputLoader)
                        return true
                }
                return false
            }
            let item = inputLoader.nextItemInFocusChain(true)
            for (let i = 0; item && i < 64; ++i) {
                if (within(item) && item.cursorPosition !== undefined && item.insert !== undefined
                        && !item.readOnly && item.visible && item.enabled) {
                    item.forceActiveFocus(Qt.OtherFocusReason)
                    return item
                }
                item = item.nextItemInFocusChain(true)
            }
            return null
        }

        // The keyboard focus left for nowhere (the window's own content
        // item, no item at all) while the window is active, for example
        // after a click on a link in an answer: it goes back to the input.
        function listResized() {
            if (spacerFollowsRow)
                remeasureLater.restart()
        }

        // A control of a row that takes the keyboard (Tab, Shift+Tab) is
        // scrolled into view, so that its focus ring shows.
        function revealFocus() {
            const item = root.Window.activeFocusItem
            if (!item || item === messageList || item === messageList.currentItem)
                return
            let p = item
            while (p && p !== messageList.contentItem)
                p = p.parent
            if (!p)
                return
            const box = item.mapToItem(messageList.contentItem, 0, 0, item.width, item.height)
            const margin = Theme.spacing2
            let y = messageList.contentY
            if (box.y - margin < y)
                y = box.y - margin
            else if (box.y + box.height + margin > y + messageList.height)
                y = box.y + box.height + margin - messageList.height
            else
                return
            scrollAnimation.stop()
            const top = messageList.originY
            const bottom = Math.max(top, messageList.originY + messageList.contentHeight - messageList.height)
            messageList.contentY = Math.max(top, Math.min(bottom, y))
            readerMoved()
        }

        function jumpToNewest() {
            appearSettle.stop()
            readerAway = false
            scrollToRow(lastIndex, ListView.Contain, false)
        }
    }

    Connections {
        target: _private.rows()
        function onRowsInserted() { _private.rowsChanged() }
        function onRowsRemoved() { _private.rowsChanged() }
        function onModelReset() { _private.rowsChanged() }
    }
    Connections {
        target: root.viewModel
        function onDisplayMessagesChanged() {
            // Another conversation's rows: shown like a list that appears.
            _private.lastId = ""
            appearLater.restart()
        }
        function onShowConversationEndedMessageChanged() { _private.rowsChanged() }
        // A request to show the newest row (the input bar after a send):
        // the scroll of a row that just arrived already does.
        function onScrollToBottomChanged() {
            if (!root.viewModel.scrollToBottom)
                return
            _private.readerAway = false
            if (!scrollAnimation.running && !_private.newestPartlyInView())
                _private.jumpToNewest()
        }
        function onScrollToChanged() {
            const id = root.viewModel.scrollTo
            if (id === "")
                return
            const rows = _private.rows()
            _private.scrollToRow(rows ? rows.rowOf(id) : -1, ListView.Beginning, false)
            root.viewModel.scrollTo = ""
        }
        function onIsChatResettingChanged() { _private.scrollToRow(_private.lastIndex, ListView.End, false) }
    }
    Connections {
        target: root.viewModel.status
        function onQueueStatusMessageChanged() { _private.bottomRoomRule() }
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { _private.revealFocus() }
    }

    Connections {
        target: _private
        function onShowSuggestionsChanged() { _private.bottomRoomRule() }
    }
    Component.onCompleted: {
        // Dismissing by a drag lasts as long as this list.
        _private.recommendations.dismissed = false
        appearLater.restart()
    }

    // The list appears once the bindings of this turn have settled.
    Timer {
        id: appearLater
        interval: 0
        onTriggered: _private.appear()
    }

    // Once the layout of a change of the list's height has settled.
    Timer {
        id: remeasureLater
        interval: 0
        // A drag may have taken the spacer over in the meantime.
        onTriggered: if (_private.spacerFollowsRow) _private.measureLastRow()
    }

    Timer {
        id: appearSettle
        interval: 16
        onTriggered: _private.settleAppear()
    }

    NumberAnimation {
        id: scrollAnimation
        target: messageList
        property: "contentY"
        duration: 500
        easing.type: Easing.OutCubic
        onFinished: _private.scrollFinished()
    }

    ListView {
        id: messageList
        objectName: "orivex_message_list"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: jumpStrip.top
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
        // The keys scroll; typed text goes on into the input.
        Keys.onPressed: (event) => {
            if (_private.scrollByKey(event.key)) {
                event.accepted = true
                return
            }
            const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            if (plain && event.text.length > 0 && event.text.charCodeAt(0) >= 0x20) {
                const input = _private.focusInput()
                if (input) {
                    input.insert(input.cursorPosition, event.text)
                    event.accepted = true
                }
            }
        }
        ScrollBar.vertical: ScrollBar {
            objectName: "orivex_message_scrollbar"
            // Moving the bar is the reader's move.
            onPressedChanged: if (!pressed) _private.readerMoved()
        }

        header: Item {
            readonly property bool shown: root.viewModel.status.showsEscalation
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
                escalation: parent.shown ? root.viewModel.status.escalationValue : ({ state: StatusRow.Requested })
                showQueueDetails: true
                isCompact: true
            }
        }

        delegate: ChatListDelegate {
            width: messageList.width
            onToastRequested: (message, style) => _private.showToast(message, style)
            onRowHeightChanged: if (index === _private.lastIndex) _private.lastRowMeasured(rowHeight)
            // A link opened from a row leaves the keyboard with the input:
            // typed text reaches it and Tab goes on from there.
            onLinkOpened: _private.focusInput()
        }

        // Room below the last row so that it can reach the top.
        footer: Item {
            objectName: "orivex_bottom_spacer"
            width: 1
            height: Math.max(0, _private.spacerHeight)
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

        // A reader who moves the list (drag, flick, wheel) may leave the
        // newest row; the list then stays where they put it.
        onMovementStarted: {
            _private.scrollTarget = -1
            scrollAnimation.stop()
        }
        onMovementEnded: _private.readerMoved()
        onDraggingChanged: {
            if (dragging) {
                _private.dragBase = _private.pointerDy - _private.contentTravel()
            } else if (!dragWatch.active) {
                _private.dragCounted = false
            }
        }
        onVerticalOvershootChanged: _private.listDragMoved()
        onContentYChanged: _private.listDragMoved()
        onHeightChanged: _private.listResized()
    }

    // The list's own keyboard focus mark, inside its edges. The list hands
    // its focus on to its current row, which stands for the list here (the
    // rows are not selectable).
    Rectangle {
        objectName: "orivex_message_list_focus"
        anchors.fill: messageList
        color: "transparent"
        border.width: 2
        border.color: Theme.palette.accent1
        visible: messageList.activeFocus && (root.Window.activeFocusItem === messageList
                                             || root.Window.activeFocusItem === messageList.currentItem)
        z: 1
    }

    // The way back to the newest row, in a strip of its own below the list
    // while the reader is away: it never lies over the rows' text. The list
    // gives up that strip at its bottom edge, so nothing the reader sees
    // moves.
    Item {
        id: jumpStrip
        objectName: "orivex_jump_strip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomStack.top
        height: jumpButton.visible ? jumpButton.height + 2 * Theme.spacing2 : 0
    }

    Rectangle {
        id: jumpButton
        objectName: "orivex_jump_to_newest"
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_JUMP_TO_NEWEST")
        Accessible.role: Accessible.Button
        Accessible.onPressAction: _private.jumpToNewest()
        visible: _private.readerAway && messageList.count > 0
        anchors.horizontalCenter: jumpStrip.horizontalCenter
        anchors.verticalCenter: jumpStrip.verticalCenter
        activeFocusOnTab: visible
        Keys.onReturnPressed: (event) => { event.accepted = true; _private.jumpToNewest() }
        Keys.onEnterPressed: (event) => { event.accepted = true; _private.jumpToNewest() }
        Keys.onSpacePressed: (event) => { event.accepted = true; _private.jumpToNewest() }
        FocusRing { controlRadius: jumpButton.radius }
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
            onClicked: _private.jumpToNewest()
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
                visible: root.viewModel.status.showsTypingRow
                x: -Theme.spacing3
                width: parent.width + 2 * Theme.spacing3
                typingIndicators: root.viewModel.status.typingIndicatorValues
                showParticipantNames: root.viewModel.status.showParticipantNames
            }
            EstimatedWaitBanner {
                objectName: "orivex_queue_status"
                visible: root.viewModel.status.showsQueueStatus
                x: -Theme.spacing3
                width: parent.width + 2 * Theme.spacing3
                primaryText: root.viewModel.status.queueStatusMessage
            }
            Repeater {
                model: root.viewModel.status.temporarySystemMessageIds
                delegate: SystemMessageView {
                    id: systemRow
                    required property string modelData
                    objectName: "orivex_system_message"
                    visible: message.message !== undefined
                    width: parent.width
                    message: root.viewModel.status.systemMessageValue(modelData)
                    style: SystemMessageStyle.Subtle
                    showTimestamp: false
                    isDismissible: true
                    dismissHandler: function (id) { root.viewModel.status.dismissSystemMessage(id) }
                }
            }
        }

        RecommendedUtterances {
            objectName: "orivex_recommended_utterances"
            width: parent.width
            visible: _private.showSuggestions
            utterances: root.viewModel.recommendedUtterances
            loading: root.viewModel.response.isLoading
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
            // Page Up and Page Down that the input leaves alone scroll the
            // list, so a reader can look back without leaving the field.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown)
                    event.accepted = _private.scrollByKey(event.key)
            }
            objectName: "orivex_input_area"
            width: parent.width
            active: !root.viewModel.hideInteractionContent
            sourceComponent: root.inputComponent ? root.inputComponent : kitInputBar
        }
    }

    DictationPermissionAlert {
        parent: root
        dictation: root.viewModel.dictation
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

    // The kit's input bar.
    Component {
        id: kitInputBar
        Loader {
            objectName: "orivex_kit_input_bar"
            sourceComponent: OrivexInteractionContent {
                id: inputBar
                chatFocused: root.viewModel.isFocused
                multiModalViewModel: root.viewModel.multiModalViewModel
                controller: root.viewModel.interactionController
                multiModalSheetDelegate: sheets
                containerOpen: root.viewModel.containerOpen
                responseLoading: root.viewModel.response.isLoading
                isTranscribing: root.viewModel.dictation.isTranscribing
                transcript: root.viewModel.dictation.transcript
                shouldBlockMicrophone: root.viewModel.dictation.shouldBlockMicrophone
                onTranscriptionRequested: (request) => {
                    request.accepted = true
                    root.viewModel.dictation.startTranscriptionForView(
                        (error, isAuthError) => request.finish(error, isAuthError))
                }
                onStopTranscriptionRequested: root.viewModel.dictation.stopTranscription()
                enableVoice: root.viewModel.dictation.enableVoice
                isHumanAgentMode: root.viewModel.status.isHumanAgentMode
                cameraAuthorization: root.cameraAuthorization
                onCameraAccessRequested: {
                    if (root.requestCameraAccess)
                        root.requestCameraAccess((granted) => inputBar.answerCameraAccess(granted))
                }
                onSettingsRequested: root.viewModel.dictation.openAppSettings()
                onFieldFocusReported: (focused) => root.viewModel.isFocused = focused
                onTextEmptyReported: (empty) => root.viewModel.recommendations.inputTextEmpty = empty
                onSubmitStarted: (wasTranscribing) => root.viewModel.dictation.wasTranscribingOnSubmit = wasTranscribing
                onSuggestionsDismissed: root.viewModel.recommendedUtterances = []
                onScrollToBottomRequested: root.viewModel.scrollToBottom = true
                onVoiceModeRequested: root.viewModel.userInitiatedVoice()
                onToastRequested: (message, style) => _private.showToast(message, style)
                onUserInput: (input) => {
                    if (root.inputActions)
                        root.inputActions.handleUserInput(input)
                    else if (typeof input.textSubmit === "string")
                        root.viewModel.submitUtterance(input.textSubmit)
                }
            }
        }
    }
}
