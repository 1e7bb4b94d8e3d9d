import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media
import Orivex.Forms
import Orivex.Container

// The conversation options: download the transcript, view the submitted
// pre-chat form, clear the chat (after a confirmation), end the conversation. Its model lives as long as the chat
// view model, so an open transcript sheet outlives every rebuild of the bar.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel
    property bool disableChatReset: false
    readonly property OrivexConversationOptionsViewModel options: root.viewModel.optionsViewModel
    readonly property bool menuOpen: menu.opened
    // An alert is up: the options button waits for it.
    readonly property bool alertOpen: resetDialog.visible || endDialog.visible

    // The agent's own options are asked for on every tap; whether the
    // transcript may be downloaded is known from when the menu appeared.
    function open() {
        root.options.loadBotOptions()
        menu.open()
    }

    Component.onCompleted: root.options.refreshTranscriptDownloadAllowed()

    function openPreChatForm() {
        if (root.viewModel.activeForm.submittedPreChatForm !== null)
            preChatSheet.open()
    }

    anchors.fill: parent ? parent : undefined
    z: 10

    component MenuEntry: Rectangle {
        id: entry
        property string label
        property string icon
        property bool destructive: false
        signal activated()
        Accessible.name: entry.label
        Accessible.role: Accessible.MenuItem
        width: parent ? parent.width : 0
        height: Theme.sizing10
        color: area.pressed ? Theme.palette.surfaceContainer2 : "transparent"
        opacity: entry.enabled ? 1 : 0.4
        Row {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing3
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.icon
                size: Theme.iconSmall
                color: entry.destructive ? Theme.palette.error1 : Theme.palette.onSurface2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.label
                font: Theme.bodyScale1Regular
                color: entry.destructive ? Theme.palette.error1 : Theme.palette.onSurface1
                textFormat: Text.PlainText
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            enabled: entry.enabled
            onClicked: entry.activated()
        }
    }

    // Closing it any other way than by confirming (its Cancel, Escape, a tap
    // outside) counts as cancelling.
    component ConfirmDialog: OrivexPopup {
        id: dialog
        property string title
        property string message
        property string confirmLabel
        property bool _confirming: false
        signal confirmed()
        signal cancelled()
        onAboutToShow: dialog._confirming = false
        onClosed: if (!dialog._confirming) dialog.cancelled()
        modal: true
        // Takes the keys, so Escape answers it.
        focus: true
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 2 * Theme.spacing6 : 300, 340)
        padding: Theme.spacing6
        background: Rectangle { color: Theme.palette.surface1; radius: Theme.radiusBorder4 }
        contentItem: Column {
            width: dialog.availableWidth
            spacing: Theme.spacing4
            Text {
                width: dialog.availableWidth
                text: dialog.title
                font: Theme.titlesScale3Semibold
                color: Theme.palette.onSurface1
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Text {
                width: dialog.availableWidth
                text: dialog.message
                font: Theme.bodyScaleBaseRegular
                color: Theme.palette.onSurface2
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacing2
                SharedUIButton {
                    objectName: dialog.objectName + "_cancel"
                    label: Theme.localized("QX_CANCEL")
                    style: SharedUIButton.Brand
                    size: SharedUIButton.Small
                    onClicked: dialog.close()
                }
                SharedUIButton {
                    objectName: dialog.objectName + "_confirm"
                    label: dialog.confirmLabel
                    style: SharedUIButton.Destructive
                    size: SharedUIButton.Small
                    onClicked: {
                        dialog._confirming = true
                        dialog.confirmed()
                        dialog.close()
                    }
                }
            }
        }
    }

    // The menu's entries (an inline component: its ids stay out of the
    // deferred contentItem).
    component MenuContent: Column {
        id: menuColumn
        width: menu.availableWidth
        // The agent's own options first, then the conversation's.
        Repeater {
            model: root.options.botOptionTitles
            delegate: Rectangle {
                id: botOption
                required property string modelData
                required property int index
                objectName: "conversation_options_bot_option"
                Accessible.name: modelData
                Accessible.role: Accessible.Button
                width: menuColumn.width
                height: Theme.sizing10
                color: botArea.pressed ? Theme.palette.surfaceContainer2 : "transparent"
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing4
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing4
                    anchors.verticalCenter: parent.verticalCenter
                    text: botOption.modelData
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onSurface1
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                MouseArea {
                    id: botArea
                    anchors.fill: parent
                    onClicked: {
                        menu.close()
                        root.options.replyToBotOption(botOption.index)
                    }
                }
            }
        }
        Rectangle {
            objectName: "orivex_options_bot_divider"
            width: menuColumn.width
            height: Theme.border1
            color: Theme.palette.border1
        }
        MenuEntry {
            objectName: "orivex_options_transcript"
            visible: root.options.transcriptOptionAvailable
            label: Theme.localized("QX_DOWNLOAD_TRANSCRIPT")
            icon: "utility/download"
            onActivated: {
                menu.close()
                root.options.downloadTranscript()
            }
        }
        MenuEntry {
            objectName: "orivex_options_pre_chat_form"
            visible: root.viewModel.activeForm.submittedPreChatForm !== null
            label: Theme.localized("QX_VIEW_PRE_CHAT_FORM")
            icon: "utility/edit_form"
            onActivated: {
                menu.close()
                root.openPreChatForm()
            }
        }
        MenuEntry {
            objectName: "orivex_options_clear_chat"
            label: Theme.localized("QX_CLEAR_CHAT")
            icon: "utility/refresh"
            enabled: !root.disableChatReset
            onActivated: {
                menu.close()
                root.options.reportInteraction("reset_button")
                resetDialog.open()
            }
        }
        MenuEntry {
            objectName: "orivex_options_end_chat"
            visible: root.options.endConversationAvailable
            label: Theme.localized("QX_END_CHAT")
            icon: "utility/end_call"
            destructive: true
            onActivated: {
                menu.close()
                endDialog.open()
            }
        }
    }

    // The pre-chat sheet's header and form (an inline component: its ids
    // stay out of the deferred contentItem).
    component PreChatContent: Column {
        spacing: 0
        Item {
            width: parent.width
            height: preChatTitle.implicitHeight + 2 * Theme.spacing3
            Text {
                id: preChatTitle
                anchors.centerIn: parent
                text: Theme.localized("QX_PRE_CHAT_FORM_TITLE")
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.palette.onSurface1
            }
            AbstractButton {
                objectName: "orivex_pre_chat_form_done"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing4
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: Theme.localized("QX_DONE")
                onClicked: preChatSheet.close()
                contentItem: Text {
                    text: Theme.localized("QX_DONE")
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: Theme.palette.accent1
                }
            }
        }
        Rectangle {
            width: parent.width
            height: Theme.border1
            color: Theme.palette.border1
        }
        // The form view takes the rest of the sheet and scrolls by itself.
        Loader {
            id: preChatContent
            objectName: "orivex_pre_chat_form_content"
            width: parent.width
            height: preChatSheet.availableHeight - y
            active: preChatSheet.visible && preChatSheet.form !== null
            sourceComponent: preChatSheet.form ? preChatSheet.form.contentForSheet : null
        }
    }

    OrivexPopup {
        id: menu
        objectName: "orivex_options_menu"
        x: root.width - width - Theme.spacing2
        y: Theme.sizing10
        width: 240
        height: implicitContentHeight
        padding: 0
        background: Item {
            // A soft shadow under the menu: rings of translucent black
            // widening outwards, offset downwards, drawn in any palette.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    objectName: "orivex_options_menu_shadow_" + index
                    x: -(index + 1)
                    y: -(index + 1) + 3
                    width: parent.width + 2 * (index + 1)
                    height: parent.height + 2 * (index + 1)
                    radius: Theme.radiusBorder2 + index + 1
                    color: Qt.rgba(0, 0, 0, 0.08 - 0.015 * index)
                }
            }
            Rectangle {
                anchors.fill: parent
                color: Theme.palette.surface1
                radius: Theme.radiusBorder2
                border.width: Theme.border1
                border.color: Theme.palette.border1
            }
        }
        contentItem: MenuContent {}
    }

    ConfirmDialog {
        id: resetDialog
        objectName: "orivex_reset_alert"
        title: Theme.localized("QX_CLEAR_HISTORY_FEED")
        message: Theme.localized("QX_CLEAR_HISTORY_OVERVIEW")
        confirmLabel: Theme.localized("QX_CLEAR_HISTORY")
        onConfirmed: root.options.confirmReset()
        onCancelled: root.options.reportInteraction("reset_cancel")
    }

    ConfirmDialog {
        id: endDialog
        objectName: "orivex_end_alert"
        title: Theme.localized("QX_END_CHAT_TITLE")
        message: Theme.localized("QX_END_CHAT_MESSAGE")
        confirmLabel: Theme.localized("QX_END_CHAT_CONFIRM")
        onConfirmed: root.viewModel.endConversationLater()
    }

    // The transcript: a spinner while it downloads, then the document in
    // the attachment viewer, or a notice when it could not be had.
    OrivexPopup {
        id: transcriptSheet
        objectName: "orivex_transcript_sheet"
        readonly property QtObject attachment: root.options.transcriptAttachmentViewModel
        visible: root.options.showTranscriptSheet
        onClosed: {
            if (root.options.isDownloadingTranscript)
                root.options.cancelTranscriptDownload()
            root.options.showTranscriptSheet = false
        }
        modal: true
        width: parent ? parent.width : 390
        height: parent ? (attachment ? parent.height * 0.92 : Math.min(parent.height, 280)) : 280
        y: parent ? parent.height - height : 0
        padding: 0
        background: Rectangle { color: Theme.palette.surface1; radius: Theme.radiusBorder4 }
        contentItem: Item {
            clip: true
            Loader {
                objectName: "orivex_transcript_viewer"
                anchors.fill: parent
                active: transcriptSheet.attachment !== null
                sourceComponent: AttachmentModalView {
                    viewModel: transcriptSheet.attachment
                    onDismissRequested: transcriptSheet.close()
                }
            }
            BusyIndicator {
                objectName: "orivex_transcript_progress"
                anchors.centerIn: parent
                width: 48
                height: 48
                visible: transcriptSheet.attachment === null && !root.options.hasTranscriptError
                running: visible
            }
            Column {
                objectName: "orivex_transcript_unavailable"
                anchors.centerIn: parent
                width: parent.width
                spacing: Theme.spacing2
                visible: transcriptSheet.attachment === null && root.options.hasTranscriptError
                Text {
                    x: 30
                    width: parent.width - 60
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Theme.localized("QX_TRANSCRIPT_UNAVAILABLE")
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface1
                    textFormat: Text.PlainText
                }
                Item { width: 1; height: Theme.spacing4 }
                AbstractButton {
                    objectName: "orivex_transcript_got_it"
                    anchors.horizontalCenter: parent.horizontalCenter
                    Accessible.name: Theme.localized("QX_GOT_IT")
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 9
                    bottomPadding: 9
                    contentItem: Text {
                        text: Theme.localized("QX_GOT_IT")
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: Theme.palette.accent1
                        textFormat: Text.PlainText
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: Theme.palette.surface1
                        border.width: 1
                        border.color: Theme.palette.onSurface3
                    }
                    onClicked: {
                        root.options.dismissTranscriptError()
                        transcriptSheet.close()
                    }
                }
            }
        }
    }

    // The submitted pre-chat form, read-only, under a header with Done.
    OrivexPopup {
        id: preChatSheet
        objectName: "orivex_pre_chat_form_sheet"
        modal: true
        width: parent ? parent.width : 390
        height: parent ? parent.height * 0.85 : 600
        y: parent ? parent.height - height : 0
        padding: 0
        // A form that is no longer there closes its sheet.
        readonly property ChatMessageFormData form: root.viewModel.activeForm.submittedPreChatForm
        onFormChanged: if (!form) close()
        background: Rectangle {
            color: Theme.palette.surface1
            radius: Theme.radiusBorder4
            border.color: Theme.palette.border1
            border.width: Theme.border1
        }
        contentItem: PreChatContent {}
    }
}
