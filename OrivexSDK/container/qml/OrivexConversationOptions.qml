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
    // Opened from the keyboard, the first entry takes the keyboard (with its
    // ring) and an alert it opens starts on its Cancel; opened by a tap, the
    // menu takes the keys without marking an entry, and the arrows go on
    // from there.
    function open(byKeyboard) {
        _private.byKeyboard = byKeyboard === true
        root.options.loadBotOptions()
        menu.open()
    }

    QtObject {
        id: _private
        property bool byKeyboard: false
        property Item menuColumn: null

        // The entries the keyboard can choose, top to bottom.
        function entries() {
            if (!menuColumn)
                return []
            const found = []
            for (let i = 0; i < menuColumn.children.length; ++i) {
                const child = menuColumn.children[i]
                if (child.visible && child.enabled && child.activeFocusOnTab)
                    found.push(child)
            }
            return found.sort((a, b) => a.y - b.y)
        }
        // The entry at `index` (negative: from the end) takes the keyboard.
        function focusEntry(index) {
            const list = entries()
            if (list.length === 0)
                return
            list[index < 0 ? list.length + index : Math.min(index, list.length - 1)].forceActiveFocus(Qt.TabFocusReason)
        }
        function moveFocus(step) {
            const list = entries()
            if (list.length === 0)
                return
            const at = list.findIndex(entry => entry.activeFocus)
            const next = at < 0 ? (step > 0 ? 0 : list.length - 1) : (at + step + list.length) % list.length
            list[next].forceActiveFocus(Qt.TabFocusReason)
        }
        // The menu takes the keys as it opens: its first entry when the
        // keyboard opened it, else the menu itself.
        function takeKeys() {
            if (!menu.visible)
                return
            if (byKeyboard && entries().length > 0)
                focusEntry(0)
            else if (menuColumn)
                menuColumn.forceActiveFocus(Qt.PopupFocusReason)
        }
    }

    Component.onCompleted: root.options.refreshTranscriptDownloadAllowed()

    function openPreChatForm() {
        if (root.viewModel.activeForm.submittedPreChatForm !== null)
            preChatSheet.open()
    }

    anchors.fill: parent ? parent : undefined
    z: 10

    // One entry of the menu: a tap, or Return, Enter or Space while it has
    // the keyboard, chooses it.
    component MenuEntry: KeyboardButton {
        id: entry
        property string label
        property string glyph
        property bool destructive: false
        signal activated()
        Accessible.name: entry.label
        Accessible.role: Accessible.MenuItem
        width: parent ? parent.width : 0
        height: Theme.sizing10
        padding: 0
        opacity: entry.enabled ? 1 : 0.4
        onClicked: entry.activated()
        background: Rectangle {
            color: entry.pressed || entry.activeFocus ? Theme.palette.surfaceContainer2 : "transparent"
        }
        contentItem: Item {
            Row {
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing4
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.glyph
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
        }
    }

    // Closing it any other way than by confirming (its Cancel, Escape) counts
    // as cancelling.
    component ConfirmDialog: OrivexAlert {
        id: dialog
        property string title
        property string message
        property string confirmLabel
        property bool _confirming: false
        property Item _cancelButton: null
        signal confirmed()
        signal cancelled()
        onAboutToShow: dialog._confirming = false
        // Reached from the keyboard, the alert starts on its Cancel.
        onOpened: if (_private.byKeyboard && dialog._cancelButton) dialog._cancelButton.forceActiveFocus(Qt.TabFocusReason)
        onClosed: if (!dialog._confirming) dialog.cancelled()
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
                    Component.onCompleted: dialog._cancelButton = this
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
        // The keys of a menu: the arrows, Tab and Shift+Tab move from entry
        // to entry (round at the ends), Home and End go to the first and the
        // last, Escape closes it. The entries themselves take Return, Enter
        // and Space.
        Keys.onUpPressed: (event) => { event.accepted = true; _private.moveFocus(-1) }
        Keys.onDownPressed: (event) => { event.accepted = true; _private.moveFocus(1) }
        Keys.onTabPressed: (event) => { event.accepted = true; _private.moveFocus(1) }
        Keys.onBacktabPressed: (event) => { event.accepted = true; _private.moveFocus(-1) }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                event.accepted = true
                _private.focusEntry(event.key === Qt.Key_Home ? 0 : -1)
            }
        }
        Keys.onEscapePressed: (event) => { event.accepted = true; menu.close() }
        Component.onCompleted: _private.menuColumn = menuColumn
        // The agent's own options first, then the conversation's.
        Repeater {
            model: root.options.botOptionTitles
            delegate: KeyboardButton {
                id: botOption
                required property string modelData
                required property int index
                objectName: "conversation_options_bot_option"
                Accessible.name: modelData
                width: menuColumn.width
                height: Theme.sizing10
                padding: 0
                background: Rectangle {
                    color: botOption.pressed || botOption.activeFocus ? Theme.palette.surfaceContainer2 : "transparent"
                }
                contentItem: Item {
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
                }
                onClicked: {
                    menu.close()
                    root.options.replyToBotOption(botOption.index)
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
            objectName: "conversation_options_action_item"
            visible: root.options.transcriptOptionAvailable
            label: Theme.localized("QX_DOWNLOAD_TRANSCRIPT")
            glyph: "utility/download"
            onActivated: {
                menu.close()
                root.options.downloadTranscript()
            }
        }
        MenuEntry {
            objectName: "conversation_options_action_item"
            visible: root.viewModel.activeForm.submittedPreChatForm !== null
            label: Theme.localized("QX_VIEW_PRE_CHAT_FORM")
            glyph: "utility/edit_form"
            onActivated: {
                menu.close()
                root.openPreChatForm()
            }
        }
        MenuEntry {
            objectName: "conversation_options_action_item"
            label: Theme.localized("QX_CLEAR_CHAT")
            glyph: "utility/refresh"
            enabled: !root.disableChatReset
            onActivated: {
                menu.close()
                root.options.reportInteraction("reset_button")
                resetDialog.open()
            }
        }
        MenuEntry {
            objectName: "conversation_options_action_item"
            visible: root.options.endConversationAvailable
            label: Theme.localized("QX_END_CHAT")
            glyph: "utility/end_call"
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
            KeyboardButton {
                objectName: "orivex_pre_chat_form_done"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing4
                anchors.verticalCenter: parent.verticalCenter
                focusRadius: Theme.radiusBorder1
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
        onOpened: _private.takeKeys()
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
                KeyboardButton {
                    objectName: "orivex_transcript_got_it"
                    anchors.horizontalCenter: parent.horizontalCenter
                    focusRadius: height / 2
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
