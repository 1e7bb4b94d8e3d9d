import QtQuick
import Orivex.Components
import Orivex.Forms

// "marvane/formLink": the row that opens the form. Only the "form" is needed
// (not "formId"); without a readable one the link shows nothing.
BuiltComponentView {
    id: root
    objectName: "formLinkView"

    readonly property var title: typeof built === "string" ? built : null

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0
    failureShowsEmptyView: false

    ChatMessageFormData { id: ownFormData }

    onStateArrived: settle(ComponentRouting.formLinkTitle(component, viewProvider))

    Loader {
        id: loader
        width: root.width
        active: typeof root.title === "string"
        sourceComponent: OrivexFormLink {
            title: root.title
            formData: root.formData ? root.formData : ownFormData
        }
    }
}
