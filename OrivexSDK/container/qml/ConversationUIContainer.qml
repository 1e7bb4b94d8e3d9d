import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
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
            _keys.follow(item)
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

    // The keyboard never rests on an item that hid, was disabled or went
    // away while it held it (a sheet, a popup and its choices, a row's
    // control, a top-bar button, the attachment button): it moves at once to
    // the stop that opened what went (a popup gives it back to its opener
    // itself, the toast to what had it before; a form's sheet to its link),
    // else to the message field; while a form's sheet covers the chat, into
    // the sheet. A hidden holder is seen as it hides; a holder that Qt took
    // the keyboard from (a disabled or destroyed one: the keyboard falls to
    // the item around it) once the change has settled, so that a closing
    // popup gives it to its opener first.
    QtObject {
        id: _keys
        // The item with the keyboard while it is the chat's: inside this
        // item, or in a popup that the keyboard entered from it.
        property Item holder: null
        // The holder got the keyboard by key: where it goes, the ring shows.
        property bool byKey: false
        // The holder lay in the form's sheet or the top bar.
        property bool inForm: false
        // The keyboard fell from `fellFrom` to `fellTo` (an item around it,
        // a hidden one, or none); looked at once the change has settled.
        property Item fellFrom: null
        property Item fellTo: null
        property bool fell: false
        // It fell to an item around the one that had it (a focus scope).
        property bool fellAround: false
        // The holder whose enabled is followed (a Connections has an enabled
        // of its own, so its change is connected here).
        property Item watched: null

        function watch(item) {
            if (watched === item)
                return
            if (watched)
                watched.enabledChanged.disconnect(_keys.disabled)
            watched = item
            if (item)
                item.enabledChanged.connect(_keys.disabled)
        }
        // `item` has the keyboard, or gets it back when this window does.
        function holds(item) {
            return item.activeFocus || item.KeyboardFocus.windowFocusItem() === item
        }
        function disabled() {
            const item = watched
            if (item && item === holder && !item.enabled && _private.isInside(item, root)
                    && (item.activeFocus || root.Window.activeFocusItem === fellTo)) {
                fell = false
                handBack()
            }
        }

        function follow(now) {
            // The window lost the keyboard to another: it comes back where
            // it was.
            if (now === null && !root.KeyboardFocus.windowHasKeyboard())
                return
            const before = holder
            if (before !== null && before !== now
                    && (now === null || _private.isInside(before, now) || !now.visible || !now.enabled)) {
                fell = true
                fellFrom = before
                fellTo = now
                fellAround = now !== null && _private.isInside(before, now)
                keysFell.schedule()
                // A disabled holder stays followed: it hands the keyboard
                // back as Qt has done with it (its enabledChanged).
                if (!before.enabled && _private.isInside(before, root))
                    return
            }
            hold(now, before !== null)
        }

        // Follows `now` when it is the chat's: inside this item, or in a
        // popup that the keyboard entered from the chat (`fromChat`).
        function hold(now, fromChat) {
            const ours = now !== null && (_private.isInside(now, root)
                                          || (fromChat && popupLayer.overlay !== null
                                              && _private.isInside(now, popupLayer.overlay)))
            holder = ours ? now : null
            watch(holder)
            if (ours) {
                byKey = now.KeyboardFocus.cameByKey()
                inForm = _private.isInside(now, formSheet) || _private.isInside(now, topBar)
            }
        }

        function settleFall() {
            if (!fell)
                return
            fell = false
            const now = root.Window.activeFocusItem
            if (now !== fellTo || (now === null && !root.KeyboardFocus.windowHasKeyboard()))
                return
            // Left where it is: on an item that shows and can be used, not
            // the item around one that went (moved there on purpose: a row's
            // control to the list that holds it, with both still there; an
            // item that was still to show, which shows now).
            const from = fellFrom
            const fromThere = from !== null && from.visible && from.enabled && from.Window.window === root.Window.window
            if (now !== null && now.visible && now.enabled && (!fellAround || fromThere)) {
                hold(now, true)
                return
            }
            handBack()
        }

        function handBack() {
            const reason = byKey ? Qt.TabFocusReason : Qt.OtherFocusReason
            const fromForm = inForm
            holder = null
            watch(null)
            // The host hid the whole chat: where the keyboard goes is its own.
            if (!root.visible || !root.Window.window)
                return
            if (root.viewModel.activeForm.coversChat) {
                _private.keysIntoForm(reason)
                return
            }
            // A form's end: its link takes the keyboard back once the sheet
            // has gone and the chat under it can be used again.
            if (fromForm) {
                formKeys.restart()
                return
            }
            const chatColumn = _private.chatColumn
            if (chatColumn && chatColumn.focusInput(reason))
                return
            if (chatColumn && chatColumn.list.visible)
                chatColumn.list.forceActiveFocus(reason)
            else
                root.forceActiveFocus(reason)
        }
    }
    // A holder of the chat's own hands the keyboard back as it hides or is
    // disabled; one in a popup once the popup has closed (the popup gives
    // it to its opener first). Also while another window has the keyboard
    // (a picker's dialog): the holder is still the item this window gives
    // the keyboard to when it gets it back, so that item moves all the same.
    // The toast's stops give the keyboard back themselves; where they leave
    // it on what holds the toast, it moves on as it falls.
    Connections {
        target: _keys.holder
        function onVisibleChanged() {
            const holder = _keys.holder
            if (holder && !holder.visible && _private.isInside(holder, root) && !_private.isInside(holder, toast)
                    && _keys.holds(holder))
                _keys.handBack()
        }
    }
    DeferredCall {
        id: keysFell
        onTriggered: _keys.settleFall()
    }
    // The window's layer of popups.
    Item {
        id: popupLayer
        readonly property Item overlay: T.Overlay.overlay
        visible: false
    }

    QtObject {
        id: _private
        readonly property int state: root.viewModel.containerState
        readonly property ChatColumn chatColumn: content.item as ChatColumn
        // The view model this item last told that the chat is open, or
        // null: the host may give the screen another view model (another
        // conversation) while it shows.
        property ConversationUIContainerViewModel openModel: null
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
        // sheet, else to the input field. As the keyboard goes into the form
        // and out of it, the ring shows when the last input was a key (the
        // link or Cancel by Return, Escape), not after a tap.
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
                before.forceActiveFocus(Qt.OtherFocusReason)
            else if (chatColumn)
                chatColumn.focusInput(Qt.OtherFocusReason)
        }
        // While the sheet shows, a keyboard that is neither in it nor on the
        // top bar (the chat under it let go of it, or the form's content was
        // replaced under it: the success view) goes to the sheet's first stop,
        // else to the top bar's (a read-only form has none of its own), else
        // to the sheet itself, where Escape still reaches this item.
        function keysIntoForm(reason) {
            if (!formSheet.visible)
                return
            const now = root.Window.activeFocusItem
            if (now && now !== formSheetContent && now !== formSheet && now.visible && now.enabled
                    && (isInside(now, formSheet) || isInside(now, topBar)))
                return
            const first = firstStopOfForm()
            if (first)
                first.forceActiveFocus(reason === undefined ? Qt.OtherFocusReason : reason)
            else if (now !== formSheet)
                formSheet.forceActiveFocus(Qt.OtherFocusReason)
        }
        // The first stop Tab meets in the form's sheet or the top bar that
        // shows and can be used; null when there is none.
        function firstStopOfForm() {
            let item = formSheetContent.nextItemInFocusChain(true)
            for (let i = 0; item && item !== formSheetContent && i < 256; ++i) {
                if (item.activeFocusOnTab && item.visible && item.enabled
                        && (isInside(item, formSheet) || isInside(item, topBar)))
                    return item
                const next = item.nextItemInFocusChain(true)
                if (next === item)
                    break
                item = next
            }
            return null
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
            const model = root.onScreen ? root.viewModel : null
            if (openModel === model)
                return
            if (openModel)
                openModel.containerOpen = false
            openModel = model
            if (!model)
                return
            model.containerOpen = true
            // Every appearance: a fading or unread answer indicator settles,
            // and welcome suggestions that are due are fetched.
            model.chatAppeared()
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
    onViewModelChanged: _private.updateOpen()
    Component.onCompleted: _private.updateOpen()
    Component.onDestruction: if (_private.openModel) _private.openModel.containerOpen = false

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
        // The sheet holds the keyboard itself while it shows no stop (a
        // secure form in flight): named as the form.
        Accessible.role: Accessible.Dialog
        Accessible.name: root.viewModel.activeForm.activeFormTitle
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
