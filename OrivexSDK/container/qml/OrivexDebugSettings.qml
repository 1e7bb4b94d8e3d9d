import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orivex.Theme
import Orivex.Container

// The developer settings: the process-wide debug switches, in five
// sections. Every control writes through to the shared model at once; "OK"
// only closes the sheet. Plain developer chrome, not localised.
OrivexPopup {
    id: root

    required property ConversationUIContainerViewModel viewModel
    readonly property QtObject settings: root.viewModel.debugSettings

    QtObject {
        id: _private
        readonly property var mockResponses: ["Message", "FlarionChunk", "ValidationFailureChunk", "Find_Flights",
                                              "MarkdownStreaming", "DraftOrReviseEmail"]
        readonly property var followUpResponses: ["Copy", "Navigate", "GetTopAmountOpportunities", "ViewMore",
                                                  "NavigateHome", "GetRecentlyUpdatedAccounts",
                                                  "FindAccountsCreatedByMe"]
        readonly property var mockTypes: ["Checkbox", "Confirm", "DatePicker", "DateTimePicker",
            "DateTimeStringPicker", "EditText", "Email", "EmailNew", "EmailRichTextTable", "Errors",
            "IdentifyRecordByName", "InputNumber", "InvalidESType", "SimpleCitation", "InlineCitation",
            "SelectSingleText", "UnknownList", "UnknownNestedList", "UnknownObjectWithBinary", "ListText",
            "Markdown", "MarkdownESType", "MultiRichText", "MultiTextInput", "QueryRecordResponse", "RadioGroup",
            "RecordIdList", "RecordInfo", "RecordInfoEnriched", "RecordInfoTruncate", "RecordLink",
            "RecordSummary", "RichText", "RichTextTable", "RichTextNestedTable", "TimePicker", "Welcome",
            "RecordTypeProperty", "OvraClass", "Flights", "Bikes"]
    }

    // A flat button that Return and Enter press too (Space is its own). Its
    // tap, as the toggles' and the pickers', leaves the keyboard where it was.
    component ActionButton: Button {
        id: action
        flat: true
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        Keys.onReturnPressed: (event) => { event.accepted = true; action.clicked() }
        Keys.onEnterPressed: (event) => { event.accepted = true; action.clicked() }
    }
    component Header: Text {
        Layout.topMargin: Theme.spacing4
        font: Theme.bodyScaleNeg1Semibold
        color: Theme.palette.onSurface3
        textFormat: Text.PlainText
    }
    component Toggle: Switch {
        id: toggle
        property string key
        Layout.fillWidth: true
        objectName: "debug_" + key
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        checked: root.settings[key]
        onToggled: root.settings[key] = checked
        // Space toggles it (the switch's own); Return and Enter too.
        Keys.onReturnPressed: (event) => { event.accepted = true; toggle.toggle(); toggle.toggled() }
        Keys.onEnterPressed: (event) => { event.accepted = true; toggle.toggle(); toggle.toggled() }
        contentItem: Text {
            leftPadding: toggle.indicator.width + toggle.spacing
            text: toggle.text
            font: Theme.bodyScaleBaseRegular
            color: Theme.palette.onSurface1
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
    }
    component Picker: RowLayout {
        id: picker
        property string key
        property string label
        property var options
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: picker.label
            font: Theme.bodyScaleBaseRegular
            color: picker.enabled ? Theme.palette.onSurface1 : Theme.palette.onDisabled1
            textFormat: Text.PlainText
        }
        ComboBox {
            // A value set elsewhere that the list lacks is shown as it is,
            // first, rather than as some other option.
            readonly property string value: root.settings[picker.key]
            readonly property var choices: picker.options.indexOf(value) >= 0 || value === ""
                                           ? picker.options : [value, ...picker.options]
            objectName: "debug_" + picker.key
            focusPolicy: Qt.TabFocus
            Accessible.name: picker.label
            model: choices
            currentIndex: Math.max(0, choices.indexOf(value))
            onActivated: (index) => root.settings[picker.key] = choices[index]
        }
    }

    objectName: "orivex_developer_settings"
    modal: true
    padding: 0
    background: Rectangle { color: Theme.palette.surface1 }

    contentItem: SettingsContent {}

    // The header and the sections (an inline component: its ids stay out of
    // the deferred contentItem).
    component SettingsContent: ColumnLayout {
        spacing: 0
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.sizing10
            Text {
                anchors.centerIn: parent
                text: Theme.localized("QX_DEV_DEVELOPER_SETTINGS")
                font: Theme.bodyScale1Semibold
                color: Theme.palette.onSurface1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "orivex_developer_settings_ok"
                Accessible.name: Theme.localized("QX_DEV_OK")
                Accessible.role: Accessible.Button
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing4
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.localized("QX_DEV_OK")
                font: Theme.bodyScale1Semibold
                color: Theme.palette.accent1
                textFormat: Text.PlainText
                activeFocusOnTab: true
                Keys.onReturnPressed: (event) => { event.accepted = true; root.close() }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.close() }
                Keys.onSpacePressed: (event) => { event.accepted = true; root.close() }
                Accessible.onPressAction: root.close()
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.close()
                }
                FocusRing { controlRadius: Theme.radiusBorder1 }
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: form.implicitHeight + 2 * Theme.spacing4
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: form
                x: Theme.spacing4
                y: Theme.spacing2
                width: parent.width - 2 * Theme.spacing4
                spacing: Theme.spacing1

                Header { text: Theme.localized("QX_DEV_AGENT_API") }
                Toggle { id: mockStreaming; key: "mockChunkedResponse"; text: Theme.localized("QX_DEV_MOCK_STREAMING_RESPONSE") }
                Picker { key: "streamedMockName"; label: Theme.localized("QX_DEV_MOCKED_RESPONSE"); options: _private.mockResponses
                         enabled: mockStreaming.checked }
                Toggle { key: "mockDataProvider"; text: Theme.localized("QX_DEV_DATA_PROVIDER") }
                Toggle { key: "mockAllResponsesAreToxic"; text: Theme.localized("QX_DEV_ALL_RESPONSES_ARE_TOXIC") }
                Toggle { key: "mockAllResponsesHaveCitations"; text: Theme.localized("QX_DEV_ALL_RESPONSES_HAVE_CITATIONS") }
                Toggle { key: "mockQuickTimeout"; text: Theme.localized("QX_DEV_QUICK_TIMEOUT") }

                Header { text: Theme.localized("QX_DEV_FOLLOW_UP_ACTIONS") }
                Toggle { id: mockFollowUps; key: "mockFollowUpActions"; text: Theme.localized("QX_DEV_FOLLOWUPACTIONS_API") }
                Picker { key: "mockFollowUpActionsName"; label: Theme.localized("QX_DEV_FOLLOWUPACTIONS_RESPONSE")
                         options: _private.followUpResponses; enabled: mockFollowUps.checked }
                Toggle { key: "simulateFollowUpActionsAPIFailure"; text: Theme.localized("QX_DEV_FOLLOWUPACTIONS_API_FAILURE") }

                Header { text: Theme.localized("QX_DEV_TYPES") }
                Toggle { id: mockTypes; key: "mockTypeMapping"; text: Theme.localized("QX_DEV_TYPEMAPPING_API") }
                Picker { key: "mockTypeName"; label: Theme.localized("QX_DEV_MOCKED_TYPE"); options: _private.mockTypes
                         enabled: mockTypes.checked }
                Toggle { key: "simulateTypeMappingAPIFailure"; text: Theme.localized("QX_DEV_TYPE_MAPPING_FAILURE") }

                Header { text: Theme.localized("QX_DEV_MISC") }
                Toggle { key: "showErrors"; text: Theme.localized("QX_DEV_SHOW_ERRORS") }
                ActionButton {
                    objectName: "debug_reset_onboarding"
                    text: Theme.localized("QX_DEV_RESET_ONBOARDING_CONTENT")
                    onClicked: root.viewModel.resetOnboardingContent()
                }

                Header { text: Theme.localized("QX_DEV_RESPONSE_SERIALIZATION") }
                Toggle { key: "enableResponseSerialization"; text: Theme.localized("QX_DEV_ENABLE_RESPONSE_SERIALIZATION") }
                ActionButton {
                    objectName: "debug_copy_documents"
                    text: Theme.localized("QX_DEV_COPY_DOCUMENTS_FOLDER")
                    onClicked: root.viewModel.copyToClipboard(root.settings.documentsDirectoryPath)
                }
            }
        }
    }
}
