import QtQuick
import Orivex.Forms

// "marvane/form": the messaging-channel form; an unreadable form shows nothing.
BuiltComponentView {
    id: root
    objectName: "formView"
    readonly property OrivexFormViewModel formModel: built
    failureShowsEmptyView: false
    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0
    ChatMessageFormData { id: ownFormData }
    Loader {
        id: loader
        width: root.width
        active: root.formModel !== null
        sourceComponent: OrivexForm {
            viewModel: root.formModel
            formData: root.formData ? root.formData : ownFormData
        }
    }
    onStateArrived: settle(OrivexFormsFactory.formViewModel(stateProperties()))
}
