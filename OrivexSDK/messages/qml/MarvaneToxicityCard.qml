import QtQuick
import Orivex.Theme
import Orivex.Components

// The toxicity notice line on a rounded card, under a response the service
// flagged as not content-safe.
Rectangle {
    id: root

    objectName: "card_toxicity"
    implicitWidth: 360
    implicitHeight: notice.implicitHeight
    radius: 12
    clip: true
    color: Theme.palette.surfaceContainer1
    Accessible.role: Accessible.Grouping

    OrivexToxicity {
        id: notice
        width: root.width
        radius: root.radius
    }
}
