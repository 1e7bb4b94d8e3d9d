import QtQuick
import Orivex.Theme
import Orivex.Forms

// The warning line under content the agent flagged as not safe: the warning
// icon, the one-sentence notice and the "more" glyph. A tap anywhere on the
// padded line (or Enter, Space, the accessibility press) opens the overview
// in a bottom sheet (ToxicitySheet).
Rectangle {
    id: root

    readonly property bool isSheetPresenting: _private.sheet !== null

    QtObject {
        id: _private
        // The overview presented from this view, while it shows.
        property QtObject sheet: null

        function present() {
            if (sheet === null)
                sheet = root.SheetPresenter.present(overview)
        }
    }

    objectName: "marvane_toxicity"
    implicitWidth: 320
    implicitHeight: line.implicitHeight + 16 + 12
    color: Theme.palette.surfaceContainer1
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: notice.text
    Accessible.onPressAction: _private.present()
    Keys.onReturnPressed: _private.present()
    Keys.onEnterPressed: _private.present()
    Keys.onSpacePressed: _private.present()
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
        onClicked: _private.present()
    }

    // The overview exists only while shown; where the view's holder
    // presents sheets (SheetPresenter, the chat's list), it is the holder's
    // and stays while the list lets this view go.
    Component {
        id: overview
        ToxicitySheet {}
    }
    SheetPresenter.onSheetClosed: _private.sheet = null
}
