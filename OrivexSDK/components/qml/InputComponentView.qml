import QtQuick
import Orivex.Forms

// An input component drawn by the forms module's own view over the model its
// factory builds from the component. Without the row's form data the view
// works on a form data of its own.
ComponentViewBase {
    id: root

    // The forms module's view, made with `inputModel` and `inputFormData`.
    property Component formsView: null
    property QtObject inputModel: null
    readonly property QtObject inputFormData: root.formData ? root.formData : ownFormData
    readonly property Item inputItem: loader.item

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    ChatMessageFormData { id: ownFormData }

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.inputModel ? root.formsView : null
    }

    Component.onCompleted: inputModel = OrivexFormsFactory.inputModelForComponent(component, -1)
}
