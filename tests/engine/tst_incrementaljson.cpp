#include "engine/IncrementalJSON.h"
#include "engine/PartialJSON.h"
#include "support/HttpTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;
using Orivex::IncrementalJSON;
using Orivex::parsePartialJSON;

namespace {

// Compact JSON of a value, scalars included; "absent" for no value.
QString render(const std::optional<QJsonValue>& value) {
    if (!value)
        return u"absent"_s;
    const QByteArray wrapped = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString fixture(const char* name) {
    return QString::fromUtf8(readFixture(u"fixtures/partialjson/"_s + QLatin1StringView(name)));
}

// Objects and arrays alternating `levels` deep, with a scalar and an empty
// container at each level.
QString deepNesting(int levels) {
    QString json;
    for (int level = 0; level < levels; ++level)
        json += level % 2 ? uR"([%1,[],{},)"_s.arg(level) : uR"({"n":%1,"e":{},"next":)"_s.arg(level);
    json += u"\"bottom\""_s;
    for (int level = levels - 1; level >= 0; --level)
        json += level % 2 ? u"]"_s : u"}"_s;
    return json;
}

// A long string value of Markdown, as a model streams an answer: escaped
// newlines and quotes, a raw newline now and then, non-ASCII text and emoji.
QString markdownDocument(int paragraphs) {
    QString text;
    for (int i = 0; i < paragraphs; ++i) {
        text +=
            uR"(## Section %1\n\nThe *quarterly* numbers \"look\" steady: see `table_%1` and [the report](https://example.com/r/%1).\n)"_s
                .arg(i);
        text += u"- Zürich ✓ 🎉 \\u00e9t\\u00e9 \\ud83d\\ude00\n- item\\ttab\n"_s;
        text += u"```json\\n{\\\"k\\\": [1, 2]}\\n```\\n\\n"_s;
    }
    return uR"({"type":"markdown","text":")"_s + text + uR"(","done":true})"_s;
}

// A long string with raw and escaped surrogate pairs, escapes and non-ASCII
// text, as the value of a member or alone.
QString longStringBody(int repeats) {
    return (u"ab😀\\ud83d\\ude00é\\n"_s + QChar(0xD83D) + QChar(0xDE00) + u" \\\"q\\\" plain text "_s)
        .repeated(repeats);
}

// Members whose keys come out of order and repeat, with values of every
// kind; a repeated key is sometimes the member being read when its earlier
// value is already complete.
QString manyMembersWithDuplicates(int count) {
    QString json = u"{"_s;
    for (int i = 0; i < count; ++i) {
        const QString key = u"k%1"_s.arg((i * 7919) % 97);
        switch (i % 4) {
        case 0:
            json += uR"("%1":"text %2 é",)"_s.arg(key).arg(i);
            break;
        case 1:
            json += uR"("%1":[%2,{"x":"%2"}],)"_s.arg(key).arg(i);
            break;
        case 2:
            json += uR"("%1":{"a":%2,"a":"again"},)"_s.arg(key).arg(i);
            break;
        default:
            json += uR"("%1":%2.5,"%1":true,)"_s.arg(key).arg(i);
            break;
        }
    }
    return json + uR"("end":"done"})"_s;
}

// A large object inside an array, members in reading order: keys out of order
// and repeated, each value holding the member's index (a number, or the "n"
// of an object with a long string), so that an answer tells how many members
// it shows. `ends[i]` is the length of text after which member i is complete.
struct LargeObject {
    QString json;
    qsizetype objectStart = 0;
    qsizetype objectEnd = 0; // after its closing brace
    QStringList keys;
    QList<QJsonValue> values;
    QList<qsizetype> ends;
};

LargeObject largeObject(int count, int distinct) {
    LargeObject object;
    object.json = uR"([{"before":1},)"_s;
    object.objectStart = object.json.size();
    object.json += u'{';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            object.json += u',';
        const QString key = u"k%1"_s.arg((qint64(i) * 7919) % distinct);
        object.keys.append(key);
        if (i % 50 == 7) {
            const QString text(40, u'é');
            object.json += uR"("%1":{"n":%2,"s":"%3"})"_s.arg(key).arg(i).arg(text);
            object.values.append(QJsonObject{{u"n"_s, i}, {u"s"_s, text}});
            object.ends.append(object.json.size());
        } else {
            object.json += uR"("%1":%2)"_s.arg(key).arg(i);
            object.values.append(i);
            object.ends.append(object.json.size() + 1); // a number ends at what follows it
        }
    }
    object.json += u'}';
    object.objectEnd = object.json.size();
    object.json += uR"(,"after"])"_s;
    return object;
}

int memberIndex(const QJsonValue& value) {
    return value.isObject() ? value.toObject().value(u"n"_s).toInt() : value.toInt();
}

} // namespace

