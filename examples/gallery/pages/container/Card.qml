import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The embeddable card on the host's surface: a long answer (Markdown) cut to
// the height budget with the footer, a short answer without a footer, and
// the loading row while the user's question waits for its answer.
Rectangle {
    id: page
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface2
    readonly property bool ready: answered.ready && brief.ready && waiting.viewModel !== null
    // The surface the host places the cards on.
    readonly property color hostSurface: Theme.dark ? Theme.palette.surface1 : Theme.hex("#F6F2FB")

    OrivexChatPreview {
        id: answered
        script: ["What changed on the Acme account this week?",
                 "**Three updates this week:**\n\n- The renewal opportunity moved to *Negotiation* (value $240,000).\n- Ana Ruiz logged a call about the phase-two rollout and asked for a pricing proposal by Friday.\n- Two support cases were closed; one billing case is still open and waiting on finance.\n\nWould you like me to draft the pricing proposal?"]
    }
    OrivexChatPreview {
        id: brief
        script: ["Who owns the renewal?", "Dev Patel owns the Acme renewal; the close date is **June 30**."]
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
        Repeater {
            model: [answered, brief, waiting]
            delegate: Rectangle {
                required property var modelData
                width: 388
                height: card.height
                radius: Theme.radiusBorder4
                color: page.hostSurface
                Loader {
                    id: card
                    width: parent.width
                    active: parent.modelData.viewModel !== null
                    sourceComponent: OrivexCard {
                        viewModel: modelData.viewModel
                        fadeColor: page.hostSurface
                    }
                }
            }
        }
    }
}
