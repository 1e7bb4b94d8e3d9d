import QtQuick
import QtQml.Models
import Orivex.Components
import Orivex.Forms

// "marvane/list": the sub-components' views in the list view (the first three
// in the row, all of them in the message's "view all" sheet, where the
// loading ComponentView asks for the list in full). Each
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
                }
            }
        }
    }

    // Created once every view component exists: the list hands them to the
    // sheet as it appears.
    Loader {
        id: listLoader
        width: root.width
        active: views.count === root.rows.count
        sourceComponent: OrivexList {
            width: root.width
            formData: root.formData
            inFull: root.loadedBy !== null && root.loadedBy.listInFull
            components: {
                const result = []
                for (let i = 0; i < views.count; ++i)
                    result.push((views.objectAt(i) as QtObject).view)
                return result
            }
        }
    }
}
