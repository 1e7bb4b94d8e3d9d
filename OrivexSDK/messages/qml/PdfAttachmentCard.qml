import QtQuick
import Orivex.Theme

// A PDF attachment: the document glyph, its name and the "PDF" label on a
// rounded card. A tap, or Return, Enter or Space while the card has the
// keyboard, reports `tapped`. Tab reaches the card; a tap leaves the keyboard
// where it is (the chat's input keeps it).
Rectangle {
    id: root

    property string name: ""
    property color nameColor: Theme.palette.onSurface2
    signal tapped()

    implicitHeight: visible ? 32 + 24 : 0
    radius: 12
    color: Theme.palette.surface2
    border.color: Theme.palette.surface2
    objectName: "pdfAttachmentCard"
    Accessible.role: Accessible.Button
    Accessible.name: Theme.localized("QX_PDF_DOCUMENT")

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 4
            color: Theme.palette.error1
            Text {
                objectName: "pdfAttachmentCardBadgeLabel"
                anchors.centerIn: parent
                text: Theme.localized("QX_PDF_TITLE")
                // The palette's onError1 hardly differs from error1; white or
                // black reads on the badge in both palettes.
                color: Theme.readableOn(parent.color)
                font.family: Theme.bodyScaleNeg1Bold.family
                font.pixelSize: 10
                font.bold: true
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                width: root.width - 32 - 3 * 12
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: root.nameColor
                font.pixelSize: 14
                font.family: Theme.bodyScale2Regular.family
            }
            Text {
                text: Theme.localized("QX_PDF_TITLE")
                textFormat: Text.PlainText
                color: Theme.palette.onSurface2
                font.pixelSize: 12
                font.family: Theme.bodyScale2Regular.family
            }
        }
    }
    activeFocusOnTab: true
    Keys.onReturnPressed: (event) => _private.press(event)
    Keys.onEnterPressed: (event) => _private.press(event)
    Keys.onSpacePressed: (event) => _private.press(event)

    QtObject {
        id: _private
        function press(event) {
            event.accepted = true
            if (!event.isAutoRepeat)
                root.tapped()
        }
    }

    TapHandler { onTapped: root.tapped() }
    FocusRing { controlRadius: root.radius }
}
