import QtQuick
import QtQml.Models
import Orivex.Components
import Orivex.Forms

// "marvane/list": the sub-components' views in the list view (the first three
// in the row; all of them in the message's "view all" sheet, which shows the
// list that last came on screen in full). Each
// sub-component goes through the view provider again as its row's item, which
// carries its position as "recordIndex" and, when it gives no "listCount",
// the list's length (ComponentListModel), so the read-back of its records can
// complete.
//
// The rows come from the chat row's model of the sub-components when it is
// given (a streamed list then adds views and updates the changed ones only),
// else from a model made here of `component.subComponents`.
ComponentViewBase {
    id: root
    objectName: "componentListView"

    // Not `??`: compiled ahead of time (Qt 6.4's qmlcachegen), `??` on an
    // object-typed property compares the object, taken as a bool, with null,
    // which never matches, so a view without the chat row's model got a null
    // `rows` and showed nothing.
    readonly property ComponentListModel rows: root.subComponentModel ? root.subComponentModel : ownRows
    readonly property Item list: listLoader.item as Item
    // Every row shows: the list as its message's sheet shows it.
    property bool inFull: false
    // Drawn in the message's sheet (in full, or inside a list there): the
    // list hands the sheet no content, so the sheet never replaces what it
    // shows while it shows.
    readonly property bool inSheet: root.inFull || (root.loadedBy !== null && root.loadedBy.inSheet)

    implicitWidth: 320
    implicitHeight: listLoader.item ? (listLoader.item as Item).implicitHeight : 0

    function takeOwnRows() {
        if (!root.subComponentModel)
            ownRows.setComponents(root.component.subComponents)
    }

    onComponentChanged: takeOwnRows()
    onSubComponentModelChanged: takeOwnRows()
    Component.onCompleted: takeOwnRows()

    ComponentListModel {
        id: ownRows
    }

    // One view component per sub-component, made in that sub-component's own
    // context so that each knows its row.
    Instantiator {
        id: views
        model: root.rows
        delegate: QtObject {
            id: entry
            required property int index
            required property componentItem component
            readonly property Component view: Component {
                ComponentView {
                    width: parent ? parent.width : 0
                    component: entry.component
                    messageContext: root.messageContext
                    viewProvider: root.viewProvider
                    formData: root.formData
                    subComponentModel: root.rows.subComponentsAt(entry.index)
                    inSheet: root.inSheet
                }
            }
        }
    }

    // Created once every view component exists. As it appears, the list
    // hands the message's sheet the list in full drawn from `rows` (made
    // apart from this view, so that it shows while the chat's list lets
    // this row go).
    Loader {
        id: listLoader
        width: root.width
        active: views.count === root.rows.count
        sourceComponent: OrivexList {
            width: root.width
            formData: root.formData
            inFull: root.inFull
            sheetContent: root.inSheet || root.formData === null
                          ? null
                          : ComponentRouting.listSheetContent(root.rows, root.formData, root.viewProvider,
                                                              root.messageContext)
            components: {
                const result = []
                for (let i = 0; i < views.count; ++i)
                    result.push((views.objectAt(i) as QtObject).view)
                return result
            }
        }
    }
}
