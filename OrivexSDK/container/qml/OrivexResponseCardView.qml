import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// One response card: a rounded, outlined tile in the card's own light colours
// that shows, by the card's state, the error line, the loading row, the
// bound answer drawn by the chat list's own delegate, or a waiting text. A collapsible
// card is cut to min(max(100, content), fixedHeight - toggle) with a fade and
// a show-more/show-less toggle while its content is taller than
// `fixedHeight`; a fixed card always shows the whole content.
//
// The view keeps no state: the expansion and the measured heights live in
// the card, so every view of one card shows the same. Hosts make it with
// OrivexResponseCard::createCardView() or as `OrivexResponseCardView { card: c }`.
Item {
    id: root

    required property OrivexResponseCard card

    // What the tile shows.
    enum Content { Error, Loading, Response, Waiting }

    readonly property int content: _private.content
    readonly property real answerAreaHeight: _private.areaHeight

    QtObject {
        id: _private
        // The host's scheme: the answer row inside draws with the theme's
        // palette, so a light tile in a dark host would carry light text.
        readonly property var colors: Theme.palette
        readonly property real fixedHeight: root.card ? root.card.fixedHeight : 0
        readonly property bool expanded: root.card ? root.card.isExpanded : false
        readonly property real contentHeight: root.card ? root.card.contentHeight : 0
        readonly property real footerHeight: root.card ? root.card.footerHeight : 0
        readonly property bool overflows: contentHeight > fixedHeight
        readonly property bool showsToggle: root.card !== null
                                            && root.card.displayMode === OrivexCardDisplay.Collapsible
                                            && overflows
        readonly property real areaHeight: expanded ? contentHeight
                                                    : Math.min(Math.max(100, contentHeight), fixedHeight - footerHeight)
        readonly property int content: !root.card ? OrivexResponseCardView.Waiting
                                     : root.card.hasError ? OrivexResponseCardView.Error
                                     : root.card.isLoading ? OrivexResponseCardView.Loading
                                     : root.card.hasResponse ? OrivexResponseCardView.Response
                                     : OrivexResponseCardView.Waiting
        // The waiting text is not measured: the area keeps the last height.
        readonly property real measured: content === OrivexResponseCardView.Error ? errorLine.implicitHeight
                                       : content === OrivexResponseCardView.Loading
                                         || content === OrivexResponseCardView.Response ? messageRow.implicitHeight
                                       : -1
        property bool animating: false

        onMeasuredChanged: store()
        function store() {
            if (root.card && measured >= 0)
                root.card.contentHeight = measured
        }
        function showRowToast(message, style) {
            if (!root.card)
                return
            // The message rows ask in the theme's ToastStyle.
            root.card.toastHandler.show(style, message)
        }
        function toggle() {
            if (!root.card)
                return
            animating = true
            root.card.isExpanded = !root.card.isExpanded
            animationEnd.restart()
        }
    }

    Component.onCompleted: _private.store()

    Binding {
        target: root.card
        property: "footerHeight"
        value: _private.showsToggle ? toggle.height : 0
        when: root.card !== null
        restoreMode: Binding.RestoreNone
    }

    objectName: "orivex_response_card_" + (root.card ? root.card.cardIndex : "none")
    implicitWidth: 360
    implicitHeight: tile.height + 2 * Theme.spacing2

    Rectangle {
        id: tile
        objectName: "orivex_response_card_tile"
        x: Theme.spacing4
        y: Theme.spacing2
        width: root.width - 2 * Theme.spacing4
        height: Theme.spacing4 + column.implicitHeight + Theme.spacing1
        radius: 20
        color: _private.colors.surfaceContainer1
        clip: true

        Column {
            id: column
            x: Theme.spacing4
            y: Theme.spacing4
            width: parent.width - 2 * Theme.spacing4
            spacing: Theme.spacing2

            Item {
                id: area
                objectName: "orivex_response_card_area"
                width: parent.width
                height: _private.areaHeight
                clip: true

                Behavior on height {
                    enabled: _private.animating
                    NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                }

                Flickable {
                    id: scroller
                    objectName: "orivex_response_card_scroller"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: contentColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: contentColumn
                        width: scroller.width

                        Row {
                            id: errorLine
                            objectName: "orivex_response_card_error"
                            visible: _private.content === OrivexResponseCardView.Error
                            x: Theme.spacing4
                            width: parent.width - 2 * Theme.spacing4
                            topPadding: Theme.spacing4
                            bottomPadding: Theme.spacing4
                            spacing: Theme.spacing2
                            Icon {
                                name: "utility/warning"
                                size: Theme.iconSmall
                                color: _private.colors.error1
                            }
                            Text {
                                objectName: "orivex_response_card_error_text"
                                width: errorLine.width - Theme.iconSmall - errorLine.spacing
                                text: root.card && root.card.errorMessage !== "" ? root.card.errorMessage
                                      : Theme.localized("QX_ERROR_GENERIC_SOMETHING")
                                font: Theme.bodyScaleBaseRegular
                                color: _private.colors.onSurface1
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                            }
                        }

                        // The stand-by row or the answer's row, drawn by
                        // the chat list's own delegate.
                        Column {
                            id: messageRow
                            objectName: "orivex_response_card_row"
                            width: parent.width
                            Repeater {
                                model: !root.card ? null
                                       : _private.content === OrivexResponseCardView.Loading ? root.card.loadingRow
                                       : _private.content === OrivexResponseCardView.Response ? root.card.responseRow
                                       : null
                                delegate: ChatListDelegate {
                                    width: messageRow.width
                                    onToastRequested: (message, style) => _private.showRowToast(message, style)
                                }
                            }
                        }

                        Text {
                            objectName: "orivex_response_card_waiting"
                            visible: _private.content === OrivexResponseCardView.Waiting
                            width: parent.width
                            padding: Theme.spacing4
                            horizontalAlignment: Text.AlignHCenter
                            text: Theme.localized("QX_RESPONSE_CARD_WAITING")
                            font: Theme.bodyScaleBaseRegular
                            color: _private.colors.onSurface3
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                    }
                }

                Rectangle {
                    objectName: "orivex_response_card_fade"
                    visible: _private.overflows && !_private.expanded
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 100
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: _private.colors.surfaceContainer1 }
                    }
                }
            }

            // The toggle: a keyboard stop as wide as its tap area, marked
            // around its text; Return, Enter or Space toggles as a tap does.
            Item {
                id: toggle
                objectName: "orivex_response_card_toggle_area"
                Accessible.name: toggleText.text
                Accessible.role: Accessible.Button
                Accessible.onPressAction: _private.toggle()
                visible: _private.showsToggle
                width: parent.width
                height: toggleText.implicitHeight + Theme.spacing2 + Theme.spacing4
                activeFocusOnTab: visible || activeFocus
                Keys.onReturnPressed: (event) => { event.accepted = true; _private.toggle() }
                Keys.onEnterPressed: (event) => { event.accepted = true; _private.toggle() }
                Keys.onSpacePressed: (event) => { event.accepted = true; _private.toggle() }
                Text {
                    id: toggleText
                    objectName: "orivex_response_card_toggle"
                    Accessible.ignored: true
                    width: parent.width
                    y: Theme.spacing2
                    horizontalAlignment: Text.AlignHCenter
                    text: Theme.localized(_private.expanded ? "QX_SHOW_LESS" : "QX_SHOW_MORE")
                    font: Theme.bodyScaleBaseSemibold
                    color: _private.colors.accent1
                    textFormat: Text.PlainText
                }
                // Around the text, not the whole width.
                Item {
                    anchors.centerIn: toggleText
                    width: toggleText.contentWidth
                    height: toggleText.contentHeight
                    FocusRing {
                        target: toggle
                        controlRadius: Theme.radiusBorder1
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: _private.toggle()
                }
            }

            // Without the toggle: room under the content.
            Item {
                visible: !_private.showsToggle
                width: parent.width
                height: Theme.spacing4 - column.spacing
            }
        }

        // The outline, drawn over the content.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: Theme.border1
            border.color: _private.colors.borderOrivex1
        }
    }

    Timer {
        id: animationEnd
        interval: 300
        onTriggered: _private.animating = false
    }
}
