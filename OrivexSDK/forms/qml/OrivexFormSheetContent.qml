import QtQml
import Orivex.Forms

// Holds what a message's form sheet shows: `content` builds the form view
// for this message's form data and form view model wherever it is loaded
// (the chat's active form sheet, the options menu's pre-chat sheet).
QtObject {
    id: holder

    required property ChatMessageFormData formData
    required property OrivexFormViewModel formViewModel

    readonly property Component content: Component {
        OrivexForm {
            formData: holder.formData
            viewModel: holder.formViewModel
        }
    }
}
