import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// Response cards: a collapsible card with a long Markdown answer (cut with
// the fade and the toggle) and a fixed card with a short one.
Rectangle {
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing2
    color: Theme.palette.surface2
    readonly property bool ready: preview.ready

    OrivexChatPreview {
        id: preview
        cardScript: [
            "Summarise the open cases for Acme",
            "Acme has **four open cases**:\n\n1. *Billing*: charged twice in March, refund pending approval.\n2. *Login*: two users locked out after the SSO change.\n3. *Feature request*: export of dashboards to PDF.\n4. *Data*: duplicate contacts after the last import.\n\nThe billing case is the oldest (9 days) and is close to its service-level deadline.",
            "Who owns the renewal?",
            "Dev Patel owns the Acme renewal; the close date is **June 30**."
        ]
    }

    Column {
        id: column
        y: Theme.spacing2
        width: 420
        Repeater {
            model: preview.cardManager ? preview.cardManager.count : 0
            delegate: OrivexResponseCardView {
                required property int index
                width: parent.width
                card: preview.cardManager.cardAt(index)
            }
        }
    }
}
