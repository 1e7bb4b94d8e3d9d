import QtQuick
import Orivex.Theme
import Orivex.Components

// The record badge by rule: the remote icon over the object's colour, its
// placeholder while loading or after a failed load, a local fallback image,
// and the standard glyph.
Rectangle {
    implicitWidth: 390
    implicitHeight: grid.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Grid {
        id: grid
        x: Theme.spacing4
        y: Theme.spacing4
        columns: 2
        columnSpacing: Theme.spacing4
        rowSpacing: Theme.spacing3
        verticalItemAlignment: Grid.AlignVCenter

        OrivexRecordIcon { iconUrl: "qrc:/orivex/images/avatar.png"; iconColor: "#7f8de1"; imageSource: galleryImageSource }
        Label { text: "Remote icon through the image provider" }
        OrivexRecordIcon { iconUrl: "qrc:/orivex/images/missing.png"; iconColor: "#3ba755"; imageSource: galleryImageSource }
        Label { text: "Failed load: fallback glyph on the object's colour" }
        OrivexRecordIcon { fallbackSource: "qrc:/orivex/images/avatar.png" }
        Label { text: "Local fallback image at its own size" }
        OrivexRecordIcon { iconUrl: "https://example.test/icon.png" }
        Label { text: "No colour or provider: standard glyph 28" }
    }

    component Label: Text {
        textFormat: Text.PlainText
        color: Theme.palette.onSurface1
        font: Theme.bodyScaleNeg1Regular
    }
}
