import QtQml
import Orivex.Components
import Orivex.Forms

// What a list view hands its message's sheet: `content` draws the list in
// full from `rows`, the message's own model of the list's sub-components,
// wherever it is loaded. Made by ComponentRouting.listSheetContent, kept with
// `rows`: it does not share the context of the view that handed it on, which
// the chat's list may let go while the sheet shows.
QtObject {
    id: holder

    required property ComponentListModel rows
    property ChatMessageFormData formData: null
    property ComponentViewProvider viewProvider: null
    property ComponentMessageContext messageContext: null

    readonly property Component content: Component {
        ComponentListView {
            subComponentModel: holder.rows
            formData: holder.formData
            viewProvider: holder.viewProvider
            messageContext: holder.messageContext
            inFull: true
        }
    }
}
