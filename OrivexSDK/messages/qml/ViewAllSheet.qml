import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Messages

// The "view all" sheet of a message, shown while its
// `presentation.sheetPresented` holds: the message's list in full under the
// modal's title (drawn here from the message's own components, not from the
// row that opened the sheet), or, for a message without a list, the sheet
// content its form data gives. The modal's close, a press outside or Escape
// lower the flag.
DynamicHeightSheet {
    id: root

    property ConversationUIMessageViewModel viewModel: null

    readonly property ComponentListModel components: root.viewModel ? root.viewModel.content.components : null
    // The rows of the message's lists, followed as components arrive.
    readonly property var listRows: root.components ? (root.components.count, ComponentRouting.listRows(root.components))
                                                    : []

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
                sourceComponent: root.listRows.length > 0 ? fullLists
                                 : root.viewModel && root.viewModel.formData ? root.viewModel.formData.contentForSheet
                                 : null
            }
        }
    }

    Component {
        id: fullLists
        Column {
            Repeater {
                model: root.listRows
                delegate: ComponentView {
                    id: list
                    required property int modelData
                    width: parent ? parent.width : 0
                    component: (root.components.count, ComponentRouting.shownRow(root.components, list.modelData,
                                                                                 root.viewModel.viewProvider))
                    listInFull: true
                    messageContext: root.viewModel
                    viewProvider: root.viewModel.viewProvider
                    formData: root.viewModel.formData
                    subComponentModel: root.components.subComponentsAt(list.modelData)
                    sourceModel: root.components
                    sourceRow: list.modelData
                }
            }
        }
    }
}
