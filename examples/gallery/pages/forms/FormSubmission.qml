import QtQuick
import Orivex.Theme
import Orivex.Forms

// The submission view of a secure form at a phone's size: submitting, done
// with a long message, done with the default text.
Rectangle {
    implicitWidth: 3 * 375 + 4 * Theme.spacing4
    implicitHeight: 600 + 2 * Theme.spacing4
    color: Theme.palette.surface2

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        OrivexFormSubmissionView { width: 375; height: 600; state: OrivexFormSubmissionView.Loading }
        OrivexFormSubmissionView {
            width: 375; height: 600; state: OrivexFormSubmissionView.Success
            message: "Thanks! Your request was sent and a specialist will reply by e-mail within two business days."
            hasMessage: true
        }
        OrivexFormSubmissionView { width: 375; height: 600; state: OrivexFormSubmissionView.Success }
    }
}
