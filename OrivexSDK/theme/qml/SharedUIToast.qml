import QtQuick
import Orivex.Theme

// The kit's toast: a tinted, rounded banner with a status icon, the message
// (optionally followed by an action text that a tap or the keyboard
// presses) and a close glyph, a keyboard stop too. It has
// no timer of its own: the presenter owns `isPresented`; the close glyph
// clears it and then emits `closed`.
//
// Wherever it is hosted, a stop of the toast that hides while it holds the
// keyboard (the toast closed by Return or Space on it, or hidden by its
// presenter) gives the keyboard back at once: to the item that had it
// before the toast's stops, when that still shows and takes keys (a stop
// Tab reaches, a text to edit), else to the focus scope around the toast.
// What takes no keys (the window's root item, a plain focus scope that
// held the keyboard itself) does not get it back nor keep it: unless its
// host moves it on as it falls, the keyboard goes to the scope's first
// stop as Tab reaches it, once the change has settled. Also while another
// window has the keyboard: this window then gives it there when it gets it
// back. No typed key is lost on a hidden stop. Either way the keyboard is
// handed back (KeyboardHandBack), not put there by the person.
Item {
    id: root

    property int toastStyle: ToastStyle.Info
    // Shown verbatim (already localised by the caller).
    property string message: ""
    // The action text after the message; empty means no action.
    property string actionMessage: ""
    property bool isPresented: true

    // The colours to draw with; the cards pass Theme.basePalette.
    property var palette: Theme.palette

    signal actionTriggered()
    signal closed()

    QtObject {
        id: _private
        readonly property var p: root.palette
        readonly property var looks: [
            { icon: "utility/info", fg: p.info1, bg: p.infoContainer1 },
            { icon: "", fg: p.info1, bg: p.infoContainer1 },
            { icon: "utility/error", fg: p.onError1, bg: p.errorContainer1 },
            { icon: "utility/success", fg: p.onSuccess1, bg: p.successContainer1 },
            { icon: "utility/warning", fg: p.feedbackWarning1, bg: p.feedbackWarningContainer1 }
        ]
        readonly property var look: looks[Math.max(0, Math.min(looks.length - 1, root.toastStyle))]

        // The item outside the toast that last had the keyboard in its
        // window while the toast showed (or as it appeared).
        property Item keysBefore: null
        // The focus scope the keyboard fell to as a stop hid, and whether
        // the stop had it by key.
        property Item fellTo: null
        property bool fellByKey: false

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        // `item` acts on the keys it gets: a stop Tab reaches, or a text
        // to edit; not the window's root item.
        function takesKeys(item) {
            return item !== item.Window.contentItem
                   && (item.activeFocusOnTab || (item.readOnly === false && typeof item.insert === "function"))
        }
        function noteKeys(item) {
            if (item && !isInside(item, root))
                keysBefore = item
        }
        // `stop` hid: when it has the keyboard, or gets it back as its
        // window gets the keyboard again, the keyboard goes back. A host
        // that hid what holds the toast decides where the keyboard goes.
        function giveKeysBack(stop) {
            if (stop.visible || (root.parent !== null && !root.parent.visible)
                    || stop.KeyboardFocus.windowFocusItem() !== stop)
                return
            const before = keysBefore
            keysBefore = null
            const reason = stop.KeyboardFocus.cameByKey() ? Qt.TabFocusReason : Qt.OtherFocusReason
            const shows = before !== null && before.visible && before.enabled
                          && before.Window.window === root.Window.window && takesKeys(before)
            // A scope around the toast would give the keyboard to the stop
            // again: the stop lets go of it first.
            if (!shows || isInside(root, before))
                stop.focus = false
            if (shows) {
                before.KeyboardHandBack.give(reason)
                return
            }
            // The keyboard fell to the focus scope around the toast. Unless
            // the host moves it on as it falls, it goes on to the scope's
            // first stop once the change has settled.
            fellTo = stop.KeyboardFocus.windowFocusItem()
            fellByKey = reason === Qt.TabFocusReason
            keysFell.schedule()
        }
        // A scope that is no stop of its own (the window's root item, a
        // plain focus scope) takes no keys: the keyboard still resting there
        // goes to the first stop that Tab reaches from it.
        function moveOnFromScope() {
            const scope = fellTo
            fellTo = null
            if (scope === null || scope.activeFocusOnTab || scope.KeyboardFocus.windowFocusItem() !== scope)
                return
            const first = scope.nextItemInFocusChain(true)
            if (first && first !== scope && first.visible && first.enabled)
                first.KeyboardHandBack.give(fellByKey ? Qt.TabFocusReason : Qt.OtherFocusReason)
        }

        function escaped(text) {
            return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;").replace(/\n/g, "<br>")
        }
    }

    DeferredCall {
        id: keysFell
        onTriggered: _private.moveOnFromScope()
    }

    readonly property color foregroundColor: _private.look.fg
    readonly property color containerColor: _private.look.bg

    objectName: "sharedUIToast"
    implicitWidth: 343
    implicitHeight: row.implicitHeight + 2 * Theme.spacing3
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message + root.actionMessage

    onVisibleChanged: {
        _private.keysBefore = null
        if (visible)
            _private.noteKeys(root.KeyboardFocus.windowFocusItem())
    }
    Component.onCompleted: if (visible) _private.noteKeys(root.KeyboardFocus.windowFocusItem())
    Connections {
        target: root.visible ? root.Window.window : null
        function onActiveFocusItemChanged() { _private.noteKeys(root.Window.activeFocusItem) }
    }

    // Soft shadow (black at 0.2, radius about 5) under the banner.
    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index + 1) * 1.5
            radius: Theme.radiusBorder2 + (index + 1) * 1.5
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(0, 0, 0, 0.07 - index * 0.02)
        }
    }

    Rectangle {
        objectName: "toastBackground"
        anchors.fill: parent
        radius: Theme.radiusBorder2
        color: _private.look.bg
    }

    Row {
        id: row
        x: Theme.spacing4
        y: Theme.spacing3
        width: root.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        SharedUIUtilityIcon {
            id: statusIcon
            objectName: "toastIcon"
            visible: _private.look.icon !== ""
            name: _private.look.icon !== "" ? _private.look.icon : "utility/info"
            iconSize: Theme.iconSmall
            hasTint: true
            tint: _private.look.fg
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            id: messageText
            objectName: "toastMessage"
            width: row.width - closeGlyph.width - row.spacing - (statusIcon.visible ? statusIcon.width + row.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            font: Theme.bodyScale1Regular
            color: _private.look.fg
            // The action text is appended in bold through escaped markup the
            // toast builds itself; a plain message stays plain text.
            textFormat: root.actionMessage === "" ? Text.PlainText : Text.StyledText
            text: root.actionMessage === "" ? root.message
                                            : _private.escaped(root.message) + "<b>" + _private.escaped(root.actionMessage) + "</b>"

            KeyboardButton {
                id: actionStop
                objectName: "toastAction"
                anchors.fill: parent
                enabled: root.actionMessage !== ""
                visible: enabled
                focusRadius: 2
                Accessible.name: root.actionMessage
                onClicked: root.actionTriggered()
                onVisibleChanged: _private.giveKeysBack(actionStop)
            }
        }

        KeyboardButton {
            id: closeGlyph
            objectName: "toastClose"
            width: Theme.sizing7
            height: Theme.sizing7
            anchors.verticalCenter: parent.verticalCenter
            focusRadius: 2
            Accessible.name: Theme.localized("QX_CLOSE")
            onVisibleChanged: _private.giveKeysBack(closeGlyph)
            onClicked: {
                root.isPresented = false
                root.closed()
            }

            Icon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/close"
                size: Theme.iconXSmall
                color: _private.look.fg
            }
        }
    }
}
