import QtQuick

// Draws nothing. Completes the message's read-back with an empty final piece,
// so that a message whose component shows nothing still finishes reading.
ComponentViewBase {
    implicitWidth: 0
    implicitHeight: 0
    objectName: "emptyView"

    Component.onCompleted: {
        if (formData && formData.readbackTextAppender)
            formData.readbackTextAppender.appendText("", true)
    }
}
