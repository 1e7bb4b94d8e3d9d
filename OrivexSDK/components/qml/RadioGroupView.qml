import QtQuick
import Orivex.Forms

// "marvane/radioGroup", "marvane/selectSingleText", "marvane/selectSingleDateTime".
InputComponentView {
    id: view
    objectName: "radioGroupView"
    formsComponent: Component {
        OrivexRadioGroup { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
