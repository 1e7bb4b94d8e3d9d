import QtQuick
import Orivex.Theme
import Orivex.Forms

// The sub-component views of a "marvane/list" component, at most three in the
// chat row; on appearance the whole list becomes the message's sheet content.
// `components` is a list of Components, one per sub-component view.
Item {
    id: root

    required property ChatMessageFormData formData
    property var components: []
    property int limit: 3
    // Every row shows.
    property bool inFull: false
    // What the list hands the message's sheet each time it comes on screen,
    // replacing what another view of the message handed before: by default
    // the list in full as drawn here; none for a list shown in full.
    property Component sheetContent: root.inFull ? null : fullList

    objectName: "marvane_list"
    implicitWidth: 320
    implicitHeight: content.implicitHeight
    Accessible.role: Accessible.List
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_LIST")

    ListContent {
        id: content
        width: root.width
        components: root.components
        limit: root.inFull ? root.components.length : root.limit
    }

    Component {
        id: fullList
        ListContent {
            components: root.components
            limit: root.components.length
        }
    }

    Component.onCompleted: if (root.formData && root.sheetContent) root.formData.contentForSheet = root.sheetContent
}
