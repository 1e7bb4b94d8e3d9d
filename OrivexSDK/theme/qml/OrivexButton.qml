import QtQuick
import Orivex.Theme

// The pill-shaped action button under a chat message. `viewModel` is the
// message's button model (an OrivexActionButtonState: disabled,
// isButtonTapped, dragInProgress). A tap runs `action`; when it returns a promise (an object
// with then()) or an object with a `finished` signal, the button waits for
// it, and only then marks the model tapped (the caption switches to
// `selectedTitle`). A tap while an action is still running is ignored. A
// C++ view model returns an OrivexPendingAction (OrivexPendingAction::run on
// its coroutine) from the Q_INVOKABLE the action calls.
Item {
    id: root

    enum ButtonStyle { ButtonWithAccent1Background, ButtonWithSurface1Background }

    required property string title
    property string selectedTitle: ""
    required property OrivexActionButtonState viewModel
    property int buttonStyle: OrivexButton.ButtonWithSurface1Background
    // function () -> nothing | promise | object with `done` and a `finished`
    // signal. A JavaScript function from the user of the button (QML has no
    // property type for functions), run through Reflect.apply.
    property var action: null

    readonly property bool running: _private.running
    readonly property string caption: root.viewModel && root.viewModel.isButtonTapped && root.selectedTitle !== ""
                                      ? root.selectedTitle : root.title
    readonly property bool disabled: root.viewModel ? root.viewModel.disabled : false

    signal actionFinished()

    QtObject {
        id: _private
        property bool running: false
        readonly property bool accent: root.buttonStyle === OrivexButton.ButtonWithAccent1Background
        // Fixed greys of a disabled button, outside the palette.
        readonly property color disabledBackground: Theme.dark ? Theme.hex("#B9B9B9") : Theme.hex("#DADADA")
        // The accent fill, or the deeper brand blue where the accent is too
        // light for the white caption (the dark palette).
        readonly property color accentFill: Theme.contrastRatio(Theme.palette.onAccent1, Theme.palette.accent1) >= 4.5
                                            ? Theme.palette.accent1 : Theme.palette.brandBase50
        readonly property color background: root.disabled ? disabledBackground
                                                          : (accent ? accentFill : Theme.palette.surface1)
        readonly property color foreground: root.disabled ? Theme.palette.onDisabled1
                                                          : (accent ? Theme.palette.onAccent1 : Theme.palette.accent1)

        function setDrag(value) {
            if (root.viewModel && root.viewModel.dragInProgress !== value)
                root.viewModel.dragInProgress = value
        }

        function complete() {
            running = false
            if (root.viewModel && !root.viewModel.isButtonTapped)
                root.viewModel.isButtonTapped = true
            root.actionFinished()
        }

        function tap() {
            if (running || root.disabled)
                return
            if (typeof root.action !== "function") {
                complete()
                return
            }
            running = true
            let result
            try {
                result = Reflect.apply(root.action, null, [])
            } catch (e) {
                Theme.logWarning("Action button: " + e)
                complete()
                return
            }
            if (result && typeof result.then === "function") {
                result.then(complete, complete)
            } else if (result && result.done === false && result.finished !== undefined
                       && typeof result.finished.connect === "function") {
                result.finished.connect(complete)
            } else {
                complete()
            }
        }
    }

    objectName: "orivexActionButton"
    implicitWidth: label.implicitWidth + 32
    implicitHeight: 44
    opacity: root.disabled ? 1.0 : (root.viewModel && root.viewModel.dragInProgress ? 0.5 : 1.0)
                                    * (mouseArea.pressed ? 0.6 : 1.0)

    Accessible.role: Accessible.Button
    Accessible.name: root.caption
    Accessible.onPressAction: _private.tap()

    Rectangle {
        objectName: "actionButtonBackground"
        anchors.fill: parent
        radius: height / 2
        color: _private.background
        border.width: root.disabled ? 0 : 1
        border.color: Theme.palette.surfaceContainer3
    }

    Text {
        id: label
        objectName: "actionButtonLabel"
        anchors.centerIn: parent
        topPadding: 13
        bottomPadding: 13
        leftPadding: 16
        rightPadding: 16
        text: root.caption
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.Medium
        color: _private.foreground
    }

    MouseArea {
        id: mouseArea
        objectName: "actionButtonMouseArea"
        anchors.fill: parent
        enabled: !root.disabled
        onPressed: _private.setDrag(true)
        onReleased: _private.setDrag(false)
        onCanceled: _private.setDrag(false)
        onClicked: _private.tap()
    }

    // A button disabled while it has the focus keeps it (Qt cannot take a
    // focused item out of the tab chain) and leaves the chain once the focus
    // moves on.
    activeFocusOnTab: (!root.disabled && root.visible) || root.activeFocus
    Keys.onSpacePressed: (event) => { event.accepted = true; if (!root.disabled) _private.tap() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (!root.disabled) _private.tap() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (!root.disabled) _private.tap() }
    FocusRing { controlRadius: Math.min(Theme.radiusBorderCircle, root.height / 2) }
}
