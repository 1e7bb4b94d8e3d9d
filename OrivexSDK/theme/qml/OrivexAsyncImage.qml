import QtQuick
import Orivex.Theme

// A remote image loaded through an image provider (`imageSource`, from a
// view model). While it loads, and when it fails, `placeholder` shows. A
// new `url` loads the new image.
Item {
    id: root

    property url url
    property OrivexImageSource imageSource: null
    property bool crop: false
    // Rounds the chosen corners of the image (ImageView.TopLeft | ...).
    property real radius: 0
    property int corners: ImageView.AllCorners
    property Component placeholder: Rectangle {
        color: Theme.palette.surfaceContainer2
        radius: Theme.radiusBorder1
    }
    readonly property int phase: iconLoader.phase
    readonly property bool loaded: iconLoader.phase === IconLoader.Success
    // A load is in flight (the last outcome stays until it ends).
    readonly property bool loading: iconLoader.loading

    objectName: "orivexAsyncImage"
    implicitWidth: Theme.sizing10
    implicitHeight: Theme.sizing10

    IconLoader {
        id: iconLoader
        url: root.url
        source: root.imageSource
    }

    ImageView {
        objectName: "asyncImageView"
        anchors.fill: parent
        visible: root.loaded
        loader: iconLoader
        crop: root.crop
        radius: root.radius
        corners: root.corners
    }

    Loader {
        objectName: "asyncImagePlaceholder"
        anchors.fill: parent
        active: !root.loaded
        sourceComponent: root.placeholder
    }
}
