import QtQuick
import Orivex.Theme
import Orivex.Media

// One attachment in a sheet: a bar with Done (leading), the title and (for
// images, PDFs and videos) a share button (trailing) over the viewer of the
// attachment's kind, or a "Preview Unavailable" placeholder. Done emits
// dismissRequested; Tab goes Done, share, then the viewer.
Rectangle {
    id: root

    required property KestrinAttachmentViewModel viewModel

    signal dismissRequested()

    readonly property int kind: root.viewModel ? root.viewModel.attachmentKind : AttachmentKind.Unsupported
    readonly property string title: _private.title()
    readonly property bool showsShare: root.kind === AttachmentKind.Pdf || root.kind === AttachmentKind.Image
                                       || root.kind === AttachmentKind.Video

    objectName: "orivex_attachment_modal"
    color: Theme.palette.surfaceContainer1
    implicitWidth: 390
    implicitHeight: 700

    QtObject {
        id: _private
        readonly property color buttonColor: Theme.hex("#0176d3")
        function title() {
            const vm = root.viewModel
            if (vm && vm.hasFileName)
                return vm.fileName
            switch (root.kind) {
            case AttachmentKind.Image: return Theme.localized("QX_IMAGE_VIEWER_TITLE")
            case AttachmentKind.Pdf: return Theme.localized("QX_PDF_VIEWER_TITLE")
            case AttachmentKind.Video: return ""
            case AttachmentKind.Audio: return "Audio"
            default: return "File"
            }
        }
    }

    ViewerBar {
        id: bar
        title: root.title
        titleName: "orivex_attachment_modal_title"
        titleInset: 90

        MediaTextButton {
            objectName: "orivex_attachment_modal_done"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.localized("QX_DONE")
            textColor: _private.buttonColor
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
            onClicked: root.dismissRequested()
        }
        MediaIconButton {
            objectName: "orivex_attachment_modal_share"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsShare
            iconName: "utility/share"
            iconColor: _private.buttonColor
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_SHARE")
            onClicked: MediaUtils.shareUrl(root.viewModel.url)
        }
    }

    Loader {
        id: body
        objectName: "orivex_attachment_modal_body"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: {
            switch (root.kind) {
            case AttachmentKind.Image: return imageBody
            case AttachmentKind.Pdf: return pdfBody
            case AttachmentKind.Video: return videoBody
            case AttachmentKind.Audio: return audioBody
            default: return unsupportedBody
            }
        }
    }

    Component {
        id: imageBody
        ImageWebViewWrapper {
            url: root.viewModel.url
            Accessible.name: root.title
        }
    }
    Component {
        id: pdfBody
        Rectangle {
            color: "white"
            PDFViewerWrapper {
                anchors.fill: parent
                pdfData: root.viewModel.hasData ? root.viewModel.data : undefined
                url: root.viewModel.hasData ? "" : root.viewModel.url
                Accessible.name: root.title
            }
        }
    }
    Component {
        id: videoBody
        OrivexVideoViewerScreen {
            videoURL: root.viewModel.url
            fileName: root.viewModel.fileName
            showsClose: false
        }
    }
    Component {
        id: audioBody
        Item {
            AttachmentAudioTile {
                objectName: "orivex_attachment_modal_audio"
                anchors.centerIn: parent
                width: 260
                viewModel: root.viewModel
            }
        }
    }
    Component {
        id: unsupportedBody
        Item {
            Column {
                objectName: "orivex_attachment_unavailable"
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "utility/file"
                    size: 48
                    color: Theme.palette.onSurface2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Theme.localized("QX_PREVIEW_UNAVAILABLE")
                    font.family: Theme.bodyScale2Semibold.family
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.palette.onSurface1
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Theme.localized("QX_PREVIEW_UNSUPPORTED_MESSAGE")
                    font.family: Theme.bodyScale2Regular.family
                    font.pixelSize: 15
                    color: Theme.palette.onSurface2
                }
            }
        }
    }
}
