import QtQuick
import QtQml.Models
import Orivex.Components
import Orivex.Forms

// "marvane/list": the sub-components' views in the list view (the first three
// in the row, all of them in the message's "view all" sheet). Each
// sub-component goes through the view provider again with its position as
// "recordIndex"; a list that gives no "listCount" gets its own length, so the
// read-back of its records can complete.
ComponentViewBase {
    id: root
    objectName: "componentListView"

    readonly property var items: {
        const subs = (component && component.subComponents) || []
        const result = []
        for (let i = 0; i < subs.length; ++i) {
            const sub = subs[i]
            const props = Object.assign({}, sub.properties || {})
            props.recordIndex = i
            if (typeof props.listCount !== "number")
                props.listCount = subs.length
            result.push({ id: sub.id, definition: sub.definition, properties: props, subComponents: sub.subComponents || [] })
        }
        return result
    }
    readonly property Item list: listLoader.item as Item

    implicitWidth: 320
    implicitHeight: listLoader.item ? (listLoader.item as Item).implicitHeight : 0

    // One entry per position: a list that grows gains entries and keeps the
    // ones it has (a count as model would make every view anew, and every
    // record card would load its record again).
    ListModel {
        id: positions
    }
    QtObject {
        id: _private
        function syncPositions() {
            while (positions.count > root.items.length)
                positions.remove(positions.count - 1)
            while (positions.count < root.items.length)
                positions.append({ position: positions.count })
        }
    }
    onItemsChanged: _private.syncPositions()
    Component.onCompleted: _private.syncPositions()

    // One view component per sub-component, made in that sub-component's own
    // context so that each knows its item.
    Instantiator {
        id: views
        model: positions
        delegate: QtObject {
            required property int index
            readonly property Component view: Component {
                ComponentView {
                    width: parent ? parent.width : 0
                    component: root.items[index]
                    messageContext: root.messageContext
                    viewProvider: root.viewProvider
                    formData: root.formData
                }
            }
        }
    }

    // Created once every view component exists: the list hands them to the
    // sheet as it appears.
    Loader {
        id: listLoader
        width: root.width
        active: views.count === positions.count
        sourceComponent: OrivexList {
            width: root.width
            formData: root.formData
            components: {
                const result = []
                for (let i = 0; i < views.count; ++i)
                    result.push(views.objectAt(i).view)
                return result
            }
        }
    }
}
