import QtQuick
import Orivex.Theme
import Orivex.Container

// The embeddable card: the latest answer cut to its fixed height, and the
// same card while the answer is on the way.
Rectangle {
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface2
    readonly property bool ready: answered.ready && waiting.viewModel !== null

    OrivexChatPreview {
        id: answered
        script: ["What changed on the Acme account this week?",
                 "Three updates this week:\n• The renewal opportunity moved to Negotiation (value $240,000).\n• Ana Ruiz logged a call about the phase-two rollout and asked for a pricing proposal by Friday.\n• Two support cases were closed; one billing case is still open and waiting on finance.\n\nWould you like me to draft the pricing proposal?"]
    }
    OrivexChatPreview {
        id: waiting
        scenario: "loading"
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        Loader {
            active: answered.viewModel !== null
            sourceComponent: OrivexCard { width: 388; viewModel: answered.viewModel }
        }
        Loader {
            active: waiting.viewModel !== null
            sourceComponent: OrivexCard { width: 388; viewModel: waiting.viewModel }
        }
    }
}