class TestIncrementalJSON : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithStatelessOnEveryPrefix_data();
    void agreesWithStatelessOnEveryPrefix();
    void splitsAnywhereInsideTokens_data();
    void splitsAnywhereInsideTokens();
    void longNumbersKeepTheirValue_data();
    void longNumbersKeepTheirValue();
    void manyMembersKeepTheLaterDuplicate();
    void largeObjectsLagBehindBoundedly_data();
    void largeObjectsLagBehindBoundedly();
    void largeObjectResumesFromACheckpoint();
    void twoPiecesCutAnywhere_data();
    void twoPiecesCutAnywhere();
    void resumesFromACheckpoint_data() { twoPiecesCutAnywhere_data(); }
    void resumesFromACheckpoint();
    void resumesAStringReadOnPastTheCheckpoint_data();
    void resumesAStringReadOnPastTheCheckpoint();
    void insertsIntoTheOpenString_data();
    void insertsIntoTheOpenString();
    void takesTheValueOnce_data();
    void takesTheValueOnce();
    void failureIsFinal();
    void resetStartsOver();
    void keepsTheNestingBound();
};

void TestIncrementalJSON::agreesWithStatelessOnEveryPrefix_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("chunkSize");

    const QList<std::pair<const char*, QString>> documents{
        {"records", fixture("records.json")},
        {"nested containers", fixture("nested.json")},
        {"deep nesting", deepNesting(60)},
        {"escapes and surrogate pairs", fixture("strings.json")},
        {"lone surrogates",
         u"[\"a\\ud83dxyz\",\"\\udc00\",\"\\ud83d\\n\",\"\\ud83d\\ud83d\\ude00\",\"\\ud83d\","_s + u"\"x"_s +
             QChar(0xD83D) + u"\\ude00\",\"y"_s + QChar(0xDE00) + u"\",\"raw 😀 pair\"]"_s},
        {"raw control characters", u"{\"a\":\"line\nnext\ttab\",\"z\":\"nul "_s + QChar(0) + u" end\"}"_s},
        {"numbers",
         u"[0,-0,7,-12,1.5,-0.25,1e3,2E-2,-3.5e+10,123456789012345678901,0.000001,1e308,-1e-300]"_s},
        {"literals", uR"([true,false,null,{"t":true,"f":false,"n":null},[null]])"_s},
        {"duplicate keys", uR"({"a":1,"b":[1],"a":{"c":"d"},"b":"x"})"_s},
        {"duplicate keys with long strings",
         uR"({"s":"%1","a":[{"s":"%1","s":"%2"}],"s":"%2","a":"%1"})"_s.arg(QString(1500, u'x'),
                                                                            QString(900, u'y'))},
        {"whitespace", u" {\n \"a\" : [ 1 , 2 ] ,\r\n\t\"b\" : { } } \n"_s},
        {"top-level number", u"-12.5e+3"_s},
        {"top-level string", uR"("esc \"q\" \\ \u00e9 \uD83D\uDE00 raw 😀 end")"_s},
        {"top-level literal", u"false"_s},
        {"stray closers", uR"(]}{"a":[1,2]}}])"_s},
        {"becomes invalid", uR"({"a":[1,2,{"b":"c"}],"d":tx,"e":1})"_s},
        {"number out of range", u"[1,2,1e400,3]"_s},
        {"long Markdown string", markdownDocument(12)},
        {"long string member with surrogate pairs",
         uR"({"a":1,"text":")"_s +
             (u"ab😀\\ud83d\\ude00é\\n"_s + QChar(0xD83D) + QChar(0xDE00)).repeated(120) + uR"(","z":[2]})"_s},
        {"long top-level string with surrogate pairs", u"\""_s + longStringBody(60) + u"\""_s},
        {"many members out of key order with duplicates", manyMembersWithDuplicates(200)},
        {"many members out of key order",
         [] {
             QString json = u"{"_s;
             for (int i = 0; i < 300; ++i)
                 json += uR"("k%1":%2,)"_s.arg((i * 7919) % 211).arg(i);
             return json + uR"("end":true})"_s;
         }()},
    };
    for (const auto& [name, document] : documents) {
        for (const int chunkSize : {1, 7, 64})
            QTest::addRow("%s, chunks of %d", name, chunkSize) << document << chunkSize;
    }
}

