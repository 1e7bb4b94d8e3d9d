import QtQuick
import Orivex.Theme
import Orivex.Container

// One chat row: the user's bubble, the agent's answer, the stand-by dots, a
// participant notice or the conversation-ended notice. Text from the agent
// and the user is shown as plain text.
Item {
    id: root

    required property string rowId
    required property int kind
    required property string text
    required property bool isUser
    required property bool isStreaming
    required property string progressText
    required property var components
    required property string agentLabel
    required property string participantName
    required property bool participantJoined
    required property string chatStatusTitle
    required property string deliveryStatus
    // The chat's view model: message rows are drawn by the message module's
    // row view when it is linked (its row view model is then found by id).
    property ConversationUIContainerViewModel containerViewModel: null

    // A toast the message module's row asks for (copy confirmations ...).
    signal toastRequested(string message, int style)

    QtObject {
        id: _private
        readonly property QtObject rowViewModel: {
            // Re-read when the row or the message rows change.
            root.text; root.isStreaming
            const vm = root.containerViewModel
            if (!vm || !vm.messageRows || root.kind !== OrivexContainer.Message)
                return null
            vm.messageRows.count
            return vm.rowViewModel(root.rowId)
        }
        // The message module is linked: status rows are drawn with its views.
        readonly property bool rowsLinked: root.containerViewModel !== null && root.containerViewModel.messageRows !== null
        readonly property real margin: Theme.spacing3
        readonly property real maxBubble: Math.min(root.width * 0.78, 560)
        // The answer's text, else the text values of its components.
        readonly property string shownText: {
            if (root.text !== "")
                return root.text
            let parts = []
            for (let i = 0; i < root.components.length; ++i) {
                const value = root.components[i].properties["value"]
                if (typeof value === "string" && value !== "")
                    parts.push(value)
            }
            return parts.join("\n\n")
        }
    }

    objectName: "orivex_row_" + root.rowId
    implicitHeight: content.height + 2 * Theme.spacing2
    height: implicitHeight

    Item {
        id: content
        x: _private.margin
        y: Theme.spacing2
        width: root.width - 2 * _private.margin
        height: loader.item ? loader.item.height : 0

        Loader {
            id: loader
            width: parent.width
            sourceComponent: root.kind === OrivexContainer.StandBy ? (_private.rowsLinked ? inProgressRow : standBy)
                           : root.kind === OrivexContainer.Participant ? (_private.rowsLinked ? participantRow : participant)
                           : root.kind === OrivexContainer.ConversationEnded ? (_private.rowsLinked ? endedRow : ended)
                           : _private.rowViewModel ? messageRow
                           : root.isUser ? userBubble : answer
        }
    }

    Component {
        id: messageRow
        Loader {
            id: rowLoader
            width: parent ? parent.width : 0
            height: item ? item.implicitHeight : 0
            onLoaded: {
                if (item.toastRequested)
                    item.toastRequested.connect(root.toastRequested)
                readListRow()
            }
            Component.onCompleted: setSource("qrc:/Orivex/Messages/ChatListRow.qml", {
                viewModel: _private.rowViewModel,
                kind: root.containerViewModel.rowKind(root.rowId),
                rowId: root.rowId,
                selectedAgentName: root.agentLabel
            })
            // The action-button alignment and style and the selected agent
            // come from the message list's row.
            function readListRow() {
                if (item && item.readListRow && root.containerViewModel)
                    item.readListRow(root.containerViewModel.messageRows, root.rowId)
            }
            Connections {
                target: root.containerViewModel ? root.containerViewModel.messageRows : null
                function onDataChanged() { rowLoader.readListRow() }
            }
        }
    }

    // The message module's views, loaded by URL so that the chat builds
    // without that module. Enum values are the module's: participant role
    // Agent = 1, action Joined = 0 / Left = 1, chat-status style
    // GeneralMessage = 0.
    Component {
        id: participantRow
        Loader {
            objectName: "orivex_participant_row"
            width: parent ? parent.width : 0
            height: item ? item.implicitHeight : 0
            Component.onCompleted: setSource("qrc:/Orivex/Messages/ParticipantStatusView.qml", {
                participant: { participantName: root.participantName, participantRole: 1 },
                action: root.participantJoined ? 0 : 1,
                isCompact: false,
                showRole: true,
                showTimestamp: false,
                showAnimation: false
            })
        }
    }

    Component {
        id: endedRow
        Loader {
            objectName: "orivex_conversation_ended_row"
            width: parent ? parent.width : 0
            height: item ? item.implicitHeight : 0
            Component.onCompleted: setSource("qrc:/Orivex/Messages/ChatStatusComponent.qml", {
                message: root.chatStatusTitle,
                style: 0
            })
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
            Loader {
                source: "qrc:/Orivex/Messages/ResponseAvatar.qml"
            }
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
                Loader {
                    width: parent.width
                    Component.onCompleted: setSource("qrc:/Orivex/Messages/ResponseStatusLine.qml", {
                        status: root.progressText
                    })
                    onLoaded: item.status = Qt.binding(() => root.progressText)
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
                    text: _private.shownText !== "" ? _private.shownText : root.progressText
                    wrapMode: Text.Wrap
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onSurface1
                    textFormat: Text.PlainText
                }
            }
        }
    }

    Component {
        id: standBy
        Rectangle {
            objectName: "orivex_standby_row"
            width: dots.width + 2 * Theme.spacing4
            height: Theme.sizing9
            radius: Theme.radiusBorder4
            color: Theme.palette.surfaceContainer2
            Row {
                id: dots
                anchors.centerIn: parent
                spacing: Theme.spacing1
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        width: Theme.spacing2
                        height: Theme.spacing2
                        radius: width / 2
                        color: Theme.palette.onSurface3
                        SequentialAnimation on opacity {
                            loops: Animation.Infinite
                            PauseAnimation { duration: index * 150 }
                            NumberAnimation { from: 0.3; to: 1; duration: 300 }
                            NumberAnimation { from: 1; to: 0.3; duration: 300 }
                            PauseAnimation { duration: (2 - index) * 150 }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: participant
        Text {
            objectName: "orivex_participant_row"
            width: parent ? parent.width : 0
            horizontalAlignment: Text.AlignHCenter
            text: (root.participantName !== "" ? root.participantName : "•")
                  + (root.participantJoined ? " ＋" : " −")
            font: Theme.bodyScaleNeg1Regular
            color: Theme.palette.onSurface3
            textFormat: Text.PlainText
        }
    }

    Component {
        id: ended
        Item {
            width: parent ? parent.width : 0
            height: notice.height
            Rectangle {
                id: notice
                objectName: "orivex_conversation_ended_row"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(endedText.implicitWidth + 2 * Theme.spacing4, parent.width)
                height: endedText.height + 2 * Theme.spacing2
                radius: height / 2
                color: Theme.palette.surfaceContainer1
                border.width: Theme.border1
                border.color: Theme.palette.border1
                Text {
                    id: endedText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, notice.parent.width - 2 * Theme.spacing4)
                    text: root.chatStatusTitle
                    font: Theme.bodyScaleNeg1Regular
                    color: Theme.palette.onSurface2
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
