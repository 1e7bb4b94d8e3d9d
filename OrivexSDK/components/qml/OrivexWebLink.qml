import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/webLink": a compact card, title and host with the site's favicon
// (or a globe), at most seven tenths of the row's width; a tap opens it. The
// favicon comes through the view provider's image source; the globe shows
// until it has loaded and when it fails. Without an image source no favicon
// is asked for: the globe alone. The card is one keyboard stop: Return and
// Space open it as a tap does.
BuiltComponentView {
    id: root
    objectName: "webLinkView"
    readonly property LinkModel link: built
    readonly property OrivexImageSource imageSource: viewProvider ? viewProvider.imageSource : null

    QtObject {
        id: _private
        readonly property string faviconUrl: root.link ? String(root.link.faviconUrl) : ""
    }

    implicitWidth: 320
    implicitHeight: link ? card.height : 0
    onStateArrived: settle(LinkModels.make(component.definition, stateProperties(), viewProvider))

    Rectangle {
        id: card
        visible: root.link !== null
        width: root.width * 0.7
        height: row.implicitHeight + 2 * Theme.spacing2
        radius: 10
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

        Row {
            id: row
            x: Theme.spacing3
            y: Theme.spacing2
            spacing: 15
            Column {
                width: card.width - 2 * Theme.spacing3 - 29 - row.spacing
                spacing: Theme.spacing1
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: root.link ? root.link.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    width: parent.width
                    text: root.link ? root.link.hostText : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                }
            }
            Item {
                width: 29
                height: 29
                anchors.verticalCenter: parent.verticalCenter
                // Without an image source it has nothing to load from and
                // asks for nothing.
                OrivexAsyncImage {
                    id: favicon
                    objectName: "webLinkFavicon"
                    anchors.fill: parent
                    visible: loaded
                    url: root.imageSource !== null ? _private.faviconUrl : ""
                    imageSource: root.imageSource
                    placeholder: Item {}
                }
                Icon {
                    objectName: "webLinkGlobe"
                    anchors.centerIn: parent
                    visible: !favicon.loaded
                    name: "utility/link"
                    size: 24
                    color: Theme.palette.onSurface3
                }
            }
        }
        MouseArea {
            objectName: "webLinkTap"
            anchors.fill: parent
            onClicked: root.link.open(root.viewProvider)
        }
    }
}
