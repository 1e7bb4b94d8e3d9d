/*
 * Checks parsePartialJSON(), which repairs JSON text that was cut off, in three ways. A table
 * pairs single inputs with the exact text their result must render to, or with "absent" when there
 * must be no value. Whole documents are then cut at each code-point boundary, and each result is
 * compared with what Qt's own reader makes of the full document. Two last tests push nesting depth
 * and input size. The helpers above the test class turn values into comparable text, decide
 * whether one value is an unfinished form of another, and mark the cuts where no value may appear.
 */
#include "engine/PartialJSON.h"
#include "support/HttpTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;
using Orivex::parsePartialJSON;

namespace {

// Compact JSON of a value, scalars included; "absent" for no value.
QString render(const std::optional<QJsonValue>& value) {
    // Cannot be confused with a JSON string of the same letters, which renders with its quotes.
    if (!value)
        return u"absent"_s;
    // QJsonDocument holds an array or an object at its top, so a scalar is wrapped in a
    // one-element array and the two brackets are cut off again: [12] becomes 12. QJsonObject keeps
    // its members sorted by key, so expected texts must list keys in that order.
    const QByteArray wrapped = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The value of a complete JSON text, read by Qt's own reader.
QJsonValue referenceValue(const QString& json) {
    QJsonParseError error;
    // The added brackets let a bare string, number or literal be read as a document.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArrayLiteral("[") + json.toUtf8() + QByteArrayLiteral("]"), &error);
    // The size test also refuses text that parses inside the brackets without being one value,
    // such as an empty text or "1,2". qFatal() ends the whole test program, because a bad
    // reference leaves nothing to compare with.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        qFatal("invalid reference JSON: %s", qPrintable(json));
    return document.array().first();
}

// Whether `partial` is what a cut-off copy of `full` may show: same kinds,
// strings cut at their end, arrays and objects holding a subset of the members
// of which at most one (the one being read at the cut) is itself partial.
bool isPartialOf(const QJsonValue& partial, const QJsonValue& full) {
    // Past this point both values have the same kind, so the switch needs to look at one of them.
    if (partial.type() != full.type())
        return false;
    switch (partial.type()) {
    case QJsonValue::String:
        return full.toString().startsWith(partial.toString());
    // A cut number may have quite another value than the full one: -12.5e+3 passes through -1, -12
    // and -12.5 before it becomes -12500. So the kind alone is compared.
    case QJsonValue::Double:
    case QJsonValue::Null:
        return true;
    // A literal shows whole or not at all, so a bool must already be the final one.
    case QJsonValue::Bool:
        return partial == full;
    case QJsonValue::Array: {
        const QJsonArray p = partial.toArray();
        const QJsonArray f = full.toArray();
        if (p.size() > f.size())
            return false;
        // Elements arrive in order, so all but the last must equal their counterparts and the last
        // may be unfinished. [1,[2]] passes against [1,[2,3]], while [[1],2] fails against
        // [[1,3],2].
        for (qsizetype i = 0; i < p.size(); ++i) {
            const bool last = i == p.size() - 1;
            if (!(last ? isPartialOf(p.at(i), f.at(i)) : p.at(i) == f.at(i)))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject p = partial.toObject();
        const QJsonObject f = full.toObject();
        // QJsonObject iterates by key and not by position in the text, so the member being read at
        // the cut cannot be found by its place. Counting the members that differ from their final
        // value serves instead.
        int partialMembers = 0;
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (!f.contains(it.key()) || !isPartialOf(it.value(), f.value(it.key())))
                return false;
            if (it.value() != f.value(it.key()))
                ++partialMembers;
        }
        return partialMembers <= 1;
    }
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

// UTF-16 positions inside a literal (true, false, null) of a JSON text, i.e.
// the cut points where the repair must answer nothing.
QList<bool> insideLiteral(const QString& json) {
    // Indexed by cut length from 0 to the size of the text, hence one entry more than there are
    // characters.
    QList<bool> inside(json.size() + 1, false);
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (inString) {
            // The flag covers the one character after a backslash, so an escaped quote does not
            // end the string and the second of two backslashes does not start a new escape.
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u't' || c == u'f' || c == u'n') {
            // In valid JSON these letters outside a string can only begin a literal. For "[true"
            // the t stands at 1, so cuts 2, 3 and 4 are marked, while cut 1 (before it) and cut 5
            // (literal complete) stay false. The text must be valid, or the marks could run past
            // the end of the list.
            const qsizetype length = c == u'f' ? 5 : 4;
            for (qsizetype k = 1; k < length; ++k)
                inside[i + k] = true;
            i += length - 1;
        }
    }
    return inside;
}

QString repeated(const QString& unit, qsizetype count) {
    return unit.repeated(count);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test but fills
// the rows for the slot of the same name without that ending.
class TestPartialJSON : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repairsCutText_data();
    void repairsCutText();
    void everyPrefixYieldsWhatHasArrived_data();
    void everyPrefixYieldsWhatHasArrived();
    void boundsNestingDepth();
    void handlesHugeInput();
};

void TestPartialJSON::repairsCutText_data() {
    // Column names and types must match the QFETCH lines of repairsCutText().
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // compact JSON, or "absent"

    const QString absent = u"absent"_s;
    QTest::newRow("empty") << QString() << absent;
    QTest::newRow("whitespace only") << u" \n\t "_s << absent;

    // Objects.
    QTest::newRow("cut inside value string") << uR"({"name":"Ac)"_s << uR"({"name":"Ac"})"_s;
    // A string cut in a key is dropped, while one cut in a value is kept as far as it came: a
    // member shows once its value has begun.
    QTest::newRow("cut inside key after member") << uR"({"a":1,"na)"_s << uR"({"a":1})"_s;
    QTest::newRow("cut inside first key") << uR"({"na)"_s << u"{}"_s;
    QTest::newRow("cut after key and colon") << uR"({"a":)"_s << u"{}"_s;
    QTest::newRow("cut after member and comma") << uR"({"a":1,)"_s << uR"({"a":1})"_s;
    QTest::newRow("cut after complete key") << uR"({"a":1,"b")"_s << uR"({"a":1})"_s;
    QTest::newRow("array of strings in member") << uR"({"a":["x","y)"_s << uR"({"a":["x","y"]})"_s;
    QTest::newRow("nested object cut in value") << uR"({"a":{"b":"c)"_s << uR"({"a":{"b":"c"}})"_s;
    QTest::newRow("nested object cut in first key") << uR"({"a":1,"b":{"c)"_s << uR"({"a":1,"b":{}})"_s;
    // The inner opening brace already is a value for "a", so "a" stays with an empty object; "b"
    // has nothing after its colon and goes.
    QTest::newRow("nested object after colon") << uR"({"a":{"b":)"_s << uR"({"a":{}})"_s;
    QTest::newRow("key without value then closer") << uR"({"a":1,"b"})"_s << uR"({"a":1})"_s;
    QTest::newRow("key with colon then closer") << uR"({"a":1,"b":})"_s << uR"({"a":1})"_s;
    // A key without a value is dropped in the middle of an object too, not just at the cut.
    QTest::newRow("key without value between members") << uR"({"a":1,"b","c":2})"_s << uR"({"a":1,"c":2})"_s;
    QTest::newRow("first key without value") << uR"({"a","b":1})"_s << uR"({"b":1})"_s;
    QTest::newRow("first key with colon, no value") << uR"({"a":,"b":1})"_s << uR"({"b":1})"_s;
    QTest::newRow("trailing comma before closer") << uR"({"a":1,})"_s << uR"({"a":1})"_s;
    QTest::newRow("complete object then whitespace") << u"{\"a\":[1,{}]} \n"_s << uR"({"a":[1,{}]})"_s;
    QTest::newRow("whitespace between tokens") << u"  {  \"a\" :\n 1 ,\t \"b\" : "_s << uR"({"a":1})"_s;

    // Arrays.
    QTest::newRow("lone opener") << u"["_s << u"[]"_s;
    QTest::newRow("array cut in string") << uR"(["a","b)"_s << uR"(["a","b"])"_s;
    QTest::newRow("array after comma") << u"[1,2,"_s << u"[1,2]"_s;
    QTest::newRow("array trailing comma before closer") << u"[1,]"_s << u"[1]"_s;
    QTest::newRow("array of objects cut in object") << uR"([{"a":"b)"_s << uR"([{"a":"b"}])"_s;
    QTest::newRow("array of objects cut after member")
        << uR"([{"a":1},{"b":2,)"_s << uR"([{"a":1},{"b":2}])"_s;
    QTest::newRow("nested arrays cut inside") << u"[[1,2"_s << u"[[1,2]]"_s;
    QTest::newRow("complete nested array keeps all") << uR"([[1],"x","y"])"_s << uR"([[1],"x","y"])"_s;
    // Once the inner array closes, commas belong to the object again, so "d" is a key without a
    // value and is dropped. In the row before, the strings after the inner array are elements and
    // stay.
    QTest::newRow("object comma after inner array")
        << uR"({"a":[1],"b":"c","d")"_s << uR"({"a":[1],"b":"c"})"_s;

    // Strings and escapes.
    QTest::newRow("value cut after backslash") << uR"({"a":"x\)"_s << uR"({"a":"x"})"_s;
    // In a raw literal backslashes stand as typed. This input ends in two of them, a finished
    // escape that is kept; the row before ends in one, half an escape that is dropped.
    QTest::newRow("escaped backslash at cut") << uR"({"a":"x\\)"_s << uR"({"a":"x\\"})"_s;
    QTest::newRow("escaped quote at cut") << uR"(["x\")"_s << uR"(["x\""])"_s;
    // Two of the four hex digits have arrived, so the whole escape is left out and not shown as
    // some other character.
    QTest::newRow("unicode escape cut") << uR"("caf\u00)"_s << uR"("caf")"_s;
    QTest::newRow("unicode escape whole") << uR"("caf\u00e9)"_s << u"\"café\""_s;
    QTest::newRow("escaped pair whole") << uR"("x\uD83D\uDE00)"_s << u"\"x😀\""_s;
    // The low half may still come, so at a cut the high half is held back. Once the closing quote
    // has been read it is known to be alone and becomes U+FFFD, as a later row checks.
    QTest::newRow("escaped pair cut after high half") << uR"("x\uD83D)"_s << uR"("x")"_s;
    QTest::newRow("escaped pair cut in low half") << uR"("x\uD83D\uDE)"_s << uR"("x")"_s;
    QTest::newRow("escaped pair cut at backslash") << uR"("x\uD83D\)"_s << uR"("x")"_s;
    QTest::newRow("escaped pair whole in a member") << uR"({"a":"x\uD83D\uDE00y)"_s << u"{\"a\":\"x😀y\"}"_s;
    QTest::newRow("escaped pair cut after high half in a member")
        << uR"({"a":"x\uD83D)"_s << uR"({"a":"x"})"_s;
    QTest::newRow("escaped pair cut in low half in a member") << uR"(["x\ud83d\u)"_s << uR"(["x"])"_s;
    QTest::newRow("escaped high half in a cut key") << uR"({"a":1,"\uD83D)"_s << uR"({"a":1})"_s;
    QTest::newRow("raw pair whole") << u"[\"x😀"_s << u"[\"x😀\"]"_s;
    // QString holds UTF-16, so a text can end between the two halves of an emoji. The half is
    // appended as a QChar because a u"" literal cannot name a lone surrogate.
    QTest::newRow("raw pair cut in the middle") << u"[\"x"_s + QChar(0xD83D) << uR"(["x"])"_s;
    QTest::newRow("lone low surrogate replaced")
        << u"[\"x"_s + QChar(0xDE00) + u"y\"]"_s << u"[\"x\uFFFDy\"]"_s;
    QTest::newRow("escaped lone high surrogate replaced") << uR"(["a\ud83dxyz"])"_s << u"[\"a\uFFFDxyz\"]"_s;
    QTest::newRow("escaped lone low surrogate replaced") << uR"("\udc00")"_s << u"\"\uFFFD\""_s;
    // The following \n settles that no low half comes, so the high half is replaced although the
    // text is cut right after.
    QTest::newRow("escaped high surrogate before another escape")
        << uR"(["\ud83d\n)"_s << u"[\"\uFFFD\\n\"]"_s;
    QTest::newRow("escaped high surrogate before the closing quote")
        << uR"(["\uD83D"])"_s << u"[\"\uFFFD\"]"_s;
    // The second high half proves the first one alone, and then pairs with the low half itself.
    QTest::newRow("two escaped high surrogates, then a low one")
        << uR"(["\ud83d\ud83d\ude00"])"_s << u"[\"\uFFFD😀\"]"_s;
    QTest::newRow("escaped high half and raw low half do not pair")
        << u"[\"\\ud83d"_s + QChar(0xDE00) + u"\"]"_s << u"[\"\uFFFD\uFFFD\"]"_s;
    QTest::newRow("escaped lone surrogate as a key") << uR"({"\udc00k":1})"_s << u"{\"\uFFFDk\":1}"_s;
    // Raw control characters inside strings are kept as they stand.
    QTest::newRow("raw newline in a string") << u"{\"a\":\"x\ny\"}"_s << uR"({"a":"x\ny"})"_s;
    QTest::newRow("raw newline in a cut string") << u"[\"x\ny"_s << uR"(["x\ny"])"_s;
    QTest::newRow("raw U+0000 and tab in a string")
        << u"[\"a"_s + QChar(0) + u"\tb\"]"_s << uR"(["a\u0000\tb"])"_s;
    QTest::newRow("raw control character in a key")
        << u"{\"a"_s + QChar(1) + u"b\":\"x"_s << uR"({"a\u0001b":"x"})"_s;
    QTest::newRow("raw newline in a cut key") << u"{\"x\":1,\"a\nb"_s << uR"({"x":1})"_s;
    // Outside strings a control character that is not JSON white space makes the whole text
    // invalid, so even the 1 before it is not shown.
    QTest::newRow("raw control character outside strings") << u"[1,\u0001 2]"_s << absent;
    // The mark combines with the quote on screen, yet the quote must still count as the start of
    // the string.
    QTest::newRow("combining mark after quote") << u"[\"\u0301e"_s << u"[\"\u0301e\"]"_s;
    QTest::newRow("invalid escape") << uR"(["a\q"])"_s << absent;
    QTest::newRow("invalid unicode escape") << uR"(["\u12G4"])"_s << absent;
    QTest::newRow("structure inside strings is text")
        << uR"({"a":"{[:,]}\"","b":"x)"_s << uR"({"a":"{[:,]}\"","b":"x"})"_s;
    QTest::newRow("comma and closer inside string kept") << uR"({"a":"q, }","b":)"_s << uR"({"a":"q, }"})"_s;
    QTest::newRow("dangling-key look-alike inside string")
        << uR"(["{\"k\":,}","b)"_s << uR"(["{\"k\":,}","b"])"_s;

    // Numbers.
    QTest::newRow("integer") << u"12"_s << u"12"_s;
    QTest::newRow("negative fraction") << u"-0.5"_s << u"-0.5"_s;
    // At a cut the unfinished tail of a number is dropped and the digits before it count. With a
    // closer behind it, as in "[1.]" below, the number can no longer be completed and the text is
    // refused.
    QTest::newRow("cut after dot") << u"[1."_s << u"[1]"_s;
    QTest::newRow("cut after exponent mark") << uR"({"a":1e)"_s << uR"({"a":1})"_s;
    QTest::newRow("cut after exponent sign") << uR"({"a":2.5E-)"_s << uR"({"a":2.5})"_s;
    QTest::newRow("cut in exponent") << u"[1e1"_s << u"[10]"_s;
    // A minus without digits is no number yet, so its element or member is left out. At top level
    // that leaves nothing, hence "absent" two rows down.
    QTest::newRow("lone minus in array") << u"[1,-"_s << u"[1]"_s;
    QTest::newRow("lone minus in object") << uR"({"a":-)"_s << u"{}"_s;
    QTest::newRow("lone minus at top level") << u"-"_s << absent;
    QTest::newRow("lone minus as the first element") << u"[ -"_s << u"[]"_s;
    QTest::newRow("cut in exponent in a nested member") << uR"([{"a":1.5e)"_s << uR"([{"a":1.5}])"_s;
    QTest::newRow("cut after exponent sign in a list") << u"[2,3E+"_s << u"[2,3]"_s;
    QTest::newRow("leading zero") << u"[01]"_s << absent;
    QTest::newRow("dot without digits then closer") << u"[1.]"_s << absent;
    // Complete documents that Qt's reader takes more leniently than the repair.
    QTest::newRow("complete, short unicode escape") << uR"(["\u12"])"_s << absent;
    QTest::newRow("complete, exponent without digits") << u"[1e]"_s << absent;
    QTest::newRow("complete, exponent sign without digits") << u"{\"a\":1E+}"_s << absent;
    QTest::newRow("complete, lone minus") << u"[-]"_s << absent;
    QTest::newRow("complete, leading dot") << u"[.5]"_s << absent;
    QTest::newRow("complete, escaped lone surrogate")
        << uR"(["a\ud800b",{"k":"\uDC00"}])"_s << u"[\"a\uFFFDb\",{\"k\":\"\uFFFD\"}]"_s;
    QTest::newRow("complete, raw lone surrogate")
        << u"[\"a"_s + QChar(0xD800) + u"\"]"_s << u"[\"a\uFFFD\"]"_s;
    QTest::newRow("complete, duplicate keys")
        << uR"({"a":1,"b":[2],"a":{"c":3}})"_s << uR"({"a":{"c":3},"b":[2]})"_s;
    // Holds as long as kPartialJSONMaxDepth is below 300.
    QTest::newRow("complete, deeper than allowed") << QString(300, u'[') + QString(300, u']') << absent;
    QTest::newRow("big integer becomes a double") << u"123456789012345678901"_s << u"123456789012345680000"_s;
    // Integral values within the range of a 64-bit integer are written as integers: 1e2 as 100 and
    // 9.1e17 with all its digits. 1e19 exceeds that range and keeps the form of a double.
    QTest::newRow("integral doubles read as integers, as Qt's reader does")
        << u"[1e2,9.1e17,1.0,1e19]"_s << u"[100,910000000000000000,1,1e+19]"_s;
    QTest::newRow("negative zero") << u"[-0]"_s << u"[0]"_s;
    QTest::newRow("number above a double's range") << u"[1,1e400]"_s << absent;
    // A number with non-zero digits that would turn into 0 is refused, while 0e400 in the next row
    // really is zero and is kept.
    QTest::newRow("number that rounds to zero") << u"[1e-400"_s << absent;
    QTest::newRow("zero with a large exponent") << u"[0e400]"_s << u"[0]"_s;
    // A closer with no container open is ignored. One that does not match the open container
    // refuses the text, as in "[}" below.
    QTest::newRow("number then stray closer") << u"42}"_s << u"42"_s;

    // Literals and scalars.
    QTest::newRow("true") << u"true"_s << u"true"_s;
    QTest::newRow("null at top level") << u"null"_s << u"null"_s;
    QTest::newRow("top-level string cut") << u"\"abc"_s << u"\"abc\""_s;
    QTest::newRow("lone quote") << u"\""_s << u"\"\""_s;
    // A literal in part refuses the whole text, unlike a missing value: {"a": alone gives an empty
    // object.
    QTest::newRow("cut true") << uR"({"a":tru)"_s << absent;
    QTest::newRow("cut false") << u"[1,fals"_s << absent;
    QTest::newRow("cut null at top level") << u"nu"_s << absent;
    QTest::newRow("misspelt literal") << u"[trux]"_s << absent;
    QTest::newRow("literal in array") << u"[true,false,null"_s << u"[true,false,null]"_s;

    // Closers, garbage.
    QTest::newRow("duplicate key, later member counts") << uR"({"a":1,"a":[2]})"_s << uR"({"a":[2]})"_s;
    // The later member replaces the earlier one as soon as its value begins, even though the
    // earlier was complete.
    QTest::newRow("duplicate key, later member cut") << uR"({"a":1,"a":"x)"_s << uR"({"a":"x"})"_s;
    QTest::newRow("bracket closes object") << uR"({"a":])"_s << absent;
    QTest::newRow("brace closes array") << u"[}"_s << absent;
    QTest::newRow("brace closes inner array") << uR"({"a":[1}, "b":2})"_s << absent;
    QTest::newRow("bracket closes inner object") << u"[{]"_s << absent;
    QTest::newRow("stray closers dropped") << uR"(]}{"a":1}}])"_s << uR"({"a":1})"_s;
    QTest::newRow("second top-level value") << uR"({"a":1} {"b":2})"_s << absent;
    QTest::newRow("bare word") << u"hello"_s << absent;
    QTest::newRow("comma after opener") << u"[,1]"_s << absent;
    QTest::newRow("comma after object opener") << uR"({,"a":1})"_s << absent;
    // A comma may trail before a closer or a cut, but an element missing between two commas
    // refuses the text.
    QTest::newRow("double comma") << u"[1,,2]"_s << absent;
    QTest::newRow("double colon") << uR"({"a"::1})"_s << absent;
    QTest::newRow("unquoted key") << u"{a:1}"_s << absent;
    QTest::newRow("top-level comma") << u"1,2"_s << absent;
}

