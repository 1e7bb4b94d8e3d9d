import QtQuick
import Orivex.Theme

// A secure form in flight (`loading`) or accepted (`success`, with the
// server's message or the localised "form submitted" text and a Done button).
// The content sits in the vertical middle of the whole area.
Rectangle {
    id: root

    enum SubmissionState { Loading, Success }

    property int state: OrivexFormSubmissionView.Loading
    property string message: ""
    property bool hasMessage: false

    signal done()

    QtObject {
        id: _private
        readonly property bool success: root.state === OrivexFormSubmissionView.Success
        // A given message replaces the default text, even when it is empty.
        readonly property string text: root.hasMessage ? root.message : Theme.localized("QX_FORM_SUBMITTED")
        readonly property real markSide: 79
        readonly property real checkSize: 40
        readonly property real buttonWidth: 140
    }

    color: Theme.palette.accent3
    implicitWidth: 360
    implicitHeight: Math.max(480, success.implicitHeight)

    Item {
        objectName: "form_submission_loading"
        anchors.centerIn: parent
        width: 52
        height: 52
        visible: !_private.success

        Spinner {
            objectName: "form_submission_progress"
            anchors.fill: parent
            scale: 1.3
            running: !_private.success
            color: Theme.palette.onSurface3
        }
    }

    Column {
        id: success
        objectName: "form_submission_success"
        anchors.centerIn: parent
        width: parent.width
        leftPadding: Theme.spacing9
        rightPadding: Theme.spacing9
        bottomPadding: Theme.spacing9
        spacing: Theme.spacing9
        visible: _private.success

        Rectangle {
            objectName: "form_submission_mark"
            anchors.horizontalCenter: parent.horizontalCenter
            width: _private.markSide
            height: _private.markSide
            radius: width / 2
            color: Theme.palette.borderSuccess1
            Icon {
                anchors.centerIn: parent
                name: "utility/check"
                size: _private.checkSize
                color: "white"
            }
        }
        Text {
            objectName: "form_submission_message"
            width: success.width - success.leftPadding - success.rightPadding
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: _private.text
            textFormat: Text.PlainText
            color: Theme.palette.onSurface1
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        KeyboardButton {
            id: doneButton
            objectName: "form_submission_done"
            anchors.horizontalCenter: parent.horizontalCenter
            width: _private.buttonWidth
            padding: 0
            topPadding: Theme.spacing3
            bottomPadding: Theme.spacing3
            focusRadius: height / 2
            text: Theme.localized("QX_FORM_DONE")
            Accessible.name: text
            contentItem: Text {
                text: doneButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: Theme.palette.surface1
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            background: Rectangle {
                radius: height / 2
                color: Theme.palette.accent1
                opacity: doneButton.down ? 0.8 : 1.0
            }
            onClicked: root.done()
        }
    }
}
