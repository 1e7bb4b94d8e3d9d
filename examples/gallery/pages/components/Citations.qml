import QtQuick
import Orivex.Theme
import Orivex.Components

// The collapsed citations row of a reply, and its sheet while the cited
// records are looked up and once they are there.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surfaceContainer1

    // Fixture stand-ins with the citations view model's face.
    QtObject {
        id: ready
        property bool isSheetPresenting: false
        property string state: "ready"
        property bool showInlineCitations: true
        property QtObject imageSource: galleryImageSource
        property var citations: [
            { id: "1", type: "record", value: "001xx000003DGb2AAG", recordId: "", label: "", citationIndex: 1,
              hasInlineMetadata: true },
            { id: "2", type: "link", value: "https://example.test/kb/renewals", recordId: "",
              label: "Renewal guide for enterprise contracts", citationIndex: 2, hasInlineMetadata: true },
            { id: "3", type: "record", value: "003xx000004TmiQAAS", recordId: "", label: "", citationIndex: 3,
              hasInlineMetadata: false },
            { id: "4", type: "link", value: "https://example.test/pricing", recordId: "", label: "",
              citationIndex: 4, hasInlineMetadata: false }
        ]
        property var records: [
            { id: "001xx000003DGb2AAG", name: "Acme Corporation", objectType: "Account",
              iconUrl: "qrc:/orivex/images/avatar.png", iconColor: "#7f8de1" },
            { id: "003xx000004TmiQAAS", name: "Jordan Rivera", objectType: "Contact", iconUrl: "", iconColor: "" }
        ]
        function startLoadingCitationRecords() {}
        function openCitationAt(index) {}
    }
    QtObject {
        id: loading
        property bool isSheetPresenting: false
        property string state: "loading"
        property var citations: ready.citations.slice(0, 3)
    }
    CitationsSheetModel { id: readyModel; viewModel: ready }
    CitationsSheetModel { id: loadingModel; viewModel: loading }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        Rectangle {
            width: parent.width
            height: row.height
            radius: Theme.radiusBorder2
            color: Theme.palette.surface1
            border.width: Theme.border1
            border.color: Theme.palette.border1
            OrivexCitations { id: row; width: parent.width; viewModel: ready }
        }
        Rectangle {
            width: parent.width
            height: loadingSheet.height
            color: Theme.palette.surface1
            radius: Theme.radiusBorder4
            CitationsSheet { id: loadingSheet; width: parent.width; sheetModel: loadingModel }
        }
        Rectangle {
            width: parent.width
            height: readySheet.height
            color: Theme.palette.surface1
            radius: Theme.radiusBorder4
            CitationsSheet { id: readySheet; width: parent.width; sheetModel: readyModel }
        }
    }
}
