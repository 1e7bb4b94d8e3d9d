import QtQuick
import Orivex.Theme
import Orivex.Messages

// The response status line: a short status flowing word by word with the
// stars after its last word, the same status wrapping in a narrow line, a
// status too long for two lines (cut, stars below) and no status (stars only).
Rectangle {
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    component Caption: Text {
        font: Theme.bodyScaleNeg1Regular
        color: Theme.palette.onSurface3
        textFormat: Text.PlainText
        topPadding: Theme.spacing3
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: 388
        spacing: Theme.spacing1
        Caption { text: "Short status" }
        ResponseStatusLine { width: parent.width; status: "Looking up your open cases" }
        Caption { text: "Narrow line, doubled spaces" }
        ResponseStatusLine { width: 190; status: "Checking  the  calendars of everyone invited" }
        Caption { text: "Too long for two lines" }
        ResponseStatusLine {
            width: parent.width
            status: "Reading the account history, the open opportunities, the last twelve months of cases and every note your team left on them before drafting a summary"
        }
        Caption { text: "No status" }
        ResponseStatusLine { width: parent.width; status: "" }
    }
}
