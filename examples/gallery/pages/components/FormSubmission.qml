import QtQuick
import Orivex.Theme
import Orivex.Forms

// The form-submission view in each state: submitting, done with a message,
// done without one.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4
        OrivexFormSubmissionView { width: parent.width; height: 180; state: OrivexFormSubmissionView.Loading }
        Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }
        OrivexFormSubmissionView {
            width: parent.width; height: 360; state: OrivexFormSubmissionView.Success
            message: "Your request was sent. We'll reply by e-mail."; hasMessage: true
        }
        Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }
        OrivexFormSubmissionView { width: parent.width; height: 360; state: OrivexFormSubmissionView.Success }
    }
}
