import QtQuick
import Orivex.Forms

// The view of a date or a time component: one field, its answer written in
// the component's wire format into the message's form data on every change.
Item {
    id: root

    required property OrivexDateTimeModalViewModel viewModel
    required property ChatMessageFormData formData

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

    // The model writes its answer itself, also from a picker that outlives
    // this view.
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
