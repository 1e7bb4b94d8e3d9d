import QtQuick
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages

// The reason form of a dislike in a bottom sheet, shown while the message's
// `feedback.feedbackPresented` holds; every opening starts with an empty
// form. Submit sends the reasons through the message; the form's close, a
// press outside or Escape lower the flag.
CompatibleSheet {
    id: root

    // The message whose answer was disliked.
    property ConversationUIMessageViewModel viewModel: null

    objectName: "feedbackSheet"
    estimatedHeight: 0
    backgroundColor: Theme.palette.surface1
    isPresented: root.viewModel !== null && root.viewModel.feedback.feedbackPresented
    onIsPresentedChanged: if (!isPresented && root.viewModel)
                              root.viewModel.feedback.feedbackPresented = false

    OrivexFeedback {
        objectName: "feedbackForm"
        width: parent ? parent.width : 0
        onSubmitted: properties => root.viewModel.submitNegativeFeedback(properties.selectedTags,
                                                                         properties.feedbackText)
        onCloseRequested: root.viewModel.feedback.feedbackPresented = false
    }
}