// After every append the reader answers what the stateless repair answers for
// the whole text so far.
void TestIncrementalJSON::agreesWithStatelessOnEveryPrefix() {
    QFETCH(QString, document);
    QFETCH(int, chunkSize);

    IncrementalJSON reader;
    QVERIFY(!reader.value());
    for (qsizetype start = 0; start < document.size(); start += chunkSize) {
        const QStringView chunk = QStringView(document).mid(start, chunkSize);
        reader.append(chunk);
        const QStringView prefix = QStringView(document).left(start + chunk.size());
        QCOMPARE(reader.length(), prefix.size());
        const std::optional<QJsonValue> expected = parsePartialJSON(prefix);
        const std::optional<QJsonValue> actual = reader.value();
        if (actual != expected || render(actual) != render(expected))
            QFAIL(qPrintable(u"after %1 characters: %2 instead of %3"_s.arg(prefix.size())
                                 .arg(render(actual), render(expected))));
    }

    // Answers share the reader's member lists, which later appends reuse: an
    // answer that is kept must not change, whether it was asked for once or
    // twice after a piece.
    IncrementalJSON keeping;
    QList<std::pair<qsizetype, std::optional<QJsonValue>>> kept;
    for (qsizetype start = 0; start < document.size(); start += chunkSize) {
        keeping.append(QStringView(document).mid(start, chunkSize));
        kept.append({keeping.length(), keeping.value()});
        if ((start / chunkSize) % 3 == 0)
            kept.append({keeping.length(), keeping.value()});
    }
    for (const auto& [length, answer] : std::as_const(kept)) {
        const std::optional<QJsonValue> expected = parsePartialJSON(QStringView(document).left(length));
        if (answer != expected || render(answer) != render(expected))
            QFAIL(qPrintable(u"kept answer after %1 characters changed: %2 instead of %3"_s.arg(length).arg(
                render(answer), render(expected))));
    }

    // Every table row shows a value on the way, so the comparison is never of
    // two absent answers only.
    bool present = false;
    for (qsizetype cut = 1; cut <= document.size() && !present; ++cut)
        present = parsePartialJSON(QStringView(document).left(cut)).has_value();
    QVERIFY(present);
}

// Pieces cut inside every kind of token, including between the two halves of
// a raw surrogate pair and inside escapes.
void TestIncrementalJSON::splitsAnywhereInsideTokens_data() {
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pair split raw") << QStringList{u"[\"x"_s + QChar(0xD83D), QString(QChar(0xDE00)) + u"y"_s}
                                    << u"[\"x😀y\"]"_s;
    QTest::newRow("high half waits, then a quote")
        << QStringList{u"[\"x"_s + QChar(0xD83D), u"\"]"_s} << u"[\"x\uFFFD\"]"_s;
    QTest::newRow("escaped pair split between escapes")
        << QStringList{uR"(["\ud83d)"_s, uR"(\ude00"])"_s} << u"[\"😀\"]"_s;
    QTest::newRow("escape split in its digits")
        << QStringList{uR"(["\u0)"_s, u"0e"_s, uR"(9!"])"_s} << u"[\"é!\"]"_s;
    QTest::newRow("escaped high half, other escape")
        << QStringList{uR"(["\ud83d\)"_s, uR"(t"])"_s} << u"[\"\uFFFD\\t\"]"_s;
    QTest::newRow("number split in exponent")
        << QStringList{u"[1.2"_s, u"5e"_s, u"-"_s, u"2]"_s} << u"[0.0125]"_s;
    QTest::newRow("literal split") << QStringList{u"{\"a\":t"_s, u"r"_s, u"ue}"_s} << uR"({"a":true})"_s;
    QTest::newRow("key split") << QStringList{u"{\"ke"_s, u"y\""_s, u":"_s, u"1}"_s} << uR"({"key":1})"_s;
    QTest::newRow("empty pieces") << QStringList{QString(), u"[1"_s, QString(), u"]"_s} << u"[1]"_s;
}

void TestIncrementalJSON::splitsAnywhereInsideTokens() {
    QFETCH(QStringList, pieces);
    QFETCH(QString, expected);
    IncrementalJSON reader;
    for (const QString& piece : std::as_const(pieces))
        reader.append(piece);
    QCOMPARE(render(reader.value()), expected);
    QCOMPARE(render(parsePartialJSON(pieces.join(QString()))), expected);
}

