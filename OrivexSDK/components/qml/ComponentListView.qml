import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/list": each sub-component through the view provider, with its
// position as "recordIndex". A list that gives no "listCount" gets its own
// length, so the read-back of its records can complete.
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

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: Theme.spacing2
        Repeater {
            model: root.items.length
            delegate: ComponentView {
                required property int index
                width: column.width
                component: root.items[index]
                messageContext: root.messageContext
                viewProvider: root.viewProvider
                formData: root.formData
            }
        }
    }
}
