import QtQuick
import Orivex.Forms

// The view of a "marvane/checkBox" component: writes its state into the
// message's form data when shown (also over a new model) and after every
// change.
Item {
    id: root

    required property OrivexCheckboxViewModel viewModel
    required property ChatMessageFormData formData

    objectName: "marvane_checkbox_content"
    implicitWidth: checkbox.implicitWidth
    implicitHeight: checkbox.implicitHeight

    KestrinCheckbox {
        id: checkbox
        width: root.width
        viewModel: root.viewModel
        isReadOnly: root.formData ? root.formData.readOnly : false
    }

    Connections {
        target: root.viewModel
        function onInputStored() { root.viewModel.writeEntry(root.formData) }
    }
    Component.onCompleted: root.viewModel.writeEntry(root.formData)
    // The model of a later state of the component is shown as the first was.
    onViewModelChanged: root.viewModel.writeEntry(root.formData)
}
