#include "engine/IncrementalJSON.h"
#include "typemapping/TypeMapper.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Orivex::IncrementalJSON;
using Orivex::TypeMapper;
using OrivexService::JSEncodableValue;

namespace {

// Records with nested objects and lists, escapes and non-ASCII text.
QString recordList(int records, bool wrapped) {
    QString json = wrapped ? uR"({"type":"list","records":[)"_s : u"["_s;
    for (int i = 0; i < records; ++i) {
        if (i > 0)
            json += u',';
        json +=
            uR"({"id":"r%1","fields":{"Name":"Café \"%1\" \u00e9","Amount":%2,"Tags":["a","b",{"k":%1}]},)"
            uR"("rows":[[1,2],[{"x":null}]],"flag":%3})"_s.arg(i)
                .arg(i * 1.5)
                .arg(i % 2 ? u"true"_s : u"false"_s);
    }
    return json + (wrapped ? u"],\"done\":true}"_s : u"]"_s);
}

} // namespace

class TestStreamedMapping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPrefixMapsLikeTheWholeValue_data();
    void everyPrefixMapsLikeTheWholeValue();
};

void TestStreamedMapping::everyPrefixMapsLikeTheWholeValue_data() {
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<int>("chunkSize");
    for (const bool wrapped : {true, false}) {
        for (const int chunkSize : {1, 5, 37})
            QTest::addRow("%s, chunks of %d", wrapped ? "object" : "array", chunkSize)
                << wrapped << chunkSize;
    }
}

// At every prefix of a streamed record list, the mapper's property values of
// the reader's answer equal those converted from scratch; complete records are
// converted once and shared by the answers that follow.
void TestStreamedMapping::everyPrefixMapsLikeTheWholeValue() {
    QFETCH(bool, wrapped);
    QFETCH(int, chunkSize);
    const QString document = recordList(12, wrapped);
    IncrementalJSON reader;
    QVariantMap firstRecordBefore;
    int shared = 0;
    int answers = 0;
    for (qsizetype at = 0; at < document.size(); at += chunkSize) {
        reader.append(QStringView(document).mid(at, chunkSize));
        const std::optional<QJsonValue> answer = reader.value();
        if (!answer)
            continue;
        ++answers;
        const JSEncodableValue value(*answer);
        const QVariant expected = value.value();
        const std::optional<QVariantMap> whole = TypeMapper::propertyValues(u"$"_s, value, false);
        QVERIFY(whole);
        if (wrapped) {
            QCOMPARE(QVariant(*whole), expected);
            const auto records = TypeMapper::propertyValues(u"records"_s, value, false);
            if (answer->toObject().contains(u"records"_s))
                QCOMPARE(records.value_or(QVariantMap()).value(u"value"_s),
                         expected.toMap().value(u"records"_s));
        } else {
            QCOMPARE(whole->value(u"value"_s), expected);
        }
        const QVariantList list = (wrapped ? whole->value(u"records"_s) : whole->value(u"value"_s)).toList();
        if (list.size() >= 2) {
            const QVariantMap first = list.first().toMap();
            if (first.isSharedWith(firstRecordBefore))
                ++shared;
            firstRecordBefore = first;
        }
    }
    QVERIFY(answers > 10);
    // Once complete, the first record is the same converted map in every
    // answer after.
    QVERIFY2(shared > answers / 2, qPrintable(u"%1 of %2"_s.arg(shared).arg(answers)));
}

QTEST_GUILESS_MAIN(TestStreamedMapping)
#include "tst_streamedmapping.moc"
