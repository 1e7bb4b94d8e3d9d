import QtQuick

// A host's own view of a component, as a test fixture.
Item {
    required property string definition
    required property var componentProperties
    objectName: "hostView"
    implicitWidth: 100
    implicitHeight: 20
}
