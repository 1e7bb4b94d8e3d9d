import QtQuick
import QtQuick.Controls
import Orivex.Theme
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

    function open() {
        root.options.refreshTranscriptDownloadAllowed()
        root.options.loadBotOptions()
        menu.open()
    }

    function openPreChatForm() {
        if (root.viewModel.submittedPreChatForm !== null)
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

    component ConfirmDialog: Popup {
        id: dialog
        property string title
        property string message
        property string confirmLabel
        signal confirmed()
        signal cancelled()
        modal: true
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
                    onClicked: { dialog.close(); dialog.cancelled() }
                }
                SharedUIButton {
                    objectName: dialog.objectName + "_confirm"
                    label: dialog.confirmLabel
                    style: SharedUIButton.Destructive
                    size: SharedUIButton.Small
                    onClicked: { dialog.close(); dialog.confirmed() }
                }
            }
        }
    }

    Popup {
        id: menu
        objectName: "orivex_options_menu"
        x: root.width - width - Theme.spacing2
        y: Theme.sizing10
        width: 240
        height: menuColumn.implicitHeight
        padding: 0
        background: Rectangle {
            color: Theme.palette.surface1
            radius: Theme.radiusBorder2
            border.width: Theme.border1
            border.color: Theme.palette.border1
        }
        contentItem: Column {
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
                visible: root.options.botOptionTitles.length > 0
                width: menuColumn.width
                height: Theme.border1
                color: Theme.palette.border1
            }
            MenuEntry {
                objectName: "orivex_options_transcript"
                visible: root.options.transcriptDownloadAllowed
                label: Theme.localized("QX_DOWNLOAD_TRANSCRIPT")
                icon: "utility/download"
                onActivated: {
                    menu.close()
                    root.options.downloadTranscript()
                }
            }
            MenuEntry {
                objectName: "orivex_options_pre_chat_form"
                visible: root.viewModel.submittedPreChatForm !== null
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
                label: Theme.localized("QX_END_CHAT")
                icon: "utility/end_call"
                destructive: true
                onActivated: {
                    menu.close()
                    endDialog.open()
                }
            }
        }
    }

    ConfirmDialog {
        id: resetDialog
        objectName: "orivex_reset_alert"
        title: Theme.localized("QX_CLEAR_HISTORY")
        message: Theme.localized("QX_CLEAR_HISTORY_OVERVIEW")
        confirmLabel: Theme.localized("QX_CLEAR_CHAT")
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

    Popup {
        id: transcriptSheet
        objectName: "orivex_transcript_sheet"
        visible: root.options.showTranscriptSheet
        onClosed: {
            if (root.options.isDownloadingTranscript)
                root.options.cancelTranscriptDownload()
            root.options.showTranscriptSheet = false
        }
        modal: true
        width: parent ? parent.width : 390
        height: 240
        y: parent ? parent.height - height : 0
        padding: Theme.spacing6
        background: Rectangle { color: Theme.palette.surface1; radius: Theme.radiusBorder4 }
        contentItem: Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: root.options.isDownloadingTranscript
                running: visible
            }
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: Theme.spacing4
                visible: !root.options.isDownloadingTranscript
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.options.hasTranscriptError ? Theme.localized("QX_TRANSCRIPT_UNAVAILABLE")
                                                          : root.options.transcriptFileName
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onSurface1
                    textFormat: Text.PlainText
                }
                SharedUIButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: Theme.localized(root.options.hasTranscriptError ? "QX_GOT_IT" : "QX_DONE")
                    style: SharedUIButton.Brand
                    onClicked: {
                        if (root.options.hasTranscriptError)
                            root.options.dismissTranscriptError()
                        else
                            transcriptSheet.close()
                    }
                }
            }
        }
    }

    // The submitted pre-chat form, read-only, under a header with Done.
    Popup {
        id: preChatSheet
        objectName: "orivex_pre_chat_form_sheet"
        modal: true
        width: parent ? parent.width : 390
        height: parent ? parent.height * 0.85 : 600
        y: parent ? parent.height - height : 0
        padding: 0
        // A form that is no longer there closes its sheet.
        readonly property QtObject form: root.viewModel.submittedPreChatForm
        onFormChanged: if (!form) close()
        background: Rectangle {
            color: Theme.palette.surface1
            radius: Theme.radiusBorder4
            border.color: Theme.palette.border1
            border.width: Theme.border1
        }
        contentItem: Column {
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
    }
}
