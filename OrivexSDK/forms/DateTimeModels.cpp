/*
 * Converts instants to and from the picker wire formats, formats them for display in a locale, and
 * holds the state of the date, time and combined pickers. A confirmed date or time goes through
 * setValue, whose valueChanged drives the rest: the combined model listens to its two child models
 * and joins their parts into one value, and after answerInto a change is also written to the form
 * data as wire text. Wire texts use plain digits whatever the locale, and clock parts are taken in
 * the model's time zone. qtDateFormat stands apart and translates Unicode-style date patterns into
 * Qt's.
 */
#include "forms/DateTimeModels.h"

#include <QCalendar>
#include <QRegularExpression>

namespace Orivex {

using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

namespace {

// formatPickerDate and parsePickerDate both choose their format by these names. A new picker needs
// a branch in each, as an unknown definition formats to an empty text and parses to nothing.
const QLatin1String kDatePicker("marvane/datePicker");
const QLatin1String kTimePicker("marvane/timePicker");
const QLatin1String kDateTimePicker("marvane/dateTimePicker");
const QLatin1String kDateTimeStringPicker("marvane/dateTimeStringPicker");

// Pads to two digits, 7 to "07". The plain %1 place marker keeps ASCII digits in any locale.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Gregorian, C-locale digits: the parts of `date` as the wire formats write
// them.
QString dateText(const QDate& date) {
    // The year is padded to four digits, so the year 800 is written as "0800".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(date.month()), twoDigits(date.day()));
}

QString timeText(const QTime& time, bool milliseconds) {
    QString text = twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':') +
                   twoDigits(time.second());
    // Without the flag the milliseconds are cut off, not rounded.
    if (milliseconds)
        text += QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

// For example -5400 seconds are 90 minutes and give "-0130", or "-01:30" with the colon. The sign
// is taken before abs, so -1800 keeps its minus as "-0030".
QString offsetText(int offsetSeconds, bool colon) {
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = std::abs(offsetSeconds) / 60;
    return sign + twoDigits(minutes / 60) + (colon ? QStringLiteral(":") : QString()) +
           twoDigits(minutes % 60);
}

// Returns seconds east of UTC: "+05:30" is 330 minutes, so 19800. The colon is optional, which
// lets it read both forms that offsetText writes.
std::optional<int> parseOffset(const QString& text) {
    if (text == QLatin1String("Z"))
        return 0;
    static const QRegularExpression pattern(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

std::optional<QDateTime> localDateTime(const QDate& date, const QTime& time, const QTimeZone& zone) {
    // Rejects dates such as 30 February, which the patterns let through because they check digits,
    // not ranges.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime result(date, time, zone);
    // A valid date and time can still give an invalid result, for instance with an invalid zone.
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> offsetDateTime(const QDate& date, const QTime& time, int offsetSeconds) {
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Only the instant is kept: 14:00 at +02:00 becomes 12:00 UTC, and the original offset is
    // lost.
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

// The instant of a matched date-time text: year, month, day, hours, minutes
// and seconds in groups 1 to 6, the zone ("Z" or an offset) in `offsetGroup`.
std::optional<QDateTime> matchedDateTime(const QRegularExpressionMatch& m, int offsetGroup, int msec = 0) {
    const std::optional<int> offset = parseOffset(m.captured(offsetGroup));
    if (!offset)
        return std::nullopt;
    // Out-of-range parts make the QDate or QTime invalid, and offsetDateTime then returns nothing.
    // A seconds value of 60 is refused this way.
    return offsetDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                          QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec),
                          *offset);
}

// Removes the weekday (with its separator) from a locale's date pattern.
QString withoutWeekday(QString pattern) {
    // The separator may follow or precede the weekday: "dddd, MMMM d, yyyy" becomes "MMMM d,
    // yyyy", and "d MMMM yyyy, dddd" becomes "d MMMM yyyy". A day field of one or two letters does
    // not match.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*|[,\\s]*d{4}"));
    pattern.remove(weekday);
    return pattern.trimmed();
}

} // namespace

// Take 23:30 UTC on 5 March 2024 with a zone at +02:00. The date-time picker writes
// "2024-03-05T23:30:00.000Z", the date picker "2024-03-06", and the string picker
// "2024-03-06T01:30:00+0200".
QString formatPickerDate(const QString& definition, const QDateTime& date, const QTimeZone& zone) {
    if (!date.isValid())
        return {};
    if (definition == kDateTimePicker) {
        const QDateTime utc = date.toUTC();
        return dateText(utc.date()) + QLatin1Char('T') + timeText(utc.time(), true) + QLatin1Char('Z');
    }
    const QDateTime local = date.toTimeZone(zone);
    if (definition == kDatePicker)
        return dateText(local.date());
    // The Z is a fixed suffix here and the clock time is that of `zone`. parsePickerDate reads it
    // back in `zone` too, so both calls need the same zone.
    if (definition == kTimePicker)
        return timeText(local.time(), true) + QLatin1Char('Z');
    if (definition == kDateTimeStringPicker)
        return dateText(local.date()) + QLatin1Char('T') + timeText(local.time(), false) +
               offsetText(local.offsetFromUtc(), false);
    return {};
}

std::optional<QDateTime> parsePickerDate(const QString& definition, const QString& text,
                                         const QTimeZone& zone) {
    if (definition == kDatePicker) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-(\\d{2})-(\\d{2})$"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        // A plain date stands for midnight in `zone`; reading it back in another zone can give the
        // neighbouring day.
        return localDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                             QTime(0, 0), zone);
    }
    if (definition == kTimePicker) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})Z$"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        // The text has no date, so a fixed day carries the time. Only the time of day of the
        // result has meaning.
        return localDateTime(
            QDate(2000, 1, 1),
            QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()),
            zone);
    }
    if (definition == kDateTimePicker) {
        static const QRegularExpression pattern(QStringLiteral(
            "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{1,9})(Z|[+-]\\d{2}:?\\d{2})$"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        // The fraction is cut or filled to three digits before it is read as milliseconds: "5"
        // becomes "500" and "123456789" becomes "123". Without the filling, .5 would count as 5
        // ms.
        return matchedDateTime(m, 8, m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt());
    }
    // The same text as an internet date-time.
    if (definition == kDateTimeStringPicker)
        return parseInternetDateTime(text);
    return std::nullopt;
}

// Gives whole seconds in UTC, ending in Z; an invalid date gives an empty text.
QString internetDateTimeText(const QDateTime& date) {
    if (!date.isValid())
        return {};
    const QDateTime utc = date.toUTC();
    return dateText(utc.date()) + QLatin1Char('T') + timeText(utc.time(), false) + QLatin1Char('Z');
}

// A fraction of a second is not accepted, whereas the date-time picker's pattern requires one, so
// neither parser reads the other's texts.
std::optional<QDateTime> parseInternetDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-]\\d{2}:?\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return matchedDateTime(m, 7);
}

