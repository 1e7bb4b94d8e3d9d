import QtQuick
import Orivex.Forms

// "marvane/formLink": the row that opens a secure form.
ComponentViewBase {
    id: root
    objectName: "formLinkView"
    property bool readable: false
    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    ChatMessageFormData { id: ownFormData }
    Loader {
        id: loader
        width: root.width
        active: root.readable
        sourceComponent: OrivexFormLink {
            title: OrivexFormsFactory.formLinkTitle(root.componentProperties)
            formData: root.formData ? root.formData : ownFormData
        }
    }
    Component.onCompleted: readable = OrivexFormsFactory.formViewModel(componentProperties) !== null
}
