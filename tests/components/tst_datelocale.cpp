#include "forms/ChatMessageFormData.h"
#include "forms/DateTimeModels.h"
#include "forms/OrivexFormsFactory.h"

#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace Orivex;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QVariantMap pickerComponent(const QString& definition, const QVariantMap& extra = {}) {
    QVariantMap properties{{s("name"), s("when")},
                           {s("esType"), s("Event")},
                           {s("property"), s("Start")},
                           {s("label"), s("When")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        properties.insert(it.key(), it.value());
    return {{s("id"), s("c1")}, {s("definition"), definition}, {s("properties"), properties}};
}

// The one answer text the form data holds.
QString writtenText(const ChatMessageFormData& formData) {
    const auto messages = formData.sourceTypeMessages();
    if (messages.size() != 1)
        return s("<%1 entries>").arg(messages.size());
    return messages.first().value.value().toString();
}

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

// The date and time pickers of a reply write their answers in fixed wire
// formats whatever the user's locale: digits, calendar and separators never
// follow an Arabic, Persian or Thai default locale, and a stored answer reads
// back under that locale too.
class DateLocaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickerWritesWireForm_data();
    void pickerWritesWireForm();
    void repliedAnswerReadsBack_data();
    void repliedAnswerReadsBack();
};

void DateLocaleTest::pickerWritesWireForm_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("expected");
    const QDateTime picked(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::systemTimeZone());
    const QString utc = picked.toUTC().toString(s("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(picked);
    const QString zoned = s("2026-03-04T09:30:00%1%2%3")
                              .arg(offset < 0 ? s("-") : s("+"))
                              .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                              .arg((qAbs(offset) % 3600) / 60, 2, 10, QLatin1Char('0'));
    for (const char* locale : {"ar_EG", "fa_IR", "th_TH"}) {
        const QString l = QString::fromLatin1(locale);
        QTest::newRow(qPrintable(l + s(" date-time"))) << l << s("marvane/dateTimePicker") << utc;
        QTest::newRow(qPrintable(l + s(" zoned date-time")))
            << l << s("marvane/dateTimeStringPicker") << zoned;
    }
}

void DateLocaleTest::pickerWritesWireForm() {
    QFETCH(QString, locale);
    QFETCH(QString, definition);
    QFETCH(QString, expected);
    LocaleScope scope{QLocale(locale)};
    QVERIFY(QLocale().toString(7) != s("7") || locale == s("th_TH")); // the locale is really in force

    OrivexFormsFactory factory(nullptr);
    std::unique_ptr<QObject> model(factory.inputModelForComponent(pickerComponent(definition)));
    auto* picker = qobject_cast<KestrinDateTimeCompositeViewModel*>(model.get());
    QVERIFY(picker);
    ChatMessageFormData formData(QVariantMap(), false);

    // What the picker view does: the user confirms a date and a time in the
    // two fields; each change is merged into the composite value and written.
    picker->dateViewModel()->confirmDate(2026, 3, 4);
    picker->updateDate(picker->dateViewModel()->qmlValue());
    picker->timeViewModel()->confirmTime(9, 30);
    picker->updateTime(picker->timeViewModel()->qmlValue());
    picker->writeEntry(&formData);

    const QString written = writtenText(formData);
    QCOMPARE(written, expected);
    for (const QChar c : written)
        QVERIFY2(c.unicode() < 0x80, qPrintable(s("non-ASCII character in ") + written));
}

void DateLocaleTest::repliedAnswerReadsBack_data() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"ar_EG", "fa_IR", "th_TH"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void DateLocaleTest::repliedAnswerReadsBack() {
    QFETCH(QString, locale);
    LocaleScope scope{QLocale(locale)};
    const QVariantMap component = pickerComponent(
        s("marvane/dateTimePicker"),
        {{s("replied"), QVariantList{QVariantMap{{s("type"), s("Event")},
                                                 {s("property"), s("Start")},
                                                 {s("value"), s("2026-03-04T09:30:00.000Z")}}}}});
    OrivexFormsFactory factory(nullptr);
    std::unique_ptr<QObject> model(factory.inputModelForComponent(component));
    auto* picker = qobject_cast<KestrinDateTimeCompositeViewModel*>(model.get());
    QVERIFY(picker);
    QCOMPARE(picker->qmlValue().toUTC(), QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc()));
}

QTEST_GUILESS_MAIN(DateLocaleTest)
#include "tst_datelocale.moc"
