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
    // Every row shows, and the list hands no sheet content on (the list in
    // its own sheet).
    property bool inFull: false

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

    Component.onCompleted: if (root.formData && !root.inFull) root.formData.contentForSheet = fullList
}