// Digits past those that decide a double are counted rather than kept; the
// value is still the correctly rounded one of the whole text.
void TestIncrementalJSON::longNumbersKeepTheirValue_data() {
    QTest::addColumn<QString>("number");
    const QString zeros = QString(1500, u'0');
    QTest::newRow("long fraction") << u"0.1"_s + zeros + u"1"_s;
    QTest::newRow("repeating fraction") << u"0."_s + QString(3000, u'3');
    QTest::newRow("halfway, nothing after") << u"9007199254740993"_s + zeros + u"e-1500"_s;
    QTest::newRow("halfway, a digit far after") << u"9007199254740993"_s + zeros + u"1e-1501"_s;
    QTest::newRow("halfway, in the fraction") << u"9007199254740993."_s + zeros + u"1"_s;
    QTest::newRow("long integer scaled down") << u"1"_s + zeros + u"e-1490"_s;
    QTest::newRow("negative long integer") << u"-2"_s + QString(1200, u'7') + u"e-1190"_s;
    QTest::newRow("fraction zeros then an exponent") << u"0."_s + zeros + u"123e1450"_s;
    QTest::newRow("exponent with leading zeros") << u"1e"_s + QString(2000, u'0') + u"5"_s;
    QTest::newRow("negative exponent with leading zeros") << u"-2.5E-"_s + QString(2000, u'0') + u"3"_s;
    QTest::newRow("zero with a huge exponent") << u"0e"_s + QString(40, u'9');
    QTest::newRow("huge exponent") << u"1e"_s + QString(40, u'9');
    QTest::newRow("underflow") << u"0."_s + zeros + u"1"_s;
    QTest::newRow("overflow") << u"9"_s + zeros;
}

void TestIncrementalJSON::longNumbersKeepTheirValue() {
    QFETCH(QString, number);
    const QByteArray digits = number.toLatin1();
    const double exact = std::strtod(digits.constData(), nullptr);
    // A number that rounds to infinity, or to zero while not written as zero,
    // is no number.
    const bool expectAbsent = !std::isfinite(exact) || (exact == 0 && digits.contains("1"));
    const QString document = u"["_s + number + u"]"_s;
    IncrementalJSON reader;
    std::optional<QJsonValue> shown;
    for (qsizetype at = 0; at < document.size(); at += 16) {
        reader.append(QStringView(document).mid(at, 16));
        shown = reader.value();
    }
    for (const std::optional<QJsonValue>& value : {shown, parsePartialJSON(document)}) {
        if (expectAbsent) {
            QVERIFY2(!value, qPrintable(render(value)));
            continue;
        }
        QVERIFY(value && value->isArray());
        QCOMPARE(value->toArray().at(0).toDouble(), exact);
    }
    // A prefix cut in the middle of the digits answers its own value.
    if (!expectAbsent && !number.contains(u'e') && !number.contains(u'E')) {
        const QString cut = number.left(number.size() - 7);
        IncrementalJSON prefix;
        for (qsizetype at = 0; at < cut.size() + 1; at += 16)
            prefix.append(QStringView(u"["_s + cut).mid(at, 16));
        QCOMPARE(prefix.value()->toArray().at(0).toDouble(),
                 std::strtod(cut.toLatin1().constData(), nullptr));
    }
}

// A large object built from members in any key order equals the one built
// member by member, the later of two members with one key counting.
void TestIncrementalJSON::manyMembersKeepTheLaterDuplicate() {
    QString json = u"{"_s;
    QJsonObject expected;
    for (int i = 0; i < 5000; ++i) {
        const QString key = u"k%1"_s.arg((i * 7919) % 3001);
        json += uR"("%1":[%2],)"_s.arg(key).arg(i);
        expected.insert(key, QJsonArray{i});
    }
    json += uR"("ü":{"x":1,"x":2}})"_s;
    expected.insert(u"ü"_s, QJsonObject{{u"x"_s, 2}});
    QCOMPARE(parsePartialJSON(json), std::optional<QJsonValue>(expected));
    IncrementalJSON reader;
    for (qsizetype at = 0; at < json.size(); at += 64) {
        reader.append(QStringView(json).mid(at, 64));
        if (at % 4096 == 0)
            QVERIFY(reader.value());
    }
    QCOMPARE(reader.value(), std::optional<QJsonValue>(expected));
    QCOMPARE(reader.value()->toObject().size(), 3002);
}

void TestIncrementalJSON::largeObjectsLagBehindBoundedly_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("keys out of order with duplicates, chunks of 16") << 3000 << 1901 << 16;
    QTest::newRow("keys out of order with duplicates, chunks of 301") << 3000 << 1901 << 301;
    QTest::newRow("few keys, many repeats") << 2000 << 5 << 16;
    QTest::newRow("keys out of order, none repeated") << 2000 << 1000003 << 16;
}

