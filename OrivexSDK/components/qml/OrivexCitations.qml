import QtQuick
import Orivex.Theme
import Orivex.Components

// The collapsed citations row under a reply: the count of sources and the
// "more" mark. A tap reports "user_expand_citations", starts the look-up of
// the cited records and presents the citations sheet (70 points per
// citation plus 58 estimated) over the view model's `isSheetPresenting`,
// while this view is shown. The sheet takes the keyboard and gives it back
// to what opened it (the row, also after a tap, as after a key).
// In a list that may destroy this view while the sheet is open (the chat's
// rows), the list's host gives a `sheetPresenter`: the sheet is then the
// presenter's and stays until it is closed, wherever the list goes. Without
// one this view presents the sheet itself, and the sheet goes with it, the
// view model's flag with it.
Item {
    id: root
    // The message's OrivexCitationsViewModel (or an object with its face).
    required property QtObject viewModel
    // Presents the sheet in this view's place; null: this view does.
    property CitationsSheetPresenter sheetPresenter: null
    readonly property int count: sheetModel.count
    readonly property bool sheetOpen: sheetModel.sheetPresenting
    readonly property alias sheetModel: sheetModel
    // The sheet this view presents itself; null with a presenter.
    readonly property CompatibleSheet sheet: ownSheet.item as CompatibleSheet

    QtObject {
        id: _private
        readonly property real padding: 12
        readonly property real textSize: 16
    }

    CitationsSheetModel {
        id: sheetModel
        viewModel: root.viewModel
    }

    objectName: "citationsView"
    implicitWidth: 320
    implicitHeight: rowItem.height

    Item {
        id: rowItem
        objectName: "marvane_citations"
        width: root.width
        height: Math.max(title.implicitHeight, more.height) + 2 * _private.padding
        Accessible.role: Accessible.Button
        Accessible.name: title.text
        Accessible.onPressAction: sheetModel.expand()
        activeFocusOnTab: true
        Keys.onReturnPressed: (event) => { event.accepted = true; sheetModel.expand() }
        Keys.onEnterPressed: (event) => { event.accepted = true; sheetModel.expand() }
        Keys.onSpacePressed: (event) => { event.accepted = true; sheetModel.expand() }

        FocusRing {
            anchors.margins: 1
            controlRadius: Theme.radiusBorder1
        }

        Text {
            id: title
            objectName: "citationsTitle"
            x: _private.padding
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * _private.padding - more.width
            text: Theme.localizedWithFormat("QX_CITATIONS_TITLE_COUNT", [root.count])
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.palette.onSurface1
            font.family: Theme.fontFamily
            font.pixelSize: _private.textSize
        }
        Icon {
            id: more
            anchors.right: parent.right
            anchors.rightMargin: _private.padding
            anchors.verticalCenter: parent.verticalCenter
            name: "utility/chevronright"
            size: _private.textSize
            color: Theme.palette.onSurface3
            Accessible.ignored: true
        }
        MouseArea {
            objectName: "citationsTap"
            anchors.fill: parent
            onClicked: {
                rowItem.forceActiveFocus(Qt.MouseFocusReason)
                sheetModel.expand()
            }
        }
    }

    // The flag set while this view shows: the presenter takes the sheet,
    // which closes once what this view belongs to (its message) leaves what
    // the sheets' presenter shows.
    function handOver() {
        if (root.sheetPresenter !== null && root.sheetOpen && root.visible) {
            root.sheetPresenter.present(root.viewModel)
            root.SheetPresenter.tie(root.sheetPresenter.sheet)
        }
    }
    onSheetOpenChanged: handOver()
    onVisibleChanged: handOver()
    onSheetPresenterChanged: handOver()
    Component.onCompleted: handOver()

    Loader {
        id: ownSheet
        active: root.sheetPresenter === null
        sourceComponent: CompatibleSheet {
            id: sheet
            estimatedHeight: root.sheetModel.estimatedHeight
            backgroundColor: Theme.palette.surface1
            // Closed by the reader; hidden with this view, it shows again with it.
            onIsPresentedChanged: {
                if (!isPresented && root.sheetOpen && root.visible)
                    root.sheetModel.sheetPresenting = false
            }

            CitationsSheet {
                width: parent ? parent.width : root.width
                sheetModel: root.sheetModel
                maximumHeight: root.Window.height > 0 ? root.Window.height * 0.9 : 560
                onCloseRequested: root.sheetModel.sheetPresenting = false
            }
            Binding {
                target: sheet
                property: "isPresented"
                value: root.sheetOpen && root.visible
            }
        }
    }
    Component.onDestruction: {
        if (root.sheetOpen && root.sheetPresenter === null)
            sheetModel.sheetPresenting = false
    }
}
