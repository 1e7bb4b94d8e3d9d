import QtQuick
import Orivex.Forms

// "marvane/dateTimePicker" and "marvane/dateTimeStringPicker": date and time
// in one input; the answer is written in the component's wire format.
InputComponentView {
    id: view
    objectName: "dateTimePickerView"
    formsComponent: Component {
        OrivexDateTimePicker { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