void TestPartialJSON::repairsCutText() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // Comparing rendered text checks kind and value at once, lets a missing value be compared like
    // the others, and prints both sides readably on failure.
    QCOMPARE(render(parsePartialJSON(input)), expected);
}

void TestPartialJSON::everyPrefixYieldsWhatHasArrived_data() {
    QTest::addColumn<QString>("document");
    const auto fixture = [](const char* name) {
        return QString::fromUtf8(readFixture(u"fixtures/partialjson/"_s + QLatin1StringView(name)));
    };
    QTest::newRow("record list") << fixture("records.json");
    QTest::newRow("nested containers") << fixture("nested.json");
    QTest::newRow("strings with escapes") << fixture("strings.json");
    // Escapes stand here as typed, so cuts fall inside them; the raw emoji also gives a cut
    // between two surrogates, which the test skips.
    QTest::newRow("top-level string") << uR"("esc \"q\" \\ \u00e9 \uD83D\uDE00 raw 😀 end")"_s;
    QTest::newRow("top-level number") << u"-12.5e+3"_s;
    QTest::newRow("top-level literal") << u"false"_s;
    QTest::newRow("empty object") << u"{}"_s;
}

void TestPartialJSON::everyPrefixYieldsWhatHasArrived() {
    QFETCH(QString, document);
    // Fails the row in the normal way if a fixture is empty; referenceValue() would end the
    // program on it.
    QVERIFY(!document.trimmed().isEmpty());
    const QJsonValue full = referenceValue(document);
    const QList<bool> cutInLiteral = insideLiteral(document);
    // Of all JSON values only a number can start with a minus. A number without one shows a digit
    // from its first character and needs no exception.
    const bool topLevelNumber = document.trimmed().startsWith(u'-');

    // Uncut, the document must read exactly as Qt's reader has it.
    QCOMPARE(render(parsePartialJSON(document)), render(full));

    // Runs from the empty prefix up to and with the whole text.
    for (qsizetype cut = 0; cut <= document.size(); ++cut) {
        if (cut > 0 && cut < document.size() && document.at(cut).isLowSurrogate() &&
            document.at(cut - 1).isHighSurrogate())
            continue; // not a code-point boundary
        const QStringView prefix = QStringView(document).left(cut);
        const std::optional<QJsonValue> value = parsePartialJSON(prefix);
        // The complete list of cuts that may give nothing: no token yet, inside a literal, or a
        // lone minus at top level. For -12.5e+3 cut 1 must be absent, while cut 2 must already
        // give a number.
        const bool mustBeAbsent = prefix.trimmed().isEmpty() || cutInLiteral.at(cut) ||
                                  (topLevelNumber && prefix.trimmed() == QStringView(u"-"));
        if (mustBeAbsent) {
            QVERIFY2(!value, qPrintable(u"cut at %1 gave %2"_s.arg(cut).arg(render(value))));
            continue;
        }
        QVERIFY2(value, qPrintable(u"no value for prefix: "_s + prefix.toString()));
        QVERIFY2(isPartialOf(*value, full), qPrintable(u"cut at %1 gave %2 for prefix: %3"_s.arg(cut).arg(
                                                render(value), prefix.toString())));
    }
}

