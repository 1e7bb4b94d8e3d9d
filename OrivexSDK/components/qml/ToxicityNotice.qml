import QtQuick
import Orivex.Theme

// The divider and the notice below content the agent flagged as not safe.
// The message rows may hand in their own notice through `noticeComponent`.
Column {
    id: root
    property Component noticeComponent: null
    spacing: 0
    objectName: "toxicityNotice"

    Rectangle {
        width: root.width
        height: Theme.border1
        color: Theme.palette.border1
    }
    Loader {
        width: root.width
        sourceComponent: root.noticeComponent ? root.noticeComponent : builtin
    }
    Component {
        id: builtin
        Row {
            padding: Theme.spacing3
            spacing: Theme.spacing2
            Text {
                text: "\u26a0"
                color: Theme.palette.error1
                font: Theme.bodyScaleBaseSemibold
            }
            Text {
                width: root.width - 2 * Theme.spacing3 - Theme.spacing2 - 16
                text: Theme.localized("QX_TOXICITY_HEADS_UP") + " " + Theme.localized("QX_TOXICITY_HARMFUL_LANGUAGE")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.onSurface2
                font: Theme.bodyScaleNeg1Regular
            }
        }
    }
}
