import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Input

// The input bar's text field while attachments can be added: one preview per
// pending attachment (photo, video, PDF, audio, in that order), each followed
// by a separator, above the text field given as the default content. Removals
// go straight to the model; a tapped preview names the viewer to open.
Rectangle {
    id: root

    required property OrivexMultiModalViewModel viewModel
    property bool isGlassEnabled: false
    // The viewer that was asked for last ("image", "video" or "pdf").
    property string fullScreenKind: ""
    default property alias textField: fieldSlot.data

    signal viewerRequested(string kind)

    function openViewer(kind) {
        root.fullScreenKind = kind
        root.viewerRequested(kind)
    }

    implicitHeight: column.implicitHeight
    radius: Theme.radiusBorder4
    color: root.isGlassEnabled ? "transparent" : Theme.palette.surface1
    border.width: root.isGlassEnabled ? 0 : Theme.border1
    border.color: Theme.palette.surfaceContainer3

    component Separator: Rectangle {
        width: column.width
        height: 1
        color: Theme.palette.border1
    }

    component Preparing: Rectangle {
        anchors.fill: parent
        radius: Theme.radiusBorder2
        color: Qt.rgba(0, 0, 0, 0.35)
        BusyIndicator {
            anchors.centerIn: parent
            width: Theme.sizing9
            height: Theme.sizing9
            running: parent.visible
        }
    }

    Column {
        id: column
        objectName: "orivex_multimodal_column"
        width: parent.width

        Item {
            visible: root.viewModel.hasPreviewImage
            width: column.width
            height: visible ? 100 + 2 * Theme.spacing2 : 0
            AttachmentImageItem {
                id: photo
                objectName: "orivex_image_preview"
                Accessible.role: Accessible.Button
                Accessible.name: Theme.localized("QX_IMAGE")
                x: Theme.spacing2
                y: Theme.spacing2
                width: 100
                height: 100
                radius: Theme.spacing3
                image: root.viewModel.previewImage
                TapHandler { onTapped: root.openViewer("image") }
                Preparing {
                    visible: !root.viewModel.imageReady
                    radius: Theme.spacing3
                }
                AttachmentRemoveButton {
                    objectName: "orivex_image_preview_remove"
                    onClicked: root.viewModel.removeImage()
                }
            }
        }
        Separator { visible: root.viewModel.hasPreviewImage }

        Item {
            visible: root.viewModel.hasPreviewVideo
            width: column.width
            height: visible ? 80 + 2 * Theme.spacing2 : 0
            Rectangle {
                objectName: "orivex_video_preview"
                Accessible.role: Accessible.Button
                Accessible.name: root.viewModel.videoFileName
                x: Theme.spacing2
                y: Theme.spacing2
                width: 80
                height: 80
                radius: Theme.radiusBorder2
                color: Theme.palette.surfaceContainer3
                Rectangle {
                    anchors.centerIn: parent
                    width: Theme.sizing9
                    height: Theme.sizing9
                    radius: width / 2
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 1
                        text: "\u25B6"
                        color: "white"
                        font.pixelSize: Theme.iconXxSmall
                    }
                }
                TapHandler { onTapped: root.openViewer("video") }
                AttachmentRemoveButton {
                    objectName: "video_preview_remove_button"
                    onClicked: root.viewModel.removeVideo()
                }
            }
        }
        Separator { visible: root.viewModel.hasPreviewVideo }

        Item {
            visible: root.viewModel.hasPreviewPDF
            width: column.width
            height: visible ? pdfChip.height + 2 * Theme.spacing2 : 0
            Rectangle {
                id: pdfChip
                objectName: "orivex_pdf_preview"
                Accessible.role: Accessible.Button
                Accessible.name: pdfName.text
                x: Theme.spacing2
                y: Theme.spacing2
                width: parent.width - 2 * Theme.spacing2
                height: pdfRow.implicitHeight + 2 * Theme.spacing3
                radius: Theme.spacing3
                color: Theme.palette.surface2
                border.width: 1
                border.color: Theme.palette.surface2
                Row {
                    id: pdfRow
                    x: Theme.spacing3
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing3
                    Rectangle {
                        width: Theme.sizing9
                        height: Theme.sizing9
                        radius: Theme.radiusBorder1
                        color: "#D83A29"
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            anchors.centerIn: parent
                            text: "PDF"
                            color: "white"
                            font.family: Theme.bodyScaleNeg1Regular.family
                            font.pixelSize: 10
                            font.bold: true
                        }
                    }
                    Column {
                        spacing: Theme.spacing1
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            id: pdfName
                            width: pdfChip.width - 3 * Theme.spacing3 - Theme.sizing9 - Theme.spacing8
                            text: root.viewModel.previewPDFName !== "" ? root.viewModel.previewPDFName
                                                                        : Theme.localized("QX_PDF_DOCUMENT")
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font: Theme.bodyScale1Regular
                            color: Theme.palette.onSurface1
                        }
                        Text {
                            text: Theme.localized("QX_PDF_TITLE")
                            textFormat: Text.PlainText
                            font: Theme.bodyScaleNeg1Regular
                            color: Theme.palette.onSurface1
                        }
                    }
                }
                TapHandler { onTapped: root.openViewer("pdf") }
                Preparing {
                    visible: !root.viewModel.pdfReady
                    radius: Theme.spacing3
                }
                AttachmentRemoveButton {
                    objectName: "orivex_pdf_preview_remove"
                    glyphColor: "white"
                    onClicked: root.viewModel.removePDF()
                }
            }
        }
        Separator { visible: root.viewModel.hasPreviewPDF }

        Item {
            visible: root.viewModel.hasPreviewAudio
            width: column.width
            height: visible ? audioChip.height + 2 * Theme.spacing2 : 0
            Rectangle {
                id: audioChip
                objectName: "orivex_audio_preview_view"
                Accessible.name: "Audio attachment: " + root.viewModel.previewAudioName
                x: Theme.spacing2
                y: Theme.spacing2
                width: parent.width - 2 * Theme.spacing2
                height: Theme.sizing11 - Theme.spacing2
                radius: Theme.spacing3
                color: Theme.palette.surface2
                Row {
                    x: Theme.spacing3
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing3
                    Rectangle {
                        width: Theme.sizing9
                        height: Theme.sizing9
                        radius: width / 2
                        color: Theme.palette.accent1
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            anchors.centerIn: parent
                            name: "utility/unmuted"
                            size: Theme.iconXxSmall
                            color: Theme.palette.onAccent1
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: audioChip.width - Theme.sizing9 - 3 * Theme.spacing3 - Theme.spacing8
                        text: root.viewModel.previewAudioName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: Theme.bodyScale1Regular
                        color: Theme.palette.onSurface1
                    }
                }
                Preparing {
                    visible: !root.viewModel.audioReady
                    radius: Theme.spacing3
                }
                AttachmentRemoveButton {
                    objectName: "orivex_audio_preview_remove"
                    Accessible.name: "Remove audio attachment"
                    onClicked: root.viewModel.removeAudio()
                }
            }
        }
        Separator { visible: root.viewModel.hasPreviewAudio }

        Item {
            id: fieldSlot
            width: column.width
            height: childrenRect.height
        }
    }
}
