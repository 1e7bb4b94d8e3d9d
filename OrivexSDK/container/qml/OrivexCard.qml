import QtQuick
import Orivex.Theme
import Orivex.Container

// A small card that follows a chat: the agent's latest answer (or the
// stand-by dots), cut to a fixed height with a fade and a show-more toggle,
// and a button that asks the host to open the full chat.
Rectangle {
    id: root

    required property ConversationUIContainerViewModel viewModel

    // The host opens the full chat.
    signal launchChatView()

    QtObject {
        id: _private
        // The card keeps its own light colours whatever the host's scheme.
        readonly property var colors: Theme.lightPalette
        readonly property real fixedHeight: 196
        property bool expanded: false
        readonly property string answer: root.viewModel.latestResponseText
        readonly property bool loading: root.viewModel.responseKind === OrivexContainer.Loading || answer === ""
        readonly property bool overflows: answerText.implicitHeight > fixedHeight
    }

    objectName: "orivex_card"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    radius: Theme.radiusBorder4
    color: _private.colors.surface1
    border.width: Theme.border1
    border.color: _private.colors.border1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing3

        Row {
            spacing: Theme.spacing2
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/magicwand"
                size: Theme.iconSmall
                color: _private.colors.accent1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.selectedAgentLabel !== "" ? root.viewModel.selectedAgentLabel
                                                               : Theme.localized("QX_ORIVEX")
                font: Theme.bodyScaleBaseSemibold
                color: _private.colors.onSurface1
                textFormat: Text.PlainText
            }
        }

        Row {
            objectName: "orivex_card_loading"
            visible: _private.loading
            spacing: Theme.spacing1
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    width: Theme.spacing2
                    height: Theme.spacing2
                    radius: width / 2
                    color: _private.colors.onSurface3
                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        PauseAnimation { duration: index * 150 }
                        NumberAnimation { from: 0.3; to: 1; duration: 300 }
                        NumberAnimation { from: 1; to: 0.3; duration: 300 }
                        PauseAnimation { duration: (2 - index) * 150 }
                    }
                }
            }
        }

        Item {
            visible: !_private.loading
            width: parent.width
            height: _private.expanded || !_private.overflows ? answerText.implicitHeight : _private.fixedHeight
            clip: true
            Text {
                id: answerText
                objectName: "orivex_card_answer"
                width: parent.width
                text: _private.answer
                wrapMode: Text.Wrap
                font: Theme.bodyScale1Regular
                color: _private.colors.onSurface1
                textFormat: Text.PlainText
            }
            Rectangle {
                visible: _private.overflows && !_private.expanded
                anchors.bottom: parent.bottom
                width: parent.width
                height: Theme.sizing9
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: _private.colors.surface1 }
                }
            }
        }

        Text {
            objectName: "orivex_card_toggle"
            Accessible.name: text
            Accessible.role: Accessible.Button
            visible: !_private.loading && _private.overflows
            text: Theme.localized(_private.expanded ? "QX_SHOW_LESS" : "QX_SHOW_MORE")
            font: Theme.bodyScaleBaseSemibold
            color: _private.colors.accent1
            textFormat: Text.PlainText
            MouseArea {
                anchors.fill: parent
                onClicked: _private.expanded = !_private.expanded
            }
        }

        SharedUIButton {
            objectName: "orivex_card_follow_up"
            Accessible.name: label
            label: Theme.localized("QX_BOT_ASK")
            icon: "utility/chat"
            style: SharedUIButton.Brand
            fillsContainerWidth: true
            width: parent.width
            onClicked: root.launchChatView()
        }
    }
}
