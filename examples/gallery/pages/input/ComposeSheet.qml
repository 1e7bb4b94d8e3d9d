import QtQuick
import Orivex.Theme
import Orivex.Input

// The expanded compose sheet with a long text, and the same sheet while
// dictation runs (the dictation strip at its bottom).
Rectangle {
    id: page
    implicitWidth: 2 * 390 + 3 * Theme.spacing4
    implicitHeight: 520 + 2 * Theme.spacing4
    color: Theme.palette.surface2

    readonly property string longText: "Hi! I ordered a pair of running shoes two weeks ago (order 00012877) and the "
        + "tracking page has not changed since last Monday. Could you check where the parcel is?\n\n"
        + "If it is lost, I would like a replacement in the same size (US 9.5), or a refund to the original card. "
        + "I am travelling from Friday, so a delivery before Thursday would be ideal.\n\nThanks a lot!"

    InteractionExpandedSheet {
        x: Theme.spacing4
        y: Theme.spacing4
        width: 390
        height: 520
        inputText: page.longText
    }
    InteractionExpandedSheet {
        x: 390 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 390
        height: 520
        inputText: "Book a table for four at seven tonight near the office"
        isTranscribing: true
    }
}
