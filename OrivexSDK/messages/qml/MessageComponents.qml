import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Messages

// The components of a row, one ComponentView each, in order; a streamed
// component updates its view in place.
Column {
    id: root

    required property QtObject viewModel

    spacing: Theme.spacing2
    objectName: "messageComponents"

    Repeater {
        model: root.viewModel ? root.viewModel.components : null
        delegate: ComponentView {
            required property var model
            width: root.width - root.leftPadding - root.rightPadding
            component: model.component
            messageContext: root.viewModel
            viewProvider: root.viewModel ? root.viewModel.viewProvider : null
            formData: root.viewModel ? root.viewModel.formData : null
        }
    }
}
