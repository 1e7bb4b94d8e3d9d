import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Input
import Orivex.Media

// The input bar's text field while attachments can be added: one preview per
// pending attachment (photo, video, PDF, audio, in that order), each followed
// by a separator, above the text field given as the default content. Removals
// go straight to the model; a tapped preview names the viewer to open. Each
// preview that opens a viewer is a keyboard stop before its remove button:
// Return, Enter or Space opens it as a tap does.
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

    QtObject {
        id: _private
        function within(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        // Removes a preview. The keyboard its remove button had goes to the
        // text field, since the button goes away with the preview.
        function remove(removal) {
            const focused = root.Window.activeFocusItem
            const hadKeys = focused !== null && within(focused, column) && !within(focused, fieldSlot)
            if (hadKeys)
                focusField()
            removal()
        }
        function focusField() {
            let item = fieldSlot.nextItemInFocusChain(true)
            for (let i = 0; item && i < 32 && within(item, fieldSlot); ++i) {
                if (item.cursorPosition !== undefined && item.visible && item.enabled) {
                    item.forceActiveFocus(Qt.TabFocusReason)
                    return
                }
                item = item.nextItemInFocusChain(true)
            }
        }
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
            visible: root.viewModel.image.present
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
                frame: root.viewModel.image.frame
                TapHandler { onTapped: root.openViewer("image") }
                activeFocusOnTab: visible || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; root.openViewer("image") }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.openViewer("image") }
                Keys.onSpacePressed: (event) => { event.accepted = true; root.openViewer("image") }
                Accessible.onPressAction: root.openViewer("image")
                FocusRing { controlRadius: Theme.spacing3 }
                Preparing {
                    visible: !root.viewModel.image.ready
                    radius: Theme.spacing3
                }
                AttachmentRemoveButton {
                    objectName: "orivex_image_preview_remove"
                    onClicked: _private.remove(() => root.viewModel.removeImage())
                }
            }
        }
        Separator { visible: root.viewModel.image.present }

        Item {
            visible: root.viewModel.video.present
            width: column.width
            height: visible ? 80 + 2 * Theme.spacing2 : 0
            // The clip's first frame, dimmed under the play badge.
            VideoPreviewThumbnailView {
                objectName: "orivex_video_preview"
                Accessible.role: Accessible.Button
                Accessible.name: root.viewModel.video.name
                x: Theme.spacing2
                y: Theme.spacing2
                width: 80
                height: 80
                thumbnailSize: Qt.size(80, 80)
                videoData: root.viewModel.video.bytes
                fileName: root.viewModel.video.name
                removable: true
                onRemoveRequested: _private.remove(() => root.viewModel.removeVideo())
                TapHandler { onTapped: root.openViewer("video") }
                activeFocusOnTab: visible || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; root.openViewer("video") }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.openViewer("video") }
                Keys.onSpacePressed: (event) => { event.accepted = true; root.openViewer("video") }
                Accessible.onPressAction: root.openViewer("video")
                FocusRing { controlRadius: 8 }
            }
        }
        Separator { visible: root.viewModel.video.present }

        Item {
            visible: root.viewModel.pdf.present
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
                            text: Theme.localized("QX_PDF_TITLE")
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
                            text: root.viewModel.pdf.name !== "" ? root.viewModel.pdf.name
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
                activeFocusOnTab: visible || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; root.openViewer("pdf") }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.openViewer("pdf") }
                Keys.onSpacePressed: (event) => { event.accepted = true; root.openViewer("pdf") }
                Accessible.onPressAction: root.openViewer("pdf")
                FocusRing { controlRadius: Theme.spacing3 }
                Preparing {
                    visible: !root.viewModel.pdf.ready
                    radius: Theme.spacing3
                }
                AttachmentRemoveButton {
                    objectName: "orivex_pdf_preview_remove"
                    glyphColor: "white"
                    onClicked: _private.remove(() => root.viewModel.removePDF())
                }
            }
        }
        Separator { visible: root.viewModel.pdf.present }

        Item {
            visible: root.viewModel.audio.present
            width: column.width
            height: visible ? audioPreview.height + 2 * Theme.spacing2 : 0
            // The media module's preview: icon, name and the clip's length,
            // with its own remove button.
            AudioAttachmentPreviewView {
                id: audioPreview
                x: Theme.spacing2
                y: Theme.spacing2
                width: parent.width - 2 * Theme.spacing2
                fileName: root.viewModel.audio.name
                audioData: root.viewModel.audio.bytes
                onRemoveRequested: _private.remove(() => root.viewModel.removeAudio())
                Preparing {
                    visible: !root.viewModel.audio.ready
                    radius: Theme.spacing3
                }
            }
        }
        Separator { visible: root.viewModel.audio.present }

        Item {
            id: fieldSlot
            width: column.width
            height: childrenRect.height
        }
    }
}
