import QtQuick
import Orivex.Forms

// The view of a "marvane/timePicker" component: writes the component's
// answer ("HH:mm:ss.SSS" and a literal Z) into the message's form data on every change.
Item {
    id: root

    required property OrivexDateTimeModalViewModel viewModel
    required property ChatMessageFormData formData

    objectName: "marvane_timepicker_content"
    implicitWidth: input.implicitWidth + 24
    implicitHeight: input.implicitHeight + 24

    KestrinDateTimeModalInput {
        id: input
        x: 12
        y: 12
        width: root.width - 24
        viewModel: root.viewModel
        isReadOnly: root.formData ? root.formData.readOnly : false
    }

    Connections {
        target: root.viewModel
        function onValueChanged() { root.viewModel.writeEntry(root.formData) }
    }
}
