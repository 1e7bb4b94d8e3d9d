import QtQuick
import Orivex.Forms

// "marvane/dateTimePicker" and "marvane/dateTimeStringPicker": date and time
// in one input; the answer is written in the component's wire format.
InputComponentView {
    id: root
    objectName: "dateTimePickerView"
    formsView: _private.orivexDateTimePicker

    QtObject {
        id: _private
        readonly property Component orivexDateTimePicker: Component {
            OrivexDateTimePicker {
                viewModel: root.inputModel
                formData: root.inputFormData
            }
        }
    }
}
