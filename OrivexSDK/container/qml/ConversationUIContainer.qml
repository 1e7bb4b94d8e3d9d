import QtQuick
import QtQuick.Layouts
import Orivex.Theme
import Orivex.Forms
import Orivex.Container
import Orivex.Messages

// The chat screen: the top bar, then the loading screen, the initial-error
// screen or the chat column, with the toast above everything. Tells the view
// model when it is on screen: hosts hide and show the same item (a card, a
// launcher), so that follows the item's visibility, not its lifetime.
Rectangle {
    id: root

    required property ConversationUIContainerViewModel viewModel
    // Top-bar title when no form title is set (empty: none).
    property string alternateTitle: ""
    // The input area below the list; by default the kit's input bar
    // (Orivex.Input) when the application links it, else a plain field.
    property Component inputComponent: null
    // Whether the developer settings can be opened (the debug switch).
    property bool enableDebugSettings: false
    // The longest pause between the three taps that open them (ms).
    property int developerTapInterval: ContainerStyleHints.mouseDoubleClickInterval

    // The list shows its newest row (false while the chat is not shown).
    readonly property bool showsNewest: _private.chatColumn !== null && _private.chatColumn.showsNewest

    // The host's request to close the chat screen.
    signal closeRequested()

    function openOptions() { topBar.openOptions() }
    function openAgentSelector() { topBar.openAgentSelector() }
    // Shows the submitted pre-chat form's sheet; nothing without one.
    function openPreChatForm() { topBar.openPreChatForm() }
    function openDeveloperSettings() { developerSettings.open() }
    // A host's own send and reset; both return before anything happens.
    function sendUtterance(text) { _actions.sendUtterance(text) }
    function resetChat() { _actions.resetChat() }
    readonly property ContainerInputActions inputActions: _actions

    objectName: "marvaneContainer"
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_CONVERSATION")
    Keys.onEscapePressed: (event) => { event.accepted = _private.closeFormByKey() }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (!formSheet.visible && item && item.activeFocusOnTab && _private.isInside(item, content))
                _private.keysBeforeForm = item
            else if (formSheet.visible && (item === null || item === formSheetContent || item === root
                                           || item === root.Window.contentItem))
                formKeys.restart()
        }
    }
    // The form's content changes under the keyboard (in flight, then the
    // success view with its Done): a keyboard left on the sheet itself goes
    // to the first stop that shows.
    Connections {
        target: root.viewModel.activeForm
        function onActiveFormChanged() {
            if (formSheet.visible)
                formKeys.restart()
        }
    }
    // Moves the keyboard into the form's sheet or back out of it once the
    // change that called for it has settled.
    Timer {
        id: formKeys
        interval: 0
        onTriggered: formSheet.visible ? _private.keysIntoForm() : _private.keysBackFromForm()
    }
    color: Theme.palette.surface1
    implicitWidth: 390
    implicitHeight: 720

    QtObject {
        id: _private
        readonly property int state: root.viewModel.containerState
        readonly property ChatColumn chatColumn: content.item as ChatColumn
        // What this item last told the view model.
        property bool open: false
        // The last stop outside the form's sheet that had the keyboard while
        // no sheet showed (the form link that opened it): it gets the keyboard
        // back when the sheet goes.
        property Item keysBeforeForm: null

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        // The sheet went: the keyboard, left in it, on a top-bar control the
        // sheet's end hid, or nowhere, goes back to where it was before the
        // sheet, else to the input field.
        function keysBackFromForm() {
            if (formSheet.visible)
                return
            const now = root.Window.activeFocusItem
            const lost = now === null || !now.visible || !now.enabled || now === root || now === content
                         || isInside(now, formSheet)
            if (!lost)
                return
            const before = keysBeforeForm
            if (before && before.visible && before.enabled && before.Window.window === root.Window.window)
                before.forceActiveFocus(Qt.TabFocusReason)
            else if (chatColumn)
                chatColumn.focusInput()
        }
        // While the sheet shows, a keyboard that is neither in it nor on the
        // top bar (the chat under it let go of it, or the form's content was
        // replaced under it: the success view) goes to the sheet's first stop,
        // else to the top bar's (a read-only form has none of its own), else
        // to the sheet itself, where Escape still reaches this item.
        function keysIntoForm() {
            if (!formSheet.visible)
                return
            const now = root.Window.activeFocusItem
            if (now && now !== formSheetContent && now !== formSheet
                    && (isInside(now, formSheet) || isInside(now, topBar)))
                return
            const first = formSheetContent.nextItemInFocusChain(true)
            if (first && (isInside(first, formSheet) || isInside(first, topBar)))
                first.forceActiveFocus(Qt.TabFocusReason)
            else if (now !== formSheet)
                formSheet.forceActiveFocus(Qt.OtherFocusReason)
        }
        // Escape closes the open form as its top-bar control does (Cancel or
        // Done of a secure form, the close button of another form); a form
        // with no such control shown stays.
        function closeFormByKey() {
            const form = root.viewModel.activeForm
            if (!formSheet.visible || !root.viewModel.showTopBar)
                return false
            if (form.secureFormOpen && !form.showsDone && !form.showsCancel)
                return false
            return form.closeActiveForm()
        }

        function updateOpen() {
            if (open === root.onScreen)
                return
            open = root.onScreen
            root.viewModel.containerOpen = open
            // Every appearance: a fading or unread answer indicator settles,
            // and welcome suggestions that are due are fetched.
            if (open)
                root.viewModel.chatAppeared()
        }
    }

    ContainerToastHandler {
        id: _toast
    }

    ContainerInputActions {
        id: _actions
        viewModel: root.viewModel
    }

    // The onboarding notice replaces the whole screen while it is due; the
    // chat counts as open only once it is shown.
    readonly property bool showsOnboarding: root.viewModel.enableOnboarding && _onboarding.showOnboardingContent
    // The chat is on screen: shown (with all its ancestors) in a window, and
    // not covered by the onboarding notice.
    readonly property bool onScreen: root.visible && root.Window.window !== null && !root.showsOnboarding
    onOnScreenChanged: _private.updateOpen()
    Component.onCompleted: _private.updateOpen()
    Component.onDestruction: if (_private.open) root.viewModel.containerOpen = false

    OrivexOnboardingViewModel {
        id: _onboarding
    }

    Loader {
        objectName: "orivex_onboarding"
        anchors.fill: parent
        z: 10
        active: root.showsOnboarding
        sourceComponent: Rectangle {
            color: Theme.palette.surface1
            OrivexOnboardingContent {
                anchors.fill: parent
                onboardingViewModel: _onboarding
                margin: Theme.spacing4
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.showsOnboarding

        ConversationTopBar {
            id: topBar
            objectName: "orivex_top_bar"
            Layout.fillWidth: true
            viewModel: root.viewModel
            title: root.viewModel.activeForm.activeFormTitle !== "" ? root.viewModel.activeForm.activeFormTitle
                                                                     : root.alternateTitle
            onCloseRequested: root.closeRequested()
        }

        Loader {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Covered by a form's sheet, the chat takes no keys: Tab goes
            // round the top bar and the form, and typing goes to the form.
            enabled: !formSheet.visible
            sourceComponent: _private.state === ContainerState.Stopped ? loadingScreen
                           : _private.state === ContainerState.Error ? errorScreen : chat
        }
    }

    // The open form's sheet: covers the chat below the top bar while a form
    // with sheet content is active. A secure form leaves through the top
    // bar's Done/Cancel, any other form through the bar's close button when
    // it installed a close action (a pre-chat form leaves by being sent).
    Rectangle {
        id: formSheet
        objectName: "orivex_active_form_sheet"
        readonly property ChatMessageFormData form: root.viewModel.activeForm.activeFormData
        x: 0
        y: content.y
        width: root.width
        height: content.height
        z: 5
        visible: !root.showsOnboarding && root.viewModel.activeForm.coversChat
        color: Theme.palette.accent3
        onVisibleChanged: formKeys.restart()

        // The form view fills the sheet and scrolls by itself.
        Loader {
            id: formSheetContent
            objectName: "orivex_active_form_content"
            anchors.fill: parent
            active: formSheet.visible
            sourceComponent: formSheet.form ? formSheet.form.contentForSheet : null
        }
    }

    Component {
        id: loadingScreen
        OrivexProcessingContent {}
    }

    Component {
        id: errorScreen
        OrivexInitialErrorContent {
            onRefreshRequested: root.viewModel.retry()
        }
    }

    Component {
        id: chat
        ChatColumn {
            viewModel: root.viewModel
            enableDebugSettings: root.enableDebugSettings
            developerTapInterval: root.developerTapInterval
            // The gesture toggles the screen.
            onDeveloperSettingsRequested: developerSettings.opened ? developerSettings.close() : developerSettings.open()
            toastHandler: _toast
            inputComponent: root.inputComponent
            inputActions: _actions
        }
    }

    // The chat's toast (the kit's one toast): each showing hides it 2 s
    // later, whatever happened meanwhile (a timer is never cancelled, so a
    // toast shown again soon after an earlier one closed goes with the earlier
    // one's time); its close glyph hides it at once.
    SharedUIToast {
        id: toast
        objectName: "orivexToast"
        readonly property ContainerToastHandler handler: _toast
        visible: _toast.toastPresented
        anchors.top: parent.top
        anchors.topMargin: Theme.spacing9 * 2
        anchors.horizontalCenter: parent.horizontalCenter
        z: 20
        width: Math.min(implicitWidth, root.width - 2 * Theme.spacing4)
        message: _toast.toastMessage
        toastStyle: _toast.toastStyle
        onIsPresentedChanged: if (!isPresented) _toast.toastPresented = false
        onVisibleChanged: {
            if (visible)
                toastHideLater.createObject(toast)
        }
    }

    Binding {
        target: toast
        property: "isPresented"
        value: _toast.toastPresented
    }

    Component {
        id: toastHideLater
        Timer {
            id: hideTimer
            objectName: "orivex_toast_timer"
            interval: 2000
            running: true
            onTriggered: {
                _toast.toastPresented = false
                hideTimer.destroy()
            }
        }
    }

    OrivexDebugSettings {
        id: developerSettings
        viewModel: root.viewModel
        width: root.width
        height: root.height
    }
}
