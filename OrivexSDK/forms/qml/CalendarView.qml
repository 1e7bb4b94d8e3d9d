import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orivex.Theme

// A month calendar (and, with `showsTime`, hour and minute wheels) over a
// pending date. Picking a day or turning a wheel updates `pending` and emits
// `picked` with it.
//
// The keyboard's day is always a day of the month shown: the month arrows
// (and Page Up / Page Down) carry it to the same day of the month they show,
// the arrow keys move it over the days, the month shown following it, and
// Return or Space picks it, as a tap on it does. The days' spoken name is
// that day.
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

    // Gives the keyboard to the days, or to the hour wheel when no date shows,
    // held as the last input to the window left it: with the ring after a
    // key, without it after a tap.
    function takeFocus() {
        (root.showsDate ? grid : hours).forceActiveFocus()
    }

    // Shows `date` as the pending date, in its month, with the keyboard's
    // day on it, even when it is the pending date already (the month shown
    // and the keyboard's day may have moved away from it).
    function show(date) {
        root.pending = date
        _private.pendingDay = root.pending.toDateString()
        _private.moveCursor(root.pending)
    }

    QtObject {
        id: _private
        property int month: root.pending.getMonth()
        property int year: root.pending.getFullYear()
        // The keyboard's day (its date only), in the month shown.
        property date cursor: root.pending
        // The day of the pending date the month shown last followed.
        property string pendingDay: ""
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
        function pick(day) {
            root.pending = withDay(day)
            root.picked(root.pending)
        }
        // The keyboard's day goes to `day`; the month shown follows it.
        function moveCursor(day) {
            cursor = day
            month = day.getMonth()
            year = day.getFullYear()
        }
        // Return, Enter or Space picks the keyboard's day (or, on a wheel,
        // the pending date), unless every move picks already.
        function pickByKey(event, day) {
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
                return
            if (day === undefined && root.movesPick)
                return
            event.accepted = true
            if (day === undefined)
                root.picked(root.pending)
            else
                pick(day)
        }
        // The month shown moves by `months`; the keyboard's day keeps its
        // day of the month, or the month's last day where the month is
        // shorter.
        function step(months) {
            const first = new Date(year, month + months, 1)
            const length = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate()
            moveCursor(new Date(first.getFullYear(), first.getMonth(), Math.min(cursor.getDate(), length)))
        }
    }

    // A new pending day brings its month and the keyboard's day to it; a
    // turn of a wheel (the same day) leaves the month shown alone.
    onPendingChanged: {
        const day = root.pending.toDateString()
        if (day !== _private.pendingDay) {
            _private.pendingDay = day
            _private.moveCursor(root.pending)
        }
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
        // The days take one Tab stop: the arrows move the keyboard's day (a
        // week up or down), Page Up / Page Down a month; each move picks the
        // day, or, without `movesPick`, Return or Space picks it as a tap
        // does.
        activeFocusOnTab: true
        Accessible.role: Accessible.Table
        Accessible.name: _private.cursor.toLocaleDateString(Qt.locale(), Locale.LongFormat)
        Keys.onPressed: (event) => {
            const days = { [Qt.Key_Left]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: -7, [Qt.Key_Down]: 7 }
            const months = { [Qt.Key_PageUp]: -1, [Qt.Key_PageDown]: 1 }
            if (days[event.key] !== undefined) {
                const d = new Date(_private.cursor)
                d.setDate(d.getDate() + days[event.key])
                _private.moveCursor(d)
            } else if (months[event.key] !== undefined) {
                _private.step(months[event.key])
            } else {
                _private.pickByKey(event, _private.cursor)
                return
            }
            event.accepted = true
            if (root.movesPick)
                _private.pick(_private.cursor)
        }
        delegate: Item {
            id: dayCell
            required property var model
            readonly property bool isPending: model.year === root.pending.getFullYear()
                                              && model.month === root.pending.getMonth()
                                              && model.day === root.pending.getDate()
            readonly property bool isCursor: model.year === _private.cursor.getFullYear()
                                             && model.month === _private.cursor.getMonth()
                                             && model.day === _private.cursor.getDate()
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
            // The keyboard's day, marked while the days show their ring.
            Rectangle {
                objectName: "calendar_keyboard_day"
                anchors.centerIn: parent
                width: 36
                height: 36
                radius: 18
                color: "transparent"
                border.width: 2
                border.color: Theme.palette.accent1
                visible: dayCell.isCursor && daysRing.visible
            }
        }
        onClicked: function (day) {
            _private.pick(day)
        }
        FocusRing {
            id: daysRing
            controlRadius: 4
        }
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
