import QtQuick
import Orivex.Theme
import Orivex.Container

// Response cards: a collapsible card with a long answer and a fixed one.
Rectangle {
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface2
    readonly property bool ready: preview.ready

    OrivexChatPreview {
        id: preview
        cardScript: [
            "Summarise the open cases for Acme",
            "Acme has four open cases:\n1. Billing: charged twice in March, refund pending approval.\n2. Login: two users locked out after the SSO change.\n3. Feature request: export of dashboards to PDF.\n4. Data: duplicate contacts after the last import.\n\nThe billing case is the oldest (9 days) and is close to its service-level deadline.",
            "Who owns the renewal?",
            "Dev Patel owns the Acme renewal; the close date is June 30."
        ]
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        Repeater {
            model: preview.cardManager ? preview.cardManager.count : 0
            delegate: OrivexResponseCardView {
                required property int index
                width: 388
                card: preview.cardManager.cardAt(index)
                question: preview.cardScript[index * 2]
            }
        }
    }
}
