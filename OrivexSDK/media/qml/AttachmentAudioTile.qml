import QtQuick
import Orivex.Media

// The audio tile of one attachment, in a message and in its modal alike: it
// plays the bytes the attachment carries (named "Audio" when it has no file
// name), else the clip at its URL.
AudioAttachmentView {
    id: root

    required property KestrinAttachmentViewModel viewModel

    fileName: root.viewModel.hasData ? (root.viewModel.hasFileName ? root.viewModel.fileName : "Audio")
                                     : root.viewModel.fileName
    audioData: root.viewModel.hasData ? root.viewModel.data : undefined
    audioURL: root.viewModel.hasData ? "" : root.viewModel.url
}
