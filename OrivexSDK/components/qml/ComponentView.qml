import QtQuick
import Orivex.Components
import Orivex.Forms
import Orivex.Theme

// One component of a message. Asks the view provider (the host's hook first,
// then the built-in views) which view draws the component's definition and
// loads it. A new `component` with the same view updates the loaded view in
// place (streamed text), another view is loaded for another definition.
//
// A built-in view (a ComponentViewBase) reads what it draws from the
// ComponentView that loaded it: `shownComponent` and the typed properties
// below. A host's view is given the two properties of the host contract,
// `definition` and `componentProperties`.
Item {
    id: root

    // The component as its view is given it (a map in the form of
    // componentToVariant converts to one).
    required property componentItem component
    // The message the component belongs to, or null outside a message.
    property ComponentMessageContext messageContext: null
    // The row's view provider and form data (the message's).
    property ComponentViewProvider viewProvider: null
    property ChatMessageFormData formData: null
    // The component's sub-components as the chat row keeps them, or null
    // (a list view then reads `component.subComponents`).
    property ComponentListModel subComponentModel: null
    // Where the chat row keeps `component` (its model and row), or none: the
    // route is then resolved from the kept value, not from a copy of it.
    property ComponentListModel sourceModel: null
    property int sourceRow: -1
    // Drawn in the message's "view all" sheet: a list view there hands the
    // sheet no content.
    property bool inSheet: false

    readonly property string definition: root.component.definition
    // The component the loaded view draws: `component` once its route is
    // known, so a view never sees a component another view draws.
    readonly property componentItem shownComponent: _private.shown
    readonly property Item contentItem: loader.item as Item
    // Where the component is drawn (ComponentRoute). Kept with the route, not
    // read from it by a binding: see _private.routeKind.
    readonly property alias routeKind: _private.routeKind

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0
    objectName: "componentView"

    QtObject {
        id: _private
        property componentViewRoute route
        // The kind of `route`, set with it. Compiled ahead of time (Qt 6.4's
        // qmlcachegen), a binding that reads `route.kind` (a field of a value
        // type held by this object) failed with a TypeError when the route of
        // a list's row was first set (the views a ComponentListView makes and
        // its list loads); the interpreter of the debug builds reads it.
        property int routeKind: ComponentRoute.Empty
        property componentItem shown
        property url loadedUrl
        // Loading waits until every initial property is in place.
        property bool completed: false

        function reload() {
            if (!completed)
                return
            route = root.sourceModel && root.sourceRow >= 0
                    ? ComponentRouting.resolveRow(root.sourceModel, root.sourceRow, root.viewProvider)
                    : ComponentRouting.resolve(root.component, root.viewProvider)
            routeKind = route.kind
            if (route.kind === ComponentRoute.Empty || route.url.toString() === "") {
                loadedUrl = ""
                loader.source = ""
                return
            }
            if (route.url.toString() === loadedUrl.toString() && loader.item) {
                shown = root.component
                push()
                return
            }
            loadedUrl = route.url
            loader.source = ""
            shown = root.component
            if (route.kind === ComponentRoute.Host) {
                loader.setSource(route.url, {
                    "definition": root.definition,
                    "componentProperties": root.component.properties
                })
            } else {
                loader.source = route.url
            }
        }

        // A built-in view follows `component` itself; a host's view is
        // handed the new properties.
        function push() {
            if (route.kind === ComponentRoute.Host && loader.item)
                loader.item.componentProperties = root.component.properties
        }
    }

    onComponentChanged: _private.reload()
    onViewProviderChanged: _private.reload()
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
            if (root.viewProvider)
                root.viewProvider.logError(message)
            else
                Theme.logWarning(message, "orivex.components")
        }
    }
}
