import QtQuick
import QtMultimedia
import Orivex.Theme
import Orivex.Media

// Takes one photo with the default camera; `completed` carries the JPEG bytes
// or the PhotoCompletionError. Without a camera it completes at once with
// SelectionFailed. Closing the presentation is the presenter's job.
Rectangle {
    id: root

    readonly property CameraCaptureHandler handler: handler

    signal completed(bool succeeded, var jpegData, int error)

    color: "black"
    implicitWidth: 390
    implicitHeight: 700

    CameraCaptureHandler {
        id: handler
        onCompleted: (succeeded, jpegData, error) => root.completed(succeeded, jpegData, error)
    }

    Component.onCompleted: handler.start()

    VideoOutput {
        id: viewfinder
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    Binding {
        target: handler.captureSession
        property: "videoOutput"
        value: viewfinder
        when: handler.captureSession !== null
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        spacing: 48
        MediaTextButton {
            objectName: "orivex_camera_cancel"
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.localized("QX_CANCEL")
            textColor: "white"
            onClicked: handler.cancel()
        }
        KeyboardButton {
            objectName: "orivex_camera_shutter"
            width: 68
            height: 68
            focusRadius: 34
            enabled: handler.captureSession !== null
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_TAKE_PHOTO")
            onClicked: handler.capture()
            background: Rectangle {
                radius: 34
                color: "white"
                border.width: 4
                border.color: "#bbbbbb"
            }
        }
    }
}
