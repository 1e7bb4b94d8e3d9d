import QtQuick

// "marvane/dateTimePicker" and "marvane/dateTimeStringPicker": date and time
// in one input; the answer is written in the component's wire format.
InputComponentView {
    objectName: "dateTimePickerView"
    formsView: "OrivexDateTimePicker.qml"
}
