import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Input

// The full-height compose sheet: an editor on the bar's text, a column with
// the contract button and (when there is text) the send button, and the
// dictation strip at the bottom while dictation runs.
Rectangle {
    id: root

    required property string inputText
    property bool isTranscribing: false
    property bool sendEnabled: true
    property OrivexInteractionController controller: null

    signal textEdited(string text)
    // The editor took the focus while dictation runs, or the strip's stop
    // button was tapped: the bar stops the dictation.
    signal stopTranscribingRequested()
    signal contractRequested()
    signal submitRequested()

    function focusEditor() { editor.forceActiveFocus() }

    objectName: "marvaneInputModal"
    color: Theme.palette.surface1

    Row {
        id: editorRow
        x: Theme.spacing4
        y: Theme.spacing3
        width: parent.width - Theme.spacing4 - Theme.spacing1
        height: parent.height - 2 * Theme.spacing3 - (strip.visible ? strip.height : 0)
        spacing: 22

        ScrollView {
            id: editorScroll
            objectName: "orivex_expanded_editor_scroll"
            width: editorRow.width - buttons.width - editorRow.spacing
            height: editorRow.height
            TextArea {
                id: editor
                objectName: "orivex_expanded_editor"
                Accessible.name: Theme.localized("QX_BOT_MESSAGE")
                text: root.inputText
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: Theme.bodyScale2Regular
                color: Theme.palette.onSurface1
                background: null
                padding: 0
                // The text stops before the scroll bar, which lies over the
                // editor's trailing edge once the text is longer than the
                // sheet.
                rightPadding: editorScroll.ScrollBar.vertical.width + Theme.spacing2
                // As in the bar's field: Ctrl+Return sends, Tab moves on.
                Keys.onPressed: (event) => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & Qt.ControlModifier)) {
                        event.accepted = true
                        if (root.sendEnabled)
                            root.submitRequested()
                    } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                        event.accepted = true
                        const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                        const next = editor.nextItemInFocusChain(forward)
                        if (next && next !== editor)
                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    }
                }
                onTextChanged: if (text !== root.inputText) root.textEdited(text)
                onActiveFocusChanged: {
                    if (activeFocus && root.isTranscribing)
                        root.stopTranscribingRequested()
                }
            }
        }

        Column {
            id: buttons
            width: 44
            height: editorRow.height
            Item {
                id: contract
                objectName: "marvane_contract"
                Accessible.role: Accessible.Button
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_COLLAPSE_INPUT")
                width: 44
                height: 44
                Icon {
                    anchors.centerIn: parent
                    name: "utility/contractalt"
                    size: Theme.iconXSmall
                    color: Theme.palette.onSurface3
                }
                TapHandler { onTapped: root.contractRequested() }
                activeFocusOnTab: true
                Keys.onSpacePressed: (event) => { event.accepted = true; root.contractRequested() }
                Keys.onReturnPressed: (event) => { event.accepted = true; root.contractRequested() }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.contractRequested() }
                FocusRing { controlRadius: 22 }
            }
            Item {
                width: 44
                height: Math.max(0, buttons.height - 44 - (send.visible ? send.height : 0))
            }
            Item {
                id: send
                visible: root.inputText.trim().length > 0
                width: 44
                height: 32
                InputSendButton {
                    anchors.centerIn: parent
                    awaitingResponse: !root.sendEnabled
                    onClicked: root.submitRequested()
                }
            }
        }
    }

    InteractionTranscribing {
        id: strip
        visible: root.isTranscribing
        anchors.bottom: parent.bottom
        width: parent.width
        height: implicitHeight
        controller: root.controller
        onStopRequested: root.stopTranscribingRequested()
    }

    Component.onCompleted: if (!root.isTranscribing) editor.forceActiveFocus()
}
