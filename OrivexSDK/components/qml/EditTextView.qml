import QtQuick
import Orivex.Forms

// "marvane/editText" and "marvane/inputNumber".
InputComponentView {
    id: root
    objectName: "editTextView"
    formsView: component.definition === "marvane/inputNumber" ? _private.orivexInputNumber : _private.orivexEditText

    QtObject {
        id: _private
        readonly property Component orivexInputNumber: Component {
            OrivexInputNumber {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
        readonly property Component orivexEditText: Component {
            OrivexEditText {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
