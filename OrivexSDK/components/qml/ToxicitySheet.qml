import QtQuick
import Orivex.Theme
import Orivex.Forms

// The overview of content the agent flagged as not safe, in a bottom sheet
// under its header; the header's close, a press outside or Escape close it.
CompatibleSheet {
    id: root

    objectName: "toxicitySheet"
    isPresented: true
    estimatedHeight: 0
    backgroundColor: Theme.palette.surface1

    Column {
        objectName: "marvane_toxicity_sheet"
        width: parent ? parent.width : 0
        Accessible.role: Accessible.Grouping
        OrivexSheetHeader {
            width: parent.width
            title: Theme.localized("QX_TOXICITY_HEADS_UP")
            onCloseRequested: root.isPresented = false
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
