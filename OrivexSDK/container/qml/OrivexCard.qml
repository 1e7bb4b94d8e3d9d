import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// A small card that follows a chat (it shares the chat's view model): the
// chat's latest message drawn by the chat list's own delegate, or the
// stand-by row while that message is no answer, cut to a height budget with a fade and a
// show-more toggle, and a follow-up button that asks the host to open the
// full chat. The card sends nothing itself.
//
// Layout: the message area and the footer share `fixedHeight` while
// collapsed: the area is min(content, fixedHeight - footer), and the footer
// (follow-up button and toggle) exists only while the row is taller than
// `fixedHeight`. The card has no background of its own; the fade blends into
// `fadeColor`, the surface the host places the card on.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel
    // The colour the fade ends in: the host's surface under the card.
    property color fadeColor: Theme.hex("#F6F2FB")

    // The host opens the full chat.
    signal launchChatView()

    readonly property real fixedHeight: 252
    readonly property bool isExpanded: _private.isExpanded
    readonly property real contentHeight: _private.contentHeight
    readonly property real footerHeight: _private.footerHeight
    readonly property real messageAreaHeight: _private.areaHeight
    readonly property bool showsLatestMessage: cardMessage.showsLatestMessage

    QtObject {
        id: _private
        // The card's own light colours, whatever the host's scheme.
        readonly property var colors: Theme.basePalette
        property bool isExpanded: false
        readonly property real contentHeight: messageRow.implicitHeight
        readonly property bool overflows: contentHeight > root.fixedHeight
        readonly property real footerHeight: overflows ? footer.implicitHeight : 0
        readonly property real areaHeight: isExpanded ? contentHeight
                                                      : Math.min(contentHeight, root.fixedHeight - footerHeight)
        // Only the toggle animates the area; a streamed answer grows at once.
        property bool animating: false

        function showRowToast(message, style) {
            // The message rows ask in the theme's ToastStyle.
            toastHandler.show(style, message)
        }
        function toggle() {
            animating = true
            isExpanded = !isExpanded
            animationEnd.restart()
        }
    }

    OrivexCardMessage {
        id: cardMessage
        viewModel: root.viewModel
    }

    ContainerToastHandler {
        id: toastHandler
    }

    objectName: "orivex_card"
    implicitWidth: 360
    implicitHeight: Theme.spacing4 + column.implicitHeight

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: root.width - 2 * Theme.spacing4
        spacing: Theme.spacing2

        Item {
            id: area
            objectName: "orivex_card_message_area"
            width: parent.width
            height: _private.areaHeight
            clip: true

            Behavior on height {
                enabled: _private.animating
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }

            Flickable {
                id: scroller
                objectName: "orivex_card_scroller"
                anchors.fill: parent
                contentWidth: width
                contentHeight: messageRow.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                ScrollBar.vertical: ScrollBar {}

                // The one row, drawn by the chat list's own delegate.
                Column {
                    id: messageRow
                    objectName: "orivex_card_row"
                    width: scroller.width
                    Repeater {
                        model: cardMessage.row
                        delegate: ChatListDelegate {
                            width: messageRow.width
                            onToastRequested: (message, style) => _private.showRowToast(message, style)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "orivex_card_fade"
                visible: _private.overflows && !_private.isExpanded
                anchors.bottom: parent.bottom
                width: parent.width
                height: 100
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: root.fadeColor }
                }
            }
        }

        Column {
            id: footer
            objectName: "orivex_card_footer"
            visible: _private.overflows
            width: parent.width
            spacing: Theme.spacing2

            Row {
                width: parent.width
                SharedUIButton {
                    objectName: "orivex_card_follow_up"
                    Accessible.name: label
                    label: Theme.localized("QX_ASK_FOLLOW_UP")
                    icon: "utility/sparkles"
                    size: SharedUIButton.Normal
                    fillsContainerWidth: false
                    style: SharedUIButton.Brand
                    withArrow: false
                    palette: Theme.basePalette
                    onClicked: root.launchChatView()
                }
            }

            // The toggle: a keyboard stop as wide as its tap area, marked
            // around its text; Return, Enter or Space toggles as a tap does.
            Item {
                id: toggleArea
                objectName: "orivex_card_toggle_area"
                Accessible.name: toggleText.text
                Accessible.role: Accessible.Button
                Accessible.onPressAction: _private.toggle()
                width: parent.width
                height: toggleText.implicitHeight + Theme.spacing2 + Theme.spacing4
                activeFocusOnTab: visible || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; _private.toggle() }
                Keys.onEnterPressed: (event) => { event.accepted = true; _private.toggle() }
                Keys.onSpacePressed: (event) => { event.accepted = true; _private.toggle() }
                Text {
                    id: toggleText
                    objectName: "orivex_card_toggle"
                    Accessible.ignored: true
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Theme.spacing2
                    text: Theme.localized(_private.isExpanded ? "QX_SHOW_LESS" : "QX_SHOW_MORE")
                    font: Theme.bodyScaleBaseSemibold
                    color: _private.colors.accent1
                    textFormat: Text.PlainText
                    FocusRing {
                        target: toggleArea
                        controlRadius: Theme.radiusBorder1
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: _private.toggle()
                }
            }
        }

        // Without the footer: room under the row.
        Item {
            visible: !_private.overflows
            width: parent.width
            height: Theme.spacing4 - column.spacing
        }
    }

    // The card's own toast (a row's copy confirmation ...), hidden 2 s after
    // it first appeared.
    SharedUIToast {
        id: toast
        objectName: "orivex_card_toast"
        visible: toastHandler.toastPresented
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.spacing4
        z: 1
        width: Math.min(implicitWidth, root.width - 2 * Theme.spacing4)
        palette: Theme.basePalette
        message: toastHandler.toastMessage
        toastStyle: toastHandler.toastStyle
        // Closing the toast lowers the card's toast state.
        onIsPresentedChanged: if (!isPresented) toastHandler.toastPresented = false
        onVisibleChanged: if (visible && !toastHide.running) toastHide.start()
    }

    Binding {
        target: toast
        property: "isPresented"
        value: toastHandler.toastPresented
    }

    Timer {
        id: toastHide
        objectName: "orivex_card_toast_timer"
        interval: 2000
        onTriggered: toastHandler.toastPresented = false
    }

    Timer {
        id: animationEnd
        interval: 300
        onTriggered: _private.animating = false
    }
}