// An object of more members than the lag bound, keys out of order: every
// answer shows it as it stood after its first m members, for an m that never
// goes back and falls behind the members completed by less than the lag
// bound; once it closes it is shown whole, the later of two members with one
// key counting, as Qt's reader builds it. Answers that are held never change.
void TestIncrementalJSON::largeObjectsLagBehindBoundedly() {
    QFETCH(int, count);
    QFETCH(int, distinct);
    QFETCH(int, chunkSize);
    const LargeObject object = largeObject(count, distinct);
    const QJsonDocument whole = QJsonDocument::fromJson(object.json.toUtf8());
    QVERIFY(whole.isArray());
    QCOMPARE(parsePartialJSON(object.json), std::optional<QJsonValue>(whole.array()));

    // The object after its first m members, brought up to date as m grows.
    QJsonObject state;
    qsizetype applied = 0;
    qsizetype shownBefore = 0;
    qsizetype lagged = 0;
    QList<std::pair<QString, QJsonValue>> held;
    IncrementalJSON reader;
    for (qsizetype start = 0; start < object.json.size(); start += chunkSize) {
        reader.append(QStringView(object.json).mid(start, chunkSize));
        const qsizetype length = reader.length();
        const std::optional<QJsonValue> answer = reader.value();
        const qsizetype completed =
            std::upper_bound(object.ends.cbegin(), object.ends.cend(), length) - object.ends.cbegin();
        if (length <= object.objectStart || length >= object.objectEnd || completed <= 0 ||
            completed <= IncrementalJSON::kLaggedObjectMembers) {
            // Outside the object, or while it is small: as the stateless repair
            // (while small, every fourth answer: each repair reads it all).
            const bool small = length > object.objectStart && length < object.objectEnd;
            if (small && (start / chunkSize) % 4 != 0 &&
                completed + 8 < IncrementalJSON::kLaggedObjectMembers)
                continue;
            const std::optional<QJsonValue> expected =
                parsePartialJSON(QStringView(object.json).left(length));
            if (render(answer) != render(expected))
                QFAIL(qPrintable(u"after %1 characters: %2 instead of %3"_s.arg(length).arg(
                    render(answer), render(expected))));
            continue;
        }
        QVERIFY(answer && answer->isArray());
        const QJsonArray list = answer->toArray();
        QCOMPARE(list.size(), 2); // the open member of the object is not shown
        QCOMPARE(list.at(0).toObject(), (QJsonObject{{u"before"_s, 1}}));
        const QJsonObject shown = list.at(1).toObject();
        // How many members it shows, if it shows the first m: the last of
        // them holds its own index, no member read after it does.
        qsizetype shownCount = completed;
        while (shownCount > shownBefore &&
               memberIndex(shown.value(object.keys.at(shownCount - 1))) != shownCount - 1)
            --shownCount;
        shownBefore = shownCount;
        for (; applied < shownCount; ++applied)
            state.insert(object.keys.at(applied), object.values.at(applied));
        if (shown != state)
            QFAIL(qPrintable(u"after %1 characters, not the object of its first %2 members"_s.arg(length).arg(
                shownCount)));
        const qsizetype lag = completed - shownCount;
        QVERIFY2(lag < std::max<qsizetype>(1, shown.size() / IncrementalJSON::kLagFraction),
                 qPrintable(u"%1 members behind after %2 characters"_s.arg(lag).arg(length)));
        if (lag > 0)
            ++lagged;
        if ((start / chunkSize) % 97 == 0)
            held.append({render(answer), *answer});
    }
    // The fixture does make the object lag (with few keys the bound is one
    // member: it never lags, but its open member is left out).
    QVERIFY(lagged > 0 || distinct < IncrementalJSON::kLagFraction);
    const std::optional<QJsonValue> last = reader.value();
    QCOMPARE(last, std::optional<QJsonValue>(whole.array()));
    QCOMPARE(last->toArray().at(1).toObject().size(), qsizetype(std::min(count, distinct)));
    for (const auto& [rendered, answer] : std::as_const(held))
        QCOMPARE(render(answer), rendered);
}

// A checkpoint taken while a large object lags: the reader reads other members
// on, resumes it and reads the rest; the object closes whole, as Qt reads it.
void TestIncrementalJSON::largeObjectResumesFromACheckpoint() {
    const LargeObject object = largeObject(3000, 1901);
    const QJsonDocument whole = QJsonDocument::fromJson(object.json.toUtf8());
    QVERIFY(whole.isArray());
    const qsizetype cut = object.ends.at(2500); // after its comma: a key comes next
    IncrementalJSON reader;
    for (qsizetype at = 0; at < cut; at += 16) {
        reader.append(QStringView(object.json).mid(at, std::min<qsizetype>(16, cut - at)));
        reader.value();
    }
    const std::optional<QJsonValue> before = reader.value();
    QVERIFY(before);
    const QString beforeText = render(before);
    IncrementalJSON checkpoint = reader.checkpoint();
    const QString other = uR"("k1":"other","k2":[1],"zz":2,"k3":{"n":-1},)"_s.repeated(300);
    for (qsizetype at = 0; at < other.size(); at += 16) {
        reader.append(QStringView(other).mid(at, 16));
        reader.value();
    }
    QVERIFY(!reader.hasFailed());
    reader.resume(std::move(checkpoint));
    QCOMPARE(reader.length(), cut);
    for (qsizetype at = cut; at < object.json.size(); at += 16) {
        reader.append(QStringView(object.json).mid(at, 16));
        reader.value();
    }
    QCOMPARE(reader.value(), std::optional<QJsonValue>(whole.array()));
    QCOMPARE(render(before), beforeText);

    // Reset while it lags: nothing of it is left.
    IncrementalJSON again;
    again.append(QStringView(object.json).left(cut));
    QVERIFY(again.value());
    again.reset();
    again.append(uR"({"k1":[)"_s);
    QCOMPARE(render(again.value()), uR"({"k1":[]})"_s);
}

