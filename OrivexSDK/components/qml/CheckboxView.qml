import QtQuick
import Orivex.Forms

// "marvane/checkBox".
InputComponentView {
    id: root
    objectName: "checkboxView"
    formsView: _private.orivexCheckbox

    QtObject {
        id: _private
        readonly property Component orivexCheckbox: Component {
            OrivexCheckbox {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
