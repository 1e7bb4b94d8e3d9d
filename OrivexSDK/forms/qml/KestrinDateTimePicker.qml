import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orivex.Theme

// The content of the sheet in which the user picks one date (a calendar) or
// one time of day (wheels). Done hands the pending date to `confirmed`; the
// close icon emits `closed` and drops it. The view never dismisses itself.
// Tab moves close -> month arrows -> days (or wheels) -> Done.
Rectangle {
    id: root

    property bool dateMode: true
    required property string headerLabel
    property date selectedDateTime: new Date()

    signal confirmed(date picked)
    signal closed()

    // Gives the keyboard to the calendar (or the wheels).
    function takeFocus() {
        calendar.takeFocus()
    }

    // Starts an edit from `date`: it becomes the pending date, shown in its
    // month, whatever the calendar showed before.
    function start(date) {
        root.selectedDateTime = date
        calendar.show(root.selectedDateTime)
    }

    readonly property string idPrefix: root.dateMode ? "marvane_date_picker" : "marvane_time_picker"

    objectName: root.idPrefix + "_modal"
    color: Theme.palette.surface1
    implicitWidth: 360
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacing4
            Text {
                objectName: root.idPrefix + "_label"
                Layout.fillWidth: true
                text: root.headerLabel
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.palette.onSurface1
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            KeyboardButton {
                id: closeButton
                objectName: root.idPrefix + "_close_button"
                implicitWidth: 20
                implicitHeight: 20
                padding: 0
                focusRadius: 4
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE_DATE_PICKER")
                onClicked: root.closed()
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "utility/close"
                        size: 20
                        color: Theme.palette.onSurface3
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.palette.border1
        }

        CalendarView {
            id: calendar
            objectName: root.idPrefix
            Layout.fillWidth: true
            Layout.minimumWidth: 320
            Layout.leftMargin: Theme.spacing2
            Layout.rightMargin: Theme.spacing2
            Layout.bottomMargin: Theme.spacing2
            Layout.topMargin: Theme.spacing2
            showsDate: root.dateMode
            showsTime: !root.dateMode
            pending: root.selectedDateTime
            onPicked: function (picked) { root.selectedDateTime = picked }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.palette.border1
        }

        KeyboardButton {
            id: doneButton
            objectName: root.idPrefix + "_done_button"
            Layout.fillWidth: true
            Layout.margins: Theme.spacing4
            implicitHeight: Math.max(44, doneButton.contentItem.implicitHeight + 24)
            focusRadius: doneButton.height / 2
            Accessible.name: Theme.localized("QX_DONE")
            onClicked: root.confirmed(root.selectedDateTime)
            background: Rectangle {
                radius: height / 2
                color: Theme.palette.accent1
                opacity: doneButton.pressed ? 0.8 : 1
            }
            contentItem: Text {
                text: Theme.localized("QX_DONE")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.palette.onAccent1
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
        }
    }
}
