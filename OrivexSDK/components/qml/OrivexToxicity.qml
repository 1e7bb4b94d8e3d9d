import QtQuick
import Orivex.Theme
import Orivex.Forms

// The warning line under content the agent flagged as not safe: the warning
// icon, the one-sentence notice and the "more" glyph. A tap anywhere on the
// padded line (or Enter, Space, the accessibility press) opens the overview
// in a bottom sheet.
Rectangle {
    id: root

    readonly property bool isSheetPresenting: _private.isSheetPresenting

    QtObject {
        id: _private
        property bool isSheetPresenting: false
    }

    objectName: "marvane_toxicity"
    implicitWidth: 320
    implicitHeight: line.implicitHeight + 16 + 12
    color: Theme.palette.surfaceContainer1
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: notice.text
    Accessible.onPressAction: _private.isSheetPresenting = true
    Keys.onReturnPressed: _private.isSheetPresenting = true
    Keys.onEnterPressed: _private.isSheetPresenting = true
    Keys.onSpacePressed: _private.isSheetPresenting = true
    border.width: root.KeyboardFocus.visual ? 2 : 0
    border.color: Theme.palette.accent1

    Row {
        id: line
        x: 12
        y: 16
        width: root.width - 24
        Icon {
            objectName: "toxicityWarningIcon"
            y: 2
            name: "utility/warning"
            size: 16
            color: Theme.hex("#DD7A01")
            Accessible.ignored: true
        }
        Item { width: 8; height: 1 }
        Text {
            id: notice
            objectName: "toxicityNoticeText"
            width: line.width - 16 - 8 - more.width
            text: Theme.localized("QX_TOXICITY_HARMFUL_LANGUAGE")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font.pixelSize: 16
            font.family: Theme.fontFamily
            Accessible.ignored: true
        }
        Text {
            id: more
            y: -6
            text: "\u2026"
            color: Theme.palette.onSurface3
            font.pixelSize: 16
            font.family: Theme.fontFamily
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }

    MouseArea {
        objectName: "toxicityTapArea"
        anchors.fill: parent
        onClicked: _private.isSheetPresenting = true
    }

    Loader {
        active: _private.isSheetPresenting
        sourceComponent: CompatibleSheet {
            isPresented: true
            estimatedHeight: 0
            backgroundColor: Theme.palette.surface1
            onIsPresentedChanged: if (!isPresented) _private.isSheetPresenting = false
            Column {
                objectName: "marvane_toxicity_sheet"
                width: parent ? parent.width : 0
                Accessible.role: Accessible.Grouping
                OrivexSheetHeader {
                    width: parent.width
                    title: Theme.localized("QX_TOXICITY_HEADS_UP")
                    onCloseRequested: _private.isSheetPresenting = false
                }
                Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }
                Text {
                    objectName: "toxicityOverview"
                    width: parent.width
                    padding: 12
                    text: Theme.localized("QX_TOXICITY_OVERVIEW")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.onSurface1
                    font.pixelSize: 16
                    font.family: Theme.fontFamily
                }
            }
        }
    }
}
