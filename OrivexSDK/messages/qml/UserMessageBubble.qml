import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media
import Orivex.Messages

// The user's side of a row, against the trailing edge: the preview of the
// sent attachment (audio tile, PDF card, image or video thumbnail), the text
// bubble and the delivery line. A tapped image, video or PDF opens full
// screen over the window; Tab reaches each of them, and Return, Enter or
// Space opens it as a tap does. A tap leaves the keyboard where it is (the
// chat's input keeps it); a viewer opened from the keyboard gives it back to
// its tile when it closes.
Column {
    id: root

    required property ConversationUIMessageViewModel viewModel

    readonly property bool hasText: root.viewModel !== null && root.viewModel.content.showsText
    // One kind per message (see MessageAttachmentViewModel::kind).
    readonly property int previewKind: root.viewModel ? root.viewModel.attachment.kind : MessageRow.NoAttachment
    // The delivery line belongs to messages sent while a human agent was
    // connected; the AI agent's side of a chat shows none.
    readonly property bool showsDeliveryLine: root.viewModel !== null && root.viewModel.presentation.showsDeliveryLine
    readonly property bool pdfViewerOpen: _private.pdfViewer !== null
    readonly property bool attachmentViewerOpen: _private.attachmentViewer !== null

    spacing: Theme.spacing2
    topPadding: 2
    objectName: "userMessage"

    QtObject {
        id: _private
        // Room kept free on the leading side of every part of the message.
        readonly property real leadingInset: 40
        readonly property real trailingInset: Theme.spacing4
        readonly property real maxWidth: Math.max(0, root.width - leadingInset - trailingInset)
        readonly property real padding: 12
        // The viewers presented from this message, while they show: the
        // PDF's, and the image's or the video's (a message has one
        // attachment).
        property QtObject pdfViewer: null
        property QtObject attachmentViewer: null

        function openPdf() {
            RowSupport.logPdfOpening(root.viewModel)
            if (pdfViewer === null)
                pdfViewer = present(MessageRow.PdfAttachment)
        }
        function openAttachment() {
            if (attachmentViewer === null && (root.previewKind === MessageRow.ImageAttachment
                                              || root.previewKind === MessageRow.VideoAttachment))
                attachmentViewer = present(root.previewKind)
        }
        function present(kind) {
            return root.SheetPresenter.present(viewer, { viewModel: root.viewModel, kind: kind })
        }
        // A key that acts as a tap on an attachment tile.
        function press(event, action) {
            event.accepted = true
            if (!event.isAutoRepeat)
                action()
        }
    }

    Loader {
        id: preview
        anchors.right: parent.right
        anchors.rightMargin: _private.trailingInset
        active: root.previewKind !== MessageRow.NoAttachment
        visible: active
        sourceComponent: {
            switch (root.previewKind) {
            case MessageRow.AudioAttachment: return audioPreview
            case MessageRow.PdfAttachment: return pdfPreview
            case MessageRow.ImageAttachment: return imagePreview
            case MessageRow.VideoAttachment: return videoPreview
            default: return null
            }
        }
    }

    Component {
        id: audioPreview
        AudioAttachmentView {
            width: Math.min(implicitWidth, _private.maxWidth)
            fileName: root.viewModel.attachment.audioName
            audioData: RowSupport.attachmentBytes(root.viewModel)
            objectName: "orivex_audio_user_message"
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_AUDIO_ATTACHMENT")
        }
    }

    Component {
        id: pdfPreview
        PdfAttachmentCard {
            width: _private.maxWidth
            name: root.viewModel.attachment.pdfName
            color: Theme.palette.accent5
            border.color: Theme.palette.accent5
            nameColor: Theme.palette.onSurface1
            objectName: "orivex_pdf_user_message"
            Accessible.name: Theme.localized("QX_PDF_DOCUMENT")
            Accessible.role: Accessible.Button
            onTapped: _private.openPdf()
        }
    }

    Component {
        id: imagePreview
        Image {
            width: 100
            height: 100
            source: SessionImages.source(RowSupport.attachmentThumbnail(root.viewModel, 100, 10))
            fillMode: Image.PreserveAspectCrop
            objectName: "orivex_image"
            Accessible.name: Theme.localized("QX_IMAGE")
            Accessible.role: Accessible.Button
            activeFocusOnTab: true
            Keys.onReturnPressed: (event) => _private.press(event, _private.openAttachment)
            Keys.onEnterPressed: (event) => _private.press(event, _private.openAttachment)
            Keys.onSpacePressed: (event) => _private.press(event, _private.openAttachment)
            TapHandler { onTapped: _private.openAttachment() }
            FocusRing { controlRadius: 10 }
        }
    }

    Component {
        id: videoPreview
        VideoPreviewThumbnailView {
            width: Math.min(265, _private.maxWidth)
            height: 180
            objectName: "orivex_video"
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_VIDEO")
            Accessible.role: Accessible.Button
            videoData: RowSupport.attachmentBytes(root.viewModel)
            fileName: root.viewModel.attachment.pdfName
            thumbnailSize: Qt.size(265, 180)
            activeFocusOnTab: true
            Keys.onReturnPressed: (event) => _private.press(event, _private.openAttachment)
            Keys.onEnterPressed: (event) => _private.press(event, _private.openAttachment)
            Keys.onSpacePressed: (event) => _private.press(event, _private.openAttachment)
            TapHandler { onTapped: _private.openAttachment() }
            FocusRing { controlRadius: 8 }
        }
    }

    Item {
        id: bubbleRow
        width: root.width
        height: bubble.height
        visible: root.hasText

        Item {
            id: bubble
            anchors.right: parent.right
            anchors.rightMargin: _private.trailingInset
            width: Math.min(label.implicitWidth, _private.maxWidth - 2 * _private.padding) + 2 * _private.padding
            height: label.height + 2 * _private.padding
            objectName: root.viewModel && root.viewModel.attachment.hasPDFAttachment ? "orivex_pdf_user_message_text"
                        : (root.previewKind === MessageRow.AudioAttachment || root.previewKind === MessageRow.ImageAttachment)
                          ? "orivex_image_user_message" : "orivex_end_user_message"
            Accessible.name: label.text
            readonly property color fill: Theme.palette.accentContainer1

            ChatBubbleShape {
                anchors.fill: parent
                isFromUser: true
                fillColor: bubble.fill
            }

            Text {
                id: label
                objectName: "orivex_user_message_label"
                x: _private.padding
                y: _private.padding
                width: Math.min(implicitWidth, _private.maxWidth - 2 * _private.padding)
                text: root.viewModel ? root.viewModel.content.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // Unset on purpose: lines align by the text's own direction
                // (right-to-left text to the right).
                color: Theme.palette.onSurface1
                font: Theme.bodyScale2Regular
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: _private.trailingInset
        visible: root.showsDeliveryLine
        spacing: 4
        objectName: "deliveryLine"
        Accessible.name: time.text + (status.visible ? " • " + status.text : "")

        Text {
            id: time
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewModel ? root.viewModel.presentation.utteranceDeliveryTimeStampStr : ""
            textFormat: Text.PlainText
            color: Theme.palette.onSurface2
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: status.visible
            text: "•"
            color: Theme.palette.onSurface2
        }
        Text {
            id: status
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: root.viewModel ? root.viewModel.presentation.utteranceDeliveryStatus : ""
            textFormat: Text.PlainText
            color: Theme.palette.onSurface2
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 14
        }
    }

    // Full-screen covers of the tapped attachment; they exist only while
    // shown. Where the row's holder presents sheets (SheetPresenter, the
    // chat's list), a cover is the holder's and stays while the list lets
    // this row go.
    Component {
        id: viewer
        MessageAttachmentViewer {}
    }
    SheetPresenter.onSheetClosed: (sheet) => {
        if (sheet === _private.pdfViewer)
            _private.pdfViewer = null
        else if (sheet === _private.attachmentViewer)
            _private.attachmentViewer = null
    }
}
