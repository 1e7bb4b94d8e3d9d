import QtQuick
import Orivex.Theme
import Orivex.Components

// The citations row of a reply, collapsed and with its sheet open.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    // Fixture stand-ins with the citations view model's face.
    QtObject {
        id: closed
        property bool isSheetPresenting: false
        property var citations: [
            { id: "1", type: "record", value: "001xx000003DGb2AAG", recordId: "001xx000003DGb2AAG", label: "Acme Corporation" },
            { id: "2", type: "link", value: "https://example.test/kb/renewals", recordId: "", label: "Renewal guide" },
            { id: "3", type: "link", value: "https://example.test/pricing", recordId: "", label: "" }
        ]
        function openCitationAt(index) { isSheetPresenting = false }
    }
    QtObject {
        id: open
        property bool isSheetPresenting: true
        property var citations: closed.citations
        function openCitationAt(index) { isSheetPresenting = false }
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4
        CitationsView { width: parent.width; viewModel: closed }
        CitationsView { width: parent.width; viewModel: open }
    }
}
