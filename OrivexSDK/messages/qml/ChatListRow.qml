import QtQuick
import Orivex.Theme
import Orivex.Messages

// One row of the chat list, chosen by its kind: a view of its own (status
// rows of the chat screen), the user's message or an agent response. Made by
// the list's delegate with the model's roles.
Item {
    id: root

    required property QtObject viewModel
    required property int kind
    property string rowId: ""
    property string selectedAgentName: ""
    property int buttonAlignment: MessageRow.Leading
    property int buttonStyle: MessageRow.ButtonWithSurface1Background

    // A toast the row asks for: the chat screen shows it.
    signal toastRequested(string message, int style)

    implicitWidth: 390
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    objectName: "chatListRow"
    Accessible.name: "marvane_response"

    Loader {
        id: loader
        width: root.width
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
            buttonAlignment: root.buttonAlignment
            buttonStyle: root.buttonStyle
            rowId: root.rowId
        }
    }

    // The row hands its toast to the chat screen and lowers its own flag.
    Connections {
        target: root.viewModel
        function onToastChanged() {
            if (!root.viewModel.toastPresented)
                return
            root.toastRequested(root.viewModel.toastMessage, root.viewModel.toastStyle)
            root.viewModel.toastPresented = false
        }
    }
}
