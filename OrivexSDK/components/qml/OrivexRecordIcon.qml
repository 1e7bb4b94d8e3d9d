import QtQuick
import Orivex.Theme

// The 20-point badge of a record's object type, corners rounded by 4. With an
// icon URL, the object's colour and an image provider, the object's icon is
// loaded through the provider (which sends credentials only to the platform's
// own origin) over the object's colour, with the white fallback glyph there
// while it loads and after a failure. Otherwise a local fallback image, else
// the standard glyph 28.
Item {
    id: root

    // The object type's icon URL and colour (a colour text such as "#ff7b00";
    // empty for none) of the record display.
    property string iconUrl: ""
    property string iconColor: ""
    property OrivexImageSource imageSource: null
    // A local image of the object type; empty for none.
    property url fallbackSource: ""
    // The fallback glyph's colour while the remote icon loads or has failed:
    // white, or black on a light object colour.
    property color placeholderColor: root.iconColor !== "" ? Theme.readableOn(root.iconColor) : "white"
    // Kept for callers that name the type; the badge does not read it.
    property string objectType: ""

    // The remote icon needs the object's colour too (the record card's badge
    // does without).
    property bool remoteNeedsColor: true
    // The local image fills the badge over the object's colour.
    property bool stretchFallback: false
    readonly property bool remote: root.iconUrl !== "" && (root.iconColor !== "" || !root.remoteNeedsColor)
                                   && root.imageSource !== null
                                   && String(_private.parsedUrl) !== ""
    readonly property string content: root.remote ? "remote" : (String(root.fallbackSource) !== "" ? "fallback"
                                                                                                    : "standard")

    QtObject {
        id: _private
        readonly property real side: 20
        readonly property real radius: 4
        readonly property int standardGlyph: 28
        readonly property url parsedUrl: {
            const text = root.iconUrl.trim()
            return /^[a-zA-Z][a-zA-Z0-9+.-]*:\S+$/.test(text) ? text : ""
        }
    }

    objectName: "icon"
    implicitWidth: _private.side
    implicitHeight: _private.side
    Accessible.ignored: true

    // Rule 1: the remote icon over the object's colour.
    Rectangle {
        objectName: "recordIconRemote"
        anchors.fill: parent
        visible: root.remote
        radius: _private.radius
        color: root.remote && root.iconColor !== "" ? root.iconColor : "transparent"

        Loader {
            anchors.fill: parent
            active: root.remote
            sourceComponent: OrivexAsyncImage {
                url: _private.parsedUrl
                imageSource: root.imageSource
                radius: _private.radius
                placeholder: Item {
                    objectName: "recordIconPlaceholder"
                    Icon {
                        anchors.fill: parent
                        name: "utility/fallback"
                        size: _private.side
                        color: root.placeholderColor
                    }
                }
            }
        }
    }

    // Rule 2: the local image, at its own size and centred, or (the record
    // card) stretched over the object's colour.
    Rectangle {
        anchors.fill: parent
        visible: root.content === "fallback"
        clip: true
        radius: root.stretchFallback ? _private.radius : 0
        color: root.stretchFallback && root.iconColor !== "" ? root.iconColor : "transparent"
        Image {
            objectName: "recordIconFallback"
            anchors.centerIn: parent
            width: root.stretchFallback ? parent.width : implicitWidth
            height: root.stretchFallback ? parent.height : implicitHeight
            source: SessionImages.source(root.content === "fallback" ? root.fallbackSource : "")
        }
    }

    // Rule 3: the standard glyph on its default background.
    Rectangle {
        objectName: "recordIconStandard"
        anchors.fill: parent
        visible: root.content === "standard"
        radius: _private.radius
        color: Theme.standardIconBackground(_private.standardGlyph)
        Text {
            anchors.fill: parent
            text: Theme.glyphAt(_private.standardGlyph)
            font.family: Theme.standardIconFontFamily
            font.pixelSize: _private.side
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
    }
}
