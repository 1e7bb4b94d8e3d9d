import QtQuick
import QtQuick.Window
import Orivex.Theme
import Orivex.Input

// The attachment menu open above the bar: with file upload (three choices)
// and without it (two choices).
Rectangle {
    id: page
    implicitWidth: 2 * 380 + 3 * Theme.spacing4
    implicitHeight: 300
    color: Theme.palette.surface2

    OrivexMultiModalViewModel {
        id: withFiles
        isMultiModalEnabled: true
        isPDFFileUploadEnabled: true
    }
    OrivexMultiModalViewModel {
        id: photosOnly
        isMultiModalEnabled: true
    }

    OrivexInteractionContent {
        id: left
        x: Theme.spacing4
        y: page.height - height - Theme.spacing4
        width: 380
        multiModalViewModel: withFiles
    }
    OrivexInteractionContent {
        id: right
        x: 380 + 2 * Theme.spacing4
        y: page.height - height - Theme.spacing4
        width: 380
        multiModalViewModel: photosOnly
    }

    function openMenus() {
        for (const bar of [left, right]) {
            const menu = page.findMenu(bar)
            if (menu)
                menu.open()
        }
    }
    function findMenu(item) {
        if (item.objectName === "marvane_action_list")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = page.findMenu(item.children[i])
            if (found)
                return found
        }
        return null
    }
    property bool ready: false
    // Popups open once the page is in its window.
    Timer {
        interval: 0
        running: page.Window.window !== null
        onTriggered: {
            page.openMenus()
            page.ready = true
        }
    }
}
