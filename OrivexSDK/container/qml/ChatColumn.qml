import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container
import Orivex.Input
import Orivex.Messages
import Orivex.Components as Components

// The chat: the message list, the status rows (typing, queue, system
// messages), the suggested utterances and the input area.
//
// The list's scroll rules (following the newest row, the reader away from
// it, the room below the last row, the keys, the drag on the suggestions)
// are ChatScrollRules'; this view composes the list and the rows below it.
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
    readonly property bool readerAway: scroll.readerAway
    // The list scrolls to a row on its own (a new row coming into view).
    readonly property bool scrolling: scroll.scrolling
    readonly property real spacerHeight: scroll.spacerHeight
    // Suggestions hidden by a drag on the list.
    readonly property bool recommendationsDismissed: root.viewModel.recommendations.dismissed
    // The list shows its newest row at the end of its content.
    readonly property bool showsNewest: messageList.atYEnd

    // Gives the keyboard to the input area's text field, for `reason` (a
    // call's when not given); returns it, or null when the input area has
    // none.
    function focusInput(reason) { return _private.focusInput(reason) }

    QtObject {
        id: _private
        property int developerTaps: 0
        // The control of a row that had the keyboard last.
        property Item lastInList: null
        // The item that had the keyboard before it moved, and the control of
        // a row that opened the popup the keyboard is in (a sheet over the
        // chat), or null.
        property Item focusBefore: null
        property Item popupOpener: null
        // The keyboard came into the popup it is in by key.
        property bool popupByKey: false
        // A pointer is down on the list, or was lifted in the event being
        // handled (whose release a tapped control acts on).
        property bool pointerDown: false

        // The keyboard moved to `item`. Returns whether `item` is to be
        // brought into view: not when it is the control of a row that opened
        // the popup the keyboard comes back from. The list goes on scrolling
        // under a popup (a new row brings the question before it to the top):
        // the control takes the keyboard back where it still shows, and the
        // list stays; a control scrolled out of view gives it on to the
        // message field, the list staying with the newest rows. (A control
        // whose row the list let go meanwhile is gone: the keyboard falls to
        // the window; the close of a row's sheet hands it to the message
        // field at once, the chat screen does for other popups.)
        function keyboardMoved(item) {
            // Another window has the keyboard, or a popup closing passes it
            // through the window's root: it comes back where it was.
            if (item === null || item === root.Window.contentItem)
                return false
            const overlay = root.Overlay.overlay
            let back = false
            if (overlay === null || !isInside(item, overlay)) {
                back = popupOpener !== null && item === popupOpener
                popupOpener = null
            } else {
                if (popupOpener === null && focusBefore !== null && isInside(focusBefore, messageList.contentItem))
                    popupOpener = focusBefore
                popupByKey = item.KeyboardFocus.cameByKey()
            }
            focusBefore = item
            if (back && !inListView(item))
                focusInput(item.KeyboardFocus.cameByKey() ? Qt.TabFocusReason : Qt.OtherFocusReason)
            return !back
        }

        // A sheet of a row closed: a keyboard its opener did not take back
        // (the opener went with its row) goes to the message field at once,
        // as it was held in the sheet, so that the next key typed reaches the
        // field. Closed because its message left the conversation shown
        // (`messageLeft`), the keyboard the list or a row took from it goes
        // there too: those rows go. While another window has the keyboard,
        // the same holds for the item this window gives it to when it gets
        // it back.
        function rowSheetClosed(messageLeft) {
            const item = root.KeyboardFocus.windowFocusItem()
            if (item !== null && item !== root.Window.contentItem && item.visible
                    && !isInside(item, root.Overlay.overlay) && !(messageLeft && isInside(item, messageList)))
                return
            if (root.visible)
                focusInput(popupByKey ? Qt.TabFocusReason : Qt.OtherFocusReason)
        }

        // Some of `item`, a control of a row, shows in the list's view.
        function inListView(item) {
            if (!item.visible)
                return false
            const box = item.mapToItem(messageList, 0, 0, item.width, item.height)
            return box.y + box.height > 0 && box.y < messageList.height
                   && box.x + box.width > 0 && box.x < messageList.width
        }

        // Rows and the input bar ask for toasts in the theme's ToastStyle.
        function showToast(message, style) {
            if (root.toastHandler)
                root.toastHandler.show(style, message)
        }

        // Gives the keyboard to the input area's text field (the kit's
        // input bar or a host's own input); returns it, or null.
        function focusInput(reason) {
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
                    item.forceActiveFocus(reason === undefined ? Qt.OtherFocusReason : reason)
                    return item
                }
                item = item.nextItemInFocusChain(true)
            }
            return null
        }

        function isRow(item) {
            return item !== null && item.rowHeight !== undefined && item.rowId !== undefined
                   && item.parent === messageList.contentItem
        }

        // Tab walks the list's children in their order, so the rows that
        // exist are kept in the order of their indexes: a row is made (as it
        // scrolls in, in any order) and placed after the nearest row above it
        // that exists.
        function keepTabOrder(row) {
            if (!isRow(row))
                return
            const items = messageList.contentItem.children
            let above = null
            let below = null
            for (let i = 0; i < items.length; ++i) {
                const other = items[i]
                if (other === row || !isRow(other))
                    continue
                if (other.index < row.index && (above === null || other.index > above.index))
                    above = other
                else if (other.index > row.index && (below === null || other.index < below.index))
                    below = other
            }
            if (above)
                ChatTabOrder.placeAfter(row, above)
            else if (below)
                ChatTabOrder.placeBefore(row, below)
        }

        // The row at `index`, made (and scrolled to) when it does not exist.
        function rowAt(index) {
            return scroll.rowAt(index)
        }

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }

        // The Tab stops of a row in Tab's order (the window's focus chain,
        // which goes from a control into the controls it holds).
        function stopsIn(row) {
            const stops = []
            let stop = row.nextItemInFocusChain(true)
            for (let i = 0; stop && stop !== row && isInside(stop, row) && i < 256; ++i) {
                if (stops.indexOf(stop) >= 0)
                    break
                stops.push(stop)
                stop = stop.nextItemInFocusChain(true)
            }
            return stops
        }

        // The row (its delegate) that holds `item`, or null.
        function rowHolding(item) {
            let p = item
            while (p && p.parent !== messageList.contentItem)
                p = p.parent
            return isRow(p) ? p : null
        }

        // Gives the keyboard to `stop` itself. A stop that is a focus scope
        // (a record card, which holds its more button) would hand it on to
        // the stop inside it that had it last, which Tab reaches on its own
        // turn; that stop lets it go.
        function focusStop(stop, reason) {
            stop.forceActiveFocus(reason)
            for (let i = 0; i < 16; ++i) {
                const active = root.Window.activeFocusItem
                if (!active || active === stop || !isInside(active, stop) || !active.activeFocusOnTab)
                    break
                active.focus = false
            }
        }

        // The first (last) stop of the rows from `index` on (back), made
        // when they do not exist; false when none has one.
        function focusRowsFrom(index, forward) {
            for (let i = index; i >= 0 && i < messageList.count; i += forward ? 1 : -1) {
                const row = rowAt(i)
                const stops = row ? stopsIn(row) : []
                if (stops.length > 0) {
                    focusStop(forward ? stops[0] : stops[stops.length - 1],
                              forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    return true
                }
            }
            return false
        }

        // Tab (forward) or Shift+Tab while the list has the keyboard. The
        // list itself goes into the rows, oldest first; a row's control goes
        // to the next (previous) stop of its row in Tab's order, else to the
        // first (last) stop of the rows after (before) it, whether the list
        // has made those rows yet or not (a tall row keeps its neighbours out
        // of the list's reach); past the last row the keyboard goes on below
        // the list, before the first row to the list. Shift+Tab thus walks
        // every stop Tab does, in reverse.
        function step(item, forward) {
            const row = rowHolding(item)
            if (item === messageList || item === messageList.currentItem || row === null) {
                if (forward && focusRowsFrom(0, true))
                    return
                leave(forward, true)
                return
            }
            const stops = stopsIn(row)
            // The stop the keyboard is on (or in).
            let at = -1
            for (let p = item; p && p !== row && at < 0; p = p.parent)
                at = stops.indexOf(p)
            const next = at + (forward ? 1 : -1)
            if (at >= 0 && next >= 0 && next < stops.length) {
                focusStop(stops[next], forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
            if (!focusRowsFrom(row.index + (forward ? 1 : -1), forward))
                leave(forward, false)
        }

        // The keyboard leaves the rows: forward to the first stop below the
        // list; back to the list itself, or, from the list, to the stop
        // above it.
        function leave(forward, fromList) {
            if (forward) {
                const below = bottomStack.nextItemInFocusChain(true)
                if (below)
                    below.forceActiveFocus(Qt.TabFocusReason)
                return
            }
            if (fromList) {
                const above = messageList.nextItemInFocusChain(false)
                if (above && !isInside(above, messageList))
                    above.forceActiveFocus(Qt.BacktabFocusReason)
                return
            }
            if (messageList.currentItem)
                messageList.currentItem.focus = true
            messageList.forceActiveFocus(Qt.BacktabFocusReason)
            // Without a current row (a conversation that began empty) the
            // list would hand the keyboard straight back to the control that
            // had it; that control lets it go, so the list itself has it.
            for (let i = 0; i < 16; ++i) {
                const active = root.Window.activeFocusItem
                if (!active || active === messageList || active === messageList.currentItem
                        || !isInside(active, messageList))
                    break
                active.focus = false
            }
        }

    }

    ChatScrollRules {
        id: scroll
        list: messageList
        viewModel: root.viewModel
        pointer: dragWatch
        modernSpacerRules: root.modernSpacerRules
        transcribingBuffer: root.transcribingBuffer
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item && item !== messageList && _private.isInside(item, messageList))
                _private.lastInList = item
            if (!_private.keyboardMoved(item))
                return
            // A control that took the keyboard by a tap (one that opens a
            // sheet) is where the reader tapped: the list stays there.
            if (_private.pointerDown) {
                scroll.stay()
                return
            }
            scroll.revealFocus(root.Window.activeFocusItem)
            // A row made for the keyboard just now may still grow as its
            // content lays out; the control is revealed again after that.
            revealAgain.schedule()
        }
    }

    // Tab and Shift+Tab inside the list go row by row in order (see
    // step()). An answer's text takes the keys before these see them: it
    // moves between its links and hands the move on past them
    // (keyboardLeaving on the delegate).
    Shortcut {
        sequences: ["Tab"]
        enabled: messageList.activeFocus
        onActivated: _private.step(root.Window.activeFocusItem, true)
    }
    Shortcut {
        // A window system sends Shift+Tab as Backtab with Shift, which
        // matches more than one of these: that is the same key here.
        sequences: ["Shift+Tab", "Backtab", "Shift+Backtab"]
        enabled: messageList.activeFocus
        onActivated: _private.step(root.Window.activeFocusItem, false)
        onActivatedAmbiguously: _private.step(root.Window.activeFocusItem, false)
    }

    DeferredCall {
        id: revealAgain
        onTriggered: scroll.revealFocus(root.Window.activeFocusItem)
    }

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
        // Rows are not selectable: the keys scroll the list instead, and no
        // row is current, so the list itself (not a row standing for it,
        // which may lie out of view) holds the keyboard when Tab stops at it.
        keyNavigationEnabled: false
        currentIndex: -1
        activeFocusOnTab: true
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_CONVERSATION")
        // The list's focus scope would remember the row control that had the
        // keyboard last and hand the keyboard straight back to it; once the
        // keyboard leaves the list, that control lets go of it (and the rows
        // holding it too), so Tab from above stops at the list.
        // Another window taking the keyboard (a page a link opened) is no
        // such leave: the keyboard comes back to that control.
        onActiveFocusChanged: {
            if (activeFocus || root.Window.activeFocusItem === null)
                return
            for (let p = _private.lastInList; p && p !== messageList; p = p.parent)
                p.focus = false
            _private.lastInList = null
        }
        // The keys scroll (Space and Shift+Space by a page, as Page Down and
        // Page Up); typed text goes on into the input.
        Keys.onPressed: (event) => {
            const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            const key = event.key !== Qt.Key_Space || !plain ? event.key
                      : event.modifiers & Qt.ShiftModifier ? Qt.Key_PageUp : Qt.Key_PageDown
            if (scroll.scrollByKey(key)) {
                event.accepted = true
                return
            }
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
            // Moving the bar is the reader's move, from the press on.
            onPressedChanged: scroll.readerMoved()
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

        // The rows present their sheets through the chat.
        SheetPresenter.presenter: rowSheets

        delegate: ChatListDelegate {
            width: messageList.width
            citationsSheetPresenter: citationsPresenter
            Component.onCompleted: _private.keepTabOrder(this)
            onIndexChanged: _private.keepTabOrder(this)
            onToastRequested: (message, style) => _private.showToast(message, style)
            onRowHeightChanged: scroll.rowMeasured(index, rowHeight)
            // A link opened from a row leaves the keyboard where it was (on
            // the link, when a key opened it); only a keyboard that was
            // nowhere goes to the input, so that typed text is not lost.
            onLinkOpened: {
                const item = root.Window.activeFocusItem
                if (item === null || item === root.Window.contentItem)
                    _private.focusInput()
            }
            // Tab past the links of an answer's text: the text takes every
            // key before the list's shortcuts, so it hands the move here.
            onKeyboardLeaving: (request) => {
                request.accepted = true
                _private.step(root.Window.activeFocusItem, request.forward)
            }
        }

        // Room below the last row so that it can reach the top.
        footer: Item {
            objectName: "orivex_bottom_spacer"
            width: 1
            height: scroll.roomBelow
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
        // drag from the list itself (the scroll rules read it).
        PointHandler {
            id: dragWatch
        }
    }

    // The presses on the list, seen before its rows take them: a watch
    // above them that takes no press itself.
    Item {
        anchors.fill: messageList
        z: 2
        PointHandler {
            id: pressWatch
            onActiveChanged: {
                if (active)
                    _private.pointerDown = true
                else
                    pointerLift.schedule()
            }
        }
    }
    DeferredCall {
        id: pointerLift
        onTriggered: _private.pointerDown = pressWatch.active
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
            visible: root.viewModel.recommendations.showsSuggestions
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
                    event.accepted = scroll.scrollByKey(event.key)
            }
            objectName: "orivex_input_area"
            width: parent.width
            active: !root.viewModel.hideInteractionContent
            sourceComponent: root.inputComponent ? root.inputComponent : kitInputBar
        }
    }

    // The citations sheet of a row: it stays open while the list scrolls
    // and makes its rows anew under it.
    Components.CitationsSheetPresenter {
        id: citationsPresenter
        objectName: "orivex_citations_sheet_presenter"
    }
    Connections {
        target: citationsPresenter.sheet.popup
        function onClosed() { _private.rowSheetClosed(false) }
    }
    // The other sheets, modals and viewers the rows open: they stay open
    // while the list scrolls and makes its rows anew under them, and close
    // (the citations sheet too) once their message leaves the conversation
    // shown.
    SheetPresenter {
        id: rowSheets
        objectName: "orivex_row_sheet_presenter"
        model: root.viewModel.displayMessages
        ownerRole: "viewModel"
        onSheetClosed: _private.rowSheetClosed(false)
        onSheetDismissed: _private.rowSheetClosed(true)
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
