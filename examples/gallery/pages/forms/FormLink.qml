import QtQuick
import Orivex.Theme
import Orivex.Forms

// A secure form link, and a pre-chat form link after its form was submitted
// (disabled, half transparent); the sheet header above.
Rectangle {
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        OrivexSheetHeader {
            width: parent.width
            title: "Record actions"
        }
        OrivexFormLink {
            title: OrivexFormsFactory.formLinkTitle({ "form": { "type": "secure", "fields": [],
                                                                 "secureFormMetadata": { "formTitle": { "title": "Secure payment details" } } } })
            formData: ChatMessageFormData { isSecureForm: true }
        }
        OrivexFormLink {
            title: Theme.localized("QX_VIEW_PRE_CHAT_FORM")
            formData: ChatMessageFormData { isPreChatFormSubmitted: true }
        }
    }
}
