import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media
import Orivex.Messages
import Orivex.Components as Components

// An agent response: an optional chat-status banner, then the avatar beside
// the agent's name, the response (or its status line while the agent works)
// and the utility row, then the action buttons.
Column {
    id: root

    required property ConversationUIMessageViewModel viewModel
    property string selectedAgentName: ""
    property int buttonAlignment: MessageRow.Leading
    property int buttonStyle: MessageRow.ButtonWithSurface1Background
    property string rowId: ""
    // False: a tapped attachment is only reported (attachmentOpenRequested,
    // "pdf" or "image") and the holder opens it.
    property bool showsAttachmentViewers: true
    // Presents the citations sheet (ResponseContentStack).
    property Components.CitationsSheetPresenter citationsSheetPresenter: null
    readonly property bool pdfViewerOpen: _private.pdfViewer !== null
    readonly property bool imageViewerOpen: _private.imageViewer !== null

    signal attachmentOpenRequested(string kind)
    // A link of the text was opened.
    signal linkOpened()
    // The keyboard leaves the text's links (ResponseText.keyboardLeaving).
    signal keyboardLeaving(var request)

    QtObject {
        id: _private
        // The viewers presented from this row, while they show.
        property QtObject pdfViewer: null
        property QtObject imageViewer: null

        function openPdf() {
            RowSupport.logPdfOpening(root.viewModel)
            if (root.showsAttachmentViewers && pdfViewer === null)
                pdfViewer = present(MessageRow.PdfAttachment)
            root.attachmentOpenRequested("pdf")
        }
        function openImage() {
            if (root.showsAttachmentViewers && imageViewer === null)
                imageViewer = present(MessageRow.ImageAttachment)
            root.attachmentOpenRequested("image")
        }
        function present(kind) {
            return root.SheetPresenter.present(attachmentViewer, { viewModel: root.viewModel, kind: kind })
        }
    }

    readonly property bool processing: root.viewModel !== null
                                       && root.viewModel.loadingState === ContainerState.Processing
    readonly property bool chatStatusOnly: root.viewModel !== null && root.viewModel.presentation.chatStatusOnly
    readonly property string displayAgentName: {
        if (!root.viewModel)
            return ""
        // Re-read when the row's content or the theme changes.
        root.viewModel.content.participantName
        Theme.palette
        return RowSupport.displayAgentNameFor(root.viewModel, root.selectedAgentName, root.hasSelectedAgent)
    }
    // Whether `selectedAgentName` names a chosen agent even when empty.
    property bool hasSelectedAgent: false

    spacing: Theme.spacing2
    objectName: "agentResponse"

    ChatStatusComponent {
        width: root.width
        visible: root.viewModel !== null && root.viewModel.presentation.shouldShowChatStatus
        message: root.viewModel ? root.viewModel.presentation.chatStatusComponentTitle : ""
        style: root.viewModel ? root.viewModel.presentation.chatStatusComponentStyle : MessageRow.GeneralMessage
    }

    Row {
        id: message
        visible: !root.chatStatusOnly
        x: Theme.spacing4
        width: root.width - 2 * Theme.spacing4
        spacing: Theme.spacing3
        topPadding: 2

        OrivexVaelinAvatar {
            isHumanAgent: root.viewModel ? root.viewModel.wasCreatedDuringHumanAgentMode : false
        }

        Column {
            id: responseContent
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

            // A new status line each time the row starts processing, so it
            // starts in its cut form again.
            Loader {
                width: parent.width
                active: root.processing
                visible: active
                sourceComponent: ResponseStatusLine {
                    status: root.viewModel ? root.viewModel.statusText : ""
                }
            }

            Column {
                width: parent.width
                visible: !root.processing
                spacing: Theme.spacing2

                PdfAttachmentCard {
                    width: parent.width
                    visible: root.viewModel !== null && root.viewModel.attachment.showsPdfCard
                    name: root.viewModel ? root.viewModel.attachment.pdfName : ""
                    onTapped: _private.openPdf()
                }
                // Tab reaches it; a tap leaves the keyboard where it is.
                KeyboardButton {
                    id: thumbnail
                    visible: root.viewModel !== null && root.viewModel.attachment.attachmentImageSource !== ""
                    width: 100
                    height: visible ? 100 : 0
                    focusPolicy: Qt.TabFocus
                    focusRadius: 10
                    objectName: "orivex_image"
                    Accessible.name: Theme.localized("QX_IMAGE")
                    onClicked: _private.openImage()
                    Image {
                        anchors.fill: parent
                        source: SessionImages.source(thumbnail.visible
                                                     ? RowSupport.attachmentThumbnail(root.viewModel, 100, 10) : "")
                        fillMode: Image.PreserveAspectFit
                    }
                }
                ResponseText {
                    width: parent.width
                    visible: root.viewModel !== null && root.viewModel.content.hasText
                    viewModel: root.viewModel
                    onLinkActivated: root.linkOpened()
                    onKeyboardLeaving: (request) => root.keyboardLeaving(request)
                }
                ResponseContentStack {
                    width: parent.width
                    viewModel: root.viewModel
                    rowId: root.rowId
                    citationsSheetPresenter: root.citationsSheetPresenter
                }
                Text {
                    visible: root.viewModel !== null && root.viewModel.presentation.showsDeliveryLine
                    text: root.viewModel ? root.viewModel.presentation.utteranceDeliveryTimeStampStr : ""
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
        visible: root.viewModel !== null && root.viewModel.actionButtons.length > 0
        viewModel: root.viewModel
        alignment: root.buttonAlignment
        buttonStyle: root.buttonStyle
    }

    // Full-screen covers of the tapped attachment; they exist only while
    // shown. Where the row's holder presents sheets (SheetPresenter, the
    // chat's list), a cover is the holder's and stays while the list lets
    // this row go.
    Component {
        id: attachmentViewer
        MessageAttachmentViewer {}
    }
    SheetPresenter.onSheetClosed: (sheet) => {
        if (sheet === _private.pdfViewer)
            _private.pdfViewer = null
        else if (sheet === _private.imageViewer)
            _private.imageViewer = null
    }
}