void TestIncrementalJSON::twoPiecesCutAnywhere_data() {
    QTest::addColumn<QString>("document");
    QTest::newRow("long string member with surrogate pairs")
        << uR"({"a":1,"text":")"_s + longStringBody(5) + uR"(","z":[2]})"_s;
    QTest::newRow("top-level string with surrogate pairs") << u"\""_s + longStringBody(5) + u"\""_s;
    QTest::newRow("string in an array in an object")
        << uR"({"list":["x",")"_s + longStringBody(4) + uR"("],"more":"tail"})"_s;
    QTest::newRow("members out of key order with duplicates") << manyMembersWithDuplicates(40);
}

// The text cut in two at every position, then a third piece: after each
// piece the reader answers what the stateless repair answers, and the answers
// held along the way do not change when the reader reads on.
void TestIncrementalJSON::twoPiecesCutAnywhere() {
    QFETCH(QString, document);
    for (qsizetype cut = 0; cut <= document.size(); ++cut) {
        const qsizetype second = std::min(document.size(), cut + 5);
        IncrementalJSON reader;
        QList<std::pair<qsizetype, std::optional<QJsonValue>>> held;
        for (const qsizetype end : {cut, second, document.size()}) {
            reader.append(QStringView(document).mid(reader.length(), end - reader.length()));
            const std::optional<QJsonValue> expected = parsePartialJSON(QStringView(document).left(end));
            const std::optional<QJsonValue> actual = reader.value();
            if (actual != expected || render(actual) != render(expected))
                QFAIL(qPrintable(u"cut at %1, after %2 characters: %3 instead of %4"_s.arg(cut).arg(end).arg(
                    render(actual), render(expected))));
            held.append({end, actual});
        }
        for (const auto& [end, answer] : std::as_const(held)) {
            if (render(answer) != render(parsePartialJSON(QStringView(document).left(end))))
                QFAIL(qPrintable(u"cut at %1: the answer after %2 characters changed"_s.arg(cut).arg(end)));
        }
    }
}

// A reader that reads on past a checkpoint, answering as it goes, then
// resumes the checkpoint and reads other text from there: it answers what the
// stateless repair answers for the checkpoint's text and the new text, and
// the answers it gave before do not change.
void TestIncrementalJSON::resumesFromACheckpoint() {
    QFETCH(QString, document);
    const QString detour = u"\"x\":[1,{\"y\":\"zz"_s;
    for (qsizetype cut = 0; cut <= document.size(); cut += 11) {
        IncrementalJSON reader;
        QList<std::pair<QString, std::optional<QJsonValue>>> held;
        for (qsizetype at = 0; at < cut; at += 4) {
            reader.append(QStringView(document).mid(at, std::min<qsizetype>(4, cut - at)));
            held.append({document.left(reader.length()), reader.value()});
        }
        IncrementalJSON checkpoint = reader.checkpoint();
        // Read on, in small pieces: other text, or the document's own with
        // other letters and digits, so that members complete with other
        // values than the checkpoint reads.
        const QString other = (cut / 11) % 2 ? document.mid(cut, 60)
                                                   .replace(u'1', u'7')
                                                   .replace(u'a', u'e')
                                                   .replace(u'x', u'q')
                                                   .replace(u't', u'T')
                                             : detour;
        for (qsizetype at = 0; at < other.size(); at += 2) {
            reader.append(QStringView(other).mid(at, 2));
            // Answered but not held, so that the reader's lists are its own
            // and its open string grows in place.
            reader.value();
        }
        reader.resume(std::move(checkpoint));
        QCOMPARE(reader.length(), cut);
        // The first piece completes members in the place of those read past
        // the checkpoint before any answer.
        for (qsizetype at = cut, step = 37; at < document.size(); at += step, step = 23) {
            reader.append(QStringView(document).mid(at, step));
            const QStringView prefix = QStringView(document).left(reader.length());
            const std::optional<QJsonValue> expected = parsePartialJSON(prefix);
            const std::optional<QJsonValue> actual = reader.value();
            if (render(actual) != render(expected))
                QFAIL(qPrintable(u"resumed at %1, after %2 characters: %3 instead of %4"_s.arg(cut)
                                     .arg(prefix.size())
                                     .arg(render(actual), render(expected))));
        }
        for (const auto& [text, answer] : std::as_const(held)) {
            if (render(answer) != render(parsePartialJSON(text)))
                QFAIL(qPrintable(
                    u"resumed at %1: the answer for %2 characters changed"_s.arg(cut).arg(text.size())));
        }
    }
}

