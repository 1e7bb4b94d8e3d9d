import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/richLink": a narrow card with the preview image (or a
// placeholder) on top, the title and the host below; a tap opens it. The
// image comes through the view provider's image source; without an image URL
// or without an image source nothing is asked for and the no-image
// placeholder shows. The card is one keyboard stop: Return and Space open
// it as a tap does.
BuiltComponentView {
    id: root
    objectName: "richLinkView"
    readonly property LinkModel link: built
    readonly property OrivexImageSource imageSource: viewProvider ? viewProvider.imageSource : null

    QtObject {
        id: _private
        readonly property real cardWidth: 163
        readonly property real imageHeight: 160
        readonly property real radius: 20
        readonly property real textPadding: 8
        readonly property string imageUrl: root.link && root.link.imageUrl ? String(root.link.imageUrl) : ""
        readonly property bool loadsImage: _private.imageUrl !== "" && root.imageSource !== null
    }

    implicitWidth: 320
    implicitHeight: link ? card.height + 1 : 0
    onStateArrived: settle(LinkModels.make(component.definition, stateProperties(), viewProvider))

    // Shadow: black at 0.08, one point down.
    Rectangle {
        visible: card.visible
        x: card.x
        y: card.y + 1
        width: card.width
        height: card.height
        radius: _private.radius
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Rectangle {
        id: card
        visible: root.link !== null
        width: Math.min(root.width, _private.cardWidth)
        height: column.implicitHeight
        radius: _private.radius
        color: Theme.palette.surfaceContainer2
        Accessible.role: Accessible.Link
        Accessible.name: root.link ? root.link.title : ""
        Accessible.onPressAction: root.link.open(root.viewProvider)
        activeFocusOnTab: visible || activeFocus
        Keys.onReturnPressed: (event) => { event.accepted = true; root.link.open(root.viewProvider) }
        Keys.onEnterPressed: (event) => { event.accepted = true; root.link.open(root.viewProvider) }
        Keys.onSpacePressed: (event) => { event.accepted = true; root.link.open(root.viewProvider) }

        // Inside the card: the answer's card around its components clips
        // what lies outside.
        FocusRing {
            anchors.margins: 1
            controlRadius: card.radius - 4
        }

        Column {
            id: column
            width: parent.width

            Item {
                objectName: "richLinkImageArea"
                width: parent.width
                height: _private.imageHeight
                Rectangle {
                    anchors.fill: parent
                    radius: _private.radius
                    color: Theme.palette.surfaceContainer2
                    visible: !image.loaded
                }
                OrivexAsyncImage {
                    id: image
                    objectName: "richLinkImage"
                    anchors.fill: parent
                    visible: loaded
                    url: _private.loadsImage ? _private.imageUrl : ""
                    imageSource: root.imageSource
                    crop: true
                    radius: _private.radius
                    corners: ImageView.TopLeft | ImageView.TopRight
                    placeholder: Item {}
                }
                Icon {
                    objectName: "richLinkPhoto"
                    anchors.centerIn: parent
                    visible: !image.loaded
                    name: "utility/photo"
                    size: 32
                    color: Theme.palette.onSurface3
                }
            }
            Column {
                width: parent.width
                padding: _private.textPadding
                spacing: 2
                Text {
                    objectName: "richLinkTitle"
                    width: parent.width - 2 * _private.textPadding
                    text: root.link ? root.link.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width - 2 * _private.textPadding
                    text: root.link ? root.link.hostText : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.onSurface2
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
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
