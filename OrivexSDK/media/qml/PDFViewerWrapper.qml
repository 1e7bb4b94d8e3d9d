import QtQuick
import QtQuick.Pdf
import Orivex.Media

// A PDF from its bytes (used first) or a URL, in a continuous vertical view
// fitted to the width and zoomable between 0.25 and 4 times. A document
// that cannot be read leaves the view empty.
Item {
    id: root

    property var pdfData: undefined
    property url url
    readonly property int pageCount: document.pageCount
    readonly property alias view: view

    clip: true

    PdfDocumentSource {
        id: source
        data: root.pdfData !== undefined && root.pdfData !== null ? root.pdfData : new ArrayBuffer(0)
        url: root.url
    }

    PdfDocument {
        id: document
        source: source.localSource
    }

    PdfMultiPageView {
        id: view
        objectName: "orivex_pdf_view"
        anchors.fill: parent
        document: document
        visible: document.status === PdfDocument.Ready
        onWidthChanged: if (document.status === PdfDocument.Ready) view.scaleToWidth(width, height)
        Connections {
            target: document
            function onStatusChanged() {
                if (document.status === PdfDocument.Ready)
                    Qt.callLater(() => view.scaleToWidth(root.width, root.height))
            }
        }
        function clampZoom() {
            if (renderScale < 0.25)
                renderScale = 0.25
            else if (renderScale > 4)
                renderScale = 4
        }
        onRenderScaleChanged: clampZoom()
    }
}
