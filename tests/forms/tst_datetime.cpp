/*
 * Checks how picker dates become wire texts and are read back, how the date and time models show,
 * store and write their values, and how a composite model joins a date and a time. The
 * table-driven tests take their rows from the slot of the same name ending in _data. Expected
 * values are built in one fixed zone, so results do not depend on the machine's zone. Some tests
 * switch the default locale, which is put back after each run. The composite tests share a fixture
 * that wires two child models into a composite and pins its idea of today.
 */
#include "FormsTestKit.h"
#include "forms/DateTimeModels.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
// The offset is in seconds east of UTC. Many expected texts depend on it: 10:30 here is 09:30 in
// UTC.
const QTimeZone kZone(3600); // a fixed +01:00 zone, independent of the machine

// Time parts left out are zero, so local(2026, 3, 4) is midnight at +01:00, which is 23:00 UTC on
// 3 March.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), kZone);
}
} // namespace

// Qt Test runs the private slots as tests, apart from the _data slots and special names such as
// cleanup.
class DateTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row. A failing QCOMPARE
    // returns from the test at once, so resetting the locale here, not at the end of a test, keeps
    // it from leaking into the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void formats_data();
    void formats();
    void parses_data();
    void parses();
    void internetDateTime();
    void modalEntries();
    void displayTexts();
    void compositeUpdateDate();
    void compositeUpdateTime();
    void timeBeforeDateLandsOnToday();
    void dateWithoutTimeTakesTimeField();
    void compositeEntries();
    void qtDateFormats_data();
    void qtDateFormats();
};

void DateTimeTest::formats_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    // Wire formats never follow the user's locale: Arabic digits, Thai
    // Buddhist-era and Persian locales all give the same texts.
    for (const char* locale : {"C", "ar_EG", "th_TH", "fa_IR"}) {
        // The locale goes into each row name, which keeps the names distinct and shows which
        // locale failed.
        const QString l = QString::fromLatin1(locale);
        QTest::newRow(qPrintable(l + QStringLiteral(" date")))
            << l << QStringLiteral("marvane/datePicker") << local(2026, 3, 4, 10)
            << QStringLiteral("2026-03-04");
        // The time is the clock time in the given zone, with a Z after it but no shift to UTC:
        // 09:30 at +01:00 stays 09:30.
        QTest::newRow(qPrintable(l + QStringLiteral(" time")))
            << l << QStringLiteral("marvane/timePicker") << local(2026, 3, 4, 9, 30, 5, 250)
            << QStringLiteral("09:30:05.250Z");
        // Here the instant is converted: 10:30 at +01:00 is written as 09:30 with Z, and zero
        // milliseconds still take three digits.
        QTest::newRow(qPrintable(l + QStringLiteral(" utc date-time")))
            << l << QStringLiteral("marvane/dateTimePicker") << local(2026, 3, 4, 10, 30)
            << QStringLiteral("2026-03-04T09:30:00.000Z");
        // The clock time stays in the zone and the offset has no colon. The 999 milliseconds are
        // cut off, not rounded up to second 13.
        QTest::newRow(qPrintable(l + QStringLiteral(" zoned date-time")))
            << l << QStringLiteral("marvane/dateTimeStringPicker") << local(2026, 3, 4, 9, 30, 12, 999)
            << QStringLiteral("2026-03-04T09:30:12+0100");
    }
    // A definition that is not a date picker gives an empty text. QCOMPARE treats a null and an
    // empty QString as equal.
    QTest::newRow("unknown id") << QStringLiteral("C") << QStringLiteral("marvane/editText")
                                << local(2026, 3, 4) << QString();
    // 23:30 UTC on 3 March is 00:30 on 4 March at +01:00, so the day must be read after converting
    // to the given zone, not from the date's own zone.
    QTest::newRow("date across midnight UTC")
        << QStringLiteral("C") << QStringLiteral("marvane/datePicker")
        << QDateTime(QDate(2026, 3, 3), QTime(23, 30), QTimeZone::utc()) << QStringLiteral("2026-03-04");
}

void DateTimeTest::formats() {
    QFETCH(QString, locale);
    QFETCH(QString, definition);
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    // The row's locale has to be the default before the formatting call, since the point is that
    // the call ignores it.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(formatPickerDate(definition, date, kZone), text);
}

