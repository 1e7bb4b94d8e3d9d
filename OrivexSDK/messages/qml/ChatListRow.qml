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

        function presentSheets() {
            const viewModel = root.viewModel
            if (!viewModel)
                return
            if (viewModel.presentation.sheetPresented)
                root.SheetPresenter.present(viewAllSheet, { viewModel: viewModel }, viewModel.presentation)
            if (viewModel.feedback.feedbackPresented)
                root.SheetPresenter.present(feedbackSheet, { viewModel: viewModel }, viewModel.feedback)
        }

        function chatStatusChanged() {
            const shown = root.viewModel ? root.viewModel.presentation.shouldShowChatStatus : false
            const was = chatStatusShown
            chatStatusShown = shown
            if (!was && shown && !isAnimating)
                root.startChatStatusAnimation()
        }
    }

    Component.onCompleted: {
        _private.presentSheets()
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

    // The row's sheets, presented while the message's flags ask for them:
    // the view-all sheet (the row's list in full) and the reason form of a
    // dislike. Each exists only while shown (a long list holds many rows);
    // where the row's holder presents sheets (SheetPresenter, the chat's
    // list), the sheet is the holder's and stays while the list lets this
    // row go and makes it again.
    Component {
        id: viewAllSheet
        ViewAllSheet {}
    }
    Component {
        id: feedbackSheet
        FeedbackSheet {}
    }
    Connections {
        target: root.viewModel ? root.viewModel.feedback : null
        function onFeedbackPresentedChanged() { _private.presentSheets() }
    }

    // The row hands its toast to the chat screen and lowers its own flag.
    Connections {
        target: root.viewModel ? root.viewModel.presentation : null
        function onChatStatusChanged() { _private.chatStatusChanged() }
        function onSheetPresentedChanged() { _private.presentSheets() }
        function onToastChanged() {
            const presentation = root.viewModel.presentation
            if (!presentation.toastPresented)
                return
            root.toastRequested(presentation.toastMessage, presentation.toastStyle)
            presentation.toastPresented = false
        }
    }
}
