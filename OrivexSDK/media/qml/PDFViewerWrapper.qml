import QtQuick
import QtQuick.Controls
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
    // from the pinch. The pinch continues from the current zoom.
    PinchHandler {
        id: pinch
        objectName: "orivex_pdf_pinch"
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        property real startScale: 1
        onActiveChanged: if (active) startScale = view.renderScale
        onActiveScaleChanged: if (active) view.renderScale = view.clampZoom(startScale * activeScale)
    }

    ListView {
        id: view
        objectName: "orivex_pdf_view"
        // Zoom relative to the width: 1 fits a page to the view's width.
        property real renderScale: 1
        function scaleToWidth() { view.renderScale = 1 }
        function clampZoom(scale) { return Math.max(0.25, Math.min(4, scale)) }

        anchors.fill: parent
        visible: pages.pageCount > 0
        interactive: !pinch.active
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
