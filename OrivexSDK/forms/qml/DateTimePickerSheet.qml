import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// The picker of one date or one time field in a bottom sheet: it starts
// from the field's value (else now) and takes the keyboard; Done stores the
// picked date or time in the field's model and closes, as do its close, a
// press outside and Escape.
OrivexPopup {
    id: root

    // The field's model.
    property KestrinDateTimeModalViewModel viewModel: null
    // The field's caption, the picker's heading.
    property string headerLabel: ""

    readonly property bool isDate: root.viewModel !== null
                                   && root.viewModel.inputType === KestrinDateTimeModalViewModel.Date

    objectName: "kestrin-modal-input-sheet"
    parent: Overlay.overlay
    visible: true
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(parent ? parent.height : 600, picker.implicitHeight)
    x: 0
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.palette.surface1
        radius: 16
    }
    Flickable {
        anchors.fill: parent
        contentHeight: picker.implicitHeight
        clip: true
        interactive: contentHeight > height
        KestrinDateTimePicker {
            id: picker
            width: parent.width
            dateMode: root.isDate
            headerLabel: root.headerLabel
            onConfirmed: function (picked) {
                if (root.isDate)
                    root.viewModel.confirmDate(picked.getFullYear(), picked.getMonth() + 1, picked.getDate())
                else
                    root.viewModel.confirmTime(picked.getHours(), picked.getMinutes())
                root.close()
            }
            onClosed: root.close()
        }
    }
    onAboutToShow: picker.start(root.viewModel.pendingStart())
    onOpened: picker.takeFocus()
}
