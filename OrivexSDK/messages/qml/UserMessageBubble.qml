import QtQuick
import Orivex.Theme
import Orivex.Messages

// The user's side of a row: an attachment (image thumbnail or PDF card), the
// text bubble against the trailing edge and the delivery line below it.
Column {
    id: root

    required property QtObject viewModel

    readonly property bool hasText: root.viewModel && root.viewModel.hasText && root.viewModel.text !== ""

    spacing: Theme.spacing2
    topPadding: 2
    objectName: "userMessage"

    Image {
        id: image
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        visible: source.toString() !== ""
        source: root.viewModel ? root.viewModel.attachmentImageSource : ""
        width: 160
        height: visible ? 160 : 0
        fillMode: Image.PreserveAspectCrop
        layer.enabled: true
        objectName: "orivex_image_user_attachment"
        Accessible.name: "orivex_image_user_attachment"
    }

    PdfAttachmentCard {
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        width: Math.min(root.width - 2 * Theme.spacing4, 265)
        visible: root.viewModel && root.viewModel.hasPDFAttachment
        name: root.viewModel ? root.viewModel.pdfName : ""
    }

    Rectangle {
        id: bubble
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        visible: root.hasText
        width: Math.min(label.implicitWidth, root.width * 0.75) + 2 * Theme.spacing3
        height: visible ? label.implicitHeight + 2 * Theme.spacing2 + 2 : 0
        radius: Theme.radiusBorder4
        color: Theme.palette.accent1
        objectName: root.viewModel && root.viewModel.hasPDFAttachment ? "orivex_pdf_user_message_text"
                    : image.visible ? "orivex_image_user_message" : "orivex_end_user_message"
        Accessible.name: label.text

        Text {
            id: label
            x: Theme.spacing3
            y: Theme.spacing2 + 1
            width: Math.min(implicitWidth, root.width * 0.75)
            text: root.viewModel ? root.viewModel.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onAccent1
            font: Theme.bodyScale2Regular
        }
    }

    Text {
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        visible: text !== ""
        text: {
            if (!root.viewModel)
                return ""
            const parts = []
            if (root.viewModel.utteranceDeliveryTimeStampStr !== "")
                parts.push(root.viewModel.utteranceDeliveryTimeStampStr)
            if (root.viewModel.utteranceDeliveryStatus !== "")
                parts.push(root.viewModel.utteranceDeliveryStatus)
            return parts.join(" · ")
        }
        textFormat: Text.PlainText
        color: Theme.palette.onSurface2
        font: Theme.bodyScale1Regular
        objectName: "deliveryLine"
    }
}
