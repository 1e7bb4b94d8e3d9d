#pragma once

#include "forms/ChatMessageFormData.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// --- wire formats ------------------------------------------------------------
//
// The answer text of a date or time component, by component id. These are
// wire formats: they are written and read with the C locale and the Gregorian
// calendar whatever the user's locale, in `zone` (the device's zone unless a
// caller passes another):
//   "marvane/datePicker"           yyyy-MM-dd                    2026-03-04
//   "marvane/timePicker"           HH:mm:ss.zzz + literal "Z"    09:30:00.000Z  (local time, not UTC)
//   "marvane/dateTimePicker"       ISO 8601 in UTC, milliseconds 2026-03-04T09:30:00.000Z
//   "marvane/dateTimeStringPicker" yyyy-MM-ddTHH:mm:ss±hhmm      2026-03-04T09:30:00+0100
// Any other id formats to the empty text and parses to nothing.
QString formatPickerDate(const QString& definition, const QDateTime& date,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());
// Reads a text of the format above. A time-only text lands on 2000-01-01; the
// UTC date-time reads only texts with fractional seconds (a "Z" or an offset).
std::optional<QDateTime> parsePickerDate(const QString& definition, const QString& text,
                                         const QTimeZone& zone = QTimeZone::systemTimeZone());

// ISO 8601 internet date-time in UTC to the second: 2026-03-04T09:30:00Z.
QString internetDateTimeText(const QDateTime& date);
// Reads an internet date-time with seconds and a zone ("Z" or an offset), no
// fractional seconds.
std::optional<QDateTime> parseInternetDateTime(const QString& text);

// Display texts in `locale`: the long date without the weekday ("March 4,
// 2026"), the medium date ("Mar 4, 2026").
QString longDateText(const QDate& date, const QLocale& locale);
QString mediumDateText(const QDate& date, const QLocale& locale);
// A date pattern as the service writes it (letters of the Unicode date field
// symbols, such as "EEE, d MMM yyyy h:mm a") as a QLocale::toString format.
// Quoted text stays literal; fields Qt cannot show (era, quarter, week) are
// left out.
QString qtDateFormat(const QString& pattern);
// The locale's short time without seconds ("9:30 AM", "09:30").
QString shortTimeText(const QTime& time, const QLocale& locale);

// --- one date or time field ------------------------------------------------------

// The model of one date or time input: the chosen instant (an invalid
// QDateTime while nothing is chosen) and its display text.
class KestrinDateTimeModalViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its input type")
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(bool hasLabel READ hasLabel CONSTANT)
    Q_PROPERTY(QDateTime value READ qmlValue WRITE setQmlValue NOTIFY valueChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY valueChanged)
    Q_PROPERTY(InputType inputType READ inputType CONSTANT)
    Q_PROPERTY(QString formattedValue READ formattedValue NOTIFY valueChanged)

public:
    enum class InputType { Date, Time };
    Q_ENUM(InputType)

    KestrinDateTimeModalViewModel(std::optional<QString> label, std::optional<QDateTime> value,
                                  InputType inputType, QTimeZone timeZone = QTimeZone::systemTimeZone(),
                                  QObject* parent = nullptr);

    const std::optional<QString>& label() const { return m_label; }
    QString labelText() const { return m_label.value_or(QString()); }
    bool hasLabel() const { return m_label.has_value(); }
    const std::optional<QDateTime>& value() const { return m_value; }
    // Announces every assignment.
    void setValue(std::optional<QDateTime> value);
    bool hasValue() const { return m_value.has_value(); }
    InputType inputType() const { return m_inputType; }
    const QTimeZone& timeZone() const { return m_timeZone; }
    // Long date (date input) or short time (time input) in the system locale
    // and `timeZone`; empty without a value.
    QString formattedValue() const;
    QString formattedValue(const QLocale& locale) const;

    QDateTime qmlValue() const { return m_value.value_or(QDateTime()); }
    void setQmlValue(const QDateTime& value);
    // QML: the date a picker starts from: the value, else now.
    Q_INVOKABLE QDateTime pendingStart() const;
    Q_INVOKABLE void clearValue() { setValue(std::nullopt); }
    // QML: confirms a picked date (date input) or hour and minute (time
    // input) given as parts, in `timeZone`. For a time input the date part of
    // the current value is kept (today when there is none).
    Q_INVOKABLE void confirmDate(int year, int month, int day);
    Q_INVOKABLE void confirmTime(int hour, int minute);

Q_SIGNALS:
    void valueChanged();

private:
    std::optional<QString> m_label;
    std::optional<QDateTime> m_value;
    InputType m_inputType;
    QTimeZone m_timeZone;
};

