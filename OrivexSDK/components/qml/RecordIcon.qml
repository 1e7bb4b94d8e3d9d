import QtQuick
import Orivex.Theme

// The 20-point badge of a record's object type. The kit's views hold no host
// image hook, so the badge is the standard glyph 28 on its default background
// (the remote object icon needs the host's image provider).
Rectangle {
    id: root
    // Kept for callers that know the type; the standard badge does not vary.
    property string objectType: ""
    readonly property int glyph: 28

    objectName: "icon"
    width: 20
    height: 20
    radius: 4
    color: Theme.standardIconBackground(root.glyph)
    Text {
        anchors.fill: parent
        text: Theme.glyphAt(root.glyph)
        font.family: Theme.standardIconFontFamily
        font.pixelSize: 20
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
