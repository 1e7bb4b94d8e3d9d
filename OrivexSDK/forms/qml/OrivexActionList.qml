import QtQuick
import Orivex.Core
import Orivex.Theme
import Orivex.Forms

// The sheet that lists a record's actions: the header, a divider, then up to
// two sections of rows (keys 0 and 1 of `actionInfos`; other keys are not
// shown). Each row is an OrivexActionRow of one OrivexActionInfo.
Rectangle {
    id: root

    required property string title
    property string subtitle: ""
    property string listAccessibilityId: "marvane_record_actions"
    property string rowAccessibilityId: "marvane_record_action_item"
    // { 0: [OrivexActionInfo, ...], 1: [...] }
    property var actionInfos: ({})
    // Loads the rows' icon URLs; without one they show the fallback glyph.
    property OrivexImageSource imageSource: null

    signal closeRequested()

    objectName: root.listAccessibilityId
    color: Theme.palette.surface1
    implicitWidth: 360
    implicitHeight: column.implicitHeight + Theme.spacing4

    Column {
        id: column
        width: parent.width
        spacing: 0

        OrivexSheetHeader {
            width: parent.width
            title: root.title
            onCloseRequested: root.closeRequested()
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.palette.border1
        }
        Repeater {
            model: [0, 1]
            delegate: Column {
                id: section
                required property int modelData
                readonly property var infos: root.actionInfos[modelData]
                readonly property bool shown: section.infos !== undefined
                                              && (section.modelData === 0 || section.infos.length > 0)
                visible: section.shown
                width: column.width
                Rectangle {
                    visible: section.modelData === 1
                    width: parent.width
                    height: 8
                    color: Theme.palette.border1
                }
                Repeater {
                    model: section.shown ? section.infos : []
                    delegate: OrivexActionRow {
                        required property OrivexActionInfo modelData
                        required property int index
                        x: Theme.spacing4
                        width: section.width - 2 * Theme.spacing4
                        actionInfo: modelData
                        imageSource: root.imageSource
                        isLast: index === section.infos.length - 1
                        rowAccessibilityId: root.rowAccessibilityId
                    }
                }
            }
        }
    }
}
