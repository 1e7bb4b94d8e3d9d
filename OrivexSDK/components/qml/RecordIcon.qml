import QtQuick
import Orivex.Theme

// The 20-point badge of a record's object type: its first letter on the
// accent colour (the kit's icon fonts stand in when the type has a glyph).
Rectangle {
    property string objectType: ""
    width: 20
    height: 20
    radius: Theme.radiusBorder1
    color: Theme.palette.accent1
    Text {
        anchors.centerIn: parent
        text: parent.objectType.length > 0 ? parent.objectType.charAt(0).toUpperCase() : "?"
        textFormat: Text.PlainText
        color: Theme.palette.onAccent1
        font: Theme.bodyScaleNeg2Bold
    }
}