void DateTimeTest::parses_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date"); // invalid: no date
    QTest::newRow("date") << QStringLiteral("marvane/datePicker") << QStringLiteral("2026-03-04")
                          << local(2026, 3, 4);
    // Text of the right shape with an impossible month gives no date; it does not roll over into
    // the next year.
    QTest::newRow("date bad month") << QStringLiteral("marvane/datePicker") << QStringLiteral("2026-13-04")
                                    << QDateTime();
    QTest::newRow("date garbage") << QStringLiteral("marvane/datePicker") << QStringLiteral("soon")
                                  << QDateTime();
    // A time without a date lands on 1 January 2000. As when writing, the Z causes no shift: 09:30
    // is read as 09:30 in the given zone.
    QTest::newRow("time") << QStringLiteral("marvane/timePicker") << QStringLiteral("09:30:05.250Z")
                          << local(2000, 1, 1, 9, 30, 5, 250);
    QTest::newRow("utc with fraction")
        << QStringLiteral("marvane/dateTimePicker") << QStringLiteral("2026-03-04T09:30:00.000Z")
        << QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc());
    // The fraction is required for this definition, so the same instant without ".000" is refused.
    QTest::newRow("utc without fraction")
        << QStringLiteral("marvane/dateTimePicker") << QStringLiteral("2026-03-04T09:30:00Z") << QDateTime();
    QTest::newRow("zoned") << QStringLiteral("marvane/dateTimeStringPicker")
                           << QStringLiteral("2026-03-04T09:30:12+0100") << local(2026, 3, 4, 9, 30, 12);
    // 09:30:12 at -05:00 is 14:30:12 UTC and so 15:30:12 at +01:00. The original offset is not
    // kept, which is why this row writes back as a different text from the one it read.
    QTest::newRow("zoned other offset")
        << QStringLiteral("marvane/dateTimeStringPicker") << QStringLiteral("2026-03-04T09:30:12-0500")
        << local(2026, 3, 4, 15, 30, 12);
    QTest::newRow("unknown id") << QStringLiteral("marvane/x") << QStringLiteral("2026-03-04") << QDateTime();
}