void TestIncrementalJSON::resumesAStringReadOnPastTheCheckpoint_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("readOn");
    QTest::addColumn<QString>("expected");
    // The open string is cut back to its empty start, which stores nothing.
    QTest::newRow("top-level string opened empty, then a surrogate pair and an escape")
        << u"  \""_s << QStringList{u"\U00010301"_s, u"\\ud"_s, u"8"_s} << u"\"\""_s;
    QTest::newRow("empty member string, then non-ASCII text")
        << uR"({"a":1,"text":")"_s << QStringList{u"\u00e9t\u00e9 "_s, u"😀"_s} << uR"({"a":1,"text":""})"_s;
    QTest::newRow("empty string in a list, then an escaped pair")
        << uR"(["x",")"_s << QStringList{u"\\ud83d"_s, u"\\ude00 and more"_s} << uR"(["x",""])"_s;
    QTest::newRow("ASCII start, then a surrogate pair")
        << uR"({"text":"ab)"_s << QStringList{u"\U0001F600"_s, u"cd"_s} << uR"({"text":"ab"})"_s;
}

// A string open at a checkpoint, read on (into storage of another kind) and
// answered, then the checkpoint resumed: the answer is the checkpoint's own.
void TestIncrementalJSON::resumesAStringReadOnPastTheCheckpoint() {
    QFETCH(QString, before);
    QFETCH(QStringList, readOn);
    QFETCH(QString, expected);
    IncrementalJSON reader;
    reader.append(before);
    (void)reader.value();
    IncrementalJSON checkpoint = reader.checkpoint();
    for (const QString& piece : std::as_const(readOn)) {
        reader.append(piece);
        (void)reader.value();
    }
    reader.resume(std::move(checkpoint));
    QCOMPARE(reader.length(), before.size());
    QCOMPARE(render(reader.value()), expected);
    QCOMPARE(render(reader.value()), render(parsePartialJSON(before)));
}

void TestIncrementalJSON::insertsIntoTheOpenString_data() {
    QTest::addColumn<QString>("document");
    QTest::newRow("long Markdown string") << markdownDocument(3);
    QTest::newRow("string member with surrogate pairs")
        << uR"({"a":[1],"text":")"_s + longStringBody(12) + uR"(","z":2})"_s;
    QTest::newRow("top-level string") << u"\""_s + longStringBody(12) + u"\""_s;
}

// Text left out of the middle of the string being read and put in later at a
// mark taken there: the reader answers what the stateless repair answers for
// the text in order, also after reading on; where it refuses (the piece would
// not read as plain text of the string on its own) it is unchanged.
void TestIncrementalJSON::insertsIntoTheOpenString() {
    QFETCH(QString, document);
    const QStringView text(document);
    int inserted = 0;
    int refused = 0;
    for (qsizetype at = 0; at < text.size(); at += 13) {
        for (const qsizetype length : {1, 5, 16}) {
            const qsizetype after = at + length;
            for (const qsizetype end : {after + 9, after + 40}) {
                if (end > text.size())
                    continue;
                IncrementalJSON reader;
                reader.append(text.left(at));
                const std::optional<IncrementalJSON::StringMark> mark = reader.openStringMark();
                if (!mark)
                    continue;
                // Answers before and after, as the chunk store gives them.
                reader.value();
                reader.append(text.mid(after, end - after));
                reader.value();
                const qsizetype added = reader.insertIntoOpenString(*mark, text.mid(at, length));
                const QString expectedText =
                    added >= 0 ? text.left(end).toString()
                               : text.left(at).toString() + text.mid(after, end - after).toString();
                QCOMPARE(reader.length(), expectedText.size());
                if (render(reader.value()) != render(parsePartialJSON(expectedText)))
                    QFAIL(
                        qPrintable(u"piece %1+%2 (%3): %4 instead of %5"_s.arg(at)
                                       .arg(length)
                                       .arg(added >= 0 ? u"inserted"_s : u"refused"_s)
                                       .arg(render(reader.value()), render(parsePartialJSON(expectedText)))));
                if (added < 0) {
                    ++refused;
                    continue;
                }
                ++inserted;
                reader.append(text.mid(end, 3));
                QCOMPARE(render(reader.value()), render(parsePartialJSON(text.left(end + 3))));
                reader.append(text.mid(end + 3));
                QCOMPARE(render(reader.value()), render(parsePartialJSON(text)));
            }
        }
    }
    QVERIFY(inserted > 20);
    QVERIFY(refused > 0);
}