// Uses the locale's own order and month names; only the weekday is taken out of its long format.
QString longDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, withoutWeekday(locale.dateFormat(QLocale::LongFormat)));
}

QString mediumDateText(const QDate& date, const QLocale& locale) {
    QString pattern = withoutWeekday(locale.dateFormat(QLocale::LongFormat));
    // Shortens the month name and keeps the rest of the long layout, so US English shows "Mar 5,
    // 2024".
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, pattern);
}

QString shortTimeText(const QTime& time, const QLocale& locale) {
    // The separator goes together with the seconds, so "HH:mm:ss" becomes "HH:mm" with no colon
    // left over.
    static const QRegularExpression seconds(QStringLiteral("[:.]s{1,2}"));
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return locale.toString(time, pattern);
}

// --- KestrinDateTimeModalViewModel ------------------------------------------

KestrinDateTimeModalViewModel::KestrinDateTimeModalViewModel(std::optional<QString> label,
                                                             std::optional<QDateTime> value,
                                                             InputType inputType, QTimeZone timeZone,
                                                             QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_value(std::move(value))
    , m_inputType(inputType)
    , m_timeZone(std::move(timeZone)) {
    // Keeps the rule that a present m_value is valid, so the other methods test only for presence.
    // setValue does the same.
    if (m_value && !m_value->isValid())
        m_value.reset();
}

void KestrinDateTimeModalViewModel::setValue(std::optional<QDateTime> value) {
    if (value && !value->isValid())
        value.reset();
    m_value = std::move(value);
    // Sent even when the value is unchanged, so confirming the same date again writes the answer
    // again once answerInto has been called.
    Q_EMIT valueChanged();
}

// QML has no optional, so an invalid date stands for "no value".
void KestrinDateTimeModalViewModel::setQmlValue(const QDateTime& value) {
    setValue(value.isValid() ? std::optional<QDateTime>(value) : std::nullopt);
}

QString KestrinDateTimeModalViewModel::formattedValue() const {
    return formattedValue(QLocale::system());
}

QString KestrinDateTimeModalViewModel::formattedValue(const QLocale& locale) const {
    if (!m_value)
        return {};
    // The conversion comes before the date or time is taken, because the calendar day of an
    // instant depends on the zone.
    const QDateTime shown = m_value->toTimeZone(m_timeZone);
    if (m_inputType == InputType::Date)
        return longDateText(shown.date(), locale);
    return shortTimeText(shown.time(), locale);
}

// Without a value the picker starts at the current moment. That moment is not stored, so the model
// stays empty until something is confirmed.
QDateTime KestrinDateTimeModalViewModel::pendingStart() const {
    return m_value.value_or(QDateTime::currentDateTime()).toTimeZone(m_timeZone);
}

// Replaces the day and keeps the time: 5 March 14:30 confirmed with 9 March gives 9 March 14:30.
// The month counts from 1, as in QDate and unlike a JavaScript Date. An impossible date clears the
// value.
void KestrinDateTimeModalViewModel::confirmDate(int year, int month, int day) {
    const QTime time = m_value ? m_value->toTimeZone(m_timeZone).time() : QTime(0, 0);
    setValue(localDateTime(QDate(year, month, day), time, m_timeZone));
}

void KestrinDateTimeModalViewModel::confirmTime(int hour, int minute) {
    // Without a value the day is today in m_timeZone, which can differ from the day on the
    // device's clock.
    const QDate date = m_value ? m_value->toTimeZone(m_timeZone).date()
                               : QDateTime::currentDateTime().toTimeZone(m_timeZone).date();
    setValue(localDateTime(date, QTime(hour, minute), m_timeZone));
}

// --- OrivexDateTimeModalViewModel -------------------------------------------

namespace {

FormDataEntries dateEntries(const std::optional<QString>& name, const std::optional<QString>& esType,
                            const std::optional<QString>& esProperty,
                            const std::optional<QString>& definition, const std::optional<QDateTime>& value,
                            const QTimeZone& zone) {
    // The property may be absent, but the other four are needed. A cleared picker therefore yields
    // no entry rather than an empty answer.
    if (!name || !esType || !definition || !value)
        return {};
    const QString text = formatPickerDate(*definition, *value, zone);
    return {{*name, SourceTypeMessage(*esType, esProperty, JSEncodableValue::string(text))}};
}

} // namespace

FormDataEntries OrivexDateTimeModalViewModel::formDataEntries() const {
    return dateEntries(name, esType, esProperty, definition, value(), timeZone());
}

void OrivexDateTimeModalViewModel::writeEntry(ChatMessageFormData* formData) const {
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries()));
}

