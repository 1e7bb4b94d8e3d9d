import QtQuick
import Orivex.Forms

// "marvane/button".
InputComponentView {
    id: view
    objectName: "buttonChoiceView"
    formsComponent: Component {
        OrivexButtonChoice { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
