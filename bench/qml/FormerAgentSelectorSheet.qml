// The agent switcher's sheet (AgentSelectorSheet) as it was before: no page
// keys, each row made reads the whole agent list (its divider asks for the
// list's length), and rows that leave the view are made anew; kept for
// bench_agent_selector_keys only.

import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// The list of agents to switch to: a bottom sheet with a fixed header and a
// scrolling list of 80-point rows, the current agent marked. The sheet is as
// tall as its rows need, but never taller than the window below its top
// inset; more agents than fit scroll under the header.
OrivexPopup {
    id: root

    required property OrivexAgentSelectionViewModel agentSelection

    // Opened from the keyboard, the current agent's row takes the keyboard
    // (with its ring); opened by a tap, the sheet takes the keys unmarked
    // and an arrow goes on to the rows. Up and Down move between the rows,
    // Home and End go to the first and the last, Return, Enter or Space
    // chooses one, Tab reaches the close button, Escape closes.
    function openFor(byKeyboard) {
        _private.byKeyboard = byKeyboard === true
        root.open()
    }

    onOpened: _private.takeKeys()

    QtObject {
        id: _private
        property bool byKeyboard: false
        property ListView list: null
        property Item content: null

        // A tap on a row, or its keys: another agent switches; the current
        // one only closes.
        function choose(agentId) {
            if (agentId !== currentId)
                root.agentSelection.switchAgentTo(agentId)
            root.close()
        }
        function currentIndex() {
            for (let i = 0; i < agents.length; ++i) {
                if (agents[i].agentId === currentId)
                    return i
            }
            return 0
        }
        // The row at `index` (negative: from the end) takes the keyboard.
        function focusRow(index) {
            if (!list || agents.length === 0)
                return
            list.currentIndex = index < 0 ? agents.length + index : Math.min(index, agents.length - 1)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            list.forceActiveFocus(Qt.TabFocusReason)
        }
        // The list starts on the current agent's row.
        function focusRows() {
            focusRow(currentIndex())
        }
        // An arrow on the sheet itself goes to the rows; at the ends of the
        // list it goes nowhere.
        function enterRows() {
            if (list && !list.activeFocus)
                focusRows()
        }
        function takeKeys() {
            if (byKeyboard)
                focusRows()
            else if (content)
                content.forceActiveFocus(Qt.PopupFocusReason)
            byKeyboard = false
        }
        // The choice still on its way, else the selected agent, else the
        // default agent.
        readonly property string currentId: root.agentSelection.currentAgentId
        readonly property var agents: root.agentSelection.agents
        readonly property real rowHeight: 80
        readonly property real headerHeight: 56
        readonly property real naturalHeight: agents.length * rowHeight + headerHeight + 2 * root.padding
        // Leaves the top bar in view above the sheet.
        readonly property real topInset: Theme.sizing10 + Theme.spacing4
        readonly property real maximumHeight: root.parent ? root.parent.height - topInset : naturalHeight
    }

    objectName: "orivex_switch_agent_sheet"
    modal: true
    dim: true
    padding: 12
    x: 0
    width: parent ? parent.width : 390
    height: Math.max(0, Math.min(_private.naturalHeight, _private.maximumHeight))
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Outlined, so the sheet stands off a chat of the same colour.
    background: Rectangle {
        color: Theme.palette.surface1
        radius: Theme.radiusBorder4
        border.color: Theme.palette.border1
        border.width: Theme.border1
    }

    contentItem: SheetContent {}

    // The header and the list (an inline component: its ids stay out of the
    // deferred contentItem).
    component SheetContent: FocusScope {
        id: sheetContent
        Accessible.name: Theme.localized("QX_SELECT_AGENT")
        Accessible.role: Accessible.Dialog
        Component.onCompleted: _private.content = sheetContent
        // The sheet itself has the keys (opened by a tap): an arrow goes to
        // the rows.
        Keys.onUpPressed: (event) => { event.accepted = true; _private.enterRows() }
        Keys.onDownPressed: (event) => { event.accepted = true; _private.enterRows() }
        Keys.onEscapePressed: (event) => { event.accepted = true; root.close() }
        // From the rows or the sheet itself: Home and End go to the first
        // and the last agent.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                event.accepted = true
                _private.focusRow(event.key === Qt.Key_Home ? 0 : -1)
            }
        }

        Rectangle {
            id: header
            objectName: "agent_selector_header"
            width: parent.width
            height: _private.headerHeight
            color: Theme.palette.surface1

            Text {
                objectName: "agent_selector_title"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: closeIcon.left
                anchors.rightMargin: Theme.spacing2
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.localized("QX_SELECT_AGENT")
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.palette.onSurface1
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            KeyboardButton {
                id: closeIcon
                objectName: "agent_selector_close"
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 20
                implicitHeight: 20
                padding: 0
                focusRadius: 10
                background: null
                contentItem: Icon {
                    name: "utility/close"
                    size: 20
                    color: Theme.palette.onSurface3
                }
                onClicked: root.close()
                // The finger's target is larger than the glyph.
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -Theme.spacing2
                    onClicked: root.close()
                }
            }
            // Drawn over the header's last line, so rows fill the rest exactly.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.palette.border1
            }
        }

        ListView {
            id: list
            objectName: "agent_selector_list"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: _private.agents
            // Up and Down move between the rows; the current row has the
            // keyboard while the list has it.
            keyNavigationEnabled: true
            keyNavigationWraps: false
            activeFocusOnTab: true
            onCurrentIndexChanged: if (activeFocus) positionViewAtIndex(currentIndex, ListView.Contain)
            Component.onCompleted: _private.list = list
            ScrollBar.vertical: ScrollBar {
                objectName: "agent_selector_scrollbar"
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool current: modelData.agentId === _private.currentId

                objectName: "agent_row"
                Accessible.name: modelData.label
                Accessible.role: Accessible.Button
                Accessible.selected: current
                Accessible.onPressAction: _private.choose(row.modelData.agentId)
                Keys.onReturnPressed: (event) => { event.accepted = true; _private.choose(row.modelData.agentId) }
                Keys.onEnterPressed: (event) => { event.accepted = true; _private.choose(row.modelData.agentId) }
                Keys.onSpacePressed: (event) => { event.accepted = true; _private.choose(row.modelData.agentId) }
                width: ListView.view.width
                height: _private.rowHeight
                color: Theme.palette.surface1

                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: mark.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "agent_label"
                        width: parent.width
                        text: row.modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: Theme.palette.onSurface1
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "agent_description"
                        width: parent.width
                        // An empty description still takes its line; only
                        // an agent without one has a single line.
                        visible: row.modelData.hasDescription
                        text: row.modelData.description
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.palette.onSurface1
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Icon {
                    id: mark
                    objectName: "agent_selected"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.current
                    name: "utility/success"
                    size: 20
                    color: Theme.palette.accent1
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: _private.choose(row.modelData.agentId)
                }
                // Inside the row: the list clips what lies outside it.
                FocusRing {
                    anchors.margins: 2
                    controlRadius: Theme.radiusBorder1
                }
                // Over the row's last line, so the rows keep their height.
                Rectangle {
                    objectName: "agent_selector_item_divider"
                    visible: row.index < _private.agents.length - 1
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.palette.border1
                }
            }
        }
    }
}
