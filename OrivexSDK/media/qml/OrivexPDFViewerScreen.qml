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

    Rectangle {
        id: bar
        width: parent.width
        height: 52
        color: Theme.palette.surface1
        z: 1
        Text {
            objectName: "orivex_pdf_title"
            anchors.centerIn: parent
            width: parent.width - 160
            horizontalAlignment: Text.AlignHCenter
            text: root.pdfName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Theme.bodyScale2Semibold.family
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.palette.onSurface1
        }
        MediaTextButton {
            objectName: "orivex_pdf_done"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.localized("QX_DONE")
            textColor: Theme.palette.accent1
            onClicked: root.dismissRequested()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.palette.border1
        }
    }

    PDFViewerWrapper {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pdfData: root.pdfData
        url: root.pdfURL
    }
}
