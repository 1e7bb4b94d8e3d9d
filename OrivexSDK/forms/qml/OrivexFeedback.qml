import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// The feedback form of a reply marked as not helpful: reason tags with
// checkboxes, a free text shown while "other" is ticked, and a submit button.
// Submit hands { feedbackText, selectedTags } to `submitted` and asks to be
// closed; the header's close sends nothing. Every opening starts empty (a new
// instance with its own view model).
Rectangle {
    id: root

    signal submitted(var properties)
    signal closeRequested()

    readonly property OrivexFeedbackViewModel viewModel: OrivexFeedbackViewModel {}

    function submit() {
        root.submitted({ "feedbackText": root.viewModel.feedbackText,
                         "selectedTags": root.viewModel.selectedTagTexts })
        root.closeRequested()
    }

    objectName: "feedback_container"
    color: Theme.palette.surface1
    implicitWidth: 380
    implicitHeight: column.implicitHeight

    QtObject {
        id: _private
        // The text field gives up the keyboard (a tag or the form was
        // tapped); a keyboard stop elsewhere keeps it.
        function endTyping() {
            if (feedbackField.activeFocus)
                root.forceActiveFocus()
        }
    }

    // A tap on the form's background ends the typing; the keyboard leaves the
    // field with Tab.
    TapHandler {
        onTapped: _private.endTyping()
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        OrivexSheetHeader {
            width: parent.width
            title: Theme.localized("QX_FEEDBACK")
            onCloseRequested: root.closeRequested()
        }
        Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }

        Column {
            id: scrollContent
            width: parent.width
            padding: Theme.spacing4
            spacing: 0

            Text {
                width: parent.width - 2 * Theme.spacing4
                bottomPadding: 10
                text: Theme.localized("QX_FEEDBACK_WHY_NOT_HELPFUL")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.onSurface1
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }

            Rectangle {
                width: parent.width - 2 * Theme.spacing4
                height: tags.implicitHeight
                radius: 12
                color: Theme.palette.surface1
                border.width: 1
                border.color: Theme.palette.onSurface3

                Column {
                    id: tags
                    width: parent.width
                    Repeater {
                        model: root.viewModel.tagCount
                        delegate: Column {
                            id: tagRow
                            required property int index
                            width: tags.width
                            Item {
                                width: parent.width
                                height: 55
                                KestrinCheckbox {
                                    objectName: "feedback_tag_" + root.viewModel.tagText(tagRow.index)
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    isReadOnly: false
                                    viewModel: KestrinCheckboxViewModel {
                                        value: root.viewModel.tagLabel(tagRow.index)
                                        showBorder: false
                                        isChecked: {
                                            root.viewModel.selectedTagTexts
                                            return root.viewModel.isTagSelected(tagRow.index)
                                        }
                                        onInputStored: function (checked) {
                                            if (root.viewModel.isTagSelected(tagRow.index) === checked)
                                                return
                                            root.viewModel.setTagAt(tagRow.index, checked)
                                            _private.endTyping()
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                visible: tagRow.index < root.viewModel.tagCount - 1
                                x: Theme.spacing4
                                width: parent.width - 2 * Theme.spacing4
                                height: 1
                                color: Theme.palette.border1
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "feedback_more"
                visible: root.viewModel.showFeedbackText
                width: parent.width - 2 * Theme.spacing4
                topPadding: 24
                spacing: Theme.spacing2
                Text {
                    text: Theme.localized("QX_FEEDBACK_TEXT_AREA_TITLE")
                    textFormat: Text.PlainText
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
                TextField {
                    id: feedbackField
                    objectName: "feedback_text"
                    Accessible.name: Theme.localized("QX_FEEDBACK_TEXT_AREA_TITLE")
                    width: parent.width
                    height: 48
                    text: root.viewModel.feedbackText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface1
                    leftPadding: 12
                    rightPadding: 32
                    topPadding: 10
                    bottomPadding: 10
                    onTextEdited: root.viewModel.feedbackText = text
                    onAccepted: root.forceActiveFocus()
                    background: Rectangle {
                        radius: 12
                        color: Theme.palette.surface1
                        border.width: 1
                        border.color: Theme.palette.onSurface3
                    }
                    FocusRing { controlRadius: 12 }
                    KeyboardButton {
                        objectName: "feedback_clear_text"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        // A tap leaves the keyboard in the field.
                        focusPolicy: Qt.TabFocus
                        focusRadius: 22
                        Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLEAR_INPUT")
                        onClicked: root.viewModel.feedbackText = ""
                        Icon {
                            anchors.centerIn: parent
                            name: "utility/clear"
                            size: 16
                            color: Theme.palette.onSurface3
                        }
                    }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.palette.border1 }
        Item { width: 1; height: Theme.spacing4 }

        SharedUIButton {
            objectName: "feedback_submit"
            x: Theme.spacing4
            width: parent.width - 2 * Theme.spacing4
            label: Theme.localized("QX_SUBMIT")
            fillsContainerWidth: true
            onClicked: root.submit()
        }
        Item { width: 1; height: Theme.spacing4 }
    }
}