// A date or time component of a reply: also knows the answer's key, record
// type and property and the component id that selects the answer format.
class OrivexDateTimeModalViewModel : public Orivex::KestrinDateTimeModalViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")

public:
    using KestrinDateTimeModalViewModel::KestrinDateTimeModalViewModel;

    std::optional<QString> name;
    std::optional<QString> esType;
    std::optional<QString> esProperty;
    std::optional<QString> definition;

    // One entry (key `name`, the value formatted by `definition` in
    // `timeZone`, the device's zone as the view provider builds it) when name,
    // record type, component id and value are all present; else empty.
    FormDataEntries formDataEntries() const;
    // QML: merges formDataEntries() into the form data.
    Q_INVOKABLE void writeEntry(Orivex::ChatMessageFormData* formData) const;
    // QML: from now on every change of the value is written into `formData`
    // (the message's answers; null: none), whatever view shows this model,
    // if any (a picker that outlived the field that opened it).
    Q_INVOKABLE void answerInto(Orivex::ChatMessageFormData* formData);

private:
    QPointer<ChatMessageFormData> m_answers;
    QMetaObject::Connection m_answering;
};

// A date-time component: one date field and one time field combined into one
// instant in `timeZone`. A value chosen in either field is merged into the
// combined value (updateDate(), updateTime()) as it changes.
class KestrinDateTimeCompositeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")
    Q_PROPERTY(QDateTime value READ qmlValue NOTIFY valueChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY valueChanged)
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(Orivex::KestrinDateTimeModalViewModel* dateViewModel READ dateViewModel CONSTANT)
    Q_PROPERTY(Orivex::KestrinDateTimeModalViewModel* timeViewModel READ timeViewModel CONSTANT)

public:
    using ValueChangedHandler = std::function<void(const std::optional<QDateTime>&)>;

    // Takes ownership of the two field models.
    KestrinDateTimeCompositeViewModel(std::optional<QDateTime> value, std::optional<QString> label,
                                      QTimeZone timeZone, KestrinDateTimeModalViewModel* dateViewModel,
                                      KestrinDateTimeModalViewModel* timeViewModel,
                                      std::optional<QString> name, std::optional<QString> esType,
                                      std::optional<QString> esProperty, std::optional<QString> definition,
                                      ValueChangedHandler onValueChanged = {}, QObject* parent = nullptr);

    const std::optional<QDateTime>& value() const { return m_value; }
    bool hasValue() const { return m_value.has_value(); }
    QDateTime qmlValue() const { return m_value.value_or(QDateTime()); }
    QString labelText() const { return m_label.value_or(QString()); }
    const QTimeZone& timeZone() const { return m_timeZone; }
    KestrinDateTimeModalViewModel* dateViewModel() const { return m_dateViewModel; }
    KestrinDateTimeModalViewModel* timeViewModel() const { return m_timeViewModel; }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<QString>& definition() const { return m_definition; }
    const ValueChangedHandler& onValueChanged() const { return m_onValueChanged; }

    FormDataEntries formDataEntries() const;

    // Replace the date (day, month, year) or the time (hour, minute) of the
    // value; seconds are dropped. The other half comes from the current value,
    // else from the other field's value, else (for the date) from today and
    // (for the time) midnight, so a time picked before any date lands on
    // today rather than on year 1.
    Q_INVOKABLE void updateDate(const QDateTime& date);
    Q_INVOKABLE void updateTime(const QDateTime& time);
    // Takes a whole value as it is (an answer carried over from a model of
    // the same component).
    void setValue(std::optional<QDateTime> value);
    void updateDate(const std::optional<QDateTime>& date);
    void updateTime(const std::optional<QDateTime>& time);

    // QML: merges formDataEntries() into the form data, then tells
    // onValueChanged.
    Q_INVOKABLE void writeEntry(Orivex::ChatMessageFormData* formData) const;
    // QML: from now on every change of the value is written (writeEntry)
    // into `formData` (null: none), whatever view shows this model, if any.
    Q_INVOKABLE void answerInto(Orivex::ChatMessageFormData* formData);

    // Overrides "today" for tests.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

Q_SIGNALS:
    void valueChanged();

private:
    void combine(std::optional<QDate> date, std::optional<QTime> time);

    std::optional<QDateTime> m_value;
    std::optional<QString> m_label;
    QTimeZone m_timeZone;
    KestrinDateTimeModalViewModel* m_dateViewModel;
    KestrinDateTimeModalViewModel* m_timeViewModel;
    std::optional<QString> m_name;
    std::optional<QString> m_esType;
    std::optional<QString> m_esProperty;
    std::optional<QString> m_definition;
    ValueChangedHandler m_onValueChanged;
    std::function<QDate()> m_today;
    QPointer<ChatMessageFormData> m_answers;
    QMetaObject::Connection m_answering;
};

} // namespace Orivex
