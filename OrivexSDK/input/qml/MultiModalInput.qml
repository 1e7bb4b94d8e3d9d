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
//
// By keyboard: Return, Enter or Space on the plus button opens the menu with
// its first choice holding the keyboard; the arrows, Tab and Shift+Tab move
// between the choices (round at the ends), Home and End go to the first and
// the last, Return, Enter or Space chooses, Escape closes. Opened by a tap,
// the menu takes the keys with no choice marked, and the same keys go on to
// the choices. Closed, the menu gives the keyboard back to where it was when
// it opened (the plus button, or the message field after a tap).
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

    // Opens the menu; `byKeyboard` gives its first choice the keyboard.
    function open(byKeyboard) {
        _private.byKeyboard = byKeyboard === true
        menu.open()
    }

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
        property bool byKeyboard: false

        function toggle(byKeyboard) {
            if (menu.visible)
                menu.close()
            else
                root.open(byKeyboard)
        }

        // The choices the keyboard can reach, top to bottom.
        function entries() {
            const column = menu.contentItem
            const found = []
            for (let i = 0; column && i < column.children.length; ++i) {
                const child = column.children[i]
                if (child.visible && child.enabled && child.activeFocusOnTab)
                    found.push(child)
            }
            return found
        }
        // The choice at `index` (negative: from the end) takes the keyboard.
        function focusEntry(index) {
            const list = entries()
            if (list.length > 0)
                list[index < 0 ? list.length + index : Math.min(index, list.length - 1)].forceActiveFocus(Qt.TabFocusReason)
        }
        function moveFocus(step) {
            const list = entries()
            if (list.length === 0)
                return
            const at = list.findIndex(entry => entry.activeFocus)
            const next = at < 0 ? (step > 0 ? 0 : list.length - 1) : (at + step + list.length) % list.length
            list[next].forceActiveFocus(Qt.TabFocusReason)
        }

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
        TapHandler { onTapped: _private.toggle(false) }
        activeFocusOnTab: visible || activeFocus
        Keys.onSpacePressed: (event) => { event.accepted = true; _private.toggle(true) }
        Keys.onReturnPressed: (event) => { event.accepted = true; _private.toggle(true) }
        Keys.onEnterPressed: (event) => { event.accepted = true; _private.toggle(true) }
        Accessible.onPressAction: _private.toggle(true)
        FocusRing { controlRadius: parent.radius }
    }

    // One choice of the attachment menu: modelData is an entry of options().
    component MenuRow: KeyboardButton {
        id: row
        required property var modelData
        readonly property string option: modelData.option
        objectName: "marvane_action_item"
        Accessible.name: modelData.title
        width: menu.width - 2 * menu.padding
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        height: 44
        padding: 0
        leftPadding: Theme.spacing3
        rightPadding: Theme.spacing3
        focusRadius: Theme.radiusBorder2
        background: Rectangle {
            radius: Theme.radiusBorder2
            color: hover.hovered ? Theme.palette.surface2 : "transparent"
        }
        contentItem: Row {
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
        onClicked: {
            const option = row.option
            menu.close()
            root.choose(option)
        }
    }

    // Takes the keyboard while it shows, on its first choice when the
    // keyboard opened it, else on the menu itself, unmarked; gives it back
    // as it closes.
    OrivexPopup {
        id: menu
        objectName: "orivex_attachment_menu"
        // No choice keeps the keyboard from an earlier opening.
        onAboutToShow: menu.contentItem.focus = true
        onOpened: {
            if (_private.byKeyboard)
                _private.focusEntry(0)
            else
                menu.contentItem.forceActiveFocus(Qt.PopupFocusReason)
        }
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
            Keys.onUpPressed: (event) => { event.accepted = true; _private.moveFocus(-1) }
            Keys.onDownPressed: (event) => { event.accepted = true; _private.moveFocus(1) }
            Keys.onTabPressed: (event) => { event.accepted = true; _private.moveFocus(1) }
            Keys.onBacktabPressed: (event) => { event.accepted = true; _private.moveFocus(-1) }
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                    event.accepted = true
                    _private.focusEntry(event.key === Qt.Key_Home ? 0 : -1)
                }
            }
            Keys.onEscapePressed: (event) => { event.accepted = true; menu.close() }
            Repeater {
                model: root.options()
                delegate: MenuRow {}
            }
        }
    }

    // Takes the keyboard while it shows (Escape cancels it) and gives it back
    // as it closes.
    OrivexAlert {
        id: alert
        objectName: "orivex_camera_alert"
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
