import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// The list of agents to switch to: a bottom sheet with one 80-point row per
// agent, the current one marked.
Popup {
    id: root

    required property ConversationUIContainerViewModel viewModel

    QtObject {
        id: _private
        readonly property string currentId: root.viewModel.selectedAgentId
        readonly property var agents: root.viewModel.agents
    }

    objectName: "orivex_switch_agent_sheet"
    modal: true
    dim: true
    padding: 12
    x: 0
    width: parent ? parent.width : 390
    height: _private.agents.length * 80 + 56 + 24
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.palette.surface1
        radius: Theme.radiusBorder4
    }

    contentItem: Column {
        spacing: 0

        Item {
            width: parent.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.localized("QX_SELECT_AGENT")
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.palette.onSurface1
                textFormat: Text.PlainText
            }
            Icon {
                objectName: "agent_selector_close"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/close"
                size: 20
                color: Theme.palette.onSurface3
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.close()
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.palette.border1
        }

        Repeater {
            model: _private.agents
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                width: parent.width

                Rectangle {
                    objectName: "agent_row"
                    Accessible.name: row.modelData.label
                    Accessible.role: Accessible.Button
                    width: parent.width
                    height: 80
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
                            visible: row.modelData.description !== ""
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
                        visible: row.modelData.agentId === _private.currentId
                        name: "utility/success"
                        size: 20
                        color: Theme.palette.accent1
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (row.modelData.agentId !== _private.currentId)
                                root.viewModel.switchAgentTo(row.modelData.agentId)
                            root.close()
                        }
                    }
                }
                Rectangle {
                    objectName: "agent_selector_item_divider"
                    visible: row.index < _private.agents.length - 1
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: Theme.palette.border1
                }
            }
        }
    }
}
