/*
 * Fixes the rules for moving between untyped JSON and QVariant maps and lists. On reading, a whole
 * number becomes a qint64 as a map member but a double as a list element, and nulls are dropped.
 * On writing, a value JSON cannot hold stops the whole write with a JSONEncodingError that carries
 * the path to it. Both directions limit nesting depth, but reading cuts the data short where
 * writing throws.
 */
#include "data/UntypedJSON.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;

namespace {
// Bad test text aborts the run at once, since an empty object would otherwise hide the mistake.
QJsonObject object(const char* json) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json);
    return document.object();
}
QJsonArray array(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).array();
}
// QJsonObject keeps its keys sorted, so the expected text in these tests lists members
// alphabetically, whatever order they were inserted in.
QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
QByteArray compact(const QJsonArray& a) {
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}
} // namespace

class TestUntypedJSON : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapMemberKinds_data();
    void mapMemberKinds();
    void mixedObjectReadsAsSpecified();
    void listNumbersAreDoublesAndNullsDropped();
    void writesNestedListsAndMaps();
    void booleanIsNeverWrittenAsNumber();
    void invalidValueInMapReportsKeyPath();
    void invalidValueInListReportsPosition();
    void nestedFailureEndsWholeWrite();
    void roundTripLosesNullMembers();
    void explicitNullIsWritten();
    void nonFiniteDoubleIsRejected();
    void codingKeysDescribeThemselves();
    void deepNestingIsBounded();
};

void TestUntypedJSON::mapMemberKinds_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("bool") << QByteArray(R"({"v":false})") << QVariant(false);
    QTest::newRow("digit string stays string")
        << QByteArray(R"({"v":"12"})") << QVariant(QStringLiteral("12"));
    QTest::newRow("whole number is integer") << QByteArray(R"({"v":12})") << QVariant::fromValue<qint64>(12);
    QTest::newRow("negative integer") << QByteArray(R"({"v":-7})") << QVariant::fromValue<qint64>(-7);
    // This is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992.
    QTest::newRow("large integer exact")
        << QByteArray(R"({"v":9007199254740993})") << QVariant::fromValue<qint64>(9007199254740993LL);
    QTest::newRow("fraction is double") << QByteArray(R"({"v":12.5})") << QVariant(12.5);
    // The largest qint64 is about 9.2e18, so 1e20 does not fit and stays a double.
    QTest::newRow("out of range is double") << QByteArray(R"({"v":1e20})") << QVariant(1e20);
}

void TestUntypedJSON::mapMemberKinds() {
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);
    const QVariantMap map = decodeAnyDictionary(object(json.constData()));
    QVERIFY(map.contains(QStringLiteral("v")));
    const QVariant value = map.value(QStringLiteral("v"));
    // Compared on its own because QVariant considers equal numbers of different types equal, so
    // the value check below would miss a wrong type.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
}

void TestUntypedJSON::mixedObjectReadsAsSpecified() {
    const QVariantMap map =
        decodeAnyDictionary(object(R"({"b":true,"i":1,"d":1.5,"s":"text","n":null,"o":{"a":[1,null,"x"]}})"));
    // Six members go in and the null one is dropped, key included, which leaves five.
    QCOMPARE(map.size(), 5);
    QVERIFY(!map.contains(QStringLiteral("n")));
    QCOMPARE(map.value(QStringLiteral("b")).metaType().id(), QMetaType::Bool);
    QCOMPARE(map.value(QStringLiteral("i")).metaType().id(), QMetaType::LongLong);
    QCOMPARE(map.value(QStringLiteral("d")).metaType().id(), QMetaType::Double);
    QCOMPARE(map.value(QStringLiteral("s")).toString(), QStringLiteral("text"));
    const QVariantList nested = map.value(QStringLiteral("o")).toMap().value(QStringLiteral("a")).toList();
    // The null vanishes from the list as well, so "x" moves from position 2 to position 1.
    QCOMPARE(nested.size(), 2);
    QCOMPARE(nested.at(0).metaType().id(), QMetaType::Double);
    QCOMPARE(nested.at(0).toDouble(), 1.0);
    QCOMPARE(nested.at(1).toString(), QStringLiteral("x"));
}

