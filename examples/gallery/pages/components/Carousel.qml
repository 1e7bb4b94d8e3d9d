import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// A carousel of three cards (the first with an image that is still loading),
// the first selected; and the confirmed choice.
Rectangle {
    implicitWidth: 375
    implicitHeight: column.implicitHeight
    color: Theme.palette.surface1
    property bool ready: false
    Timer { interval: 800; running: true; onTriggered: parent.ready = true }
    ChatMessageFormData { id: open }
    // Images come through the gallery's fixture provider (in both views, so
    // nothing is fetched), which has none for this address: the card shows
    // its photo placeholder.
    ComponentViewProvider { id: provider; imageSource: galleryImageSource }
    ChatMessageFormData { id: confirmedForm; readOnly: true; didConfirmChoice: true }
    readonly property var carousel: ({ id: "k1", definition: "marvane/carousel", subComponents: [], properties: {
        title: "Pick a plan", name: "plan", esType: "T", property: "plan",
        value: [ { id: "basic", data: { title: "Basic", imageURL: "https://images.example.test/basic.png" } },
                 { id: "plus", data: { title: "Plus" } },
                 { id: "pro", data: { title: "Pro" } } ] } })
    Column {
        id: column
        width: parent.width
        ComponentView { width: parent.width; formData: open; component: carousel; viewProvider: provider }
        ComponentView { width: parent.width; formData: confirmedForm; component: carousel; viewProvider: provider }
    }
}
