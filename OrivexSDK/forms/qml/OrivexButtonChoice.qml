import QtQuick
import QtQuick.Window
import Orivex.Theme
import Orivex.Forms

// Answers as pills, one under the other; one tap chooses an answer and sends
// it at once. Taps while the message is read-only, or while an answer of the
// message is still being sent, are ignored. Once the message is locked with
// the choice confirmed, only the chosen pill remains.
Item {
    id: root

    required property OrivexButtonChoiceViewModel viewModel
    required property ChatMessageFormData formData
    property real screenWidth: Screen.width > 0 ? Screen.width : 375

    readonly property bool confirmedLayout: root.formData && root.formData.readOnly && root.formData.didConfirmChoice
                                            && root.viewModel.hasSelectedItem

    QtObject {
        id: _private
        readonly property real uniformWidth: root.viewModel.uniformWidth(root.screenWidth)
        function mergeShownSelection() {
            if (root.confirmedLayout)
                root.viewModel.mergeEntry(root.viewModel.selectedItemId, root.formData)
            else if (root.viewModel.selectedItemId !== "")
                root.viewModel.mergeEntry(root.viewModel.selectedItemId, root.formData)
        }
    }

    objectName: "marvane_button_content"
    implicitWidth: _private.uniformWidth + Theme.spacing4
    implicitHeight: column.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.surface1
    }

    Column {
        id: column
        y: 10
        spacing: 10

        Repeater {
            model: root.confirmedLayout ? [] : root.viewModel.items
            delegate: ButtonChoiceOption {
                required property var modelData
                required property int index
                objectName: "button_choice_" + index
                item: modelData
                isSelected: root.viewModel.selectedItemId === modelData.id
                isDisabled: root.formData ? root.formData.readOnly || root.formData.submissionRunning : true
                uniformWidth: _private.uniformWidth
                onTapped: root.viewModel.tapItem(modelData.id, root.formData)
            }
        }

        ButtonChoiceOption {
            objectName: "button_choice_confirmed"
            visible: root.confirmedLayout
            item: ({ "id": root.viewModel.selectedItemId, "title": root.viewModel.selectedItemTitle })
            isSelected: true
            isDisabled: true
            uniformWidth: _private.uniformWidth
        }
    }

    onConfirmedLayoutChanged: _private.mergeShownSelection()
    onViewModelChanged: _private.mergeShownSelection()
    Component.onCompleted: _private.mergeShownSelection()
}
