import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages

// The row a card shows: the chat's own row of a message (the message
// module's row view over the row's view model), the stand-by row, a
// participant notice or the conversation-ended notice; rows without a view
// model fall back to plain bubbles. Text from the agent and the user is shown
// as plain text.
Item {
    id: root

    required property string rowId
    required property int kind
    required property string text
    required property bool isUser
    required property bool isStreaming
    required property string progressText
    // The answer's text, else the text values of its components.
    required property string shownText
    required property string agentLabel
    required property string participantName
    required property bool participantJoined
    required property string chatStatusTitle
    required property string deliveryStatus
    required property ConversationUIMessageViewModel viewModel
    required property int rowKind

    // A toast the message module's row asks for (copy confirmations ...).
    signal toastRequested(string message, int style)

    QtObject {
        id: _private
        readonly property ConversationUIMessageViewModel rowViewModel: root.kind === OrivexContainer.Message
                                                                         ? root.viewModel : null
        readonly property real margin: Theme.spacing3
        readonly property real maxBubble: Math.min(root.width * 0.78, 560)
    }

    objectName: "orivex_row_" + root.rowId
    implicitHeight: content.height + 2 * Theme.spacing2
    height: implicitHeight

    Item {
        id: content
        x: _private.margin
        y: Theme.spacing2
        width: root.width - 2 * _private.margin
        height: loader.loaded ? loader.loaded.height : 0

        Loader {
            id: loader
            readonly property Item loaded: item as Item
            width: parent.width
            sourceComponent: root.kind === OrivexContainer.StandBy ? inProgressRow
                           : root.kind === OrivexContainer.Participant ? participantRow
                           : root.kind === OrivexContainer.ConversationEnded ? endedRow
                           : _private.rowViewModel ? messageRow
                           : root.isUser ? userBubble : answer
        }
    }

    Component {
        id: messageRow
        ChatListRow {
            width: parent ? parent.width : 0
            viewModel: _private.rowViewModel
            kind: root.rowKind
            rowId: root.rowId
            selectedAgentName: root.agentLabel
            hasSelectedAgent: root.agentLabel !== ""
            onToastRequested: (message, style) => root.toastRequested(message, style)
        }
    }

    Component {
        id: participantRow
        ParticipantStatusView {
            width: parent ? parent.width : 0
            participant: ({ participantName: root.participantName, participantRole: StatusRow.Agent })
            action: root.participantJoined ? StatusRow.Joined : StatusRow.Left
            isCompact: false
            showRole: true
            showTimestamp: false
            showAnimation: false
        }
    }

    Component {
        id: endedRow
        ChatStatusComponent {
            width: parent ? parent.width : 0
            message: root.chatStatusTitle
            style: MessageRow.GeneralMessage
        }
    }

    // The response in progress: the agent's avatar and name over the status
    // line of what it is doing.
    Component {
        id: inProgressRow
        Row {
            objectName: "orivex_standby_row"
            width: parent ? parent.width : 0
            spacing: Theme.spacing3
            topPadding: 2
            leftPadding: Theme.spacing4
            rightPadding: Theme.spacing4
            OrivexVaelinAvatar {}
            Column {
                width: parent.width - parent.leftPadding - parent.rightPadding - 32 - parent.spacing
                spacing: 10
                Text {
                    width: parent.width
                    objectName: "marvane_name"
                    text: root.agentLabel !== "" ? root.agentLabel : Theme.localized("QX_BOT_NAME")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.onSurface1
                    font.family: Theme.bodyScale2Semibold.family
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                ResponseStatusLine {
                    width: parent.width
                    status: root.progressText
                }
            }
        }
    }

    Component {
        id: userBubble
        Item {
            width: parent ? parent.width : 0
            height: bubble.height + (delivery.visible ? delivery.height + Theme.spacing1 : 0)
            Rectangle {
                id: bubble
                objectName: "orivex_user_bubble"
                anchors.right: parent.right
                width: Math.min(userText.implicitWidth, _private.maxBubble - 2 * Theme.spacing4) + 2 * Theme.spacing4
                height: userText.height + 2 * Theme.spacing3
                radius: Theme.radiusBorder4
                color: Theme.palette.accent1
                Text {
                    id: userText
                    x: Theme.spacing4
                    y: Theme.spacing3
                    width: Math.min(implicitWidth, _private.maxBubble - 2 * Theme.spacing4)
                    text: root.text
                    wrapMode: Text.Wrap
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onAccent1
                    textFormat: Text.PlainText
                }
            }
            Text {
                id: delivery
                anchors.right: parent.right
                anchors.top: bubble.bottom
                anchors.topMargin: Theme.spacing1
                visible: root.deliveryStatus !== ""
                text: root.deliveryStatus
                font: Theme.bodyScaleNeg2Regular
                color: Theme.palette.onSurface3
                textFormat: Text.PlainText
            }
        }
    }

    Component {
        id: answer
        Column {
            width: parent ? parent.width : 0
            spacing: Theme.spacing1
            Row {
                spacing: Theme.spacing2
                Rectangle {
                    width: Theme.sizing7
                    height: Theme.sizing7
                    radius: width / 2
                    color: Theme.palette.surfaceContainer2
                    border.width: Theme.border1
                    border.color: Theme.palette.border1
                    Icon {
                        anchors.centerIn: parent
                        name: "utility/magicwand"
                        size: Theme.iconXSmall
                        color: Theme.palette.accent1
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.agentLabel !== "" ? root.agentLabel : Theme.localized("QX_ORIVEX")
                    font: Theme.bodyScaleNeg1Semibold
                    color: Theme.palette.onSurface2
                    textFormat: Text.PlainText
                }
            }
            Rectangle {
                objectName: "orivex_answer_bubble"
                width: Math.min(answerText.implicitWidth, _private.maxBubble - 2 * Theme.spacing4) + 2 * Theme.spacing4
                height: answerText.height + 2 * Theme.spacing3
                radius: Theme.radiusBorder4
                color: Theme.palette.surfaceContainer2
                Text {
                    id: answerText
                    x: Theme.spacing4
                    y: Theme.spacing3
                    width: Math.min(implicitWidth, _private.maxBubble - 2 * Theme.spacing4)
                    text: root.shownText !== "" ? root.shownText : root.progressText
                    wrapMode: Text.Wrap
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onSurface1
                    textFormat: Text.PlainText
                }
            }
        }
    }

}
