import QtQuick
import Orivex.Theme
import Orivex.Forms

// A list component of five records: three inline, all five in the sheet;
// next to it a record's action list.
Rectangle {
    id: page
    implicitWidth: 2 * 380 + 3 * Theme.spacing4
    implicitHeight: Math.max(inline.implicitHeight + sheet.implicitHeight + Theme.spacing4, actions.implicitHeight)
                    + 2 * Theme.spacing4
    color: Theme.palette.surface2

    function info(fields) { return OrivexFormsFactory.actionInfo(fields, function () {}) }

    ChatMessageFormData { id: formData }

    component Record: Rectangle {
        id: record
        property string name
        property string detail
        implicitHeight: 64
        color: Theme.palette.surface1
        Column {
            x: Theme.spacing4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { text: record.name; font: Theme.bodyScale2Semibold; color: Theme.palette.onSurface1 }
            Text { text: record.detail; font: Theme.bodyScale1Regular; color: Theme.palette.onSurface2 }
        }
    }

    readonly property var records: [
        ["Acme Corporation", "Account · San Francisco"],
        ["Globex Industries", "Account · Chicago"],
        ["Initech", "Account · Austin"],
        ["Umbrella Ltd", "Account · London"],
        ["Stark Supplies", "Account · New York"]
    ]

    Component { id: r0; Record { name: page.records[0][0]; detail: page.records[0][1] } }
    Component { id: r1; Record { name: page.records[1][0]; detail: page.records[1][1] } }
    Component { id: r2; Record { name: page.records[2][0]; detail: page.records[2][1] } }
    Component { id: r3; Record { name: page.records[3][0]; detail: page.records[3][1] } }
    Component { id: r4; Record { name: page.records[4][0]; detail: page.records[4][1] } }

    Rectangle {
        id: inlineFrame
        x: Theme.spacing4
        y: Theme.spacing4
        width: 380
        height: inline.implicitHeight
        radius: 12
        clip: true
        border.width: 1
        border.color: Theme.palette.border1
        color: Theme.palette.surface1
        OrivexList {
            id: inline
            width: parent.width
            formData: formData
            components: [r0, r1, r2, r3, r4]
        }
    }

    // The sheet content the list registered in the form data.
    Loader {
        id: sheet
        x: Theme.spacing4
        y: inlineFrame.y + inlineFrame.height + Theme.spacing4
        width: 380
        sourceComponent: formData.contentForSheet
    }

    OrivexActionList {
        id: actions
        x: 380 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 380
        title: "Acme Corporation"
        actionInfos: ({
            0: [ page.info({ "title": "Edit", "isExternalLink": false }), page.info({ "title": "New Contact", "isExternalLink": false }),
                 page.info({ "title": "Log a Call", "isExternalLink": false }) ],
            1: [ page.info({ "title": "Open in browser", "isExternalLink": true }) ]
        })
    }
}
