import QtQuick
import Orivex.Forms

// The view of a "marvane/editText" component.
Item {
    id: root

    required property OrivexEditTextViewModel viewModel
    required property ChatMessageFormData formData

    objectName: "marvane_edittext_content"
    implicitWidth: edit.implicitWidth + 24
    implicitHeight: edit.implicitHeight + 24
    Accessible.role: Accessible.Grouping
    Accessible.name: root.viewModel.label

    KestrinEditText {
        id: edit
        x: 12
        y: 12
        width: root.width - 24
        viewModel: root.viewModel
        formData: root.formData
    }
}
