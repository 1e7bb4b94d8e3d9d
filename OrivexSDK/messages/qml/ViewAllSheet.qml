import QtQuick
import Orivex.Theme
import Orivex.Messages

// The "view all" sheet of a message, shown while its
// `presentation.sheetPresented` holds: the content its form data holds for
// the sheet (the list that last came on screen, in full; a form) under the
// modal's title, padded by 16 but at the top. That content is made apart
// from the row that opened the sheet, which the chat's list may let go while
// the sheet shows. The modal's close, a press outside or Escape lower the
// flag.
DynamicHeightSheet {
    id: root

    property ConversationUIMessageViewModel viewModel: null

    objectName: "viewAllSheet"
    minHeight: 40
    isPresented: root.viewModel !== null && root.viewModel.presentation.sheetPresented
    onIsPresentedChanged: if (!isPresented && root.viewModel)
                              root.viewModel.presentation.sheetPresented = false

    OrivexModal {
        id: modal
        width: parent ? parent.width : 0
        objectName: "marvane_view_all"
        Accessible.name: Theme.localized("QX_VIEW_ALL")
        title: root.viewModel ? root.viewModel.presentation.viewAllTitle : ""
        onDismissRequested: root.viewModel.presentation.sheetPresented = false
        Rectangle {
            width: modal.width
            implicitHeight: sheetContent.implicitHeight + 16
            height: implicitHeight
            color: Theme.palette.surface1
            Loader {
                id: sheetContent
                objectName: "viewAllContent"
                x: 16
                width: parent.width - 32
                sourceComponent: root.viewModel && root.viewModel.formData ? root.viewModel.formData.contentForSheet
                                                                           : null
            }
        }
    }
}
