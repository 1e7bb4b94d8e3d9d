import QtQuick
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages

// Under a finished response: like and dislike (when the response can be
// rated) and copy (when copying is offered).
Row {
    id: root

    required property ConversationUIMessageViewModel viewModel

    visible: root.viewModel !== null && root.viewModel.presentation.showsUtilityRow
    spacing: 10
    objectName: "responseUtilityRow"

    QtObject {
        id: _private
        // The idle grey where it stands out (3:1) from the page, a darker
        // grey on the light page.
        readonly property color idleTint: Theme.contrastRatio("#A0A0A0", Theme.palette.surface1) >= 3
                                          ? "#A0A0A0" : "#767676"
        readonly property color systemGray: "#8E8E93"
        readonly property int feedbackState: root.viewModel ? root.viewModel.feedback.feedbackState
                                                            : OrivexFeedbackState.None
    }

    // One icon button: the glyph at 16 points padded by 8, a gray rounded
    // backdrop and half opacity while a finger is down; `backdrop` is the
    // selected feedback's own background and then replaces the gray.
    component UtilityButton: Item {
        id: button
        property string icon: ""
        property color tint: _private.idleTint
        property color backdrop: "transparent"
        readonly property bool isClicked: area.pressed
        signal clicked()
        width: 16 + 2 * 8
        height: width
        opacity: button.isClicked ? 0.5 : 1.0
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: button.backdrop
        }
        Rectangle {
            objectName: "pressedBackground"
            anchors.fill: parent
            radius: 8
            color: _private.systemGray
            opacity: 0.3
            visible: button.isClicked && button.backdrop.a === 0
        }
        Icon {
            objectName: "utilityIcon"
            anchors.centerIn: parent
            name: button.icon
            size: 16
            color: button.tint
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: button.clicked()
        }
        activeFocusOnTab: button.visible
        Keys.onSpacePressed: (event) => { event.accepted = true; button.clicked() }
        Keys.onReturnPressed: (event) => { event.accepted = true; button.clicked() }
        Keys.onEnterPressed: (event) => { event.accepted = true; button.clicked() }
        FocusRing { controlRadius: 8 }
    }

    UtilityButton {
        visible: root.viewModel !== null && root.viewModel.feedback.showsFeedbackButtons
        icon: "utility/like"
        tint: _private.feedbackState === OrivexFeedbackState.Positive ? "#2E844A" : _private.idleTint
        backdrop: _private.feedbackState === OrivexFeedbackState.Positive ? "#EBF7E6" : "transparent"
        objectName: "response_like_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized(_private.feedbackState === OrivexFeedbackState.Positive
                                         ? "QX_ACCESSIBILITY_RESPONSE_GOOD_SELECTED" : "QX_ACCESSIBILITY_RESPONSE_GOOD")
        onClicked: root.viewModel.tapFeedback(OrivexFeedbackState.Positive)
    }
    UtilityButton {
        visible: root.viewModel !== null && root.viewModel.feedback.showsFeedbackButtons
        icon: "utility/dislike"
        tint: _private.feedbackState === OrivexFeedbackState.Negative ? "#EA001E" : _private.idleTint
        backdrop: _private.feedbackState === OrivexFeedbackState.Negative ? "#FEF1EE" : "transparent"
        objectName: "response_dislike_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized(_private.feedbackState === OrivexFeedbackState.Negative
                                         ? "QX_ACCESSIBILITY_RESPONSE_BAD_SELECTED" : "QX_ACCESSIBILITY_RESPONSE_BAD")
        onClicked: root.viewModel.tapFeedback(OrivexFeedbackState.Negative)
    }
    UtilityButton {
        visible: root.viewModel !== null && root.viewModel.presentation.showsCopyButton
        icon: "utility/copy"
        objectName: "response_copy_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized("QX_COPY")
        onClicked: root.viewModel.copyResponse()
    }
}
