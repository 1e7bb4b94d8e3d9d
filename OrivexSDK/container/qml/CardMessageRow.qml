import QtQuick
import Orivex.Container

// The one row a card shows, drawn by the chat list's own row view: `rows`
// holds at most one row with the chat list's roles. Its implicit height is
// the row's height (0 without a row).
Column {
    id: root

    required property ChatRowListModel rows
    required property ConversationUIContainerViewModel containerViewModel

    // A toast the row asks for; the card shows it with its own toast state.
    signal toastRequested(string message, int style)

    Repeater {
        model: root.rows
        delegate: ChatMessageRow {
            width: root.width
            onToastRequested: (message, style) => root.toastRequested(message, style)
        }
    }
}
