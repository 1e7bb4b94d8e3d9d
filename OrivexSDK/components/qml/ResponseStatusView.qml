import QtQuick
import Orivex.Theme

// "marvane/chatResponseStatus" until the message rows hand in their own view
// (ComponentViewProvider::setBuiltinView): the status text, one line.
ComponentViewBase {
    id: root
    objectName: "responseStatusView"
    implicitWidth: 320
    implicitHeight: label.implicitHeight
    Text {
        id: label
        width: root.width
        text: typeof root.componentProperties.text === "string" ? root.componentProperties.text : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.palette.onSurface3
        font: Theme.bodyScaleNeg1Regular
    }
}
