import QtQuick
import Orivex.Components
import Orivex.Forms

// "marvane/formLink": the row that opens the form. Only the "form" is needed
// (not "formId"); without a readable one the link shows nothing.
ComponentViewBase {
    id: root
    objectName: "formLinkView"

    readonly property var title: _private.title

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    QtObject {
        id: _private
        property var title: null
    }
    ChatMessageFormData { id: ownFormData }

    Component.onCompleted: _private.title = ComponentRouting.formLinkTitle(component, viewProvider)

    Loader {
        id: loader
        width: root.width
        active: typeof _private.title === "string"
        sourceComponent: OrivexFormLink {
            title: _private.title
            formData: root.formData ? root.formData : ownFormData
        }
    }
}
