import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// A radio group and the date-time picker through the component views.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    ChatMessageFormData { id: form }
    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4
        ComponentView {
            width: parent.width
            formData: form
            component: ({ id: "g1", definition: "marvane/radioGroup", subComponents: [], properties: {
                label: "Which account did you mean?", name: "account", esType: "T", property: "account",
                value: [ { id: "a", data: { title: "Acme Corporation" } }, { id: "b", data: { title: "Acme Holdings" } } ] } })
        }
        ComponentView {
            width: parent.width
            formData: form
            component: ({ id: "d1", definition: "marvane/dateTimePicker", subComponents: [], properties: {
                label: "Meeting time", name: "when", esType: "T", property: "when", value: "2026-03-04T09:30:00.000Z" } })
        }
    }
}