// The value already held is not written here; writing starts with the next valueChanged.
void OrivexDateTimeModalViewModel::answerInto(ChatMessageFormData* formData) {
    m_answers = formData;
    // Connects once. A later call only swaps the target, since a second connection would write
    // each change twice. Passing null stops the writing, because writeEntry ignores a null target.
    if (!m_answering)
        m_answering = connect(this, &KestrinDateTimeModalViewModel::valueChanged, this,
                              [this] { writeEntry(m_answers); });
}

// --- KestrinDateTimeCompositeViewModel --------------------------------------

KestrinDateTimeCompositeViewModel::KestrinDateTimeCompositeViewModel(
    std::optional<QDateTime> value, std::optional<QString> label, QTimeZone timeZone,
    KestrinDateTimeModalViewModel* dateViewModel, KestrinDateTimeModalViewModel* timeViewModel,
    std::optional<QString> name, std::optional<QString> esType, std::optional<QString> esProperty,
    std::optional<QString> definition, ValueChangedHandler onValueChanged, QObject* parent)
    : QObject(parent)
    , m_value(std::move(value))
    , m_label(std::move(label))
    , m_timeZone(std::move(timeZone))
    , m_dateViewModel(dateViewModel)
    , m_timeViewModel(timeViewModel)
    , m_name(std::move(name))
    , m_esType(std::move(esType))
    , m_esProperty(std::move(esProperty))
    , m_definition(std::move(definition))
    , m_onValueChanged(std::move(onValueChanged)) {
    if (m_value && !m_value->isValid())
        m_value.reset();
    if (m_dateViewModel) {
        // The composite takes ownership of the child models, so they are deleted with it.
        m_dateViewModel->setParent(this);
        // Changes flow one way, from child to composite. Nothing here writes back into the
        // children, so no signal loop arises.
        connect(m_dateViewModel, &KestrinDateTimeModalViewModel::valueChanged, this,
                [this] { updateDate(m_dateViewModel->value()); });
    }
    if (m_timeViewModel) {
        m_timeViewModel->setParent(this);
        connect(m_timeViewModel, &KestrinDateTimeModalViewModel::valueChanged, this,
                [this] { updateTime(m_timeViewModel->value()); });
    }
}

