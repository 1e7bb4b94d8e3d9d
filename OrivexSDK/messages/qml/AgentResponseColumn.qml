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
    readonly property bool pdfViewerOpen: _private.showPDFFullScreen
    readonly property bool imageViewerOpen: _private.showAttachmentFullScreen

    signal attachmentOpenRequested(string kind)
    // A link of the text was opened.
    signal linkOpened()
    // The keyboard leaves the text's links (ResponseText.keyboardLeaving).
    signal keyboardLeaving(var request)

    QtObject {
        id: _private
        property bool showPDFFullScreen: false
        property bool showAttachmentFullScreen: false

        function openPdf() {
            RowSupport.logPdfOpening(root.viewModel)
            if (root.showsAttachmentViewers)
                showPDFFullScreen = !showPDFFullScreen
            root.attachmentOpenRequested("pdf")
        }
        function openImage() {
            if (root.showsAttachmentViewers)
                showAttachmentFullScreen = !showAttachmentFullScreen
            root.attachmentOpenRequested("image")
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

    // Full-screen covers of the tapped attachment, from the media module;
    // they exist only while shown.
    Loader {
        active: _private.showPDFFullScreen
        sourceComponent: AttachmentViewerCover {
            objectName: "pdfViewerCover"
            onClosed: _private.showPDFFullScreen = false
            contentItem: OrivexPDFViewerScreen {
                pdfName: root.viewModel ? root.viewModel.attachment.pdfName : ""
                pdfData: RowSupport.attachmentBytes(root.viewModel)
                onDismissRequested: _private.showPDFFullScreen = false
            }
        }
    }
    Loader {
        active: _private.showAttachmentFullScreen
        sourceComponent: AttachmentViewerCover {
            objectName: "imageViewerCover"
            onClosed: _private.showAttachmentFullScreen = false
            contentItem: OrivexImageViewerScreen {
                image: root.viewModel ? root.viewModel.attachment.attachmentImageSource : ""
                onDismissRequested: _private.showAttachmentFullScreen = false
            }
        }
    }
}
