import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// An answer the service flagged as not content-safe carries the notice card.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    MessageRowPreview {
        id: flagged
        text: "I can summarise the customer's complaint, but parts of it use offensive language."
        properties: ({ isContentSafe: false, feedbackId: "fb-2" })
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        ChatListRow { width: parent.width; viewModel: flagged.viewModel; kind: flagged.kind; rowId: flagged.rowId }
    }
}
