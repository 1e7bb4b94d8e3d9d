import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A popup that takes the keyboard while it is open, so Escape reaches it
// (and closes it when its close policy says so), and that gives the keyboard
// back to the item that had it when it opened, once it closes or goes away
// while open. Sheets, alerts and full-screen viewers of the kit use it. A
// popup that a view presented as a sheet (SheetPresenter) is let go once it
// has closed; asked to close by its presenter (what it was shown for went),
// it closes as dismiss() does.
Popup {
    id: root

    focus: true

    // Closes, handing the keyboard back to nothing: what had it before the
    // popup opened goes with what the popup was shown for.
    function dismiss() {
        _focusReturn.target = null
        root.close()
    }

    QtObject {
        id: _focusReturn
        // The item that had the keyboard before this popup opened.
        property Item target: null

        function take() {
            const anchor = root.parent
            target = anchor && anchor.Window.window ? anchor.Window.activeFocusItem : null
        }
        function give() {
            const item = target
            target = null
            if (item && item.visible && item.enabled && item.Window.window)
                item.KeyboardHandBack.give(Qt.PopupFocusReason)
        }

        // Opened by a key, a popup whose content gave the keyboard to none of
        // its stops (the popup itself holds it) hands it at once to the stop
        // Tab reaches first in it, which shows its ring; opened by a tap, the
        // popup keeps it, without a ring.
        function ringFirstStop() {
            const popupItem = root.contentItem ? root.contentItem.parent : null
            if (!popupItem || popupItem.Window.activeFocusItem !== popupItem || !popupItem.KeyboardFocus.cameByKey())
                return
            const first = popupItem.nextItemInFocusChain(true)
            for (let p = first; p && first !== popupItem; p = p.parent) {
                if (p === popupItem) {
                    first.forceActiveFocus(Qt.TabFocusReason)
                    return
                }
            }
        }
    }

    onAboutToShow: _focusReturn.take()
    onOpened: ringLater.schedule()
    DeferredCall {
        id: ringLater
        onTriggered: _focusReturn.ringFirstStop()
    }
    // What the presenter's views do with the keyboard as it lets the popup
    // go (its opener went: on to the message field) hands it back too.
    onClosed: {
        _focusReturn.give()
        root.KeyboardHandBack.run(() => root.SheetPresenter.finished())
    }
    SheetPresenter.onCloseRequested: root.dismiss()
    // A popup destroyed while open (its loader went away) never closes.
    Component.onDestruction: if (root.opened) _focusReturn.give()
}
