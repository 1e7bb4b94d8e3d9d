import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The warning under a response the service flagged as not content-safe: an
// icon, a one-sentence notice and a "more" glyph on a rounded card; a tap
// opens the explanation.
Rectangle {
    id: root

    implicitHeight: line.implicitHeight + 16 + 12
    radius: 12
    color: Theme.palette.surfaceContainer1
    objectName: "card_toxicity"

    QtObject {
        id: _private
        property bool sheetPresenting: false
    }

    Row {
        id: line
        x: 12
        y: 16
        width: root.width - 24
        Icon {
            name: "utility/warning"
            size: 16
            color: Theme.hex("#DD7A01")
            Accessible.ignored: true
        }
        Item { width: 8; height: 1 }
        Text {
            id: notice
            width: line.width - 16 - 8 - more.width
            text: Theme.localized("QX_TOXICITY_HARMFUL_LANGUAGE")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font.pixelSize: 16
            font.family: Theme.bodyScale2Regular.family
        }
        Text {
            id: more
            y: -6
            text: "\u2026"
            color: Theme.palette.onSurface3
            font.pixelSize: 16
            font.family: Theme.bodyScale2Regular.family
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }

    MouseArea {
        anchors.fill: parent
        objectName: "marvane_toxicity"
        Accessible.role: Accessible.Button
        Accessible.name: notice.text
        onClicked: _private.sheetPresenting = true
    }

    OrivexPopup {
        id: sheet
        objectName: "marvane_toxicity_sheet"
        visible: _private.sheetPresenting
        onClosed: _private.sheetPresenting = false
        width: root.width
        padding: 0
        background: Rectangle { color: Theme.palette.surface1; radius: 12 }
        contentItem: Column {
            Text {
                width: sheet.width
                padding: 12
                text: Theme.localized("QX_TOXICITY_HEADS_UP")
                textFormat: Text.PlainText
                color: Theme.palette.onSurface1
                font: Theme.bodyScale2Semibold
            }
            Rectangle { width: sheet.width; height: 1; color: Theme.palette.border1 }
            Text {
                width: sheet.width
                padding: 12
                text: Theme.localized("QX_TOXICITY_OVERVIEW")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.onSurface1
                font.pixelSize: 16
                font.family: Theme.bodyScale2Regular.family
            }
        }
    }
}
