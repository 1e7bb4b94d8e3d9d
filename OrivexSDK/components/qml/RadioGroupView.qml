import QtQuick
import Orivex.Forms

// "marvane/radioGroup", "marvane/selectSingleText", "marvane/selectSingleDateTime".
InputComponentView {
    id: root
    objectName: "radioGroupView"
    formsView: _private.orivexRadioGroup

    QtObject {
        id: _private
        readonly property Component orivexRadioGroup: Component {
            OrivexRadioGroup {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
