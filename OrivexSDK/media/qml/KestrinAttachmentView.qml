import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media

// The tile of one attachment in a message: image preview, video tile, PDF
// first page with its name, the audio tile, or a generic file tile. A tap
// (all kinds but audio) opens the attachment modal in a sheet; so do Return,
// Enter and Space while the tile has the keyboard (Tab stops at every tile
// but the audio one, whose own play button is the stop). Escape closes the
// sheet and gives the keyboard back to the tile.
Item {
    id: root

    required property KestrinAttachmentViewModel viewModel
    // The host's image source (OrivexImageSource); without one, images show the placeholder.
    property var imageSource: null
    property bool isModalPresented: false
    // The attachment among those of its message (its component's id), which
    // stays the same when the chat list makes the tile again; empty outside
    // a message.
    property string attachmentId: ""

    readonly property int kind: root.viewModel.attachmentKind

    objectName: "orivex_attachment_view"
    Accessible.role: root.kind === AttachmentKind.Audio ? Accessible.Grouping : Accessible.Button
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_ATTACHMENT")
    Accessible.description: root.kind === AttachmentKind.Audio ? "" : Theme.localized("QX_ACCESSIBILITY_TAP_OPEN_ATTACHMENT")
    // The tile's own implicit size, read from the tile itself: the loader's
    // implicit size would follow the size it gives the tile and loop back.
    implicitWidth: content.tile ? content.tile.implicitWidth : 200
    implicitHeight: content.tile ? content.tile.implicitHeight : 0
    activeFocusOnTab: _private.opens
    Keys.onPressed: (event) => {
        if (!_private.opens || event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            root.isModalPresented = true
        }
    }

    QtObject {
        id: _private
        readonly property color tileColor: Theme.hex("#e5e5e5")
        readonly property bool opens: root.kind !== AttachmentKind.Audio
        // The sheet presented from this tile, while it shows.
        property QtObject sheet: null

        function follow() {
            if (root.isModalPresented && sheet === null) {
                sheet = root.SheetPresenter.present(sheetComponent, { viewModel: root.viewModel })
                if (sheet === null)
                    root.isModalPresented = false
            } else if (!root.isModalPresented && sheet !== null)
                (sheet as OrivexPopup).close()
        }
    }

    Loader {
        id: content
        readonly property Item tile: item as Item
        width: root.width
        height: root.height
        sourceComponent: {
            switch (root.kind) {
            case AttachmentKind.Image: return imageTile
            case AttachmentKind.Pdf: return pdfTile
            case AttachmentKind.Video: return videoTile
            case AttachmentKind.Audio: return audioTile
            default: return genericTile
            }
        }
    }

    TapHandler {
        enabled: _private.opens
        onTapped: root.isModalPresented = true
    }

    // Inside the tile's edge: the answer clips what lies outside the tile.
    FocusRing {
        anchors.margins: 0
        controlRadius: 9
        visible: root.KeyboardFocus.visual && _private.opens
    }

    // The sheet exists only while shown; where the tile's holder presents
    // sheets (SheetPresenter, the chat's list), it is the holder's and stays
    // while the list lets this tile go.
    Component {
        id: sheetComponent
        AttachmentSheet {}
    }
    onIsModalPresentedChanged: _private.follow()
    SheetPresenter.onSheetClosed: {
        _private.sheet = null
        root.isModalPresented = false
    }

    component TileFrame: Rectangle {
        implicitWidth: 200
        radius: 12
        color: _private.tileColor
        border.width: 1
        border.color: _private.tileColor
        clip: true
    }

    Component {
        id: imageTile
        TileFrame {
            implicitHeight: 150
            OrivexAsyncImage {
                id: remote
                anchors.fill: parent
                visible: root.imageSource !== null && remote.loaded
                url: root.viewModel.url
                imageSource: root.imageSource
                crop: true
                radius: 12
            }
            Column {
                objectName: "orivex_attachment_image_placeholder"
                anchors.centerIn: parent
                visible: !remote.visible
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "utility/photo"
                    size: 48
                    color: "#6b6d70"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Theme.localized("QX_IMAGE_BADGE")
                    font.family: Theme.bodyScale2Regular.family
                    font.pixelSize: 17
                    color: "#181818"
                }
            }
        }
    }

    // The video's first frame, fetched from its URL.
    Component {
        id: videoTile
        TileFrame {
            implicitWidth: 265
            implicitHeight: 180
            VideoPreviewThumbnailView {
                objectName: "orivex_attachment_video_thumbnail"
                anchors.fill: parent
                url: root.viewModel.url
                fileName: root.viewModel.hasFileName ? root.viewModel.fileName : ""
                thumbnailSize: Qt.size(265, 180)
            }
        }
    }

    Component {
        id: pdfTile
        Rectangle {
            objectName: "orivex_attachment_pdf_tile"
            implicitWidth: 200
            implicitHeight: 159 + (root.viewModel.hasFileName ? nameBar.height : 0)
            radius: 12
            clip: true
            color: "white"
            border.width: 1
            border.color: Theme.palette.surfaceContainer2

            PdfDocumentSource {
                id: pdfSource
                data: root.viewModel.data
                url: root.viewModel.hasData ? "" : root.viewModel.url
            }
            PdfThumbnail {
                objectName: "orivex_attachment_pdf_thumbnail"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: nameBar.visible ? nameBar.top : parent.bottom
                anchors.margins: 1
                source: pdfSource.localSource
            }
            Rectangle {
                id: nameBar
                anchors.bottom: parent.bottom
                width: parent.width
                height: nameText.implicitHeight + 16
                visible: root.viewModel.hasFileName
                color: Theme.palette.surfaceContainer2
                Text {
                    id: nameText
                    objectName: "orivex_attachment_pdf_name"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignRight
                    text: root.viewModel.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.bodyScale2Semibold.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.palette.onSurface1
                }
            }
        }
    }

    Component {
        id: audioTile
        AttachmentAudioTile {
            viewModel: root.viewModel
            attachmentId: root.attachmentId
        }
    }

    Component {
        id: genericTile
        TileFrame {
            implicitHeight: 150
            Column {
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "utility/file"
                    size: 48
                    color: "#6b6d70"
                }
                Text {
                    objectName: "orivex_attachment_generic_label"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.viewModel.genericLabel()
                    textFormat: Text.PlainText
                    font.family: Theme.bodyScale2Regular.family
                    font.pixelSize: 17
                    font.capitalization: Font.AllUppercase
                    color: "#181818"
                }
            }
        }
    }
}
