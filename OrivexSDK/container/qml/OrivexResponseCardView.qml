import QtQuick
import Orivex.Theme
import Orivex.Container

// One response card: stand-by dots while its answer is on the way, the
// answer (collapsible to a fixed height, or whole), or the time-out notice.
Rectangle {
    id: root

    required property OrivexResponseCard card
    // The question the card answers, shown as its title (empty: none).
    property string question: ""

    QtObject {
        id: _private
        readonly property bool collapsible: root.card.displayMode === OrivexCardDisplay.Collapsible
        readonly property bool overflows: answerText.implicitHeight > root.card.fixedHeight
    }

    objectName: "orivex_response_card_" + root.card.cardIndex
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    radius: Theme.radiusBorder4
    color: Theme.palette.surface1
    border.width: Theme.border1
    border.color: root.card.hasError ? Theme.palette.borderError1 : Theme.palette.border1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing2

        Text {
            visible: root.question !== ""
            width: parent.width
            text: root.question
            font: Theme.bodyScaleBaseSemibold
            color: Theme.palette.onSurface2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Row {
            visible: root.card.isLoading
            spacing: Theme.spacing1
            Repeater {
                model: 3
                delegate: Rectangle {
                    width: Theme.spacing2
                    height: Theme.spacing2
                    radius: width / 2
                    color: Theme.palette.onSurface3
                }
            }
        }

        Row {
            visible: root.card.hasError
            spacing: Theme.spacing2
            width: parent.width
            Icon {
                name: "utility/error"
                size: Theme.iconSmall
                color: Theme.palette.error1
            }
            Text {
                objectName: "orivex_response_card_error"
                width: parent.width - Theme.iconSmall - Theme.spacing2
                text: root.card.errorMessage
                font: Theme.bodyScaleBaseRegular
                color: Theme.palette.error1
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        Item {
            visible: !root.card.isLoading && !root.card.hasError
            width: parent.width
            height: root.card.isExpanded || !_private.overflows ? answerText.implicitHeight : root.card.fixedHeight
            clip: true
            Text {
                id: answerText
                objectName: "orivex_response_card_answer"
                width: parent.width
                text: root.card.responseText
                wrapMode: Text.Wrap
                font: Theme.bodyScale1Regular
                color: Theme.palette.onSurface1
                textFormat: Text.PlainText
            }
            Rectangle {
                visible: _private.overflows && !root.card.isExpanded
                anchors.bottom: parent.bottom
                width: parent.width
                height: Theme.sizing9
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.palette.surface1 }
                }
            }
        }

        Text {
            objectName: "orivex_response_card_toggle"
            visible: _private.collapsible && _private.overflows && !root.card.isLoading && !root.card.hasError
            text: Theme.localized(root.card.isExpanded ? "QX_SHOW_LESS" : "QX_SHOW_MORE")
            font: Theme.bodyScaleBaseSemibold
            color: Theme.palette.accent1
            textFormat: Text.PlainText
            MouseArea {
                anchors.fill: parent
                onClicked: root.card.isExpanded = !root.card.isExpanded
            }
        }
    }
}
