import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// A messaging-channel form (pre-chat or secure): header, required-field note,
// one row per field in display order, the submission error and the submit
// button. A secure form gives way to the submission view while it is being
// sent and after the server accepted it. Checking and sending are the view
// model's; this view leads the user (first focus, scrolling to errors).
Item {
    id: root

    required property ChatMessageFormData formData
    required property OrivexFormViewModel viewModel
    // The agent avatar shown above a pre-chat form; empty: a generic glyph.
    property url avatarSource: ""

    readonly property bool showsSubmissionView: root.formData.isSecureForm
                                                && root.formData.submissionKind !== SubmissionKind.NotSubmitted

    // The input of the field with `identifier` takes the keyboard focus.
    function focusField(identifier) {
        for (let i = 0; i < fields.count; ++i) {
            const row = fields.itemAt(i)
            if (row && row.field.identifier === identifier) {
                row.focusInput()
                return true
            }
        }
        return false
    }

    QtObject {
        id: _private
        readonly property real sidePadding: 70
        readonly property bool readOnly: root.formData.readOnly
        readonly property bool hasServerErrors: root.formData.serverErrors.length > 0
        // An answer of this message is being sent: further taps are ignored.
        readonly property bool busy: root.formData.submissionRunning

        function rowFor(identifier) {
            for (let i = 0; i < fields.count; ++i) {
                const row = fields.itemAt(i)
                if (row && row.field.identifier === identifier)
                    return row
            }
            return null
        }
        function scrollTo(item, anchorBottom) {
            if (!item)
                return
            const pos = item.mapToItem(content, 0, 0).y
            let target = anchorBottom ? pos + item.height - flick.height
                                      : pos + item.height / 2 - flick.height / 2
            target = Math.max(0, Math.min(target, flick.contentHeight - flick.height))
            scrollAnimation.to = target
            scrollAnimation.restart()
        }
        function appeared() {
            if (hasServerErrors) {
                submitScrollTimer.restart()
                return
            }
            // Not once the fields have gone (a send came before this turn).
            if (!readOnly && !root.showsSubmissionView) {
                const id = root.viewModel.initialFocusIdentifier()
                if (id !== "")
                    root.focusField(id)
            }
        }
        function submit() {
            if (readOnly)
                return
            root.formData.serverErrors = []
            root.viewModel.submit(root.formData)
        }
    }

    objectName: "marvane_form_content"
    implicitWidth: 400
    implicitHeight: root.showsSubmissionView ? 480 : content.implicitHeight

    Connections {
        target: root.viewModel
        function onFieldErrorsChanged() {
            if (_private.readOnly)
                return
            const id = root.viewModel.firstErrorIdentifier()
            if (id !== "")
                _private.scrollTo(_private.rowFor(id), false)
        }
    }

    Timer {
        id: submitScrollTimer
        interval: 300
        onTriggered: _private.scrollTo(submitArea, true)
    }

    Loader {
        anchors.fill: parent
        active: root.showsSubmissionView
        sourceComponent: OrivexFormSubmissionView {
            state: root.formData.submissionKind === SubmissionKind.Success
                   ? OrivexFormSubmissionView.Success : OrivexFormSubmissionView.Loading
            message: root.formData.submissionMessage
            hasMessage: root.formData.hasSubmissionMessage
            onDone: {
                if (root.formData.submissionKind === SubmissionKind.Success)
                    root.formData.dismissAfterSuccess()
                else
                    root.formData.dismissWithoutCompletion()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !root.showsSubmissionView
        color: Theme.palette.accent3
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !root.showsSubmissionView
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        NumberAnimation {
            id: scrollAnimation
            target: flick
            property: "contentY"
            duration: 300
            easing.type: Easing.InOutQuad
        }

        Column {
            id: content
            width: flick.width
            spacing: 0

            // Header
            Column {
                width: parent.width
                topPadding: 40
                bottomPadding: 32
                spacing: Theme.spacing4

                Rectangle {
                    objectName: "form_agent_icon"
                    visible: !root.viewModel.isSecure
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 60
                    radius: 30
                    color: Theme.palette.accent1
                    Image {
                        anchors.centerIn: parent
                        width: 29
                        height: 29
                        fillMode: Image.PreserveAspectFit
                        source: SessionImages.source(root.avatarSource)
                        visible: String(root.avatarSource) !== ""
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "utility/chat"
                        size: 29
                        color: Theme.palette.surface1
                        visible: String(root.avatarSource) === ""
                    }
                }
                Text {
                    objectName: "form_header_text"
                    visible: text !== ""
                    x: _private.sidePadding
                    width: parent.width - 2 * _private.sidePadding
                    text: root.viewModel.headerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: root.viewModel.isSecure ? Text.AlignLeft : Text.AlignHCenter
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: root.viewModel.hasSecureHeader ? 22 : 14
                    font.weight: root.viewModel.hasSecureHeader ? Font.Bold : Font.DemiBold
                }
            }

            Text {
                objectName: "form_required_note"
                visible: root.viewModel.hasRequiredField
                x: _private.sidePadding
                width: parent.width - 2 * _private.sidePadding
                height: visible ? implicitHeight + 26 : 0
                text: Theme.localized("QX_FORM_REQUIRED_FIELD")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: _private.readOnly ? Theme.palette.onSurface3 : Theme.palette.error1
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }

            Column {
                x: _private.sidePadding
                width: parent.width - 2 * _private.sidePadding
                spacing: 14
                Repeater {
                    id: fields
                    model: root.viewModel.sortedFields
                    delegate: OrivexFormField {
                        required property var modelData
                        width: fields.parent.width
                        field: modelData
                        viewModel: root.viewModel
                        readOnly: _private.readOnly
                        value: {
                            root.formData.data
                            return root.formData.stringValue(modelData.name)
                        }
                        hasError: root.viewModel.fieldErrors[modelData.name] !== undefined
                        error: hasError ? root.viewModel.fieldErrors[modelData.name] : ""
                        onValueEdited: function (newValue) {
                            root.formData.setValue(modelData.name, newValue)
                            root.viewModel.removeFieldError(modelData.name)
                        }
                    }
                }
            }

            Text {
                objectName: "form_submission_error"
                visible: _private.hasServerErrors
                x: _private.sidePadding
                width: parent.width - 2 * _private.sidePadding
                topPadding: 24
                text: Theme.localized("QX_FORM_SUBMISSION_ERROR_MESSAGE")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "#d32f2f"
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }

            Item {
                id: submitArea
                width: parent.width
                height: submitButton.height + (_private.hasServerErrors ? 16 : 24) + 32

                KeyboardButton {
                    id: submitButton
                    objectName: "submitButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: _private.hasServerErrors ? 16 : 24
                    width: Math.min(submitLabel.implicitWidth + 2 * Theme.spacing4, parent.width - 2 * _private.sidePadding)
                    height: submitLabel.implicitHeight + 26
                    enabled: !_private.readOnly
                    opacity: submitButton.pressed || _private.busy ? 0.6 : 1.0
                    focusRadius: height / 2
                    Accessible.name: submitLabel.text
                    onClicked: _private.submit()

                    background: Rectangle {
                        radius: height / 2
                        color: _private.readOnly ? Theme.palette.onDisabled2 : Theme.palette.accent1
                        border.width: 1
                        border.color: _private.readOnly ? Theme.palette.onDisabled1 : "transparent"
                    }

                    Spinner {
                        objectName: "submitButton_busy"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        running: _private.busy
                        color: Theme.palette.surface1
                    }
                    Text {
                        id: submitLabel
                        anchors.centerIn: parent
                        opacity: _private.busy ? 0 : 1
                        text: Theme.localized(_private.readOnly ? "QX_SUBMITTED" : "QX_SUBMIT")
                        textFormat: Text.PlainText
                        color: _private.readOnly ? Theme.palette.onDisabled1 : Theme.palette.surface1
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    DeferredCall {
        id: appearedLater
        onTriggered: _private.appeared()
    }
    onShowsSubmissionViewChanged: if (!root.showsSubmissionView) appearedLater.schedule()
    Component.onCompleted: if (!root.showsSubmissionView) appearedLater.schedule()
}
