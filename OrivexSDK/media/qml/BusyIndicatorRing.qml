import QtQuick
import QtQuick.Controls

// The white activity ring of the media screens.
BusyIndicator {
    running: visible
    palette.dark: "white"
}
