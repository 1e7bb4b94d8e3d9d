import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The labels of a reply's inputs, as a chat row shows them: each label is
// drawn on its own background, the edit text's on the field's fill colour
// and the date or time caption on the field's background, both following the
// row's read-only state.
TestCase {
    id: testCase
    name: "RowFormLabels"
    width: 390
    height: 700
    visible: true
    when: windowShown

    Component {
        id: previewComponent
        MessageRowPreview { hasText: false }
    }
    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }

    function rowWith(component) {
        const preview = createTemporaryObject(previewComponent, testCase, { components: [component] })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        return { preview: preview, row: row }
    }

    function test_labelBackground_data() {
        return [
            {
                tag: "edit text", label: "edit_text_label", field: "edit_text_field", text: "Colour",
                component: { definition: "marvane/editText",
                             properties: { label: "Colour", name: "colour", esType: "T", property: "colour" } },
                editable: Theme.palette.surfaceContainer1, readOnly: Theme.palette.onDisabled2
            },
            {
                tag: "date", label: "kestrin-modal-input-caption", field: "marvane_date_picker_input",
                text: "Start date",
                component: { definition: "marvane/datePicker",
                             properties: { label: "Start date", name: "start", esType: "T", property: "start" } },
                editable: Theme.palette.surface1, readOnly: Theme.palette.disabledContainer1
            }
        ]
    }

    function test_labelBackground(data) {
        const shown = rowWith(data.component)
        let label = null
        tryVerify(() => (label = ItemTree.first(shown.row, data.label)) !== null && label.visible)
        const field = ItemTree.first(shown.row, data.field)
        verify(field)
        compare(label.text, data.text)
        verify(Qt.colorEqual(label.color, data.editable), "label background " + label.color)
        verify(Qt.colorEqual(label.color, field.color))

        shown.preview.viewModel.formData.readOnly = true
        tryVerify(() => Qt.colorEqual(label.color, data.readOnly), 5000, "read-only label background " + label.color)
        verify(Qt.colorEqual(label.color, field.color))
    }
}
