import QtQuick
import QtQuick.Controls
import Orivex.Theme

// One loaded image full screen on black, fitted, with a close button in the
// top leading corner; a downward swipe of more than 100 px closes it.
Rectangle {
    id: root

    required property url image

    signal dismissRequested()

    color: "black"
    implicitWidth: 390
    implicitHeight: 700

    Image {
        id: picture
        objectName: "orivex_image_preview"
        anchors.fill: parent
        source: SessionImages.source(root.image)
        fillMode: Image.PreserveAspectFit
        asynchronous: true

        DragHandler {
            id: drag
            target: null
            dragThreshold: 20
            onActiveChanged: {
                if (!active && drag.translation.y > 100)
                    root.dismissRequested()
            }
        }
    }

    MediaIconButton {
        objectName: "orivex_close_image_preview_button"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        iconName: "utility/close"
        iconColor: "white"
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
        onClicked: root.dismissRequested()
    }
}
