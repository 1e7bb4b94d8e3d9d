import QtQuick
import QtQuick.Controls
import Orivex.Input
import Orivex.Media
import Orivex.Theme

// The picker sheets of the chat: the camera, the photo library and the
// document picker. This object is the sheet delegate the attachment menu asks
// (showCameraCapture, showImagePicker, showDocumentPicker); each result goes
// to the attachment model, which refuses a file of a kind the sheet's name
// filters do not offer, and always closes its sheet, whatever it is.
//
// `picker` opens the photo library and the document picker: an object with
// open(kind, nameFilters) and the signals picked(kind, fileUrl) and
// cancelled(kind), kind "image" or "document". By default both sheets present
// the media module's DocumentPicker with single selection; a cancel gives no
// file. `cameraCaptureComponent`, when set, is shown
// full screen while the camera is requested; its item signals
// completed(bool succeeded, var jpegData, int error) once (Orivex.Media's
// CameraCapture does). Without one a camera request completes at once as a
// failed capture.
Item {
    id: root

    required property OrivexMultiModalViewModel multiModalViewModel
    property var picker: defaultPicker
    property Component cameraCaptureComponent: null
    readonly property bool showingCameraCapture: _private.showingCameraCapture
    readonly property bool showingImagePicker: _private.showingImagePicker
    readonly property bool showingDocumentPicker: _private.showingDocumentPicker
    // The camera view while it is shown.
    readonly property Item cameraItem: cameraLoader.item as Item

    function showCameraCapture() {
        _private.showingCameraCapture = true
        if (!root.cameraCaptureComponent) {
            root.multiModalViewModel.cameraCaptureFailed()
            _private.showingCameraCapture = false
        }
    }

    function showImagePicker() {
        _private.showingImagePicker = true
        root.picker.open("image", root.multiModalViewModel.photoLibraryNameFilters())
    }

    function showDocumentPicker() {
        _private.showingDocumentPicker = true
        const filters = root.multiModalViewModel.isAudioUploadEnabled
                      ? ["PDF and audio files (*.pdf " + _private.audioPatterns() + ")"]
                      : ["PDF files (*.pdf)"]
        root.picker.open("document", filters)
    }

    QtObject {
        id: _private
        property bool showingCameraCapture: false
        property bool showingImagePicker: false
        property bool showingDocumentPicker: false

        function audioPatterns() {
            let patterns = ""
            for (const extension of root.multiModalViewModel.audioExtensionList())
                patterns += (patterns === "" ? "*." : " *.") + extension
            return patterns
        }

        function complete(kind) {
            if (kind === "image")
                showingImagePicker = false
            else if (kind === "document")
                showingDocumentPicker = false
            else
                showingCameraCapture = false
        }

        function onPicked(kind, fileUrl) {
            if (kind === "image" && _private.showingImagePicker) {
                root.multiModalViewModel.pickFromPhotoLibrary(fileUrl)
            } else if (kind === "document" && _private.showingDocumentPicker) {
                root.multiModalViewModel.pickDocument(fileUrl)
            }
            // A result of any other kind, or for a sheet no longer shown,
            // still ends every open request.
            if (kind !== "image" && kind !== "document") {
                showingImagePicker = false
                showingDocumentPicker = false
            }
            complete(kind)
        }

        function onCancelled(kind) {
            if (kind === "document" && _private.showingDocumentPicker)
                root.multiModalViewModel.pickDocument("")
            if (kind !== "image" && kind !== "document") {
                showingImagePicker = false
                showingDocumentPicker = false
            }
            complete(kind)
        }
    }

    Connections {
        target: root.picker
        function onPicked(kind, fileUrl) { _private.onPicked(kind, fileUrl) }
        function onCancelled(kind) { _private.onCancelled(kind) }
    }

    // Takes the keyboard while it shows, and gives it back as it closes to
    // what had it (the attachment button), also while another window has
    // the keyboard.
    OrivexPopup {
        id: cameraSheet
        parent: Overlay.overlay
        visible: _private.showingCameraCapture && root.cameraCaptureComponent !== null
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "black" }
        Loader {
            id: cameraLoader
            anchors.fill: parent
            active: cameraSheet.visible
            sourceComponent: root.cameraCaptureComponent
        }
    }

    Connections {
        target: cameraLoader.item
        ignoreUnknownSignals: true
        function onCompleted(succeeded, jpegData, error) {
            if (succeeded)
                root.multiModalViewModel.pickImageBytes(jpegData)
            else
                root.multiModalViewModel.cameraCaptureFailed()
            _private.showingCameraCapture = false
        }
    }

    Item {
        id: defaultPicker
        property string kind: ""
        signal picked(string kind, url fileUrl)
        signal cancelled(string kind)

        function open(kind, nameFilters) {
            defaultPicker.kind = kind
            documentPicker.title = Theme.localized(kind === "image" ? "QX_ACTION_PHOTO_LIBRARY" : "QX_UPLOAD_FILE")
            documentPicker.allowedContentTypes = nameFilters
            documentPicker.open()
        }

        DocumentPicker {
            id: documentPicker
            objectName: "orivex_document_picker"
            allowsMultipleSelection: false
            onCompleted: (urls) => {
                if (urls.length > 0)
                    defaultPicker.picked(defaultPicker.kind, urls[0])
                else
                    defaultPicker.cancelled(defaultPicker.kind)
            }
        }
    }
}
