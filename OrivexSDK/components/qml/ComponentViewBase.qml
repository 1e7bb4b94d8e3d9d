import QtQuick
import Orivex.Components
import Orivex.Forms

// What every built-in component view is given by ComponentView.
Item {
    required property var component
    property QtObject messageContext: null
    property ChatMessageFormData formData: null
    property ComponentViewProvider viewProvider: null
    // The sub-components as the chat row keeps them, or null.
    property ComponentListModel subComponentModel: null

    readonly property var componentProperties: (component && component.properties) ? component.properties : ({})
    readonly property bool isPartialResult: componentProperties.isPartialResult === true
}
