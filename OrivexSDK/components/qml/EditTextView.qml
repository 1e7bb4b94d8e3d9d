import QtQuick

// "marvane/editText" and "marvane/inputNumber".
InputComponentView {
    objectName: "editTextView"
    formsView: component.definition === "marvane/inputNumber" ? "OrivexInputNumber.qml" : "OrivexEditText.qml"
}
