import QtQuick
import Orivex.Theme
import Orivex.Voice

// The voice entry button: the input bar's clear style at 32, the filled
// button style at 44 and a large one with moving bars.
Rectangle {
    implicitWidth: 320
    implicitHeight: 120
    color: Theme.palette.surface1

    Row {
        anchors.centerIn: parent
        spacing: Theme.spacing6
        OrivexAudioBarsButton {
            anchors.verticalCenter: parent.verticalCenter
            showAppearanceAnimation: false
        }
        OrivexAudioBarsButton {
            anchors.verticalCenter: parent.verticalCenter
            buttonSize: 44
            backgroundStyle: "button"
            fillColor: Theme.palette.surfaceContainer2
            borderColor: Theme.palette.border1
            showAppearanceAnimation: false
            barConfigurations: [{ height: 9, color: Theme.palette.accent1 }, { height: 14, color: Theme.palette.accent1 },
                                { height: 11, color: Theme.palette.accent1 }]
        }
        OrivexAudioBarsButton {
            anchors.verticalCenter: parent.verticalCenter
            buttonSize: 64
            backgroundStyle: "button"
            fillColor: Theme.palette.accent1
            borderColor: Theme.palette.accent1
            showAppearanceAnimation: false
            barConfigurations: [{ height: 14, color: "white" }, { height: 22, color: "white" }, { height: 17, color: "white" }]
        }
    }
}
