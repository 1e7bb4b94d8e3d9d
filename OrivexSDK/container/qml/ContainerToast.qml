import QtQuick
import Orivex.Theme
import Orivex.Container

// The chat screen's toast: shown while the handler says so, hidden 2 s after
// it appeared.
Rectangle {
    id: root

    required property ContainerToastHandler handler

    objectName: "orivexToast"
    visible: root.handler.toastPresented
    width: Math.min(label.implicitWidth + 2 * Theme.spacing4, (parent ? parent.width : 360) - 2 * Theme.spacing4)
    height: label.implicitHeight + 2 * Theme.spacing3
    radius: Theme.radiusBorder4
    color: root.handler.toastStyle === OrivexContainer.ToastError ? Theme.palette.errorContainer1
         : root.handler.toastStyle === OrivexContainer.ToastSuccess ? Theme.palette.successContainer1
         : Theme.palette.infoContainer1
    border.width: Theme.border1
    border.color: Theme.palette.border1

    Text {
        id: label
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacing4
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.handler.toastMessage
        font: Theme.bodyScaleBaseRegular
        color: Theme.palette.onSurface1
        textFormat: Text.PlainText
    }

    Timer {
        interval: 2000
        running: root.handler.toastPresented
        onTriggered: root.handler.toastPresented = false
    }
}
