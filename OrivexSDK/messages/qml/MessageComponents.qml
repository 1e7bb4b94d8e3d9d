import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Messages

// The components of a row, one ComponentView each, in order; a streamed
// component updates its view in place.
Column {
    id: root

    required property ConversationUIMessageViewModel viewModel

    spacing: Theme.spacing2
    objectName: "messageComponents"

    Repeater {
        model: root.viewModel ? root.viewModel.content.components : null
        // Each component as its view is given it (a list drawn by the list
        // view without the list itself, which reaches it as the rows of its
        // sub-component model), taken again at each change of the row but a
        // change of its count alone.
        delegate: ComponentView {
            id: view
            required property int index
            required property int revision
            required property int listCount

            component: (view.revision, root.viewModel
                        ? ComponentRouting.shownRow(root.viewModel.content.components, view.index,
                                                    root.viewModel.viewProvider)
                        : ({}))
            width: root.width - root.leftPadding - root.rightPadding
            messageContext: root.viewModel
            viewProvider: root.viewModel ? root.viewModel.viewProvider : null
            formData: root.viewModel ? root.viewModel.formData : null
            subComponentModel: root.viewModel ? root.viewModel.content.components.subComponentsAt(index) : null
            sourceModel: root.viewModel ? root.viewModel.content.components : null
            sourceRow: index
            // A record joining a streamed list changes the count of every
            // record before it and nothing else: the row keeps their
            // revision and hands the count on its own.
            countInPlace: view.listCount
        }
    }
}
