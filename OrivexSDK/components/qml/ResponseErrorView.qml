import QtQuick
import Orivex.Theme

// "marvane/chatResponseError" until the message rows hand in their own view:
// the error text ("text", else "error") in the error colour.
ComponentViewBase {
    id: root
    objectName: "responseErrorView"
    implicitWidth: 320
    implicitHeight: label.implicitHeight
    Text {
        id: label
        width: root.width
        text: typeof root.componentProperties.text === "string" ? root.componentProperties.text
              : typeof root.componentProperties.error === "string" ? root.componentProperties.error : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.error1
        font: Theme.bodyScaleBaseRegular
    }
}