void TestUntypedJSON::listNumbersAreDoublesAndNullsDropped() {
    const QVariantList list = decodeAnyArray(array(R"([[1,2],3,null,true,"s",{"k":4}])"));
    // Six elements become five, and everything after the null moves down by one: true is found at
    // index 2.
    QCOMPARE(list.size(), 5);
    const QVariantList inner = list.at(0).toList();
    QCOMPARE(inner.size(), 2);
    QCOMPARE(inner.at(0).metaType().id(), QMetaType::Double);
    QCOMPARE(inner.at(1).toDouble(), 2.0);
    QCOMPARE(list.at(1).metaType().id(), QMetaType::Double);
    QCOMPARE(list.at(1).toDouble(), 3.0);
    QCOMPARE(list.at(2).metaType().id(), QMetaType::Bool);
    QCOMPARE(list.at(3).toString(), QStringLiteral("s"));
    // A map inside a list reads its members with the map rules again.
    QCOMPARE(list.at(4).toMap().value(QStringLiteral("k")).metaType().id(), QMetaType::LongLong);
}

// Covers integers, a float and nested containers. The value 2.5 is exact in binary, so the float
// is written without stray digits.
void TestUntypedJSON::writesNestedListsAndMaps() {
    const QVariantList list{
        QVariant::fromValue<qint64>(1),
        QVariantList{QVariant::fromValue<qint64>(2), QVariant::fromValue<qint64>(3)},
        QVariantMap{{QStringLiteral("f"), 2.5f}, {QStringLiteral("s"), QStringLiteral("x")}}};
    QCOMPARE(compact(encodeAnyArray(list)), QByteArray(R"([1,[2,3],{"f":2.5,"s":"x"}])"));
}

// A boolean QVariant also converts to a number, so the writer has to tell the two apart or true
// would come out as 1.
void TestUntypedJSON::booleanIsNeverWrittenAsNumber() {
    const QVariantMap map{{QStringLiteral("t"), true}, {QStringLiteral("i"), 1}};
    QCOMPARE(compact(encodeAnyDictionary(map)), QByteArray(R"({"i":1,"t":true})"));
}

void TestUntypedJSON::invalidValueInMapReportsKeyPath() {
    const QVariantMap map{{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}};
    try {
        // The caller can pass the path that leads to the map. The failing key is added to it,
        // giving record and then when.
        encodeAnyDictionary(map, {JSONCodingKeys(QStringLiteral("record"))});
        QFAIL("expected JSONEncodingError");
    } catch (const JSONEncodingError& error) {
        QCOMPARE(error.localizedDescription(), QStringLiteral("Invalid JSON value"));
        QCOMPARE(error.codingPath().size(), 2);
        QCOMPARE(error.codingPath().at(0).stringValue, QStringLiteral("record"));
        QCOMPARE(error.codingPath().last().stringValue, QStringLiteral("when"));
        // A map key has no position, so intValue is unset; list positions fill both forms.
        QVERIFY(!error.codingPath().last().intValue);
        QCOMPARE(error.value().metaType().id(), QMetaType::QDateTime);
    }
}

void TestUntypedJSON::invalidValueInListReportsPosition() {
    // A byte array is not accepted as text, so the third element is the one that fails.
    const QVariantList list{1, QStringLiteral("a"), QByteArray("raw")};
    try {
        encodeAnyArray(list);
        QFAIL("expected JSONEncodingError");
    } catch (const Kestrin::Error& error) {
        // Caught through the base class to show that general handlers see this error too. The cast
        // then gives access to the coding path.
        const auto* encoding = dynamic_cast<const JSONEncodingError*>(&error);
        QVERIFY(encoding);
        QCOMPARE(encoding->codingPath().size(), 1);
        // Positions count from zero, and the same position is also given as text.
        QCOMPARE(encoding->codingPath().last().intValue, std::optional<qint64>(2));
        QCOMPARE(encoding->codingPath().last().stringValue, QStringLiteral("2"));
        QCOMPARE(error.localizedDescription(), QStringLiteral("Invalid JSON value"));
    }
}

void TestUntypedJSON::nestedFailureEndsWholeWrite() {
    // An invalid QVariant cannot be written, even as null. It sits at position 1 of a list two
    // maps deep, so the path is outer, list, 1.
    const QVariantMap map{
        {QStringLiteral("outer"), QVariantMap{{QStringLiteral("list"), QVariantList{1, QVariant()}}}}};
    try {
        encodeAnyDictionary(map);
        QFAIL("expected JSONEncodingError");
    } catch (const JSONEncodingError& error) {
        const auto& path = error.codingPath();
        QCOMPARE(path.size(), 3);
        QCOMPARE(path.at(0).stringValue, QStringLiteral("outer"));
        QCOMPARE(path.at(1).stringValue, QStringLiteral("list"));
        QCOMPARE(path.at(2).intValue, std::optional<qint64>(1));
    }
}

