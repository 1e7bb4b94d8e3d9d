import QtQuick
import Orivex.Components
import Orivex.Forms

// An input component drawn by the forms module's own view over the model its
// factory builds from each state of the component (what the user entered is
// carried from state to state). Without the row's form data the view works
// on a form data of its own. Each input view hands in its forms view as a
// component bound to `inputModel` and `inputFormData`.
BuiltComponentView {
    id: root

    property Component formsComponent: null
    readonly property QtObject inputModel: built
    readonly property ChatMessageFormData inputFormData: root.formData ? root.formData : ownFormData
    readonly property Item inputItem: loader.item as Item

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    ChatMessageFormData { id: ownFormData }

    Loader {
        id: loader
        width: root.width
        active: root.inputModel !== null && root.formsComponent !== null
        sourceComponent: root.formsComponent
    }

    onStateArrived: settle(ComponentRouting.makeInput(component))
}
