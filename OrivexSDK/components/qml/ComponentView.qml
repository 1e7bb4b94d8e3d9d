import QtQuick
import Orivex.Components
import Orivex.Forms
import Orivex.Theme

// One component of a message. Asks the view provider (the host's hook first,
// then the built-in views) which view draws the component's definition and
// loads it. A new `component` with the same definition updates the loaded
// view in place (streamed text), a new definition loads another view.
Item {
    id: root

    // {"id", "definition", "properties", "subComponents"}, see componentToVariant.
    required property var component
    // The row's message view model, or null; handed on to the built-in views.
    property QtObject messageContext: null
    // The row's view provider and form data (the message view model's).
    property ComponentViewProvider viewProvider: null
    property ChatMessageFormData formData: null
    // The component's sub-components as the chat row keeps them, or null
    // (a list view then reads `component.subComponents`).
    property ComponentListModel subComponentModel: null
    // Where the chat row keeps `component` (its model and row), or none: the
    // route is then resolved from the kept value, not from a copy of it.
    property ComponentListModel sourceModel: null
    property int sourceRow: -1
    // The component's "listCount" when the chat row hands a newer one apart
    // from `component` (see ComponentListModel.countInPlace), else -1. The
    // loaded view takes it in place: a record card keeps its record, any
    // other view is given its component again with that count.
    property int countInPlace: -1

    readonly property string definition: (component && component.definition) ? component.definition : ""
    readonly property Item contentItem: loader.item as Item
    readonly property string routeKind: _private.route ? _private.route.kind : "empty"

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0
    objectName: "componentView"

    QtObject {
        id: _private
        property var route: null
        property url loadedUrl
        // Loading waits until every initial property is in place.
        property bool completed: false
        // `countInPlace` came after the component: it is the newer count.
        property bool countNewer: false

        function reload() {
            if (!completed)
                return
            route = root.sourceModel && root.sourceRow >= 0
                    ? ComponentRouting.resolveRow(root.sourceModel, root.sourceRow, root.viewProvider)
                    : ComponentRouting.resolve(root.component || ({}), root.viewProvider)
            const next = route
            if (next.kind === "empty" || !next.url || next.url.toString() === "") {
                loadedUrl = ""
                loader.source = ""
                return
            }
            if (next.url.toString() === loadedUrl.toString() && loader.item) {
                _private.push()
                return
            }
            loadedUrl = next.url
            const component = shown()
            if (next.kind === "host") {
                loader.setSource(next.url, {
                    "definition": root.definition,
                    "componentProperties": (component && component.properties) || ({})
                })
            } else {
                loader.setSource(next.url, {
                    "component": component,
                    "messageContext": root.messageContext,
                    "formData": root.formData,
                    "viewProvider": root.viewProvider,
                    "subComponentModel": root.subComponentModel
                })
            }
        }

        // The component with the count handed apart from it, when that came
        // after it (a view made again keeps the newer count).
        function shown(): var {
            const component = root.component
            if (!countNewer || root.countInPlace < 0 || !component || !component.properties
                    || component.properties.listCount === root.countInPlace)
                return component
            const properties = Object.assign({}, component.properties)
            properties.listCount = root.countInPlace
            return Object.assign({}, component, { properties: properties })
        }

        function pushCount() {
            if (!loader.item || !route || root.countInPlace < 0 || !root.component)
                return
            const card = loader.item as OrivexRecordInfo
            if (card)
                card.takeListCount(root.countInPlace)
            else
                push()
        }

        function push() {
            if (!loader.item || !route)
                return
            const component = shown()
            if (route.kind === "host")
                loader.item.componentProperties = (component && component.properties) || ({})
            else
                loader.item.component = component
        }
    }

    onComponentChanged: {
        _private.countNewer = false
        _private.reload()
    }
    onCountInPlaceChanged: {
        _private.countNewer = true
        _private.pushCount()
    }
    onViewProviderChanged: _private.reload()
    onFormDataChanged: if (loader.item && _private.route && _private.route.kind === "builtin") loader.item.formData = root.formData
    onSubComponentModelChanged: if (loader.item && _private.route && _private.route.kind === "builtin") loader.item.subComponentModel = root.subComponentModel
    Component.onCompleted: {
        _private.completed = true
        _private.reload()
    }

    Loader {
        id: loader
        width: root.width
        onStatusChanged: {
            if (status !== Loader.Error)
                return
            const message = "Unable to create the view of " + root.definition
            if (root.viewProvider && typeof root.viewProvider.logError === "function")
                root.viewProvider.logError(message)
            else
                Theme.logWarning(message, "orivex.components")
        }
    }
}
