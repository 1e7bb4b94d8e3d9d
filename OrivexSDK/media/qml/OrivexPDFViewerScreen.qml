import QtQuick
import Orivex.Theme
import Orivex.Media

// A PDF under a navigation bar with its name and a Done button. The bytes
// are shown when given, otherwise the URL.
Rectangle {
    id: root

    property url pdfURL
    required property string pdfName
    property var pdfData: undefined

    signal dismissRequested()

    color: Theme.palette.surface1
    implicitWidth: 390
    implicitHeight: 700

    ViewerBar {
        id: bar
        title: root.pdfName
        titleName: "orivex_pdf_title"
        MediaTextButton {
            objectName: "orivex_pdf_done"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.localized("QX_DONE")
            textColor: Theme.palette.accent1
            onClicked: root.dismissRequested()
        }
    }

    PDFViewerWrapper {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pdfData: root.pdfData
        url: root.pdfURL
        Accessible.name: root.pdfName
    }
}
