import QtQuick
import Orivex.Components
import Orivex.Forms

// What every built-in component view draws from: the component and the
// message it belongs to. A view loaded by a ComponentView takes them from it;
// a view made on its own is given them.
Item {
    id: base

    // The ComponentView that loaded this view (the parent of its Loader),
    // null for a view made on its own.
    readonly property ComponentView loadedBy: base.parent ? base.parent.parent as ComponentView : null

    property componentItem component: base.loadedBy ? base.loadedBy.shownComponent : ComponentRouting.noComponent
    property ComponentMessageContext messageContext: base.loadedBy ? base.loadedBy.messageContext : null
    property ChatMessageFormData formData: base.loadedBy ? base.loadedBy.formData : null
    property ComponentViewProvider viewProvider: base.loadedBy ? base.loadedBy.viewProvider : null
    // The sub-components as the chat row keeps them, or null.
    property ComponentListModel subComponentModel: base.loadedBy ? base.loadedBy.subComponentModel : null

    readonly property var componentProperties: base.component.properties
    readonly property bool isPartialResult: base.component.isPartialResult
}
