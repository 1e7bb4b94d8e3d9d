import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media

// A PDF from its bytes (used first) or a URL, in a continuous vertical view
// fitted to the width and zoomable between 0.25 and 4 times. A document
// that cannot be read leaves the view empty (a later input is tried). The
// first document shown stays for the life of the view: later bytes or URLs
// are ignored. Pages are rendered on the UI thread, one item per page.
Item {
    id: root

    property var pdfData: undefined
    property url url
    readonly property int pageCount: pages.pageCount
    readonly property alias view: view

    clip: true

    FocusRing {
        anchors.margins: 2
    }

    PdfDocumentSource {
        id: source
        data: root.pdfData !== undefined && root.pdfData !== null ? root.pdfData : new ArrayBuffer(0)
        url: root.url
        // Once a document shows, later inputs never replace it.
        locked: pages.pageCount > 0
    }

    PdfPages {
        id: pages
        source: source.localSource
    }

    // Over the whole view, not inside the list: a zoomed list flicks in both
    // directions and would otherwise take the second finger's movement away
    // from the pinch.
    //
    // A two-finger touch zooms by the spread of the fingers measured from
    // where they went down, not from where the pinch handler took over after
    // its drag threshold: otherwise each gesture loses its first part, and
    // pinches that should together reach a limit fall short of it. The
    // pinch handler still takes the points from the list; a touchpad's
    // pinch, which comes without touch points, zooms by its own scale.
    PinchHandler {
        id: pinch
        objectName: "orivex_pdf_pinch"
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        property real lastScale: 1
        onActiveChanged: lastScale = 1
        onActiveScaleChanged: {
            if (!active || activeScale <= 0 || fingers.down)
                return
            const step = activeScale / lastScale
            lastScale = activeScale
            view.zoomBy(step)
        }
    }
    // The fingers, the wheel and the taps are watched from above the list,
    // which would otherwise take them first; watching takes nothing from the
    // list (a wheel without Ctrl still scrolls it).
    Item {
        objectName: "orivex_pdf_gestures"
        anchors.fill: parent
        z: 1
        // The desktop's forms of the pinch: Ctrl with the wheel, Ctrl with plus
        // or minus (Ctrl+0 fits the width again) and a double-click (from the
        // fitted width to twice it, from any other zoom back to the fit).
        WheelHandler {
            objectName: "orivex_pdf_wheel_zoom"
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: (event) => {
                const steps = (event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x) / 120
                if (steps !== 0)
                    view.zoomBy(Math.pow(view.keyZoomStep, steps))
                event.accepted = true
            }
        }
        // Two taps within the platform's double-click interval make a
        // double tap; each tap also gives the viewer the keyboard.
        TapHandler {
            objectName: "orivex_pdf_double_tap"
            acceptedButtons: Qt.LeftButton
            property real lastTap: 0
            onTapped: {
                root.forceActiveFocus(Qt.MouseFocusReason)
                const now = Date.now()
                if (lastTap > 0 && now - lastTap < Qt.styleHints.mouseDoubleClickInterval) {
                    lastTap = 0
                    view.toggleFit()
                } else {
                    lastTap = now
                }
            }
        }
        PointHandler {
            id: fingerA
            acceptedDevices: PointerDevice.TouchScreen
            onActiveChanged: fingers.update()
            onPointChanged: fingers.follow()
        }
        PointHandler {
            id: fingerB
            acceptedDevices: PointerDevice.TouchScreen
            onActiveChanged: fingers.update()
            onPointChanged: fingers.follow()
        }
    }
    QtObject {
        id: fingers
        // Both fingers are down: the zoom follows their spread.
        property bool down: false
        // The zoom when the second finger went down.
        property real startZoom: 1
        function spread(a, b) { return Math.hypot(a.x - b.x, a.y - b.y) }
        function update() {
            const both = fingerA.active && fingerB.active
            if (both && !down)
                startZoom = view.renderScale
            down = both
        }
        function follow() {
            if (!down)
                return
            const pressed = spread(fingerA.point.scenePressPosition, fingerB.point.scenePressPosition)
            if (pressed <= 0)
                return
            const now = spread(fingerA.point.scenePosition, fingerB.point.scenePosition)
            view.zoomTo(startZoom * now / pressed)
        }
    }

    activeFocusOnTab: true
    // Owners name it after the document they show.
    Accessible.name: Theme.localized("QX_PDF_VIEWER_TITLE")
    // The viewer takes the keyboard when it shows (in its sheet or full
    // screen), so the zoom keys work at once, without a click first.
    Component.onCompleted: takeKeys.schedule()
    onVisibleChanged: if (visible) takeKeys.schedule()
    DeferredCall {
        id: takeKeys
        onTriggered: {
            if (root.visible && root.Window.window)
                root.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
    // The desktop's keys: Ctrl+plus, Ctrl+minus and Ctrl+0 zoom; the arrows,
    // Page Up / Page Down, Space / Shift+Space and Home / End (with or without
    // Ctrl) scroll through the pages, Left and Right pan a page wider than
    // the view, as the wheel and a drag do.
    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.AltModifier | Qt.MetaModifier))
            return
        const zoomKeys = (event.modifiers & Qt.ControlModifier)
                && [Qt.Key_Plus, Qt.Key_Equal, Qt.Key_Minus, Qt.Key_Underscore, Qt.Key_0].indexOf(event.key) >= 0
        event.accepted = zoomKeys ? view.zoomByKey(event.key) : view.scrollByKey(event.key, event.modifiers)
    }

    ListView {
        id: view
        objectName: "orivex_pdf_view"
        // Zoom relative to the width: 1 fits a page to the view's width.
        // Every way of zooming goes through zoomBy or the fit, within the
        // same limits.
        property real renderScale: 1
        readonly property real minimumZoom: 0.25
        readonly property real maximumZoom: 4
        // One step of the wheel or of Ctrl+plus / Ctrl+minus.
        readonly property real keyZoomStep: 1.25
        function scaleToWidth() { view.renderScale = 1 }
        function clampZoom(scale) { return Math.max(minimumZoom, Math.min(maximumZoom, scale)) }
        function zoomTo(scale) {
            // Steps that multiply back and forth (1.25, then 0.8) land on
            // the fit exactly, not a rounding error beside it.
            const next = clampZoom(scale)
            renderScale = Math.abs(next - 1) < 1e-9 ? 1 : next
        }
        function zoomBy(factor) { zoomTo(renderScale * factor) }
        function toggleFit() {
            view.renderScale = view.renderScale <= 1.1 ? 2 : 1
        }
        function zoomByKey(key) {
            switch (key) {
            case Qt.Key_Plus:
            case Qt.Key_Equal:
                view.zoomBy(view.keyZoomStep)
                return true
            case Qt.Key_Minus:
            case Qt.Key_Underscore:
                view.zoomBy(1 / view.keyZoomStep)
                return true
            case Qt.Key_0:
                view.scaleToWidth()
                return true
            }
            return false
        }

        // One step of an arrow key; a page is the view's height less one
        // step, so that a line of the page before stays in sight.
        readonly property real keyScrollStep: 40
        function scrollToY(y) {
            view.cancelFlick()
            const last = view.originY + Math.max(0, view.contentHeight - view.height)
            view.contentY = Math.max(view.originY, Math.min(last, y))
        }
        function scrollToX(x) {
            view.cancelFlick()
            const last = view.originX + Math.max(0, view.contentWidth - view.width)
            view.contentX = Math.max(view.originX, Math.min(last, x))
        }
        function scrollByKey(key, modifiers) {
            const page = Math.max(view.keyScrollStep, view.height - view.keyScrollStep)
            const shift = (modifiers & Qt.ShiftModifier) !== 0
            switch (key) {
            case Qt.Key_Up:
                view.scrollToY(view.contentY - view.keyScrollStep)
                return true
            case Qt.Key_Down:
                view.scrollToY(view.contentY + view.keyScrollStep)
                return true
            case Qt.Key_PageUp:
                view.scrollToY(view.contentY - page)
                return true
            case Qt.Key_PageDown:
                view.scrollToY(view.contentY + page)
                return true
            case Qt.Key_Space:
                view.scrollToY(view.contentY + (shift ? -page : page))
                return true
            case Qt.Key_Home:
                view.cancelFlick()
                view.positionViewAtBeginning()
                return true
            case Qt.Key_End:
                view.cancelFlick()
                view.positionViewAtEnd()
                return true
            case Qt.Key_Left:
                view.scrollToX(view.contentX - view.keyScrollStep)
                return true
            case Qt.Key_Right:
                view.scrollToX(view.contentX + view.keyScrollStep)
                return true
            }
            return false
        }

        anchors.fill: parent
        visible: pages.pageCount > 0
        interactive: !pinch.active && !fingers.down
        model: pages.pageCount
        spacing: 8
        contentWidth: Math.max(width, width * renderScale)
        flickableDirection: renderScale > 1 ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: pageDelegate
            required property int index
            readonly property size points: pages.pageSize(pageDelegate.index)
            width: view.contentWidth
            height: pageItem.height
            // Paper: a page draws only its ink, so it needs a white sheet
            // behind it whatever the palette (dark text on a dark view
            // would be unreadable).
            Rectangle {
                objectName: "orivex_pdf_paper_" + pageDelegate.index
                x: pageItem.x
                width: pageItem.width
                height: pageItem.height
                color: "white"
            }
            PdfPageItem {
                id: pageItem
                objectName: "orivex_pdf_page_" + pageDelegate.index
                document: pages
                page: pageDelegate.index
                width: view.width * view.renderScale
                height: pageDelegate.points.width > 0
                        ? width * pageDelegate.points.height / pageDelegate.points.width : 0
                x: Math.max(0, (view.width - width) / 2)
            }
        }
    }
}
