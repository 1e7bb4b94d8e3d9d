import QtQuick
import Orivex.Forms

// The view of a "marvane/inputNumber" component.
Item {
    id: root

    required property OrivexEditTextViewModel viewModel
    required property ChatMessageFormData formData

    objectName: "marvane_inputnumber_content"
    implicitWidth: edit.implicitWidth + 24
    implicitHeight: edit.implicitHeight + 24

    KestrinEditText {
        id: edit
        x: 12
        y: 12
        width: root.width - 24
        viewModel: root.viewModel
        formData: root.formData
    }
}
