import QtQuick
import Orivex.Theme

// "marvane/chatResponseProcessing" and "marvane/chatReset" until the message
// rows hand in their own view: three pulsing dots.
ComponentViewBase {
    id: root
    objectName: "responseProcessingView"
    implicitWidth: 320
    implicitHeight: Theme.sizing6
    Row {
        spacing: Theme.spacing1
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 3
            delegate: Rectangle {
                required property int index
                width: Theme.spacing2
                height: Theme.spacing2
                radius: width / 2
                color: Theme.palette.onSurface3
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 150 }
                    NumberAnimation { from: 0.3; to: 1; duration: 400 }
                    NumberAnimation { from: 1; to: 0.3; duration: 400 }
                }
            }
        }
    }
}
