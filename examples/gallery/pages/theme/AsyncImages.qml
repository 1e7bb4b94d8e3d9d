import QtQuick
import Orivex.Theme

// OrivexAsyncImage: a loaded image (cropped and fitted) and a failed load
// that shows the placeholder.
Rectangle {
    implicitWidth: 360
    implicitHeight: 140
    color: Theme.palette.surface1
    property bool ready: fitted.phase !== IconLoader.Empty && cropped.phase !== IconLoader.Empty
                         && failed.phase !== IconLoader.Empty

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        OrivexAsyncImage {
            id: fitted
            width: 96; height: 96
            url: "qrc:/gallery/fixtures/landscape.png"
            imageSource: galleryImageSource
        }
        OrivexAsyncImage {
            id: cropped
            width: 96; height: 96
            crop: true
            radius: Theme.radiusBorder4
            corners: ImageView.TopLeft | ImageView.TopRight
            url: "qrc:/gallery/fixtures/landscape.png"
            imageSource: galleryImageSource
        }
        OrivexAsyncImage {
            id: failed
            width: 96; height: 96
            url: "qrc:/gallery/fixtures/missing.png"
            imageSource: galleryImageSource
        }
    }
}
