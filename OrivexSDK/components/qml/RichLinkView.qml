import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/richLink": a narrow card with the preview image (or a
// placeholder) on top, the title and the host below; a tap opens it.
ComponentViewBase {
    id: root
    objectName: "richLinkView"
    property LinkModel link: null
    implicitWidth: 320
    implicitHeight: link ? card.height : 0
    Component.onCompleted: link = LinkModels.make(component.definition, componentProperties, viewProvider)

    Rectangle {
        id: card
        visible: root.link !== null
        width: Math.min(root.width, 240)
        height: column.implicitHeight
        radius: Theme.radiusBorder2
        clip: true
        color: Theme.palette.surfaceContainer2
        border.width: Theme.border1
        border.color: Theme.palette.border1
        Accessible.role: Accessible.Link
        Accessible.name: root.link ? root.link.title : ""

        Column {
            id: column
            width: parent.width
            Rectangle {
                width: parent.width
                height: 120
                color: Theme.palette.surfaceContainer3
                Image {
                    id: preview
                    anchors.fill: parent
                    source: root.link ? root.link.imageUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                Icon {
                    anchors.centerIn: parent
                    visible: preview.status !== Image.Ready
                    name: "utility/photo"
                    size: 32
                    color: Theme.palette.onSurface3
                }
            }
            Column {
                width: parent.width
                padding: Theme.spacing3
                spacing: Theme.spacing1
                Text {
                    width: parent.width - 2 * Theme.spacing3
                    text: root.link ? root.link.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScaleBaseSemibold
                }
                Text {
                    width: parent.width - 2 * Theme.spacing3
                    text: root.link ? root.link.hostText : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.onSurface2
                    font: Theme.bodyScaleNeg1Regular
                }
            }
        }
        MouseArea {
            objectName: "richLinkTap"
            anchors.fill: parent
            onClicked: root.link.open(root.viewProvider)
        }
    }
}