void TestIncrementalJSON::takesTheValueOnce_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("answered");

    QString longStrings = u"[1,"_s;
    for (int i = 0; i < 6; ++i)
        longStrings +=
            u"\""_s + (i % 2 ? QString(300, u'a') : QString(150, u'é') + u"\\n"_s.repeated(75)) + u"\","_s;
    longStrings += uR"({"inner":[")"_s + QString(400, u'z') + uR"("]}])"_s;
    const QList<std::pair<const char*, std::pair<QString, int>>> documents{
        {"long Markdown string", {markdownDocument(6), 5}},
        {"long strings in arrays", {longStrings, 7}},
        {"deep nesting", {deepNesting(20), 3}},
        {"top-level string", {u"\""_s + longStringBody(20) + u"\""_s, 11}},
        {"literals and numbers", {uR"([true,{"n":-1.5e3,"f":false},null,"tr",12])"_s, 1}},
        {"becomes invalid", {uR"({"a":"x","b":tru,"c":1})"_s, 1}},
        {"large object, keys out of order", {largeObject(1200, 1901).json, 211}},
    };
    for (const auto& [name, entry] : documents) {
        QTest::addRow("%s, read at once", name) << entry.first << entry.second << false;
        QTest::addRow("%s, answered on the way", name) << entry.first << entry.second << true;
    }
}

// Taking the value answers what value() answers, for a reader that answered
// on the way as for one that did not; the reader starts over afterwards and
// the value taken stays as it was while the reader reads on.
void TestIncrementalJSON::takesTheValueOnce() {
    QFETCH(QString, document);
    QFETCH(int, step);
    QFETCH(bool, answered);

    for (qsizetype cut = 0;; cut = std::min(cut + step, document.size())) {
        const QStringView prefix = QStringView(document).left(cut);
        IncrementalJSON reader;
        std::optional<QJsonValue> expected;
        if (answered) {
            // Answers taken after each piece; the last one is what value()
            // gives now (a large object may lag behind the stateless repair).
            for (qsizetype at = 0; at < prefix.size(); at += 16) {
                reader.append(prefix.mid(at, 16));
                expected = reader.value();
            }
        } else {
            IncrementalJSON reference;
            reference.append(prefix);
            expected = reference.value();
            reader.append(prefix);
        }
        const std::optional<QJsonValue> taken = reader.takeValue();
        const QString rendered = render(taken);
        if (taken != expected || rendered != render(expected))
            QFAIL(qPrintable(
                u"after %1 characters: %2 instead of %3"_s.arg(cut).arg(rendered, render(expected))));
        QCOMPARE(reader.length(), 0);
        QVERIFY(!reader.hasFailed());
        QVERIFY(!reader.value());
        reader.append(u"{\"other\":\""_s + QString(300, u'q'));
        QVERIFY(reader.value());
        QCOMPARE(render(taken), rendered);
        if (cut == document.size())
            break;
    }
}

void TestIncrementalJSON::failureIsFinal() {
    IncrementalJSON reader;
    reader.append(uR"({"a":[1,2)"_s);
    QCOMPARE(render(reader.value()), uR"({"a":[1,2]})"_s);
    QVERIFY(!reader.hasFailed());
    reader.append(u"}"_s); // closes the array with a brace
    QVERIFY(reader.hasFailed());
    QVERIFY(!reader.value());
    reader.append(u"],\"b\":1}"_s);
    QVERIFY(!reader.value());
    QCOMPARE(reader.length(), 18);
}

void TestIncrementalJSON::resetStartsOver() {
    IncrementalJSON reader;
    reader.append(u"[1,{\"a\":\"b"_s);
    reader.append(u"\"]"_s); // closes the object with a bracket
    QVERIFY(reader.hasFailed());
    reader.reset();
    QVERIFY(!reader.hasFailed());
    QCOMPARE(reader.length(), 0);
    QVERIFY(!reader.value());
    reader.append(u"\"fresh"_s);
    QCOMPARE(render(reader.value()), u"\"fresh\""_s);
}

void TestIncrementalJSON::keepsTheNestingBound() {
    IncrementalJSON reader(3);
    QCOMPARE(reader.maxDepth(), 3);
    reader.append(u"[{\"a\":["_s);
    QCOMPARE(render(reader.value()), uR"([{"a":[]}])"_s);
    reader.append(u"1,"_s);
    QCOMPARE(render(reader.value()), uR"([{"a":[1]}])"_s);
    reader.append(u"["_s); // a fourth level
    QVERIFY(reader.hasFailed());
    QVERIFY(!reader.value());
    QVERIFY(!parsePartialJSON(u"[{\"a\":[1,["_s, 3));
}

QTEST_GUILESS_MAIN(TestIncrementalJSON)
#include "tst_incrementaljson.moc"
