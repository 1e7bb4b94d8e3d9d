import QtQuick
import Orivex.Components
import Orivex.Media

// "marvane/attachment": the media tile of the attachment (image, PDF, video,
// audio or generic file). Video and audio tiles only when the internal flags
// allow them. A component without a text "url" that parses, "name" and
// "mimeType" shows the empty view.
ComponentViewBase {
    id: root
    objectName: "attachmentView"

    property KestrinAttachmentViewModel model: null

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    Component.onCompleted: model = ComponentRouting.makeAttachment(component, viewProvider)

    Loader {
        id: loader
        width: item && root.model ? Math.min(root.width, (item as Item).implicitWidth) : root.width
        sourceComponent: root.model ? tile : empty
    }
    Component {
        id: tile
        KestrinAttachmentView {
            viewModel: root.model
            imageSource: root.viewProvider ? root.viewProvider.imageSource : null
        }
    }
    Component {
        id: empty
        OrivexEmptyView {
            component: root.component
            formData: root.formData
        }
    }
}
