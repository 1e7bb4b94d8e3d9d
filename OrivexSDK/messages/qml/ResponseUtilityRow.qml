import QtQuick
import Orivex.Theme
import Orivex.Messages

// Under a finished response: like and dislike (when the response can be
// rated) and copy (when copying is offered).
Row {
    id: root

    required property QtObject viewModel

    visible: root.viewModel && root.viewModel.showsUtilityRow
    spacing: 10
    objectName: "responseUtilityRow"

    component UtilityButton: Rectangle {
        id: button
        property string icon: ""
        property color tint: "#747474"
        property color backdrop: "transparent"
        signal clicked()
        width: 32
        height: 32
        radius: 16
        color: backdrop
        Icon {
            anchors.centerIn: parent
            name: button.icon
            size: 20
            color: button.tint
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    UtilityButton {
        visible: root.viewModel && root.viewModel.showsFeedbackButtons
        icon: "utility/like"
        tint: root.viewModel && root.viewModel.feedbackState === MessageRow.Positive ? "#2E844A" : "#747474"
        backdrop: root.viewModel && root.viewModel.feedbackState === MessageRow.Positive ? "#EBF7E6" : "transparent"
        objectName: "response_like_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized(root.viewModel && root.viewModel.feedbackState === MessageRow.Positive
                                         ? "QX_ACCESSIBILITY_RESPONSE_GOOD_SELECTED" : "QX_ACCESSIBILITY_RESPONSE_GOOD")
        onClicked: root.viewModel.tapFeedback(MessageRow.Positive)
    }
    UtilityButton {
        visible: root.viewModel && root.viewModel.showsFeedbackButtons
        icon: "utility/dislike"
        tint: root.viewModel && root.viewModel.feedbackState === MessageRow.Negative ? "#EA001E" : "#747474"
        backdrop: root.viewModel && root.viewModel.feedbackState === MessageRow.Negative ? "#FEF1EE" : "transparent"
        objectName: "response_dislike_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized(root.viewModel && root.viewModel.feedbackState === MessageRow.Negative
                                         ? "QX_ACCESSIBILITY_RESPONSE_BAD_SELECTED" : "QX_ACCESSIBILITY_RESPONSE_BAD")
        onClicked: root.viewModel.tapFeedback(MessageRow.Negative)
    }
    UtilityButton {
        visible: root.viewModel && root.viewModel.showsCopyButton
        icon: "utility/copy"
        objectName: "response_copy_button"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized("QX_COPY")
        onClicked: root.viewModel.copyResponse()
    }
}
