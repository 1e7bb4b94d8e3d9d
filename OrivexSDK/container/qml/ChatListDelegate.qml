import QtQuick
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Components as Components

// One row of the chat list, chosen by the list's row kind: the message
// module's row (the user's message, an agent response, a view of its own), a
// participant notice or the conversation-ended notice. Each row has 8 above
// and below and 12 at the sides; `rowHeight` is the row's own height,
// without that padding. A submitted pre-chat form draws nothing (the options
// show it).
Item {
    id: root

    required property int index
    required property string rowId
    required property int kind
    required property ConversationUIMessageViewModel viewModel
    required property string selectedAgentName
    required property bool hasSelectedAgent
    required property int buttonAlignment
    required property int buttonStyle
    required property var participant
    required property int participantAction
    // Presents the citations sheets of the rows, which outlive this row.
    property Components.CitationsSheetPresenter citationsSheetPresenter: null

    readonly property bool hidden: root.viewModel !== null && root.viewModel.isPreChatForm
                                   && root.viewModel.formData !== null
                                   && root.viewModel.formData.isPreChatFormSubmitted
    readonly property real rowHeight: root.hidden || !loader.loaded ? 0 : loader.loaded.implicitHeight

    // The row's height with its padding at its current rowHeight, which
    // it takes before its own height follows.
    function paddedHeight(): real {
        return root.hidden ? 0 : root.rowHeight + 2 * Theme.spacing2
    }

    // A toast the row asks for (copy confirmations ...).
    signal toastRequested(string message, int style)
    // A link of the row was opened.
    signal linkOpened()
    // The keyboard leaves the links of the row's text (ChatListRow).
    signal keyboardLeaving(var request)

    objectName: "orivex_row_" + root.rowId
    // The sheets the row opens belong to its message: they close once it
    // leaves the conversation shown, not when this delegate goes.
    SheetPresenter.owner: root.viewModel
    visible: !root.hidden
    implicitHeight: root.paddedHeight()
    height: implicitHeight

    Loader {
        id: loader
        x: Theme.spacing3
        y: Theme.spacing2
        width: root.width - 2 * Theme.spacing3
        readonly property Item loaded: item as Item
        height: loaded ? loaded.implicitHeight : 0
        active: !root.hidden
        sourceComponent: root.kind === MessageRow.Participant ? participantRow
                       : root.kind === MessageRow.ConversationEnded ? endedRow
                       : messageRow
    }

    Component {
        id: messageRow
        ChatListRow {
            width: loader.width
            viewModel: root.viewModel
            kind: root.kind
            rowId: root.rowId
            selectedAgentName: root.selectedAgentName
            hasSelectedAgent: root.hasSelectedAgent
            buttonAlignment: root.buttonAlignment
            buttonStyle: root.buttonStyle
            citationsSheetPresenter: root.citationsSheetPresenter
            onToastRequested: (message, style) => root.toastRequested(message, style)
            onLinkOpened: root.linkOpened()
            onKeyboardLeaving: (request) => root.keyboardLeaving(request)
        }
    }

    Component {
        id: participantRow
        ParticipantStatusView {
            width: loader.width
            participant: root.participant
            action: root.participantAction
            isCompact: false
            showRole: true
            showTimestamp: false
            showAnimation: false
        }
    }

    Component {
        id: endedRow
        ChatStatusComponent {
            width: loader.width
            message: root.viewModel ? root.viewModel.presentation.chatStatusComponentTitle : ""
            style: root.viewModel ? root.viewModel.presentation.chatStatusComponentStyle : MessageRow.GeneralMessage
        }
    }
}
