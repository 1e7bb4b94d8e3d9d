import QtQuick
import Orivex.Theme
import Orivex.Forms

// Action rows: title only, with a subtitle (a record reference), with an
// external-link glyph, and with a tinted backdrop; then the actions sheet
// content of a record with two sections.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    function info(fields) { return OrivexFormsFactory.actionInfo(fields, function () {}) }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing4

        Column {
            x: Theme.spacing4
            width: parent.width - 2 * Theme.spacing4
            OrivexActionRow {
                width: parent.width
                rowAccessibilityId: "marvane_record_action_item"
                actionInfo: info({ title: "Edit", iconName: "utility/edit" })
            }
            OrivexActionRow {
                width: parent.width
                actionInfo: info({ title: "Account", subtitle: "Acme Corporation", actionName: "View" })
            }
            OrivexActionRow {
                width: parent.width
                actionInfo: info({ title: "Phone", subtitle: "(415) 555-1212", iconName: "utility/call",
                                   isExternalLink: true })
            }
            OrivexActionRow {
                width: parent.width
                isLast: true
                actionInfo: info({ title: "Helpful", iconName: "utility/like", imageBackgroundColor: "#EBF7E6" })
            }
        }
        OrivexActionList {
            width: parent.width
            title: "Acme Corporation"
            actionInfos: ({ "0": [info({ title: "Edit", iconName: "utility/edit" })],
                            "1": [info({ title: "Email", subtitle: "jane@acme.example", iconName: "utility/email",
                                         isExternalLink: true }),
                                  info({ title: "Phone", subtitle: "(415) 555-1212", iconName: "utility/call",
                                         isExternalLink: true })] })
        }
    }
}
