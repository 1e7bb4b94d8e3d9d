import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// A record selector over three records, the first chosen; below, the same
// selector confirmed with the user's earlier answer (the second record).
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    property bool ready: false
    Timer { interval: 1500; running: true; onTriggered: parent.ready = true }

    ComponentViewProvider { id: provider; mockData: true; imageSource: galleryImageSource }
    ChatMessageFormData { id: open }
    ChatMessageFormData { id: confirmedForm; readOnly: true; didConfirmChoice: true }

    readonly property var selector: ({ id: "s1", definition: "marvane/recordSelector", subComponents: [], properties: {
        value: ["001xx000003DGb2AAG", "003xx000004TmiQAAS", "006xx000001a2b3AAA"], esType: "T", property: "account" } })

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4
        ComponentView { width: parent.width; viewProvider: provider; formData: open; component: selector }
        Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }
        ComponentView {
            id: confirmedView
            width: parent.width
            viewProvider: provider
            formData: confirmedForm
            component: selector
            Component.onCompleted: contentItem.model.select("003xx000004TmiQAAS")
        }
    }
}
