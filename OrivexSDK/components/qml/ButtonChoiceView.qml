import QtQuick

// "marvane/button".
InputComponentView {
    objectName: "buttonChoiceView"
    formsView: "OrivexButtonChoice.qml"
}
