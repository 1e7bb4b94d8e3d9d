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
// bottom; a reader who scrolled up stays where they are and gets a button
// back to the newest message. A streaming answer grows in its own row.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel
    property ContainerToastHandler toastHandler: null
    property Component inputComponent: null
    // The screen's input actions (submission, chip taps); null sends through
    // the view model directly.
    property ContainerInputActions inputActions: null
    // Three quick taps on the list open the developer settings.
    property bool enableDebugSettings: false
    // The longest pause between the three taps (ms).
    property int developerTapInterval: Qt.styleHints.mouseDoubleClickInterval

    signal developerSettingsRequested()
    readonly property alias list: messageList
    readonly property bool followsNewest: _private.followBottom
    readonly property bool showsNewest: messageList.atYEnd

    QtObject {
        id: _private
        property bool followBottom: true
        property int developerTaps: 0
        readonly property bool showSuggestions: root.viewModel.inputTextEmpty
                                                && root.viewModel.recommendedUtterances.length > 0
                                                && root.viewModel.recommendationsAllowed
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
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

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

        // A reader who moves the list decides whether it follows: only
        // a list left at its end keeps following.
        onMovementEnded: _private.followBottom = messageList.atYEnd
        onFlickEnded: _private.followBottom = messageList.atYEnd
        onDraggingChanged: if (dragging) _private.followBottom = false
        onContentHeightChanged: Qt.callLater(_private.keepAtBottom)
        onCountChanged: Qt.callLater(_private.keepAtBottom)
        onHeightChanged: Qt.callLater(_private.keepAtBottom)
        onContentYChanged: if (_private.followBottom && !moving && !atYEnd) Qt.callLater(_private.keepAtBottom)
        // Rows that measure themselves late can leave the end without any
        // move of the list (the content grows under a still contentY).
        onAtYEndChanged: if (_private.followBottom && !moving && !atYEnd) Qt.callLater(_private.keepAtBottom)
    }

    Rectangle {
        id: jumpButton
        objectName: "orivex_jump_to_newest"
        Accessible.name: "jump_to_newest"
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
                showParticipantNames: true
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
                item.toastPresenter = root.toastHandler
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
