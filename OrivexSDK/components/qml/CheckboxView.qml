import QtQuick

// "marvane/checkBox".
InputComponentView {
    objectName: "checkboxView"
    formsView: "OrivexCheckbox.qml"
}
