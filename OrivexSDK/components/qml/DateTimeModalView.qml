import QtQuick
import Orivex.Forms

// "marvane/datePicker" and "marvane/timePicker".
InputComponentView {
    id: view
    objectName: "dateTimeModalView"
    formsComponent: component.definition === "marvane/timePicker" ? orivexTimePicker : orivexDatePicker

    Component {
        id: orivexTimePicker
        OrivexTimePicker { viewModel: view.inputModel; formData: view.inputFormData }
    }
    Component {
        id: orivexDatePicker
        OrivexDatePicker { viewModel: view.inputModel; formData: view.inputFormData }
    }
}
