import QtQuick
import Orivex.Theme
import Orivex.Media
import Orivex.Messages

// A message's attachment full screen over the window: the PDF, image or
// video viewer of `kind`, drawn from the message's own attachment. Its
// Done or close, and Escape, close it.
AttachmentViewerCover {
    id: root

    // The message whose attachment is shown.
    property ConversationUIMessageViewModel viewModel: null
    // MessageRow.PdfAttachment, ImageAttachment or VideoAttachment.
    property int kind: MessageRow.PdfAttachment

    objectName: root.kind === MessageRow.PdfAttachment ? "pdfViewerCover"
                : root.kind === MessageRow.VideoAttachment ? "videoViewerCover" : "imageViewerCover"

    contentItem: Loader {
        sourceComponent: root.kind === MessageRow.PdfAttachment ? pdfViewer
                         : root.kind === MessageRow.VideoAttachment ? videoViewer : imageViewer
    }

    Component {
        id: pdfViewer
        OrivexPDFViewerScreen {
            pdfName: root.viewModel ? root.viewModel.attachment.pdfName : ""
            pdfData: RowSupport.attachmentBytes(root.viewModel)
            onDismissRequested: root.close()
        }
    }
    Component {
        id: imageViewer
        OrivexImageViewerScreen {
            image: root.viewModel ? root.viewModel.attachment.attachmentImageSource : ""
            onDismissRequested: root.close()
        }
    }
    Component {
        id: videoViewer
        OrivexVideoViewerScreen {
            videoData: RowSupport.attachmentBytes(root.viewModel)
            fileName: root.viewModel ? root.viewModel.attachment.pdfName : ""
            onDismissRequested: root.close()
        }
    }
}
