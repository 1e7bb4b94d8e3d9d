import QtQuick
import QtQuick.Layouts
import Orivex.Theme
import Orivex.Container

// The chat's top bar: close button, title or agent selector, options menu.
// While a form is open over the chat: no options; a secure form has no close
// button but Done (read-only) or Cancel (editable, not submitting, not
// succeeded); the close button of a plain form leaves the form.
// A chat made without a top bar shows none, except while a form is open:
// then the bar is there, empty, as the form's coloured header.
Rectangle {
    id: root

    required property ConversationUIContainerViewModel viewModel
    // A fixed title (form or host title); empty: the agent or kit name.
    property string title: ""

    signal closeRequested()

    function openOptions() { optionsMenu.open() }
    function openAgentSelector() { agentSelector.open() }
    function openPreChatForm() { optionsMenu.openPreChatForm() }

    QtObject {
        id: _private
        readonly property OrivexActiveFormPresenter form: root.viewModel.activeForm
        readonly property OrivexAgentSelectionViewModel agents: root.viewModel.agentSelection
        readonly property bool showsItems: root.viewModel.showTopBar
        readonly property bool formOpen: form.activeFormOpen
        // A fixed title hides the selector.
        readonly property bool showSelector: root.title === "" && agents.multiAgent
        // A fixed title, else the agent selection's title.
        readonly property string name: root.title !== "" ? root.title : agents.title
    }

    implicitHeight: Theme.sizing10 + Theme.spacing2
    color: Theme.palette.surface1
    visible: _private.showsItems || _private.formOpen

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.border1
        color: Theme.palette.border1
    }

    Item {
        id: closeButton
        objectName: "marvane_close"
        Accessible.name: Theme.localized("QX_CLOSE")
        Accessible.role: Accessible.Button
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing2
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.sizing9
        height: Theme.sizing9
        visible: _private.showsItems && !_private.form.secureFormOpen
        // A hidden stop is passed over by Tab; it stays one, so that hiding
        // it while it has the keyboard is allowed.
        activeFocusOnTab: true
        Keys.onReturnPressed: (event) => { event.accepted = true; activate() }
        Keys.onEnterPressed: (event) => { event.accepted = true; activate() }
        Keys.onSpacePressed: (event) => { event.accepted = true; activate() }
        Accessible.onPressAction: activate()
        // An open form's own close comes first.
        function activate() {
            if (!_private.form.closeActiveForm())
                root.closeRequested()
        }

        Icon {
            anchors.centerIn: parent
            name: "utility/close"
            size: 20
            color: Theme.palette.onSurface3
        }
        MouseArea {
            anchors.fill: parent
            onClicked: closeButton.activate()
        }
        FocusRing { controlRadius: closeButton.width / 2 }
    }

    // The title takes every tap on it, whatever it shows; the tap area
    // inside acts only while the title is the agent selector, and holds the
    // title, so that its stop covers it.
    MouseArea {
        anchors.centerIn: parent
        width: titleRow.width
        height: titleRow.height
        enabled: _private.showsItems

        MouseArea {
            anchors.fill: parent
            enabled: _private.showSelector
            onClicked: titleRow.activate(false)

            Row {
                id: titleRow
                objectName: "orivex_agent_selector"
                Accessible.name: _private.name
                Accessible.role: _private.showSelector ? Accessible.Button : Accessible.StaticText
                spacing: 4
                visible: _private.showsItems
                // A stop of the keyboard only where a tap opens the selector.
                activeFocusOnTab: (visible && _private.showSelector && _private.agents.canOpenSelector) || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; activate(true) }
                Keys.onEnterPressed: (event) => { event.accepted = true; activate(true) }
                Keys.onSpacePressed: (event) => { event.accepted = true; activate(true) }
                Accessible.onPressAction: activate(true)
                function activate(byKeyboard) {
                    if (_private.showSelector && _private.agents.canOpenSelector)
                        agentSelector.openFor(byKeyboard)
                }

                Text {
                    objectName: "orivex_agent_title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: _private.name
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    color: Theme.palette.onSurface1
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, root.width - 2 * (Theme.sizing9 + Theme.spacing4) - 20)
                }
                Icon {
                    objectName: "agent_selector_arrow"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: _private.showSelector && _private.agents.offersSwitch
                    name: "utility/down"
                    size: 16
                    color: Theme.palette.onSurface3
                }
            }
            // The switcher's focus mark (a Row cannot hold an anchored ring).
            Item {
                anchors.fill: titleRow
                FocusRing {
                    target: titleRow
                    controlRadius: Theme.radiusBorder1
                }
            }
        }
    }

    Item {
        id: optionsButton
        objectName: "conversation_options_button"
        Accessible.name: Theme.localized("QX_SHOW_CONVERSATION_OPTIONS")
        Accessible.role: Accessible.Button
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing2
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.sizing9
        height: Theme.sizing9
        visible: _private.showsItems && !_private.formOpen
        // Waits while an answer loads and while one of its alerts is up.
        enabled: !root.viewModel.response.isLoading && !optionsMenu.alertOpen
        opacity: enabled ? 1 : 0.5
        activeFocusOnTab: (visible && enabled) || activeFocus
        Keys.onReturnPressed: (event) => { event.accepted = true; optionsMenu.open(true) }
        Keys.onEnterPressed: (event) => { event.accepted = true; optionsMenu.open(true) }
        Keys.onSpacePressed: (event) => { event.accepted = true; optionsMenu.open(true) }
        Accessible.onPressAction: optionsMenu.open(true)

        Icon {
            anchors.centerIn: parent
            name: "utility/threedots_vertical"
            size: 20
            color: Theme.palette.onSurface3
        }
        MouseArea {
            anchors.fill: parent
            onClicked: optionsMenu.open()
        }
        FocusRing { controlRadius: optionsButton.width / 2 }
    }

    Text {
        id: formButton
        objectName: _private.form.showsDone ? "form_done" : "secure_form_cancel"
        readonly property string label: Theme.localized(_private.form.showsDone ? "QX_FORM_DONE" : "QX_CANCEL")
        Accessible.name: label
        Accessible.role: Accessible.Button
        visible: _private.showsItems && (_private.form.showsDone || _private.form.showsCancel)
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        anchors.verticalCenter: parent.verticalCenter
        text: label
        font.family: Theme.fontFamily
        font.pixelSize: 17
        color: Theme.palette.accent1
        textFormat: Text.PlainText
        activeFocusOnTab: true
        Keys.onReturnPressed: (event) => { event.accepted = true; _private.form.closeActiveForm() }
        Keys.onEnterPressed: (event) => { event.accepted = true; _private.form.closeActiveForm() }
        Keys.onSpacePressed: (event) => { event.accepted = true; _private.form.closeActiveForm() }
        Accessible.onPressAction: _private.form.closeActiveForm()
        MouseArea {
            anchors.fill: parent
            anchors.margins: -Theme.spacing2
            onClicked: _private.form.closeActiveForm()
        }
        FocusRing { controlRadius: Theme.radiusBorder1 }
    }

    OrivexConversationOptions {
        id: optionsMenu
        parent: root.Window.window ? root.Window.window.contentItem : root
        viewModel: root.viewModel
        disableChatReset: root.viewModel.response.isLoading
    }

    AgentSelectorSheet {
        id: agentSelector
        parent: root.Window.window ? root.Window.window.contentItem : root
        agentSelection: root.viewModel.agentSelection
    }
}
