import QtQuick

// The desktop's keys over a view that scrolls, for the stop that holds the
// keyboard for it: Up and Down by a line, Page Up and Page Down, Shift+Space
// and Space by a page, Home and End to the ends (Left and Right by a line
// across a view wider than it shows). press(event) scrolls `target` and
// accepts those keys; it leaves every other key, and any with Ctrl, Alt or
// Meta, to the stop.
QtObject {
    id: root

    property Flickable target: null
    property real line: 40
    // What a page moves: the view's height less a line.
    property real page: Math.max(root.line, (root.target ? root.target.height : 0) - root.line)

    function press(event) {
        const view = root.target
        if (!view || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return
        const back = (event.modifiers & Qt.ShiftModifier) !== 0
        const far = Math.max(view.contentHeight, view.contentWidth)
        const steps = { [Qt.Key_Up]: -root.line, [Qt.Key_Down]: root.line, [Qt.Key_PageUp]: -root.page,
                        [Qt.Key_PageDown]: root.page, [Qt.Key_Space]: back ? -root.page : root.page,
                        [Qt.Key_Home]: -far, [Qt.Key_End]: far }
        const across = { [Qt.Key_Left]: -root.line, [Qt.Key_Right]: root.line }
        if (steps[event.key] !== undefined && view.contentHeight > view.height) {
            event.accepted = true
            view.contentY = Math.max(view.originY, Math.min(view.originY + view.contentHeight - view.height,
                                                            view.contentY + steps[event.key]))
        } else if (across[event.key] !== undefined && view.contentWidth > view.width) {
            event.accepted = true
            view.contentX = Math.max(view.originX, Math.min(view.originX + view.contentWidth - view.width,
                                                            view.contentX + across[event.key]))
        }
    }
}
