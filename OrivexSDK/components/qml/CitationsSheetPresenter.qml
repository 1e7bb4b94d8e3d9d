import QtQuick
import Orivex.Theme
import Orivex.Components

// Presents the citations sheet of the citations view model handed to it
// (present()) for as long as that model's `isSheetPresenting` holds, whatever
// becomes of the view that handed it over: a row of a list, which the list
// destroys once it scrolls far away and makes again when it comes back. Host
// it in the view that outlives the rows (the chat) and give it to their
// citations views (OrivexCitations.sheetPresenter). The sheet shows while
// this item is shown; it closes by its close button, Escape, a press outside
// or a tap on a citation, each of which clears the flag, and also when the
// view model goes. The sheet gives the keyboard back to the item that had it
// when it opened, when that item is still there.
Item {
    id: root

    // The citations view model whose sheet is presented, or null.
    readonly property QtObject viewModel: _private.viewModel
    readonly property alias sheetModel: sheetModel
    readonly property alias sheet: sheet

    // Presents the sheet of `viewModel`, whose flag is set. Another model's
    // sheet shown until then closes, its flag cleared.
    function present(viewModel) {
        if (viewModel === null || viewModel === _private.viewModel)
            return
        if (_private.viewModel !== null && sheetModel.sheetPresenting)
            sheetModel.sheetPresenting = false
        _private.viewModel = viewModel
    }

    QtObject {
        id: _private
        property QtObject viewModel: null
    }

    CitationsSheetModel {
        id: sheetModel
        viewModel: _private.viewModel
        // The flag cleared (a citation opened, the sheet closed): the model is
        // let go.
        onSheetPresentingChanged: {
            if (!sheetPresenting)
                _private.viewModel = null
        }
    }

    CompatibleSheet {
        id: sheet
        estimatedHeight: sheetModel.estimatedHeight
        backgroundColor: Theme.palette.surface1
        // Closed by the reader; hidden with this item, it shows again with it.
        onIsPresentedChanged: {
            if (!isPresented && sheetModel.sheetPresenting && root.visible)
                sheetModel.sheetPresenting = false
        }

        CitationsSheet {
            width: parent ? parent.width : root.width
            sheetModel: root.sheetModel
            maximumHeight: root.Window.height > 0 ? root.Window.height * 0.9 : 560
            onCloseRequested: sheetModel.sheetPresenting = false
        }
    }
    Binding {
        target: sheet
        property: "isPresented"
        value: sheetModel.sheetPresenting && root.visible
    }
    // The sheet goes with its presenter, and the flag with it.
    Component.onDestruction: {
        if (sheetModel.sheetPresenting)
            sheetModel.sheetPresenting = false
    }
}
