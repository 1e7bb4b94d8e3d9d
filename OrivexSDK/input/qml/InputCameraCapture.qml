import QtQuick
import Orivex.Media

// The picker sheets' camera: Orivex.Media's CameraCapture, whose answer is
// handed on one turn later. Without a camera CameraCapture answers while it
// is still being created, before the sheet that loads it can listen; the
// delay lets that answer reach the sheet and close it.
Item {
    id: root

    readonly property alias capture: capture

    signal completed(bool succeeded, var jpegData, int error)

    implicitWidth: capture.implicitWidth
    implicitHeight: capture.implicitHeight

    CameraCapture {
        id: capture
        objectName: "orivex_camera_capture"
        anchors.fill: parent
        onCompleted: (succeeded, jpegData, error) => Qt.callLater(() => root.completed(succeeded, jpegData, error))
    }
}
