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
        // The "component" role fills the view's required `component`.
        delegate: ComponentView {
            required property int index

            width: root.width - root.leftPadding - root.rightPadding
            messageContext: root.viewModel
            viewProvider: root.viewModel ? root.viewModel.viewProvider : null
            formData: root.viewModel ? root.viewModel.formData : null
            subComponentModel: root.viewModel ? root.viewModel.content.components.subComponentsAt(index) : null
            sourceModel: root.viewModel ? root.viewModel.content.components : null
            sourceRow: index
        }
    }
}
