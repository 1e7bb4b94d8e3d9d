import QtQuick
import Orivex.Forms

// "marvane/checkBox".
InputComponentView {
    id: view
    objectName: "checkboxView"
    formsComponent: Component {
        OrivexCheckbox { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
