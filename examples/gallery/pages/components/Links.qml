import QtQuick
import Orivex.Theme
import Orivex.Components

// A web link card with its favicon (from the gallery's fixture image
// provider) and a rich link card without an image.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4
        ComponentViewProvider { id: provider; imageSource: galleryImageSource }
        ComponentView {
            width: parent.width
            viewProvider: provider
            component: ({ id: "w1", definition: "marvane/webLink", subComponents: [], properties: {
                title: "Acme annual report 2026", url: "http://127.0.0.1:9/reports/annual" } })
        }
        ComponentView {
            width: parent.width
            component: ({ id: "w2", definition: "marvane/richLink", subComponents: [], properties: {
                title: "How to negotiate a multi-year renewal", url: "http://127.0.0.1:9/blog/renewals" } })
        }
    }
}
