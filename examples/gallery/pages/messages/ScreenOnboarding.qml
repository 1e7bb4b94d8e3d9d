import QtQuick
import Orivex.Theme
import Orivex.Messages

// The onboarding notice on a phone-sized area.
Rectangle {
    implicitWidth: 375
    implicitHeight: 640
    color: Theme.palette.surface1
    OrivexOnboardingContent { anchors.fill: parent }
}
