import QtQuick
import Orivex.Theme
import Orivex.Media

// One image from its URL, fitted and zoomable between 0.5 and 4 times; a
// double tap toggles between 1 and 2 times. On the desktop, Ctrl with the
// wheel zooms too, and so do Ctrl+plus and Ctrl+minus while the view has the
// keyboard (Ctrl+0 fits it again); it takes the keyboard when it shows and
// when it is clicked, and Tab stops at it. A failed load shows
// "Unable to load image". Only http(s), file, qrc and data URLs without
// user information are loaded; an http(s) image comes through the platform
// session, so one whose transfer is cut fails instead of showing.
Item {
    id: root

    required property url url
    readonly property int status: image.status
    readonly property real zoom: _private.zoom

    activeFocusOnTab: true
    // Owners name it after the picture they show.
    Accessible.name: Theme.localized("QX_IMAGE_VIEWER_TITLE")

    QtObject {
        id: _private
        property real zoom: 1.0
        readonly property bool loadable: MediaUtils.isLoadableImageUrl(root.url)
        // One step of Ctrl+plus / Ctrl+minus.
        readonly property real keyZoomStep: 1.25
        function setZoom(value) {
            // Steps that multiply back and forth land on the fit exactly.
            const next = Math.max(0.5, Math.min(4.0, value))
            zoom = Math.abs(next - 1) < 1e-9 ? 1 : next
        }
    }

    Component.onCompleted: takeKeys.schedule()
    onVisibleChanged: if (visible) takeKeys.schedule()
    DeferredCall {
        id: takeKeys
        onTriggered: {
            if (root.visible && root.Window.window)
                root.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
    Keys.onPressed: (event) => {
        if (!(event.modifiers & Qt.ControlModifier))
            return
        switch (event.key) {
        case Qt.Key_Plus:
        case Qt.Key_Equal:
            _private.setZoom(_private.zoom * _private.keyZoomStep)
            break
        case Qt.Key_Minus:
        case Qt.Key_Underscore:
            _private.setZoom(_private.zoom / _private.keyZoomStep)
            break
        case Qt.Key_0:
            _private.setZoom(1)
            break
        default:
            return
        }
        event.accepted = true
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, width * _private.zoom)
        contentHeight: Math.max(height, height * _private.zoom)
        boundsBehavior: Flickable.StopAtBounds
        interactive: !pinch.active

        Image {
            id: image
            objectName: "orivex_image_view"
            width: flick.width * _private.zoom
            height: flick.height * _private.zoom
            x: Math.max(0, (flick.contentWidth - width) / 2)
            y: Math.max(0, (flick.contentHeight - height) / 2)
            source: SessionImages.source(_private.loadable ? root.url : "")
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
            mipmap: true
        }

        MouseArea {
            objectName: "orivex_image_double_tap"
            width: flick.contentWidth
            height: flick.contentHeight
            onPressed: root.forceActiveFocus(Qt.MouseFocusReason)
            onDoubleClicked: _private.setZoom(_private.zoom <= 1.1 ? 2.0 : 1.0)
        }
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => _private.setZoom(_private.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1))
        }
    }

    // Over the view, not inside the flickable (which would take a moving
    // finger for a flick); a pinch continues from the current zoom.
    PinchHandler {
        id: pinch
        objectName: "orivex_image_pinch"
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = _private.zoom
        onActiveScaleChanged: if (active) _private.setZoom(startZoom * activeScale)
    }

    FocusRing {
        anchors.margins: 2
    }

    Text {
        objectName: "orivex_image_error"
        anchors.centerIn: parent
        visible: image.status === Image.Error || !_private.loadable
        text: Theme.localized("QX_ERROR_IMAGE_LOAD")
        textFormat: Text.PlainText
        color: "#333333"
        font.family: Theme.bodyScale2Regular.family
        font.pixelSize: 15
    }
}
