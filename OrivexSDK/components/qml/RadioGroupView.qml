import QtQuick

// "marvane/radioGroup", "marvane/selectSingleText", "marvane/selectSingleDateTime".
InputComponentView {
    objectName: "radioGroupView"
    formsView: "OrivexRadioGroup.qml"
}
