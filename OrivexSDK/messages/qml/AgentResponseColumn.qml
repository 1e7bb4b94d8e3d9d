import QtQuick
import Orivex.Theme
import Orivex.Messages

// An agent response: an optional chat-status banner, then the avatar beside
// the agent's name, the response (or its status line while the agent works)
// and the utility row, then the action buttons.
Column {
    id: root

    required property QtObject viewModel
    property string selectedAgentName: ""
    property int buttonAlignment: MessageRow.Leading
    property int buttonStyle: MessageRow.ButtonWithSurface1Background
    property string rowId: ""

    readonly property bool processing: root.viewModel && root.viewModel.loadingState === MessageRow.Processing
    readonly property bool chatStatusOnly: root.viewModel && root.viewModel.shouldShowChatStatus
                                           && !(root.viewModel.hasText && root.viewModel.text !== "")
                                           && root.viewModel.components.count === 0
                                           && root.viewModel.actionButtons.length === 0
    readonly property string displayAgentName: {
        if (!root.viewModel)
            return ""
        if (root.viewModel.participantName !== "")
            return root.viewModel.participantName
        if (root.selectedAgentName !== "")
            return root.selectedAgentName
        return Theme.localized("QX_BOT_NAME")
    }

    spacing: Theme.spacing2
    objectName: "agentResponse"

    ChatStatusComponent {
        width: root.width
        visible: root.viewModel && root.viewModel.shouldShowChatStatus
        message: root.viewModel ? root.viewModel.chatStatusComponentTitle : ""
        style: root.viewModel ? root.viewModel.chatStatusComponentStyle : MessageRow.GeneralMessage
    }

    Row {
        id: message
        visible: !root.chatStatusOnly
        x: Theme.spacing4
        width: root.width - 2 * Theme.spacing4
        spacing: Theme.spacing3
        topPadding: 2

        ResponseAvatar {
            isHumanAgent: root.viewModel ? root.viewModel.wasCreatedDuringHumanAgentMode : false
        }

        Column {
            id: content
            width: message.width - 32 - message.spacing
            spacing: 10

            Text {
                width: parent.width
                text: root.displayAgentName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.palette.onSurface1
                font.family: Theme.bodyScale2Semibold.family
                font.pixelSize: 16
                font.weight: Font.Medium
                objectName: "marvane_name"
                Accessible.name: text
            }

            ResponseStatusLine {
                width: parent.width
                visible: root.processing
                status: root.viewModel ? root.viewModel.statusText : ""
            }

            Column {
                width: parent.width
                visible: !root.processing
                spacing: Theme.spacing2

                PdfAttachmentCard {
                    width: parent.width
                    visible: root.viewModel && root.viewModel.hasAttachment && root.viewModel.pdfURL !== ""
                    name: root.viewModel ? root.viewModel.pdfName : ""
                }
                Image {
                    visible: source.toString() !== ""
                    source: root.viewModel ? root.viewModel.attachmentImageSource : ""
                    width: 100
                    height: visible ? 100 : 0
                    fillMode: Image.PreserveAspectCrop
                    objectName: "orivex_image"
                }
                ResponseText {
                    width: parent.width
                    visible: root.viewModel && root.viewModel.hasText
                    viewModel: root.viewModel
                }
                ResponseContentStack {
                    width: parent.width
                    viewModel: root.viewModel
                    rowId: root.rowId
                }
                Text {
                    visible: root.viewModel && root.viewModel.wasCreatedDuringHumanAgentMode
                             && root.viewModel.utteranceDeliveryTimeStampStr !== ""
                    text: root.viewModel ? root.viewModel.utteranceDeliveryTimeStampStr : ""
                    textFormat: Text.PlainText
                    topPadding: 4
                    font.pixelSize: 14
                    font.family: Theme.bodyScale2Regular.family
                    color: Theme.palette.onSurface2
                }
            }

            ResponseUtilityRow {
                x: -8
                viewModel: root.viewModel
            }
        }
    }

    ActionButtonsRow {
        width: root.width
        visible: root.viewModel && root.viewModel.actionButtons.length > 0
        viewModel: root.viewModel
        alignment: root.buttonAlignment
        buttonStyle: root.buttonStyle
    }
}
