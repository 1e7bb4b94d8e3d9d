import QtQuick

// What every built-in component view is given by ComponentView.
Item {
    required property var component
    property QtObject messageContext: null
    property QtObject formData: null
    property QtObject viewProvider: null

    readonly property var componentProperties: (component && component.properties) ? component.properties : ({})
}
