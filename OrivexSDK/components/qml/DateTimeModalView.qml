import QtQuick

// "marvane/datePicker" and "marvane/timePicker".
InputComponentView {
    objectName: "dateTimeModalView"
    formsView: component.definition === "marvane/timePicker" ? "OrivexTimePicker.qml" : "OrivexDatePicker.qml"
}
