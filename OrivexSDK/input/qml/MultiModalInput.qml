import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The attachment menu: a round plus button opening up to three choices
// (upload a file, take a photo, photo library). A choice asks `delegate`
// (showDocumentPicker / showCameraCapture / showImagePicker) for a sheet; with
// no delegate it does nothing. The camera is asked for only when
// `cameraAuthorization` is "authorized"; "denied" or "restricted" shows the
// alert that leads to the settings; so does a refusal of the first request
// (on "notDetermined" the menu emits `cameraAccessRequested` and waits for
// answerCameraAccess(granted)).
Item {
    id: root

    property bool isPDFEnabled: false
    property var delegate: null
    property bool isGlassEnabled: false
    // "authorized", "denied", "restricted" or "notDetermined".
    property string cameraAuthorization: "authorized"
    readonly property alias menuOpen: menu.visible
    readonly property alias showPermissionAlert: alert.visible
    // The popups' contents (their rows and buttons carry object names).
    readonly property alias menuContent: menu.contentItem
    readonly property alias alertContent: alert.contentItem

    signal settingsRequested()
    // The status is "notDetermined": answer with answerCameraAccess(granted).
    signal cameraAccessRequested()

    function options() {
        const upload = { option: "uploadFile", title: Theme.localized("QX_UPLOAD_FILE"), icon: "utility/openfolder" }
        const photo = { option: "takePhoto", title: Theme.localized("QX_ACTION_TAKE_PHOTO"), icon: "utility/photo" }
        const library = { option: "photoLibrary", title: Theme.localized("QX_ACTION_PHOTO_LIBRARY"), icon: "utility/image" }
        return root.isPDFEnabled ? [upload, photo, library] : [photo, library]
    }

    function choose(option) {
        if (option === "uploadFile") {
            if (root.delegate)
                root.delegate.showDocumentPicker()
        } else if (option === "takePhoto") {
            _private.verifyCameraPermission()
        } else if (option === "photoLibrary") {
            if (root.delegate)
                root.delegate.showImagePicker()
        }
    }

    function open() { menu.open() }

    // The user's answer to cameraAccessRequested; ignored when nothing was
    // asked. A refusal is final: from then on the camera is denied, and only
    // the settings can change it.
    function answerCameraAccess(granted) {
        if (!_private.cameraAccessPending)
            return
        _private.cameraAccessPending = false
        if (granted) {
            if (root.delegate)
                root.delegate.showCameraCapture()
        } else if (root.cameraAuthorization !== "authorized") {
            alert.open()
        }
    }

    QtObject {
        id: _private
        property bool cameraAccessPending: false

        function verifyCameraPermission() {
            const status = root.cameraAuthorization
            if (status === "authorized") {
                if (root.delegate)
                    root.delegate.showCameraCapture()
            } else if (status === "denied" || status === "restricted") {
                alert.open()
            } else if (status === "notDetermined") {
                cameraAccessPending = true
                root.cameraAccessRequested()
            }
        }
    }

    objectName: "marvane_action_list"
    implicitWidth: plus.width
    implicitHeight: plus.height

    Rectangle {
        id: plus
        objectName: "orivex_attachment_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized("QX_ADD_ATTACHMENT")
        width: Theme.iconXxSmall + 2 * 10
        height: width
        radius: root.isGlassEnabled ? width / 2 : Theme.radiusBorder4
        color: Theme.palette.surface1
        border.width: Theme.border1
        border.color: Theme.palette.surfaceContainer3
        Icon {
            anchors.centerIn: parent
            name: "utility/add"
            size: Theme.iconXxSmall
            color: Theme.hex("#747474")
        }
        TapHandler { onTapped: menu.visible ? menu.close() : menu.open() }
        activeFocusOnTab: visible
        Keys.onSpacePressed: (event) => { event.accepted = true; menu.visible ? menu.close() : menu.open() }
        Keys.onReturnPressed: (event) => { event.accepted = true; menu.visible ? menu.close() : menu.open() }
        FocusRing { controlRadius: parent.radius }
    }

    // One choice of the attachment menu: modelData is an entry of options().
    component MenuRow: Rectangle {
        id: row
        required property var modelData
        readonly property string option: modelData.option
        objectName: "marvane_action_item"
        Accessible.role: Accessible.Button
        Accessible.name: modelData.title
        width: menu.width - 2 * menu.padding
        implicitWidth: rowContent.implicitWidth + 2 * Theme.spacing3
        height: 44
        radius: Theme.radiusBorder2
        color: hover.hovered ? Theme.palette.surface2 : "transparent"
        Row {
            id: rowContent
            x: Theme.spacing3
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing3
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.modelData.icon
                size: Theme.iconXSmall
                color: Theme.palette.onSurface3
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.title
                textFormat: Text.PlainText
                font: Theme.bodyScale2Regular
                color: Theme.palette.onSurface1
            }
        }
        HoverHandler { id: hover }
        TapHandler {
            onTapped: {
                const option = row.modelData.option
                menu.close()
                root.choose(option)
            }
        }
    }

    Popup {
        id: menu
        objectName: "orivex_attachment_menu"
        y: -height - Theme.spacing2
        padding: Theme.spacing1
        width: Math.max(220, menu.implicitContentWidth + 2 * padding)
        background: Rectangle {
            radius: Theme.spacing3
            color: Theme.palette.surface1
            border.width: Theme.border1
            border.color: Theme.palette.border1
        }
        contentItem: Column {
            Repeater {
                model: root.options()
                delegate: MenuRow {}
            }
        }
    }

    Popup {
        id: alert
        objectName: "orivex_camera_alert"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 280
        padding: Theme.spacing4
        background: Rectangle { radius: Theme.spacing3; color: Theme.palette.surface1 }
        contentItem: Column {
            spacing: Theme.spacing3
            Text {
                width: alert.availableWidth
                text: Theme.localized("QX_CAMERA_ACCESS_TITLE")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyScale2Semibold
                color: Theme.palette.onSurface1
            }
            Text {
                width: alert.availableWidth
                text: Theme.localized("QX_CAMERA_ACCESS_MESSAGE")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyScale1Regular
                color: Theme.palette.onSurface2
            }
            Row {
                spacing: Theme.spacing2
                SharedUIButton {
                    objectName: "orivex_camera_alert_cancel"
                    label: Theme.localized("QX_CANCEL")
                    style: SharedUIButton.Outline
                    onClicked: alert.close()
                }
                SharedUIButton {
                    objectName: "orivex_camera_alert_settings"
                    label: Theme.localized("QX_SETTINGS")
                    style: SharedUIButton.Brand
                    onClicked: {
                        alert.close()
                        root.settingsRequested()
                    }
                }
            }
        }
    }
}