FormDataEntries KestrinDateTimeCompositeViewModel::formDataEntries() const {
    return dateEntries(m_name, m_esType, m_esProperty, m_definition, m_value, m_timeZone);
}

// For callers without optionals: an invalid date-time counts as no date, and likewise no time in
// updateTime.
void KestrinDateTimeCompositeViewModel::updateDate(const QDateTime& date) {
    updateDate(date.isValid() ? std::optional<QDateTime>(date) : std::nullopt);
}

void KestrinDateTimeCompositeViewModel::updateTime(const QDateTime& time) {
    updateTime(time.isValid() ? std::optional<QDateTime>(time) : std::nullopt);
}

void KestrinDateTimeCompositeViewModel::updateDate(const std::optional<QDateTime>& date) {
    std::optional<QTime> time;
    // The time comes from the combined value first, then from the time picker. With neither,
    // combine uses midnight.
    if (m_value)
        time = m_value->toTimeZone(m_timeZone).time();
    else if (m_timeViewModel && m_timeViewModel->value())
        time = m_timeViewModel->value()->toTimeZone(m_timeZone).time();
    // A cleared date does not clear the value: combine puts today in its place and keeps the time.
    combine(date ? std::optional<QDate>(date->toTimeZone(m_timeZone).date()) : std::nullopt, time);
}

void KestrinDateTimeCompositeViewModel::updateTime(const std::optional<QDateTime>& time) {
    std::optional<QDate> date;
    // The mirror of updateDate: the day is kept and the new time is set on it. With 5 March 14:30
    // held, a time of 09:15 gives 5 March 09:15, and a cleared time gives 00:00.
    if (m_value)
        date = m_value->toTimeZone(m_timeZone).date();
    else if (m_dateViewModel && m_dateViewModel->value())
        date = m_dateViewModel->value()->toTimeZone(m_timeZone).date();
    combine(date, time ? std::optional<QTime>(time->toTimeZone(m_timeZone).time()) : std::nullopt);
}

void KestrinDateTimeCompositeViewModel::setValue(std::optional<QDateTime> value) {
    // QDateTime compares instants, so the same moment expressed in another zone counts as
    // unchanged and is not announced.
    if (value == m_value)
        return;
    m_value = std::move(value);
    Q_EMIT valueChanged();
}

void KestrinDateTimeCompositeViewModel::combine(std::optional<QDate> date, std::optional<QTime> time) {
    // m_today, when set, supplies the day in place of the clock.
    if (!date)
        date = m_today ? m_today() : QDateTime::currentDateTime().toTimeZone(m_timeZone).date();
    // Seconds and milliseconds are dropped, so 14:30:45 is stored as 14:30:00.
    const QTime hourMinute = time ? QTime(time->hour(), time->minute()) : QTime(0, 0);
    m_value = localDateTime(*date, hourMinute, m_timeZone);
    // Unlike setValue, this signals even when the result equals the old value.
    Q_EMIT valueChanged();
}