void DateTimeTest::parses() {
    QFETCH(QString, definition);
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    // A default locale with its own digits shows that reading, like writing, does not follow the
    // user's locale.
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    const std::optional<QDateTime> parsed = parsePickerDate(definition, text, kZone);
    // This comes first because a mismatch ends the test here, so the dereference below is reached
    // only when there is a parsed value.
    QCOMPARE(parsed.has_value(), date.isValid());
    // Comparing milliseconds since the epoch checks the instant and leaves open which zone the
    // parsed value carries.
    if (date.isValid())
        QCOMPARE(parsed->toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
    // What is read writes back to the same text.
    if (parsed)
        QCOMPARE(formatPickerDate(definition, *parsed, kZone),
                 text.endsWith(QStringLiteral("-0500")) ? QStringLiteral("2026-03-04T15:30:12+0100") : text);
}

void DateTimeTest::internetDateTime() {
    QLocale::setDefault(QLocale(QStringLiteral("fa_IR")));
    // The half second is there to show truncation: 10:30:15.500 at +01:00 is written as 09:30:15Z,
    // not 09:30:16Z.
    const QDateTime instant = local(2026, 3, 4, 10, 30, 15, 500);
    QCOMPARE(internetDateTimeText(instant), QStringLiteral("2026-03-04T09:30:15Z"));
    QCOMPARE(parseInternetDateTime(QStringLiteral("2026-03-04T09:30:15Z"))->toMSecsSinceEpoch(),
             local(2026, 3, 4, 10, 30, 15).toMSecsSinceEpoch());
    // The format is strict both ways: a fraction is refused, and so is a date without a time.
    QVERIFY(!parseInternetDateTime(QStringLiteral("2026-03-04T09:30:15.000Z")));
    QVERIFY(!parseInternetDateTime(QStringLiteral("2026-03-04")));
}

void DateTimeTest::modalEntries() {
    OrivexDateTimeModalViewModel model(QStringLiteral("When"), std::nullopt,
                                       KestrinDateTimeModalViewModel::InputType::Date, kZone);
    // The name becomes the key of the form entry, while esType and esProperty travel inside the
    // entry's message.
    model.name = QStringLiteral("when");
    model.esType = QStringLiteral("Event");
    model.esProperty = QStringLiteral("StartDate");
    QVERIFY(model.formDataEntries().isEmpty()); // no value yet
    // The wire format follows this definition, so it has to be set before an entry is written.
    model.definition = QStringLiteral("marvane/datePicker");
    model.setValue(local(2026, 3, 4, 10));
    ChatMessageFormData data;
    model.writeEntry(&data);
    QCOMPARE(entryAt(data.data(), QStringLiteral("when")),
             SourceTypeMessage(QStringLiteral("Event"), QStringLiteral("StartDate"),
                               JSEncodableValue::string(QStringLiteral("2026-03-04"))));

    model.clearValue(); // clearing leaves the earlier entry
    model.writeEntry(&data);
    QCOMPARE(entryAt(data.data(), QStringLiteral("when")).value,
             JSEncodableValue::string(QStringLiteral("2026-03-04")));

    // An unknown definition with a value still gives an entry, holding an empty string. That
    // differs from having no value, which gives no entry at all.
    model.definition = QStringLiteral("marvane/unknown");
    model.setValue(local(2026, 3, 4));
    QCOMPARE(model.formDataEntries().value(QStringLiteral("when")).value,
             JSEncodableValue::string(QString()));
}

void DateTimeTest::displayTexts() {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    KestrinDateTimeModalViewModel date(std::nullopt, local(2026, 3, 4, 9, 30),
                                       KestrinDateTimeModalViewModel::InputType::Date, kZone);
    QCOMPARE(date.formattedValue(english), QStringLiteral("March 4, 2026"));
    QCOMPARE(mediumDateText(QDate(2026, 3, 4), english), QStringLiteral("Mar 4, 2026"));
    KestrinDateTimeModalViewModel time(std::nullopt, local(2026, 3, 4, 9, 30),
                                       KestrinDateTimeModalViewModel::InputType::Time, kZone);
    // Only the start and end are compared, because the kind of space before AM depends on the
    // locale data in use.
    QVERIFY2(time.formattedValue(english).startsWith(QStringLiteral("9:30")),
             qPrintable(time.formattedValue(english)));
    QVERIFY(time.formattedValue(english).endsWith(QStringLiteral("AM")));
    KestrinDateTimeModalViewModel empty(std::nullopt, std::nullopt,
                                        KestrinDateTimeModalViewModel::InputType::Time, kZone);
    QCOMPARE(empty.formattedValue(english), QString());
    QVERIFY(!empty.hasValue());

    // The spy must be connected before confirmTime, or the one change would be missed.
    QSignalSpy changed(&empty, &KestrinDateTimeModalViewModel::valueChanged);
    // With no earlier value, the chosen time is placed on the current day as seen in kZone, not in
    // the machine's zone.
    empty.confirmTime(14, 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(empty.value()->toTimeZone(kZone).time(), QTime(14, 5));
    QCOMPARE(empty.value()->toTimeZone(kZone).date(), QDateTime::currentDateTime().toTimeZone(kZone).date());
}

namespace {
// Holds a composite with its two children, so that tests can set a child directly. The children
// are declared before the model because members are initialised in declaration order and the
// model's constructor needs both pointers.
struct Composite {
    KestrinDateTimeModalViewModel* date = new KestrinDateTimeModalViewModel(
        std::nullopt, std::nullopt, KestrinDateTimeModalViewModel::InputType::Date, kZone);
    KestrinDateTimeModalViewModel* time = new KestrinDateTimeModalViewModel(
        std::nullopt, std::nullopt, KestrinDateTimeModalViewModel::InputType::Time, kZone);
    KestrinDateTimeCompositeViewModel model;

    // Passing nullopt starts the composite without a value, which is how the tests reach its
    // fallbacks.
    explicit Composite(std::optional<QDateTime> value,
                       QString definition = QStringLiteral("marvane/dateTimePicker"))
        : model(std::move(value), QStringLiteral("When"), kZone, date, time, QStringLiteral("when"),
                QStringLiteral("Event"), QStringLiteral("Start"), std::move(definition)) {
        // A fixed today lets the fallback tests expect 1 July 2026 whatever the clock says.
        model.setToday([] { return QDate(2026, 7, 1); });
    }
};
} // namespace

void DateTimeTest::compositeUpdateDate() {
    Composite c(local(2026, 3, 4, 14, 45, 30));
    // Only the day is taken from the argument; its 08:00 is ignored. The old 14:45:30 supplies the
    // time, cut to whole minutes, giving 5 May at 14:45:00.
    c.model.updateDate(local(2026, 5, 5, 8));
    QCOMPARE(*c.model.value(), local(2026, 5, 5, 14, 45));
    // The composite becomes the QObject parent and so deletes the child; the tests must not delete
    // it themselves.
    QCOMPARE(c.date->parent(), &c.model);
}

void DateTimeTest::compositeUpdateTime() {
    Composite c(local(2026, 3, 4, 14, 45));
    QSignalSpy changed(&c.model, &KestrinDateTimeCompositeViewModel::valueChanged);
    // The mirror case: hour and minute come from the argument, its year 1999 and 59 seconds are
    // dropped, and the date stays 4 March. The signal fires once.
    c.model.updateTime(local(1999, 1, 1, 8, 15, 59));
    QCOMPARE(*c.model.value(), local(2026, 3, 4, 8, 15));
    QCOMPARE(changed.count(), 1);
}

void DateTimeTest::timeBeforeDateLandsOnToday() {
    Composite c(std::nullopt);
    // The argument's own date, 1 January, is not used even though the composite has no date yet;
    // the pinned today is.
    c.model.updateTime(local(2026, 1, 1, 8, 15));
    QCOMPARE(*c.model.value(), local(2026, 7, 1, 8, 15));

    // With a date already picked in the date field, the time joins that date.
    Composite withDate(std::nullopt);
    // The date child ranks ahead of today as a fallback, so the result is 9 September and not 1
    // July.
    withDate.date->setValue(local(2026, 9, 9));
    withDate.model.updateTime(local(2026, 1, 1, 8, 15));
    QCOMPARE(*withDate.model.value(), local(2026, 9, 9, 8, 15));
}

void DateTimeTest::dateWithoutTimeTakesTimeField() {
    Composite c(std::nullopt);
    // The 17:20 in the argument is ignored, as an update of the date never supplies a time here.
    c.model.updateDate(local(2026, 5, 5, 17, 20));
    QCOMPARE(*c.model.value(), local(2026, 5, 5)); // no time anywhere: midnight

    Composite withTime(std::nullopt);
    // The time child fills the gap with 18:40, and its placeholder day in 2000 is dropped.
    withTime.time->setValue(local(2000, 1, 1, 18, 40));
    withTime.model.updateDate(local(2026, 5, 5));
    QCOMPARE(*withTime.model.value(), local(2026, 5, 5, 18, 40));

    Composite neither(std::nullopt);
    // An update without a date still produces a value: today for the missing date and midnight for
    // the missing time.
    neither.model.updateDate(std::optional<QDateTime>());
    QCOMPARE(*neither.model.value(), local(2026, 7, 1));
}

void DateTimeTest::compositeEntries() {
    Composite c(local(2026, 3, 4, 10, 30));
    ChatMessageFormData data;
    c.model.writeEntry(&data);
    QCOMPARE(entryAt(data.data(), QStringLiteral("when")).value,
             JSEncodableValue::string(QStringLiteral("2026-03-04T09:30:00.000Z")));

    // The same value under the other definition keeps the local 10:30 and adds the offset, where
    // the default one gave 09:30 with Z.
    Composite zoned(local(2026, 3, 4, 10, 30), QStringLiteral("marvane/dateTimeStringPicker"));
    QCOMPARE(zoned.model.formDataEntries().value(QStringLiteral("when")).value.stringValue(),
             std::optional<QString>(QStringLiteral("2026-03-04T10:30:00+0100")));
    Composite none(std::nullopt);
    QVERIFY(none.model.formDataEntries().isEmpty());
}

void DateTimeTest::qtDateFormats_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");
    // Wednesday 4 March 2026, 14:05:09.250 in the C locale.
    QTest::newRow("slashes") << QStringLiteral("dd/MM/yyyy") << QStringLiteral("04/03/2026");
    QTest::newRow("short year") << QStringLiteral("d.M.yy") << QStringLiteral("4.3.26");
    // A lone y must become a four-digit year, while yy in the row above gives two digits.
    QTest::newRow("single y is the full year") << QStringLiteral("y-MM-dd") << QStringLiteral("2026-03-04");
    QTest::newRow("weekday and am/pm")
        << QStringLiteral("EEE, MMM d h:mm a") << QStringLiteral("Wed, Mar 4 2:05 PM");
    QTest::newRow("full weekday") << QStringLiteral("EEEE") << QStringLiteral("Wednesday");
    QTest::newRow("hours and fractions") << QStringLiteral("HH:mm:ss.SSS") << QStringLiteral("14:05:09.250");
    // Quoted parts must pass through untouched, or the letters in 'at' and 'h' would be read as
    // date fields.
    QTest::newRow("quoted text stays")
        << QStringLiteral("'Due' d MMMM 'at' HH'h'") << QStringLiteral("Due 4 March at 14h");
    // Two quotes in a row stand for one apostrophe and do not open quoted text, so yy after them
    // is still a year.
    QTest::newRow("escaped quote") << QStringLiteral("d MMM ''yy") << QStringLiteral("4 Mar '26");
    // The fields for era and week vanish, but the spaces before them remain, hence the two
    // trailing spaces.
    QTest::newRow("era and week left out") << QStringLiteral("yyyy G w") << QStringLiteral("2026  ");
}

void DateTimeTest::qtDateFormats() {
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    const QDateTime date(QDate(2026, 3, 4), QTime(14, 5, 9, 250), kZone);
    // The C locale is passed explicitly, which fixes the English day and month names used in the
    // rows.
    QCOMPARE(QLocale::c().toString(date, qtDateFormat(pattern)), shown);
}

// The guiless main runs without a display. The moc file is included after it because a class with
// Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(DateTimeTest)
#include "tst_datetime.moc"
