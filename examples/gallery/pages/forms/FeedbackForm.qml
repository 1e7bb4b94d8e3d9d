import QtQuick
import Orivex.Theme
import Orivex.Forms

// The feedback form fresh, and with "inaccurate" and "other" ticked and a
// text typed.
Rectangle {
    implicitWidth: 2 * 380 + 3 * Theme.spacing4
    implicitHeight: Math.max(fresh.implicitHeight, filled.implicitHeight) + 2 * Theme.spacing4
    color: Theme.palette.surface2

    OrivexFeedback {
        id: fresh
        x: Theme.spacing4
        y: Theme.spacing4
        width: 380
    }
    OrivexFeedback {
        id: filled
        x: 380 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 380
        Component.onCompleted: {
            viewModel.setTagAt(0, true)
            viewModel.setTagAt(4, true)
            viewModel.feedbackText = "The dates in the answer are a year off."
        }
    }
}
