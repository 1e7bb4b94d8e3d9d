import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Messages

// The components of a row, one ComponentView each, in order; a streamed
// component updates its view in place.
Column {
    id: root

    required property ConversationUIMessageViewModel viewModel

    readonly property ComponentListModel components: root.viewModel ? root.viewModel.content.components : null
    readonly property ComponentViewProvider viewProvider: root.viewModel ? root.viewModel.viewProvider : null

    spacing: Theme.spacing2
    objectName: "messageComponents"

    Repeater {
        model: root.components
        // Each component as its view is given it (a list drawn by the list
        // view without the list itself, which reaches it as the rows of its
        // sub-component model), taken again when the row's value or its
        // count changes (the model keeps the revision of a row whose count
        // alone changed, see ComponentListModel.countInPlace).
        delegate: ComponentView {
            id: view
            required property int index
            required property int revision
            required property int listCount

            component: (view.revision, view.listCount,
                        ComponentRouting.shownRow(root.components, view.index, root.viewProvider))
            width: root.width - root.leftPadding - root.rightPadding
            messageContext: root.viewModel
            viewProvider: root.viewProvider
            formData: root.viewModel ? root.viewModel.formData : null
            subComponentModel: root.components ? root.components.subComponentsAt(view.index) : null
            sourceModel: root.components
            sourceRow: view.index
        }
    }
}
