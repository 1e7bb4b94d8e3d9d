import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// The actions of a record card in a bottom sheet, titled with the record's
// name as it came; the list's close, a press outside or Escape close it.
CompatibleSheet {
    id: root

    // The card's record.
    property RecordInfoModel model: null
    // Loads the rows' icons; null: they show the fallback glyph.
    property OrivexImageSource imageSource: null

    objectName: "recordActionsSheet"
    isPresented: true
    estimatedHeight: 0
    backgroundColor: Theme.palette.surface1

    OrivexActionList {
        width: parent ? parent.width : 0
        title: root.model ? root.model.rawRecordTitle : ""
        listAccessibilityId: "marvane_record_actions"
        rowAccessibilityId: "marvane_record_action_item"
        actionInfos: root.model ? root.model.sheetActionInfos : ({})
        imageSource: root.imageSource
        onCloseRequested: root.isPresented = false
    }
}
