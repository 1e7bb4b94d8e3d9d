import QtQuick
import Orivex.Forms

// "marvane/button".
InputComponentView {
    id: root
    objectName: "buttonChoiceView"
    formsView: _private.orivexButtonChoice

    QtObject {
        id: _private
        readonly property Component orivexButtonChoice: Component {
            OrivexButtonChoice {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
