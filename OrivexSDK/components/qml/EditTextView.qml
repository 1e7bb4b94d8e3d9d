import QtQuick
import Orivex.Forms

// "marvane/editText" and "marvane/inputNumber".
InputComponentView {
    id: view
    objectName: "editTextView"
    formsComponent: component.definition === "marvane/inputNumber" ? orivexInputNumber : orivexEditText

    Component {
        id: orivexInputNumber
        OrivexInputNumber { viewModel: view.inputModel; formData: view.inputFormData }
    }
    Component {
        id: orivexEditText
        OrivexEditText { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
