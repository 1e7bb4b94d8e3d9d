import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A secure form in flight (`loading`) or accepted (`success`, with the
// server's message or the localised "form submitted" text and a Done button).
Rectangle {
    id: root

    enum SubmissionState { Loading, Success }

    property int state: OrivexFormSubmissionView.Loading
    property string message: ""
    property bool hasMessage: false

    signal done()

    color: Theme.palette.accent3
    implicitWidth: 360
    implicitHeight: 480

    Spinner {
        objectName: "form_submission_progress"
        anchors.centerIn: parent
        width: 52
        height: 52
        running: root.state === OrivexFormSubmissionView.Loading
        color: Theme.palette.accent1
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacing8
        spacing: Theme.spacing6
        visible: root.state === OrivexFormSubmissionView.Success

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.palette.successContainer1
            Icon {
                anchors.centerIn: parent
                name: "utility/check"
                size: 32
                color: Theme.palette.onSuccess1
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.hasMessage ? root.message : Theme.localized("QX_FORM_SUBMITTED")
            textFormat: Text.PlainText
            color: Theme.palette.onSurface1
            font: Theme.bodyScale2Semibold
        }
        SharedUIButton {
            objectName: "form_submission_done"
            anchors.horizontalCenter: parent.horizontalCenter
            label: Theme.localized("QX_FORM_DONE")
            onClicked: root.done()
        }
    }
}
