import QtQuick
import Orivex.Theme
import Orivex.Components

// An e-mail draft with recipient, subject and a rich-text body.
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
        ComponentView {
            width: parent.width
            component: ({ id: "e1", definition: "marvane/email", subComponents: [], properties: {
                subject: "Renewal of your Acme contract",
                toField: "ToAddress: Jane Doe (jane@acme.example)",
                body: "<p>Hi Jane,</p><p>Thanks for the call today. As discussed:</p><ul><li>Renewal for <b>24 months</b></li>"
                    + "<li>Discount of 8&nbsp;%</li></ul><p>Best regards,<br>Sam</p>" } })
        }
        ComponentView {
            width: parent.width
            component: ({ id: "e2", definition: "marvane/email", subComponents: [], properties: {
                subject: "Follow-up", body: "<p>Drafting the mess", isPartialResult: true } })
        }
    }
}
