import QtQuick

// A view between two keyboard stops, for KeyboardReach.survey: `view` is
// made with `properties` between the stop `before` and the stop `after`;
// `parking` takes the keyboard outside the tab chain. The view's component
// declares `property ReachFrame frame` (it is set to this frame) and its
// handlers append to `log` through record(); `outcome()` is its text.
Item {
    id: frame

    required property Component view
    property var properties: ({})
    property var log: []
    readonly property Item item: _private.item
    readonly property alias before: before
    readonly property alias after: after
    readonly property alias parking: parking

    function record(entry) {
        log = log.concat([entry])
    }
    function outcome() {
        return log.join(", ")
    }
    // The fixture KeyboardReach.survey takes.
    function fixture(extra) {
        return Object.assign({ root: frame, view: frame.item, from: before, to: after, park: parking,
                               outcome: () => frame.outcome(), focused: () => frame.Window.activeFocusItem,
                               window: () => frame.Window.window,
                               spoken: item => item.Accessible.name,
                               // A text field or area one types into, whatever
                               // role it reports while no reader listens.
                               editable: item => item.Accessible.role === Accessible.EditableText
                                                 || (item.cursorPosition !== undefined && item.readOnly === false) },
                             extra || {})
    }

    implicitWidth: parent ? parent.width : 400
    implicitHeight: column.implicitHeight

    QtObject {
        id: _private
        property Item item: null
    }

    Item {
        id: parking
        objectName: "reach_parking"
        width: 1
        height: 1
    }

    Column {
        id: column
        width: frame.width
        spacing: 12

        Rectangle {
            id: before
            objectName: "reach_before"
            width: 40
            height: 16
            color: activeFocus ? "black" : "lightgray"
            activeFocusOnTab: true
            Accessible.name: "before"
        }
        Item {
            id: slot
            width: column.width
            height: _private.item ? _private.item.height : 0
        }
        Rectangle {
            id: after
            objectName: "reach_after"
            width: 40
            height: 16
            color: activeFocus ? "black" : "lightgray"
            activeFocusOnTab: true
            Accessible.name: "after"
        }
    }

    Component.onCompleted: {
        const props = Object.assign({ width: frame.width, frame: frame }, frame.properties)
        _private.item = frame.view.createObject(slot, props)
    }
}
