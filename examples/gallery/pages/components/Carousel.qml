import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// A carousel of three cards, the second selected; and the confirmed choice.
Rectangle {
    implicitWidth: 375
    implicitHeight: column.implicitHeight
    color: Theme.palette.surface1
    property bool ready: false
    Timer { interval: 800; running: true; onTriggered: parent.ready = true }
    ChatMessageFormData { id: open }
    ChatMessageFormData { id: confirmedForm; readOnly: true; didConfirmChoice: true }
    readonly property var carousel: ({ id: "k1", definition: "marvane/carousel", subComponents: [], properties: {
        title: "Pick a plan", name: "plan", esType: "T", property: "plan",
        value: [ { id: "basic", data: { title: "Basic" } }, { id: "plus", data: { title: "Plus" } },
                 { id: "pro", data: { title: "Pro" } } ] } })
    Column {
        id: column
        width: parent.width
        ComponentView { width: parent.width; formData: open; component: carousel
            Component.onCompleted: contentItem.model.selectedItemId = "plus" }
        ComponentView { width: parent.width; formData: confirmedForm; component: carousel }
    }
}