void KestrinDateTimeCompositeViewModel::writeEntry(ChatMessageFormData* formData) const {
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries()));
    // The handler runs with or without form data, and receives an empty optional when there is no
    // value.
    if (m_onValueChanged)
        m_onValueChanged(m_value);
}

void KestrinDateTimeCompositeViewModel::answerInto(ChatMessageFormData* formData) {
    m_answers = formData;
    // As in the single picker, one connection serves later calls, which only replace the target.
    if (!m_answering)
        m_answering = connect(this, &KestrinDateTimeCompositeViewModel::valueChanged, this,
                              [this] { writeEntry(m_answers); });
}

// Walks the pattern in runs of equal letters and maps each run to a Qt field. For example "EEEE, d
// MMMM y 'at' h:mm a" becomes "dddd, d MMMM yyyy 'at' h:mm AP".
QString qtDateFormat(const QString& pattern) {
    QString result;
    // Letters Qt reads as fields are quoted when they must stay literal.
    auto literal = [&result](const QString& text) {
        // An empty literal would be written as two quotes, which Qt shows as a quote character.
        if (text.isEmpty())
            return;
        // Quotes inside the text are doubled again, so the literal o'clock is written as
        // 'o''clock'.
        result += QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                  QLatin1Char('\'');
    };
    qsizetype i = 0;
    const qsizetype size = pattern.size();
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // '' is a quote; 'text' is literal text ('' inside it a quote).
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                result += QStringLiteral("''");
                i += 2;
                continue;
            }
            QString text;
            ++i;
            // Collects up to the closing quote. If there is none, the rest of the pattern is
            // literal text.
            while (i < size) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += pattern.at(i++);
            }
            literal(text);
            continue;
        }
        // Letters outside ASCII, such as the CJK sign for year, are text and get quoted. Digits,
        // spaces and punctuation are copied as they are.
        if (!c.isLetter() || c.unicode() > 0x7f) {
            if (c.isLetter())
                literal(QString(c));
            else
                result += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        while (i + count < size && pattern.at(i + count) == c)
            ++count;
        i += count;
        switch (c.toLatin1()) {
        case 'y':
        case 'u':
        case 'Y':
            // Qt has two year widths, so "y" and "yyy" also become the four-digit field.
            result += count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
            // Five letters ask for a one-letter month name, which Qt lacks, so the short name is
            // used.
            result += count >= 5 ? QStringLiteral("MMM") : QString(count, QLatin1Char('M'));
            break;
        case 'd':
            result += count >= 2 ? QStringLiteral("dd") : QStringLiteral("d");
            break;
        case 'E':
        case 'e':
        case 'c':
            if ((c == QLatin1Char('e') || c == QLatin1Char('c')) && count <= 2)
                break; // the weekday as a number
            // Four letters give the full weekday name. Other lengths, including the narrow
            // five-letter form, give the short one.
            result += count == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'a':
        case 'b':
        case 'B':
            result += QStringLiteral("AP");
            break;
        case 'h':
        case 'K':
            // Qt counts h from 1 to 12 only when the format also has an AM/PM field; otherwise h
            // runs from 0 to 23.
            result += count >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
            break;
        case 'H':
        case 'k':
            result += count >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
            break;
        case 'm':
            result += count >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            break;
        case 's':
            result += count >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case 'S':
            // "zzz" keeps the leading zeros of the milliseconds, while "z" leaves them out.
            result += count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case 'z':
        case 'Z':
        case 'O':
        case 'v':
        case 'V':
        case 'X':
        case 'x':
            // The zone styles all become Qt's single zone field, whatever their length.
            result += QLatin1Char('t');
            break;
        default:
            // The letters are dropped but the separators around them stay: "G y" becomes " yyyy"
            // with a leading space.
            break; // era, quarter, week, day of year and the like
        }
    }
    return result;
}

} // namespace Orivex
