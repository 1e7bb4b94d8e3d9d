import QtQuick
import Orivex.Theme
import Orivex.Forms

// The view of a date-time component: one date field and one time field whose
// choices the composite model combines; the combined answer is written into
// the message's form data on every change.
Item {
    id: root

    required property KestrinDateTimeCompositeViewModel viewModel
    required property ChatMessageFormData formData

    readonly property bool readOnly: root.formData ? root.formData.readOnly : false

    objectName: "marvane_datetimepicker_content"
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * Theme.spacing3

    Column {
        id: column
        x: Theme.spacing3
        y: Theme.spacing3
        width: root.width - 2 * Theme.spacing3
        spacing: Theme.spacing3

        KestrinTextView {
            objectName: "marvane_datetimepicker_label"
            visible: root.viewModel.label !== ""
            width: parent.width
            text: root.viewModel.label
            maximumLineCount: 2
            font: Theme.bodyScale2Regular
            foregroundColor: Theme.palette.onSurface3
            backgroundColor: Theme.palette.surface1
        }
        KestrinDateTimeModalInput {
            objectName: "marvane_datepicker_content"
            width: parent.width
            viewModel: root.viewModel.dateViewModel
            isReadOnly: root.readOnly
        }
        KestrinDateTimeModalInput {
            objectName: "marvane_timepicker_content"
            width: parent.width
            viewModel: root.viewModel.timeViewModel
            isReadOnly: root.readOnly
        }
    }

    // The model merges the fields' choices and writes its answer itself,
    // also from a picker that outlives this view.
    QtObject {
        id: _private
        function answer() {
            if (root.viewModel)
                root.viewModel.answerInto(root.formData)
        }
    }
    onViewModelChanged: _private.answer()
    onFormDataChanged: _private.answer()
    Component.onCompleted: _private.answer()
}