void TestUntypedJSON::roundTripLosesNullMembers() {
    const QJsonObject source = object(R"({"a":1,"b":null,"c":[null,2.5],"d":{"e":null}})");
    // Member b disappears and c shrinks to one element. Member d stays as an empty object, because
    // only the null inside it is dropped.
    QCOMPARE(compact(encodeAnyDictionary(decodeAnyDictionary(source))),
             QByteArray(R"({"a":1,"c":[2.5],"d":{}})"));
}

void TestUntypedJSON::explicitNullIsWritten() {
    // Null has its own marker value. An empty QVariant is not that marker, so a caller who wants
    // null in the output must ask for it explicitly.
    QVERIFY(isJSONNull(jsonNull()));
    QVERIFY(!isJSONNull(QVariant()));
    const QVariantMap map{{QStringLiteral("n"), jsonNull()}};
    QCOMPARE(compact(encodeAnyDictionary(map)), QByteArray(R"({"n":null})"));
    QCOMPARE(compact(encodeAnyArray(QVariantList{jsonNull(), true})), QByteArray("[null,true]"));
}

void TestUntypedJSON::nonFiniteDoubleIsRejected() {
    // JSON has no notation for NaN, so it is refused instead of being replaced by null.
    QVERIFY_THROWS_EXCEPTION(JSONEncodingError,
                             encodeAnyArray(QVariantList{std::numeric_limits<double>::quiet_NaN()}));
    // The largest quint64 is 18446744073709551615, twice the range of qint64, and is refused
    // instead of wrapping to a negative number.
    QVERIFY_THROWS_EXCEPTION(
        JSONEncodingError,
        encodeAnyArray(QVariantList{QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())}));
}

void TestUntypedJSON::codingKeysDescribeThemselves() {
    // A key made from a position derives its text from the number, sign included.
    QCOMPARE(JSONCodingKeys(qint64(-1)).stringValue, QStringLiteral("-1"));
    QCOMPARE(JSONCodingKeys(qint64(7)).description(),
             QStringLiteral("JSONCodingKeys(stringValue: \"7\", intValue: 7)"));
    QCOMPARE(JSONCodingKeys(QStringLiteral("k")).description(),
             QStringLiteral("JSONCodingKeys(stringValue: \"k\", intValue: nil)"));
}

void TestUntypedJSON::deepNestingIsBounded() {
    // Deeper than the bound but within what the JSON reader accepts.
    const int levels = kUntypedJSONMaxDepth + 20;
    // Produces one object inside another, each with the single member k, around the number 1.
    QByteArray json;
    for (int i = 0; i < levels; ++i)
        json += "{\"k\":";
    json += "1";
    for (int i = 0; i < levels; ++i)
        json += "}";
    QJsonParseError parseError;
    const QJsonObject deep = QJsonDocument::fromJson(json, &parseError).object();
    // If the JSON reader had refused the text, the object would be empty and the depth counted
    // below would say nothing about the decoder.
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QVariantMap map = decodeAnyDictionary(deep);
    int depth = 0;
    // Goes down one level per turn. Anything that is not a map converts to an empty one, so the
    // loop ends at the cut or at the innermost number.
    while (map.contains(QStringLiteral("k"))) {
        map = map.value(QStringLiteral("k")).toMap();
        ++depth;
    }
    // Without a limit the count would be the bound plus 20. One level either side of the bound is
    // allowed, so the test does not fix exactly where the cut falls.
    QVERIFY(depth <= kUntypedJSONMaxDepth + 1);
    QVERIFY(depth >= kUntypedJSONMaxDepth - 1);

    // Wraps a number in equally many lists. Writing must throw here, because cutting the data
    // short would lose part of it without the caller knowing.
    QVariant value = 1;
    for (int i = 0; i < levels; ++i)
        value = QVariantList{value};
    QVERIFY_THROWS_EXCEPTION(JSONEncodingError, encodeAnyArray(value.toList()));
}

QTEST_GUILESS_MAIN(TestUntypedJSON)
#include "tst_untypedjson.moc"