// Takes the limit from the reader's own constant, so the test follows when it changes. Exactly
// that many open containers must work and one more must give no value, closed or not, while
// siblings that have closed again do not add up.
void TestPartialJSON::boundsNestingDepth() {
    const int limit = Orivex::kPartialJSONMaxDepth;

    // The number inside adds no level, so this text stands exactly at the limit.
    const QString deepest = repeated(u"["_s, limit) + u"1"_s;
    const std::optional<QJsonValue> atLimit = parsePartialJSON(deepest);
    QVERIFY(atLimit);
    QJsonValue inner = *atLimit;
    // Unwraps one array for each level; what is left must be the number, which proves that no
    // level was lost or added.
    for (int level = 0; level < limit; ++level) {
        QVERIFY(inner.isArray());
        inner = inner.toArray().first();
    }
    QCOMPARE(inner.toInt(), 1);

    const QString complete = repeated(u"["_s, limit + 1) + repeated(u"]"_s, limit + 1);
    QVERIFY(!parsePartialJSON(complete));
    QVERIFY(!parsePartialJSON(repeated(uR"({"a":)"_s, limit + 1)));
    // Each unit opens an array and an object, two million levels in all. The bound must stop the
    // reader long before that; one that recursed through them all would run out of stack.
    QVERIFY(!parsePartialJSON(repeated(uR"([{"a":)"_s, 1'000'000)));

    // Depth counts only open containers: a long run of siblings is fine.
    QCOMPARE(
        parsePartialJSON(repeated(u"[[]],"_s, 10'000).prepend(u'[')).value_or(QJsonValue()).toArray().size(),
        10'000);
}

void TestPartialJSON::handlesHugeInput() {
    // One unit is seven UTF-16 units as typed: a, b, a backslash, a quote, ü and the two halves of
    // the emoji.
    const QString payload = repeated(u"ab\\\"ü😀"_s, 1'000'000);
    const std::optional<QJsonValue> string = parsePartialJSON(uR"({"blob":"x","text":")"_s + payload);
    QVERIFY(string);
    const QString text = string->toObject().value(u"text"_s).toString();
    // Decoding joins the backslash and the quote into one character, so six of the seven units
    // remain for each repetition.
    QCOMPARE(text.size(), qsizetype(1'000'000) * 6);
    QVERIFY(text.endsWith(u"ab\"ü😀"_s));

    QString numbers = u"["_s;
    for (int i = 0; i < 200'000; ++i)
        numbers += QString::number(i) + u',';
    // The 200,000 numbers each end in a comma, and the cut "12" follows as one element more. It
    // differs from 199999, so the last element shows that the tail was read.
    const std::optional<QJsonValue> array = parsePartialJSON(numbers + u"12"_s);
    QVERIFY(array);
    QCOMPARE(array->toArray().size(), 200'001);
    QCOMPARE(array->toArray().last().toInt(), 12);

    // Two million stray closers are skipped before the value begins; the cut literal after them
    // must still give no value, and the whole one on the next line must give true.
    QVERIFY(!parsePartialJSON(repeated(u"}]"_s, 1'000'000) + u"tru"_s));
    QCOMPARE(render(parsePartialJSON(repeated(u"}]"_s, 1'000'000) + u"true"_s)), u"true"_s);
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPartialJSON)
#include "tst_partialjson.moc"
