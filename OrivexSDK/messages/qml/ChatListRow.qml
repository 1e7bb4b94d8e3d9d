import QtQuick
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Components as Components

// One row of the chat list, chosen by its kind: a view of its own (status
// rows of the chat screen), the user's message or an agent response. Made by
// the list's delegate with the model's roles.
Item {
    id: root

    required property ConversationUIMessageViewModel viewModel
    required property int kind
    property string rowId: ""
    property string selectedAgentName: ""
    // Whether `selectedAgentName` names a chosen agent even when empty.
    property bool hasSelectedAgent: false
    property int buttonAlignment: MessageRow.Leading
    property int buttonStyle: MessageRow.ButtonWithSurface1Background

    // A toast the row asks for: the chat screen shows it.
    signal toastRequested(string message, int style)
    // A tapped attachment of an agent response, when no viewer is shown here
    // (showsAttachmentViewers false): the chat screen opens it.
    signal attachmentOpenRequested(string kind)
    // A link of the answer's text was opened.
    signal linkOpened()
    // The keyboard leaves the links of the answer's text: the list takes the
    // move by setting request.accepted (ResponseText.keyboardLeaving).
    signal keyboardLeaving(var request)

    // Whether tapped attachments open the media viewers over the window.
    property bool showsAttachmentViewers: true
    // Presents the citations sheet of an agent response where the row may go
    // while it is open (a list's row); null: the response does.
    property Components.CitationsSheetPresenter citationsSheetPresenter: null

    // The roll of an agent response when a chat-status banner arrives: the
    // content fades out moving 50 up, jumps 20 below its place and springs
    // back while it fades in. A banner during the roll starts no second one.
    enum AnimationPhase { Idle, RollingUpOld, RollingInNew }
    readonly property bool isAnimating: _private.isAnimating
    readonly property int animationPhase: _private.animationPhase
    readonly property real contentViewOpacity: _private.contentViewOpacity

    function startChatStatusAnimation() {
        if (_private.isAnimating)
            return
        _private.isAnimating = true
        _private.contentViewOpacity = 0
        _private.animationPhase = ChatListRow.RollingUpOld
        rollUp.restart()
        rollInDelay.restart()
    }

    implicitWidth: 390
    implicitHeight: loader.implicitHeight
    objectName: "chatListRow"
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_CHAT_MESSAGE")

    QtObject {
        id: _private
        property bool isAnimating: false
        property int animationPhase: ChatListRow.Idle
        property real contentViewOpacity: 1
        property real offset: 0
        property bool chatStatusShown: false

        function chatStatusChanged() {
            const shown = root.viewModel ? root.viewModel.presentation.shouldShowChatStatus : false
            const was = chatStatusShown
            chatStatusShown = shown
            if (!was && shown && !isAnimating)
                root.startChatStatusAnimation()
        }
    }

    Component.onCompleted: {
        _private.chatStatusShown = root.viewModel ? root.viewModel.presentation.shouldShowChatStatus : false
        if (_private.chatStatusShown && !_private.isAnimating)
            root.startChatStatusAnimation()
    }

    NumberAnimation {
        id: rollUp
        target: _private
        property: "offset"
        to: -50
        duration: 250
        easing.type: Easing.OutQuad
    }
    Timer {
        id: rollInDelay
        interval: 250
        onTriggered: {
            rollUp.stop()
            _private.animationPhase = ChatListRow.RollingInNew
            _private.offset = 20
            _private.animationPhase = ChatListRow.Idle
            rollIn.restart()
            settle.restart()
        }
    }
    // Stands in for a spring of 0.6 s response and 0.8 damping.
    ParallelAnimation {
        id: rollIn
        NumberAnimation {
            target: _private
            property: "offset"
            to: 0
            duration: 600
            easing.type: Easing.OutBack
            easing.overshoot: 0.6
        }
        NumberAnimation {
            target: _private
            property: "contentViewOpacity"
            to: 1
            duration: 600
            easing.type: Easing.OutCubic
        }
    }
    Timer {
        id: settle
        interval: 300
        onTriggered: _private.isAnimating = false
    }

    Loader {
        id: loader
        width: root.width
        clip: root.kind === MessageRow.AgentResponse && _private.isAnimating
        opacity: root.kind === MessageRow.AgentResponse ? _private.contentViewOpacity : 1
        transform: Translate { y: root.kind === MessageRow.AgentResponse ? _private.offset : 0 }
        sourceComponent: root.kind === MessageRow.CustomView ? customView
                         : root.kind === MessageRow.UserMessage ? userMessage : agentResponse
    }

    Component {
        id: customView
        MessageComponents {
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            viewModel: root.viewModel
        }
    }
    Component {
        id: userMessage
        UserMessageBubble { viewModel: root.viewModel }
    }
    Component {
        id: agentResponse
        AgentResponseColumn {
            viewModel: root.viewModel
            selectedAgentName: root.selectedAgentName
            hasSelectedAgent: root.hasSelectedAgent
            buttonAlignment: root.buttonAlignment
            buttonStyle: root.buttonStyle
            rowId: root.rowId
            showsAttachmentViewers: root.showsAttachmentViewers
            citationsSheetPresenter: root.citationsSheetPresenter
            onAttachmentOpenRequested: kind => root.attachmentOpenRequested(kind)
            onLinkOpened: root.linkOpened()
            onKeyboardLeaving: (request) => root.keyboardLeaving(request)
        }
    }

    // The sheets exist only while shown (a long list holds many rows).
    // The view-all sheet: the row's list in full under the modal's title.
    Loader {
        active: root.viewModel ? root.viewModel.presentation.sheetPresented : false
        sourceComponent: DynamicHeightSheet {
            id: viewAllSheet
            objectName: "viewAllSheet"
            minHeight: 40
            isPresented: true
            onIsPresentedChanged: if (!isPresented && root.viewModel)
                                      root.viewModel.presentation.sheetPresented = false
            OrivexModal {
                id: modal
                width: parent ? parent.width : 0
                objectName: "marvane_view_all"
                Accessible.name: Theme.localized("QX_VIEW_ALL")
                title: root.viewModel ? root.viewModel.presentation.viewAllTitle : ""
                onDismissRequested: root.viewModel.presentation.sheetPresented = false
                Rectangle {
                    width: modal.width
                    implicitHeight: sheetContent.implicitHeight + 16
                    height: implicitHeight
                    color: Theme.palette.surface1
                    Loader {
                        id: sheetContent
                        objectName: "viewAllContent"
                        x: 16
                        width: parent.width - 32
                        sourceComponent: root.viewModel && root.viewModel.formData
                                         ? root.viewModel.formData.contentForSheet : null
                    }
                }
            }
        }
    }

    // The reason form of a dislike; every opening starts with an empty form.
    Loader {
        active: root.viewModel ? root.viewModel.feedback.feedbackPresented : false
        sourceComponent: CompatibleSheet {
            id: feedbackSheet
            objectName: "feedbackSheet"
            estimatedHeight: 0
            backgroundColor: Theme.palette.surface1
            isPresented: true
            onIsPresentedChanged: if (!isPresented && root.viewModel)
                                      root.viewModel.feedback.feedbackPresented = false
            OrivexFeedback {
                objectName: "feedbackForm"
                width: parent ? parent.width : 0
                onSubmitted: properties => root.viewModel.submitNegativeFeedback(properties.selectedTags,
                                                                                 properties.feedbackText)
                onCloseRequested: root.viewModel.feedback.feedbackPresented = false
            }
        }
    }

    // The row hands its toast to the chat screen and lowers its own flag.
    Connections {
        target: root.viewModel ? root.viewModel.presentation : null
        function onChatStatusChanged() { _private.chatStatusChanged() }
        function onToastChanged() {
            const presentation = root.viewModel.presentation
            if (!presentation.toastPresented)
                return
            root.toastRequested(presentation.toastMessage, presentation.toastStyle)
            presentation.toastPresented = false
        }
    }
}
