import QtQuick
import Orivex.Theme
import Orivex.Messages

// The loading screen on a phone-sized area.
Rectangle {
    implicitWidth: 375
    implicitHeight: 640
    color: Theme.palette.surface1
    OrivexProcessingContent { anchors.fill: parent }
}
