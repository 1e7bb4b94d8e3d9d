import QtQuick
import Orivex.Forms

// "marvane/datePicker" and "marvane/timePicker".
InputComponentView {
    id: root
    objectName: "dateTimeModalView"
    formsView: component.definition === "marvane/timePicker" ? _private.orivexTimePicker : _private.orivexDatePicker

    QtObject {
        id: _private
        readonly property Component orivexTimePicker: Component {
            OrivexTimePicker {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
        readonly property Component orivexDatePicker: Component {
            OrivexDatePicker {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
