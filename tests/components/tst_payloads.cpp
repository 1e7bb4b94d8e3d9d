#include "components/ComponentPayloads.h"

#include <QTest>

using namespace Orivex;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
QVariantMap record() {
    return {
        {s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}}},
        {s("id"), s("001")},
        {s("data"), QVariantMap{{s("Name"), QVariantMap{{s("value"), s("Acme")}}}, {s("Phone"), s("555")}}}};
}
} // namespace

class PayloadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordPayloadUnwrapped();
    void nestedRecordUnwrapped();
    void otherValuesUntouched();
    void deepNestingBounded();
};

void PayloadsTest::recordPayloadUnwrapped() {
    const QVariantMap converted = deepConvertStringAnyDictionary(record());
    const QVariantMap data = converted.value(s("data")).toMap();
    QCOMPARE(data.value(s("Name")).toString(), s("Acme"));
    // An entry that is no {"value": x} map is left out of the unwrapped data.
    QVERIFY(!data.contains(s("Phone")));
    QCOMPARE(converted.value(s("id")).toString(), s("001"));
}

void PayloadsTest::nestedRecordUnwrapped() {
    const QVariantMap converted =
        deepConvertStringAnyDictionary({{s("outer"), QVariantMap{{s("inner"), record()}}}, {s("n"), 1}});
    QCOMPARE(converted.value(s("outer"))
                 .toMap()
                 .value(s("inner"))
                 .toMap()
                 .value(s("data"))
                 .toMap()
                 .value(s("Name")),
             QVariant(s("Acme")));
    QCOMPARE(converted.value(s("n")).toInt(), 1);
}

void PayloadsTest::otherValuesUntouched() {
    const QVariantList list{record()};
    const QVariantMap input{{s("list"), list}, {s("value"), QVariantMap{{s("value"), 3}}}};
    const QVariantMap converted = deepConvertStringAnyDictionary(input);
    // List elements are not visited; a map that is no record stays as it is.
    QCOMPARE(converted.value(s("list")).toList(), list);
    QCOMPARE(converted.value(s("value")).toMap().value(s("value")).toInt(), 3);
}

void PayloadsTest::deepNestingBounded() {
    QVariantMap deep{{s("leaf"), 1}};
    for (int i = 0; i < 5000; ++i)
        deep = QVariantMap{{s("x"), deep}};
    const QVariantMap converted = deepConvertStringAnyDictionary(deep);
    QVERIFY(converted.contains(s("x")));
}

QTEST_GUILESS_MAIN(PayloadsTest)
#include "tst_payloads.moc"
