import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orivex.Theme

// A month calendar (and, with `showsTime`, hour and minute wheels) over a
// pending date. Picking a day or turning a wheel updates `pending` and emits
// `picked` with it.
ColumnLayout {
    id: root

    property date pending: new Date()
    property bool showsTime: false
    property bool showsDate: true
    // Whether a move of the keyboard over the days picks the day it lands on
    // (true), or only shows it, for Return or Space to pick (false: where a
    // pick closes the calendar).
    property bool movesPick: true

    signal picked(date picked)

    // Gives the keyboard to the days, or to the hour wheel when no date shows.
    function takeFocus() {
        (root.showsDate ? grid : hours).forceActiveFocus(Qt.TabFocusReason)
    }

    QtObject {
        id: _private
        property int month: root.pending.getMonth()
        property int year: root.pending.getFullYear()
        function withDay(day) {
            const d = new Date(root.pending)
            d.setFullYear(day.getFullYear(), day.getMonth(), day.getDate())
            return d
        }
        function withTime(hour, minute) {
            const d = new Date(root.pending)
            d.setHours(hour, minute, 0, 0)
            return d
        }
        // Without `movesPick`, Return or Space picks what the keyboard shows.
        function pickByKey(event) {
            if (root.movesPick || (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter
                                   && event.key !== Qt.Key_Space))
                return
            event.accepted = true
            root.picked(root.pending)
        }
        function step(months) {
            let m = month + months
            let y = year
            while (m < 0) { m += 12; --y }
            while (m > 11) { m -= 12; ++y }
            month = m
            year = y
        }
    }

    onPendingChanged: {
        _private.month = root.pending.getMonth()
        _private.year = root.pending.getFullYear()
    }

    spacing: Theme.spacing2

    RowLayout {
        visible: root.showsDate
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: Qt.locale().standaloneMonthName(_private.month) + " " + _private.year
            textFormat: Text.PlainText
            color: Theme.palette.onSurface1
            font: Theme.bodyScale2Semibold
        }
        Repeater {
            model: [{ "icon": "utility/chevronleft", "step": -1, "name": "calendar_previous_month",
                      "label": "QX_ACCESSIBILITY_PREVIOUS_MONTH" },
                    { "icon": "utility/chevronright", "step": 1, "name": "calendar_next_month",
                      "label": "QX_ACCESSIBILITY_NEXT_MONTH" }]
            delegate: KeyboardButton {
                id: stepButton
                required property var modelData
                objectName: modelData.name
                implicitWidth: 32
                implicitHeight: 32
                padding: 0
                focusRadius: 16
                Accessible.name: Theme.localized(modelData.label)
                onClicked: _private.step(modelData.step)
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: stepButton.modelData.icon
                        size: 16
                        color: Theme.palette.accent1
                    }
                }
            }
        }
    }

    DayOfWeekRow {
        visible: root.showsDate
        Layout.fillWidth: true
        delegate: Text {
            required property string shortName
            text: shortName
            horizontalAlignment: Text.AlignHCenter
            color: Theme.palette.onSurface3
            font: Theme.bodyScaleNeg1Regular
        }
    }

    MonthGrid {
        id: grid
        objectName: "calendar_days"
        visible: root.showsDate
        Layout.fillWidth: true
        month: _private.month
        year: _private.year
        // The days take one Tab stop: the arrows move the pending day (a week
        // up or down), Page Up / Page Down a month; each move picks the day,
        // or, without `movesPick`, Return or Space picks it as a tap does.
        activeFocusOnTab: true
        Accessible.role: Accessible.Table
        Accessible.name: root.pending.toLocaleDateString(Qt.locale(), Locale.LongFormat)
        Keys.onPressed: (event) => {
            const moves = { [Qt.Key_Left]: [0, -1], [Qt.Key_Right]: [0, 1], [Qt.Key_Up]: [0, -7],
                            [Qt.Key_Down]: [0, 7], [Qt.Key_PageUp]: [-1, 0], [Qt.Key_PageDown]: [1, 0] }
            const move = moves[event.key]
            if (move === undefined) {
                _private.pickByKey(event)
                return
            }
            event.accepted = true
            const d = new Date(root.pending)
            if (move[0] !== 0)
                d.setMonth(d.getMonth() + move[0])
            d.setDate(d.getDate() + move[1])
            root.pending = d
            if (root.movesPick)
                root.picked(root.pending)
        }
        delegate: Item {
            id: dayCell
            required property var model
            readonly property bool isPending: model.year === root.pending.getFullYear()
                                              && model.month === root.pending.getMonth()
                                              && model.day === root.pending.getDate()
            objectName: "calendar_day_" + model.year + "_" + (model.month + 1) + "_" + model.day
            implicitWidth: 36
            implicitHeight: 36
            opacity: model.month === grid.month ? 1 : 0.35
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 32
                radius: 16
                color: dayCell.isPending ? Theme.palette.accent1 : "transparent"
                border.width: dayCell.model.today && !dayCell.isPending ? 1 : 0
                border.color: Theme.palette.accent1
            }
            Text {
                anchors.centerIn: parent
                text: dayCell.model.day
                color: dayCell.isPending ? Theme.palette.onAccent1 : Theme.palette.onSurface1
                font: Theme.bodyScale1Regular
            }
        }
        onClicked: function (day) {
            root.pending = _private.withDay(day)
            root.picked(root.pending)
        }
        FocusRing { controlRadius: 4 }
    }

    // One wheel of the time: two-digit numbers, three rows shown, the
    // outer ones faded.
    // Tab reaches it; Up and Down turn it (the Tumbler's own keys).
    component TimeWheel: Tumbler {
        visibleItemCount: 3
        Layout.preferredHeight: 120
        focusPolicy: Qt.StrongFocus
        FocusRing { controlRadius: 4 }
        delegate: Component {
            Text {
                required property int modelData
                required property int index
                text: String(modelData).padStart(2, "0")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                color: Theme.palette.onSurface1
                font: Theme.titlesScale3Regular
            }
        }
    }

    RowLayout {
        visible: root.showsTime
        Layout.alignment: Qt.AlignHCenter
        spacing: Theme.spacing2
        TimeWheel {
            id: hours
            objectName: "calendar_hours"
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_HOURS")
            model: 24
            currentIndex: root.pending.getHours()
            function settle(picks) {
                if (!moving && currentIndex !== root.pending.getHours()) {
                    root.pending = _private.withTime(currentIndex, root.pending.getMinutes())
                    if (picks)
                        root.picked(root.pending)
                }
            }
            onMovingChanged: settle(true)
            // A turn by the keys may not count as moving.
            onCurrentIndexChanged: if (activeFocus) settle(root.movesPick)
            Keys.onPressed: (event) => _private.pickByKey(event)
        }
        Text {
            text: ":"
            color: Theme.palette.onSurface1
            font: Theme.titlesScale3Regular
        }
        TimeWheel {
            id: minutes
            objectName: "calendar_minutes"
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_MINUTES")
            model: 60
            currentIndex: root.pending.getMinutes()
            function settle(picks) {
                if (!moving && currentIndex !== root.pending.getMinutes()) {
                    root.pending = _private.withTime(root.pending.getHours(), currentIndex)
                    if (picks)
                        root.picked(root.pending)
                }
            }
            onMovingChanged: settle(true)
            // A turn by the keys may not count as moving.
            onCurrentIndexChanged: if (activeFocus) settle(root.movesPick)
            Keys.onPressed: (event) => _private.pickByKey(event)
        }
    }
}
