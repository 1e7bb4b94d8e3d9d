import QtQuick
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages

// The action buttons of a response in one horizontal, scrollable row, placed
// by the row's alignment. Every button is disabled while the row's form data
// is read-only (the row was answered).
Item {
    id: root

    required property ConversationUIMessageViewModel viewModel
    property int alignment: MessageRow.Leading
    property int buttonStyle: MessageRow.ButtonWithSurface1Background

    implicitHeight: visible ? flick.height : 0
    objectName: "actionButtonsRow"

    Flickable {
        id: flick
        x: root.alignment === MessageRow.Leading ? 0
           : root.alignment === MessageRow.Center ? Math.max(0, (root.width - width) / 2)
           : Math.max(0, root.width - width)
        width: Math.min(root.width, buttons.implicitWidth)
        height: buttons.implicitHeight
        contentWidth: buttons.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        Row {
            id: buttons
            leftPadding: 52
            rightPadding: Theme.spacing4
            topPadding: 8
            bottomPadding: 1
            spacing: Theme.spacing2
            Repeater {
                // An array, not the list itself: each button view sees only
                // `modelData` and `index` of its delegate, never the
                // properties of the button's view model as bare names.
                model: root.viewModel ? Array.from(root.viewModel.actionButtons) : []
                delegate: OrivexButton {
                    required property OrivexButtonViewModel modelData
                    title: modelData.title
                    selectedTitle: modelData.selectedTitle
                    viewModel: modelData
                    buttonStyle: root.buttonStyle === MessageRow.ButtonWithAccent1Background
                                 ? OrivexButton.ButtonWithAccent1Background
                                 : OrivexButton.ButtonWithSurface1Background
                    action: function () { return modelData.tap() }
                    enabled: !root.viewModel.actionButtonsReadOnly
                    objectName: "marvane_chat_response_button"
                    Accessible.name: modelData.title
                }
            }
        }
    }
}
