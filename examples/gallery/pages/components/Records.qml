import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// A record card alone, a record list of two, and a record that fails to load.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    property bool ready: false
    Timer { interval: 1500; running: true; onTriggered: parent.ready = true }

    ComponentViewProvider { id: provider; mockData: true; imageSource: galleryImageSource }
    ChatMessageFormData { id: form }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        ComponentView {
            width: parent.width
            viewProvider: provider
            formData: form
            component: ({ id: "r1", definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                data: { Name: "Acme Corporation", Phone: "(415) 555-1212", Industry: "Manufacturing" } } })
        }
        ComponentView {
            width: parent.width
            viewProvider: provider
            formData: form
            component: ({ id: "l1", definition: "marvane/list", properties: {}, subComponents: [
                { id: "c1", definition: "marvane/recordInfo", subComponents: [], properties: {
                    kObjectInfo: { apiName: "Contact" }, id: "003xx000004TmiQAAS", firstInList: true,
                    data: { Name: "Jane Doe", Email: "jane@acme.example", Title: "VP Sales" } } },
                { id: "c2", definition: "marvane/recordInfo", subComponents: [], properties: {
                    kObjectInfo: { apiName: "Opportunity" }, id: "006xx000001a2b3AAA", firstInList: false,
                    data: { Name: "Acme renewal", StageName: "Negotiation", Amount: "$250,000" } } }
            ] })
        }
        ComponentView {
            width: parent.width
            formData: form
            component: ({ id: "r3", definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: "001" } })
        }
    }
}
