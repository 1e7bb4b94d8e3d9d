import QtQuick
import Orivex.Components
import Orivex.Media

// "marvane/attachment": the media tile of the attachment (image, PDF, video,
// audio or generic file). Video and audio tiles only when the internal flags
// allow them. A component without a text "url" that parses, "name" and
// "mimeType" shows the empty view.
BuiltComponentView {
    id: root
    objectName: "attachmentView"

    readonly property KestrinAttachmentViewModel model: built

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    onStateArrived: settle(ComponentRouting.makeAttachment(component, viewProvider))

    Loader {
        id: loader
        width: item ? Math.min(root.width, (item as Item).implicitWidth) : root.width
        active: root.model !== null
        sourceComponent: KestrinAttachmentView {
            viewModel: root.model
            imageSource: root.viewProvider ? root.viewProvider.imageSource : null
            attachmentId: root.component.id
        }
    }
}
