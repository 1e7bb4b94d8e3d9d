import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Components as Components

// Under the text: the reasoning explanation, the card of the message's
// components, the toxicity notice and the citations card, each on the same
// rounded card surface, each only when it has something to show.
Column {
    id: root

    required property ConversationUIMessageViewModel viewModel
    property string rowId: ""
    // Presents the citations sheet where the row may go while it is open (a
    // list's row); null: the citations card does.
    property Components.CitationsSheetPresenter citationsSheetPresenter: null

    spacing: 0
    objectName: "marvane_chat_response_content"

    Rectangle {
        width: root.width
        visible: root.viewModel !== null && root.viewModel.content.reasoningExplanation !== ""
        height: visible ? explanation.implicitHeight + 24 : 0
        radius: 12
        color: Theme.palette.surfaceContainer1
        objectName: "marvane_chat_response_explanation"
        Text {
            id: explanation
            x: 12
            y: 12
            width: parent.width - 24
            text: root.viewModel ? root.viewModel.content.reasoningExplanation : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font: Theme.bodyScale1Regular
        }
    }
    Item {
        width: 1
        height: root.viewModel !== null && root.viewModel.content.reasoningExplanation !== "" ? 8 : 0
    }

    Rectangle {
        width: root.width
        visible: root.viewModel !== null && root.viewModel.content.components.count > 0
        height: visible ? components.implicitHeight : 0
        radius: 12
        clip: true
        color: root.viewModel !== null && root.viewModel.isThumbnailView ? "transparent" : Theme.palette.surfaceContainer1
        objectName: "card_" + root.rowId
        MessageComponents {
            id: components
            width: parent.width
            viewModel: root.viewModel
        }
    }

    Item {
        width: 1
        height: toxicity.visible ? 8 : 0
    }
    MarvaneToxicityCard {
        id: toxicity
        width: root.width
        visible: root.viewModel !== null && root.viewModel.content.showToxicity
    }

    Item {
        width: 1
        height: citations.visible ? 8 : 0
    }
    Rectangle {
        id: citations
        width: root.width
        visible: root.viewModel !== null && root.viewModel.content.showsCitations
        height: visible ? citationsView.implicitHeight : 0
        radius: 12
        clip: true
        color: Theme.palette.surfaceContainer1
        objectName: "card_citations"
        Accessible.name: Theme.localized("QX_CITATIONS_TITLE")
        Components.OrivexCitations {
            id: citationsView
            width: parent.width
            viewModel: root.viewModel ? root.viewModel.content.citationsViewModel : null
            sheetPresenter: root.citationsSheetPresenter
        }
    }
}
