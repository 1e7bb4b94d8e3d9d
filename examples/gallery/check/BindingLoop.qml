import QtQuick

// Not a gallery page: the gallery's own check must fail on it, since its
// width and height depend on each other (a binding loop the QML engine
// warns about).
Rectangle {
    implicitWidth: 80
    implicitHeight: 80
    color: "#0176d3"
    Rectangle {
        width: height + 1
        height: width + 1
        color: "white"
    }
}
