/*
 * These Qt tests check that chunks of a streamed answer merge into one inform response, joined by
 * offset whatever order they arrive in. Most cases run two paths over the same chunks:
 * mergedResponse, which merges a whole list from scratch, and ChunkStore, which takes chunks
 * through append and answers through merged. Text chunks replace the message of the base, while
 * typed chunks are joined into JSON text that is read, even when incomplete, into the result list.
 * The two paths may differ in one respect: when the typed text cannot be read, the store keeps the
 * value it showed last, so the longer tests carry that value along in a variable named shown.
 * Fixed random seeds make the shuffled arrivals repeat from run to run.
 */
#include "core/OrivexFeatureFlagSettings.h"
#include "engine/ChunkStore.h"
#include "engine/PartialJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace Orivex;
using namespace Qt::StringLiterals;
using OrivexService::AbstractResponseMessage;
using OrivexService::FlarionChunkMessage;
using OrivexService::InformMessage;
using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;
using OrivexService::TextChunkMessage;

namespace {

using Properties = QMap<QString, QString>;
using InternalFlags = QHash<QString, bool>;

// The offset goes into both the envelope and the message, so the two agree in each chunk built
// here. Without the last argument the properties are absent, which is a different state from an
// empty map.
OrivexResponse textChunk(qint64 offset, const QString& text,
                         std::optional<Properties> properties = std::nullopt) {
    TextChunkMessage chunk{QStringLiteral("msg-1"), text, offset};
    return OrivexResponse{QStringLiteral("origin"), offset, QStringLiteral("trace"),
                          AbstractResponseMessage(chunk), std::move(properties)};
}

// Takes any encodable value and an optional type, so tests can build typed chunks that carry a
// number, a null or no type. typedText is the shorter form for the usual case of a string value
// with a type.
OrivexResponse typedChunk(qint64 offset, std::optional<QString> flarionType, JSEncodableValue value,
                          std::optional<Properties> properties = std::nullopt) {
    FlarionChunkMessage chunk;
    chunk.id = QStringLiteral("msg-1");
    chunk.flarionType = std::move(flarionType);
    chunk.value = std::move(value);
    chunk.offset = offset;
    return OrivexResponse{QStringLiteral("origin"), offset, QStringLiteral("trace"),
                          AbstractResponseMessage(chunk), std::move(properties)};
}

// The text is a fragment of JSON, not a whole document: the merge joins the fragments by offset
// before reading them.
OrivexResponse typedText(qint64 offset, const QString& text,
                         const QString& type = QStringLiteral("flarion__recordType")) {
    return typedChunk(offset, type, JSEncodableValue::string(text));
}

// The base uses values no chunk has: its own origin and trace ids, and offset 99. A merged offset
// of 0 or 7 therefore can't have come from the base. The result is an engaged but empty list, so
// tests may dereference it even when no typed value was made.
OrivexResponse baseResponse(const QString& text = QStringLiteral("base text")) {
    InformMessage inform;
    inform.id = QStringLiteral("msg-1");
    inform.feedbackId = QString();
    inform.isContentSafe = true;
    inform.message = text;
    inform.result = QList<SourceTypeMessage>();
    return OrivexResponse{QStringLiteral("origin-base"), 99, QStringLiteral("trace-base"),
                          AbstractResponseMessage(inform), Properties{}};
}

// Returns a reference, so the response must outlive its use. A temporary response lasts only to
// the end of the full expression, which is enough inside one QCOMPARE but not for a reference kept
// in a variable. A response of another kind aborts the whole run, since qFatal does not return.
const InformMessage& informOf(const OrivexResponse& response) {
    const InformMessage* inform = response.message.asInform();
    if (!inform)
        qFatal("merged response is not an inform");
    return *inform;
}

// Merges just once, after the last append, so no earlier value can have been shown and kept. That
// is why its answer can be compared directly with mergedResponse; tests that merge after every
// chunk have to allow for the kept value.
OrivexResponse incremental(const OrivexResponse& base, const QList<OrivexResponse>& chunks) {
    ChunkStore store;
    for (const OrivexResponse& chunk : chunks)
        store.append(chunk);
    return store.merged(base);
}

// The six positional flags stay false; only the map of internal flags varies, since chunkKinds
// looks at nothing else.
OrivexFeatureFlagSettings flags(InternalFlags internal = {}) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(internal));
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name without that ending. A new test must be declared here as a
// slot or it will not run.
class TestChunkMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textOrdering_data();
    void textOrdering();
    void emptyTextsGiveEmptyTextNotBase();
    void emptyChunkList();
    void typedValueAfterText();
    void typedChunksWithoutTextValues();
    void onlyTypedChunksKeepBaseText();
    void typedChunksOfTwoIdsJoinUnderLowestOffset();
    void firstTypedChunkWithoutTypeMakesNoValue();
    void unparseableTypedTextMakesNoValue();
    void partialValueIsRepaired();
    void propertiesLaterChunkWins();
    void nonInformBaseIsReturnedUnchanged();
    void chunkKinds_data();
    void chunkKinds();
    void incrementalAgreesWithReference();
    void anyArrivalOrderJoinsTheSameText_data();
    void anyArrivalOrderJoinsTheSameText();
    // Qt Test finds rows by slot name, so this forwards to the other table and both tests run with
    // the same four orders.
    void anyArrivalOrderReadsTheSameValue_data() { anyArrivalOrderJoinsTheSameText_data(); }
    void anyArrivalOrderReadsTheSameValue();
    void lateTypedPiecesMatchInOrderOnceContiguous_data();
    void lateTypedPiecesMatchInOrderOnceContiguous();
    void storeCountsLateArrivals();
    void clearForgetsEverything();
    void largeValueAtEveryChunk();
    void outOfOrderTypedChunkRestartsTheReader();
    void shownValueNeverDisappears();
    void typedValueNestingBound();
    void typedValueIsNewOnlyAfterNewTypedText();
};

// The expected offset is the highest one among the text chunks, not that of the last arrival:
// offsets 1, 1, 0 give 1, and 0, -1 give 0.
void TestChunkMerge::textOrdering_data() {
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<qint64>("mergedOffset");

    QTest::newRow("out of order") << QList<qint64>{2, 1, 3} << QStringList{u"b"_s, u"a"_s, u"c"_s} << u"abc"_s
                                  << qint64(3);
    // Sorting must be stable: w has offset 0 and goes first, then x and y share offset 1 and stay
    // as they arrived, giving "wxy". An unstable sort could give "wyx".
    QTest::newRow("equal offsets keep arrival order")
        << QList<qint64>{1, 1, 0} << QStringList{u"x"_s, u"y"_s, u"w"_s} << u"wxy"_s << qint64(1);
    QTest::newRow("signed offsets") << QList<qint64>{0, -1} << QStringList{u"second"_s, u"first"_s}
                                    << u"firstsecond"_s << qint64(0);
    QTest::newRow("in order") << QList<qint64>{10, 20, 30} << QStringList{u"Hel"_s, u"lo "_s, u"you"_s}
                              << u"Hello you"_s << qint64(30);
}

void TestChunkMerge::textOrdering() {
    QFETCH(QList<qint64>, offsets);
    QFETCH(QStringList, texts);
    QFETCH(QString, joined);
    QFETCH(qint64, mergedOffset);

    QList<OrivexResponse> chunks;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        chunks.append(textChunk(offsets[i], texts[i]));

    // Both paths must pass the same checks. Origin and trace ids come from the base, while message
    // and offset come from the chunks.
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        QCOMPARE(informOf(merged).message, joined);
        QCOMPARE(merged.offset, mergedOffset);
        QCOMPARE(merged.originEventId, QStringLiteral("origin-base"));
        QCOMPARE(merged.traceId, QStringLiteral("trace-base"));
        QVERIFY(informOf(merged).result.has_value());
        QVERIFY(informOf(merged).result->isEmpty());
    }
}

// Having received a text chunk is what replaces the base text, not having received any characters.
// A merge that tested the joined text for emptiness would wrongly bring back "base text" here.
void TestChunkMerge::emptyTextsGiveEmptyTextNotBase() {
    const QList<OrivexResponse> chunks{textChunk(0, QString()), textChunk(1, QString())};
    QCOMPARE(informOf(mergedResponse(baseResponse(), chunks)).message, QString());
    QCOMPARE(informOf(incremental(baseResponse(), chunks)).message, QString());
}

void TestChunkMerge::emptyChunkList() {
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), {}), incremental(baseResponse(), {})}) {
        QCOMPARE(informOf(merged).message, QStringLiteral("base text"));
        // With no chunks the offset is 0 rather than the 99 of the base, so the base offset is not
        // used as a fallback.
        QCOMPARE(merged.offset, 0);
        QVERIFY(informOf(merged).result->isEmpty());
        QVERIFY(merged.properties.has_value());
        QVERIFY(merged.properties->isEmpty());
    }
}

// The typed text here is a complete object, yet partial is still true: the flag marks a value
// built from chunks, not one whose JSON is unfinished. The offset 7 comes from the typed chunk,
// since a typed value was made and its offset is above that of the last text chunk.
void TestChunkMerge::typedValueAfterText() {
    const QList<OrivexResponse> chunks{
        textChunk(0, QStringLiteral("Here ")), textChunk(1, QStringLiteral("are ")),
        textChunk(2, QStringLiteral("records")), typedText(7, QStringLiteral(R"({"name":"Acme"})"))};
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        const InformMessage& inform = informOf(merged);
        QCOMPARE(inform.message, QStringLiteral("Here are records"));
        QCOMPARE(merged.offset, 7);
        QCOMPARE(inform.result->size(), 1);
        const SourceTypeMessage& value = inform.result->first();
        QCOMPARE(value.type, QStringLiteral("flarion__recordType"));
        QVERIFY(!value.property.has_value());
        QCOMPARE(value.partial, std::optional<bool>(true));
        QCOMPARE(value.value.json().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Acme"));
    }
}

// Values that are not strings add nothing to the typed text, so there is nothing to read and no
// result. Typed chunks then don't count for the offset either: it stays 0 although the chunks have
// 3 and 5.
void TestChunkMerge::typedChunksWithoutTextValues() {
    const QList<OrivexResponse> chunks{
        typedChunk(3, QStringLiteral("flarion__recordType"), JSEncodableValue::number(4)),
        typedChunk(5, QStringLiteral("flarion__recordType"), JSEncodableValue::null())};
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        QCOMPARE(informOf(merged).message, QStringLiteral("base text"));
        QVERIFY(informOf(merged).result->isEmpty());
        QCOMPARE(merged.offset, 0);
    }
}

// Neither piece is a whole value: "[1," and "2]" only read as [1,2] once joined. Without a text
// chunk the message of the base passed to merged is kept.
void TestChunkMerge::onlyTypedChunksKeepBaseText() {
    const QList<OrivexResponse> chunks{typedText(0, QStringLiteral("[1,")),
                                       typedText(1, QStringLiteral("2]"))};
    const OrivexResponse merged = incremental(baseResponse(QStringLiteral("current event text")), chunks);
    QCOMPARE(informOf(merged).message, QStringLiteral("current event text"));
    QCOMPARE(informOf(merged).result->first().value.json(), QJsonValue(QJsonArray{1, 2}));
    QCOMPARE(merged.offset, 1);
}

// All typed chunks feed one value even when their types differ. The chunk at offset 5 arrives
// first, but the type is taken from offset 4, so sorting has to come before the type is chosen.
void TestChunkMerge::typedChunksOfTwoIdsJoinUnderLowestOffset() {
    const QList<OrivexResponse> chunks{
        typedText(5, QStringLiteral("2]"), QStringLiteral("flarion__secondType")),
        typedText(4, QStringLiteral("[1,"), QStringLiteral("flarion__firstType"))};
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        const SourceTypeMessage& value = informOf(merged).result->first();
        QCOMPARE(value.type, QStringLiteral("flarion__firstType"));
        QCOMPARE(value.value.json(), QJsonValue(QJsonArray{1, 2}));
        QCOMPARE(merged.offset, 5);
    }
}

// The joined text "[1]" would read well, but the typed chunk with the lowest offset names no type,
// and the type of a later chunk is not used in its place. With no value made, offsets 1 and 2 are
// ignored as well.
void TestChunkMerge::firstTypedChunkWithoutTypeMakesNoValue() {
    const QList<OrivexResponse> chunks{
        textChunk(0, QStringLiteral("t")),
        typedChunk(1, std::nullopt, JSEncodableValue::string(QStringLiteral("[1"))),
        typedText(2, QStringLiteral("]"))};
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        QVERIFY(informOf(merged).result->isEmpty());
        QCOMPARE(merged.offset, 0); // from the text chunk
    }
}

// Text that ends inside a literal such as "tru" is not completed by guessing, so it gives no
// value. This contrasts with a cut string, which partialValueIsRepaired shows being closed where
// it ends.
void TestChunkMerge::unparseableTypedTextMakesNoValue() {
    const QList<OrivexResponse> chunks{typedText(0, QStringLiteral(R"({"a": tru)"))};
    for (const OrivexResponse& merged :
         {mergedResponse(baseResponse(), chunks), incremental(baseResponse(), chunks)}) {
        QVERIFY(informOf(merged).result->isEmpty());
        QCOMPARE(informOf(merged).message, QStringLiteral("base text"));
    }
}

void TestChunkMerge::partialValueIsRepaired() {
    const QList<OrivexResponse> chunks{typedText(0, QStringLiteral(R"({"name":"Ac)"))};
    // The value is copied because the response from incremental is a temporary that is gone after
    // this statement; a reference would dangle in the lines below.
    const SourceTypeMessage value = informOf(incremental(baseResponse(), chunks)).result->first();
    QCOMPARE(value.value.json().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ac"));
    QCOMPARE(value.partial, std::optional<bool>(true));
}

// Maps are combined key by key: k is overwritten with "second" while only1 and only2 both survive.
// Chunks without properties, here one text chunk and the typed one, neither clear nor change what
// was gathered. The chunk holding "second" is last by arrival as well as by offset.
void TestChunkMerge::propertiesLaterChunkWins() {
    const QList<OrivexResponse> chunks{
        textChunk(1, QStringLiteral("a"), Properties{{u"k"_s, u"first"_s}, {u"only1"_s, u"x"_s}}),
        textChunk(0, QStringLiteral("b"), std::nullopt), typedText(2, QStringLiteral("1")),
        textChunk(2, QStringLiteral("c"), Properties{{u"k"_s, u"second"_s}, {u"only2"_s, u"y"_s}})};
    const Properties expected{{u"k"_s, u"second"_s}, {u"only1"_s, u"x"_s}, {u"only2"_s, u"y"_s}};
    QCOMPARE(mergedResponse(baseResponse(), chunks).properties, std::optional<Properties>(expected));
    QCOMPARE(incremental(baseResponse(), chunks).properties, std::optional<Properties>(expected));
}

// Merging needs an inform to write into. With any other base, here a text chunk, the whole
// response must come back equal, with its offset 4 and without the "x" of the chunk.
void TestChunkMerge::nonInformBaseIsReturnedUnchanged() {
    const OrivexResponse base = textChunk(4, QStringLiteral("not an inform"));
    const QList<OrivexResponse> chunks{textChunk(0, QStringLiteral("x"))};
    QCOMPARE(mergedResponse(base, chunks), base);
    QCOMPARE(incremental(base, chunks), base);
}

// The validation chunk is the one kind here that depends on a flag, and an absent flag counts as
// true: only an explicit false turns it off. The transcription chunk is not a chunk in this sense,
// despite its name.
void TestChunkMerge::chunkKinds_data() {
    QTest::addColumn<AbstractResponseMessage>("message");
    QTest::addColumn<InternalFlags>("internalFlags");
    QTest::addColumn<bool>("isChunk");

    const AbstractResponseMessage validation(OrivexService::ValidationFailureChunkMessage{});
    QTest::newRow("text") << AbstractResponseMessage(TextChunkMessage{}) << InternalFlags{} << true;
    QTest::newRow("typed") << AbstractResponseMessage(FlarionChunkMessage{}) << InternalFlags{} << true;
    QTest::newRow("validation, flag absent") << validation << InternalFlags{} << true;
    QTest::newRow("validation, flag true")
        << validation << InternalFlags{{u"validationFailureChunkEnabled"_s, true}} << true;
    QTest::newRow("validation, flag false")
        << validation << InternalFlags{{u"validationFailureChunkEnabled"_s, false}} << false;
    QTest::newRow("inform") << AbstractResponseMessage(InformMessage{}) << InternalFlags{} << false;
    QTest::newRow("end of turn") << AbstractResponseMessage(OrivexService::EndOfTurnMessage{})
                                 << InternalFlags{} << false;
    QTest::newRow("transcription chunk")
        << AbstractResponseMessage(OrivexService::UserTranscriptionChunk{}) << InternalFlags{} << false;
}

void TestChunkMerge::chunkKinds() {
    QFETCH(AbstractResponseMessage, message);
    // The alias is needed: QFETCH is a macro, and the comma in QHash<QString, bool> would split
    // its arguments. The type must also match the one given to addColumn, or the fetch fails at
    // run time.
    QFETCH(InternalFlags, internalFlags);
    QFETCH(bool, isChunk);
    QCOMPARE(isChunkMessage(message, flags(internalFlags)), isChunk);
}

// The incremental merge, fed chunk by chunk, must answer what the merge from
// scratch answers after every chunk, in whatever order the chunks come.
void TestChunkMerge::incrementalAgreesWithReference() {
    const QString json =
        QStringLiteral(R"({"records":[{"id":"001","name":"Acme \"Corp\""},{"id":"002"}],"n":12.5})");
    QList<OrivexResponse> all;
    qint64 offset = 0;
    // Typed pieces take the first offsets and text pieces go on from there, so no two chunks share
    // an offset and each arrival order has a single right answer.
    for (qsizetype i = 0; i < json.size(); i += 3)
        all.append(typedText(offset++, json.mid(i, 3)));
    const QString text = QStringLiteral("The answer streams in small pieces.");
    for (qsizetype i = 0; i < text.size(); i += 4)
        all.append(textChunk(offset++, text.mid(i, 4), Properties{{u"i"_s, QString::number(i)}}));

    QRandomGenerator random(20240611);
    for (int round = 0; round < 25; ++round) {
        QList<OrivexResponse> order = all;
        if (round > 0) {
            // Mostly in order, with some neighbours swapped, as a network delivers.
            for (qsizetype i = 1; i < order.size(); ++i) {
                // Round 0 stays in order, rounds 1 to 11 swap about one pair in six, and later
                // rounds about one in two. As the walk goes forward, a chunk can come at most one
                // place early, but several swaps in a row can carry one chunk many places late.
                if (random.bounded(round < 12 ? 6 : 2) == 0)
                    order.swapItemsAt(i - 1, i);
            }
        }
        ChunkStore store;
        QList<OrivexResponse> sofar;
        std::optional<QList<SourceTypeMessage>> shown;
        for (const OrivexResponse& chunk : std::as_const(order)) {
            store.append(chunk);
            sofar.append(chunk);
            OrivexResponse expected = mergedResponse(baseResponse(), sofar);
            const OrivexResponse actual = store.merged(baseResponse());
            // A gap in the typed text can make it unreadable; the store then
            // carries the value it showed last.
            InformMessage expectedInform = informOf(expected);
            if (expectedInform.result->isEmpty() && shown) {
                expectedInform.result = shown;
                // The store reports an offset along with the value it keeps, while the reference
                // made no value and left typed offsets out. The offset is therefore taken over
                // from the store in this case; message text and properties are still compared.
                expected.offset = actual.offset;
                expected.message = AbstractResponseMessage(expectedInform);
            }
            // This must come after the expectation is built, since a kept value is the one from an
            // earlier merge. Updating it sooner would compare the store's answer with itself.
            if (!informOf(actual).result->isEmpty())
                shown = informOf(actual).result;
            // The full comparison comes first; the single checks then only serve to name the field
            // that differs. If message, offset and properties all match, the difference lies in
            // the typed result.
            if (actual != expected) {
                qWarning() << u"round"_s << round << u"after"_s << sofar.size() << "chunks";
                QCOMPARE(informOf(actual).message, informOf(expected).message);
                QCOMPARE(actual.offset, expected.offset);
                QCOMPARE(actual.properties, expected.properties);
                QFAIL("typed result differs");
            }
        }
        QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
                 QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(informOf(store.merged(baseResponse())).message, text);
    }
}

void TestChunkMerge::anyArrivalOrderJoinsTheSameText_data() {
    QTest::addColumn<QString>("order");
    QTest::newRow("descending") << u"descending"_s;
    QTest::newRow("shuffled") << u"shuffled"_s;
    QTest::newRow("in halves, second first") << u"halves"_s;
    QTest::newRow("ascending") << u"ascending"_s;
}

// Text chunks of different lengths (some empty, some sharing an offset) in
// several arrival orders: after every chunk the store answers the merge from
// scratch, and at the end the text of the in-order arrival.
void TestChunkMerge::anyArrivalOrderJoinsTheSameText() {
    QFETCH(QString, order);
    QList<OrivexResponse> chunks;
    QString inOrder;
    for (int i = 0; i < 300; ++i) {
        // Integer division makes groups: i = 0, 1, 2 give offset 0 and i = 3, 4, 5 give offset 2.
        const qint64 offset = i / 3 * 2; // three chunks at each offset
        // The number makes each piece unique, so two pieces joined in the wrong order always
        // change the text. For example i = 9 gives "jj9": two letters, as 9 % 7 is 2, followed by
        // the number.
        const QString text = QString(i % 7, QChar(u'a' + i % 26)) + QString::number(i);
        chunks.append(textChunk(offset, text));
        inOrder += text;
    }
    QList<OrivexResponse> arrival = chunks;
    if (order == u"descending"_s) {
        // Equal offsets keep their arrival order, so each group of three is
        // reversed as a whole and arrives in its own order.
        arrival.clear();
        for (qsizetype group = chunks.size() - 3; group >= 0; group -= 3)
            arrival << chunks[group] << chunks[group + 1] << chunks[group + 2];
    } else if (order == u"shuffled"_s) {
        // Groups of one offset are shuffled as wholes, keeping order inside.
        QList<qsizetype> groups;
        for (qsizetype group = 0; group < chunks.size(); group += 3)
            groups.append(group);
        QRandomGenerator random(2804);
        std::shuffle(groups.begin(), groups.end(), random);
        arrival.clear();
        for (qsizetype group : std::as_const(groups))
            arrival << chunks[group] << chunks[group + 1] << chunks[group + 2];
    } else if (order == u"halves"_s) {
        // 150 is a multiple of three, so the cut falls between groups and each group of equal
        // offsets still arrives in its own order.
        arrival = chunks.mid(150) + chunks.mid(0, 150);
    }
    ChunkStore store;
    QList<OrivexResponse> sofar;
    OrivexResponse previous; // held, as the conversation holds the last merge
    for (const OrivexResponse& chunk : std::as_const(arrival)) {
        store.append(chunk);
        sofar.append(chunk);
        previous = store.merged(baseResponse());
        QCOMPARE(informOf(previous).message, informOf(mergedResponse(baseResponse(), sofar)).message);
    }
    QCOMPARE(informOf(previous).message, inOrder);
    QCOMPARE(previous.offset, chunks.last().offset);
    // The ascending row must count no reordering even though its offsets come in threes: a chunk
    // that equals the highest offset so far is not late, only one below it is.
    QCOMPARE(store.reorderCount() > 0, order != u"ascending"_s);
}

// Typed chunks of one value in several arrival orders: whenever the merge from
// scratch reads a value the store reads the same, otherwise it keeps the one
// it showed; at the end both read the whole value.
void TestChunkMerge::anyArrivalOrderReadsTheSameValue() {
    QFETCH(QString, order);
    QString json = u"{\"records\":["_s;
    for (int i = 0; i < 40; ++i)
        json += uR"({"id":"%1","name":"N \"%1\"","n":%1.5,"ok":true},)"_s.arg(i);
    // Each record ends in a comma, so the closing null gives the last comma an element to precede
    // and keeps the whole text valid JSON for QJsonDocument below.
    json += u"null]}"_s;
    QList<OrivexResponse> chunks;
    // Every fifth piece is followed by one without text (a number, an empty
    // text), which adds nothing to the typed text wherever it lands.
    for (qsizetype at = 0, i = 0; at < json.size(); at += 7, ++i) {
        // Real pieces take even offsets and the fillers odd ones, so offsets are unique. Filler
        // comes when i % 5 is 2: i = 2 adds an empty text at offset 5, and i = 7 adds the number 4
        // at offset 15.
        chunks.append(typedText(2 * i, json.mid(at, 7)));
        if (i % 5 == 2)
            chunks.append(i % 2 ? typedChunk(2 * i + 1, u"flarion__recordType"_s, JSEncodableValue::number(4))
                                : typedText(2 * i + 1, QString()));
    }
    QList<OrivexResponse> arrival = chunks;
    if (order == u"descending"_s) {
        // Single chunks may be reversed or shuffled here, unlike in the text test, because no two
        // share an offset and the join can't depend on arrival.
        std::reverse(arrival.begin(), arrival.end());
    } else if (order == u"shuffled"_s) {
        QRandomGenerator random(2805);
        std::shuffle(arrival.begin(), arrival.end(), random);
    } else if (order == u"halves"_s) {
        arrival = chunks.mid(chunks.size() / 2) + chunks.mid(0, chunks.size() / 2);
    }
    ChunkStore store;
    QList<OrivexResponse> sofar;
    std::optional<QList<SourceTypeMessage>> shown;
    for (const OrivexResponse& chunk : std::as_const(arrival)) {
        store.append(chunk);
        sofar.append(chunk);
        const std::optional<QList<SourceTypeMessage>> expected =
            informOf(mergedResponse(baseResponse(), sofar)).result;
        const std::optional<QList<SourceTypeMessage>> actual = informOf(store.merged(baseResponse())).result;
        // If the reference reads nothing and a value was shown before, that value is expected;
        // before any value was shown, both must be empty. Early on, a descending arrival has only
        // the tail of the JSON to read.
        QCOMPARE(actual, expected->isEmpty() && shown ? shown : expected);
        if (!actual->isEmpty())
            shown = actual;
    }
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonDocument::fromJson(json.toUtf8()).object());
}

void TestChunkMerge::lateTypedPiecesMatchInOrderOnceContiguous_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("shape");
    for (const QString& shape : {u"records"_s, u"long string"_s, u"shared offsets"_s}) {
        // Each shape meets each order, twelve rows in all. The values are streamed as order and
        // then shape, following the addColumn calls, although the row name puts the shape first.
        for (const QString& order :
             {u"descending"_s, u"shuffled"_s, u"neighbours swapped"_s, u"late first"_s})
            QTest::addRow("%s, %s", qPrintable(shape), qPrintable(order)) << order << shape;
    }
}

// Typed pieces arriving out of order: whenever the pieces received are the
// first ones of the value with none missing and they read as a value, the
// store answers exactly what it answers for the same pieces received in order;
// after every piece it answers the merge from scratch (or keeps the value it
// showed); at the end it holds the whole value, its last offset and its first
// piece's type.
void TestChunkMerge::lateTypedPiecesMatchInOrderOnceContiguous() {
    QFETCH(QString, order);
    QFETCH(QString, shape);
    QString json;
    if (shape == u"long string"_s) {
        json = uR"({"type":"markdown","text":")"_s;
        // The raw string keeps the backslashes, so these are JSON escapes, next to characters
        // written directly. A part with a one-digit number is 64 UTF-16 units long, one more than
        // a multiple of 9, so the cuts every 9 units shift by one place from part to part and also
        // land inside escapes and between the two halves of an emoji.
        for (int i = 0; i < 60; ++i)
            json += uR"(## Part %1\n\"Zürich\" 😀 \ud83d\ude00 [r](https://e.invalid/%1)\n)"_s.arg(i);
        json += uR"(","n":[1,2.5,true]})"_s;
    } else {
        json = u"{\"records\":["_s;
        // Both arguments are filled by number, so each %1 gets i and %2 gets a changing key
        // number: i = 1 gives the key "k4", as 37 % 11 is 4.
        for (int i = 0; i < 60; ++i)
            json += uR"({"id":"%1","name":"N \"%1\" é","n":%1.25,"ok":false,"k%2":null},)"_s.arg(i).arg(
                (i * 37) % 11);
        json += u"null]}"_s;
    }
    QList<OrivexResponse> pieces;
    // Without shared offsets the pieces lie three apart (0, 3, 6), so a missing piece can't be
    // told from the offsets alone. The test therefore keeps its own record of what arrived.
    for (qsizetype at = 0, i = 0; at < json.size(); at += 9, ++i) {
        // Pairs of pieces share an offset: they join in the order they arrive.
        const qint64 offset = shape == u"shared offsets"_s ? i / 2 : 3 * i;
        // Only piece 0 has the first type, so the type in the result shows whether it was taken
        // from the start of the joined text or from whatever arrived first.
        pieces.append(typedText(offset, json.mid(at, 9), i == 0 ? u"flarion__first"_s : u"flarion__later"_s));
    }
    QList<qsizetype> arrival;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        arrival.append(i);
    if (order == u"descending"_s) {
        std::reverse(arrival.begin(), arrival.end());
    } else if (order == u"shuffled"_s) {
        std::shuffle(arrival.begin(), arrival.end(), QRandomGenerator(2806));
    } else if (order == u"neighbours swapped"_s) {
        // Swaps places 0 and 1, 3 and 4, 6 and 7, and so on. With shared offsets the swap of 0 and
        // 1 is undone below, but 4 (offset 2) still arrives before 3 (offset 1), so that row has
        // late arrivals too.
        for (qsizetype i = 1; i < arrival.size(); i += 3)
            arrival.swapItemsAt(i - 1, i);
    } else {
        // Piece 0 comes last, so there is a gap at the front until the final append and the only
        // prefix without gaps is the complete value.
        arrival.move(0, arrival.size() - 1);
    }
    if (shape == u"shared offsets"_s) {
        // Pieces of one offset keep their order among themselves.
        for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
            // Exchanging the two places puts the lower index first and leaves all other pieces
            // where they were, so pairs already handled stay in order.
            const qsizetype first = arrival.indexOf(i);
            const qsizetype second = arrival.indexOf(i + 1);
            if (first > second)
                arrival.swapItemsAt(first, second);
        }
    }

    // The answers of the pieces received in order, one per prefix.
    QList<std::optional<QList<SourceTypeMessage>>> inOrder;
    {
        // A separate store merges after every piece, as the one under test does, so inOrder[k - 1]
        // is the answer for the first k pieces, including values kept across cut literals.
        ChunkStore store;
        for (const OrivexResponse& piece : std::as_const(pieces)) {
            store.append(piece);
            inOrder.append(informOf(store.merged(baseResponse())).result);
        }
    }

    ChunkStore store;
    QList<OrivexResponse> sofar;
    QList<bool> received(pieces.size(), false);
    std::optional<QList<SourceTypeMessage>> shown;
    int contiguousChecks = 0;
    for (const qsizetype index : std::as_const(arrival)) {
        store.append(pieces[index]);
        sofar.append(pieces[index]);
        received[index] = true;
        const OrivexResponse merged = store.merged(baseResponse());
        const std::optional<QList<SourceTypeMessage>> actual = informOf(merged).result;
        // The index of the first missing piece equals the length of the unbroken start. If pieces
        // 0, 1 and 3 have arrived this is 2 while sofar holds 3, so there is a gap and the
        // in-order answer does not apply.
        const qsizetype contiguous = received.indexOf(false) < 0 ? received.size() : received.indexOf(false);
        const std::optional<QList<SourceTypeMessage>> expected =
            informOf(mergedResponse(baseResponse(), sofar)).result;
        // Text that yields no value (cut inside a literal) keeps the value
        // this store showed last, which depends on the order of arrival.
        if (contiguous == sofar.size() && !expected->isEmpty()) {
            ++contiguousChecks;
            QCOMPARE(actual, inOrder[contiguous - 1]);
        }
        QCOMPARE(actual, expected->isEmpty() && shown ? shown : expected);
        if (!actual->isEmpty())
            shown = actual;
    }
    // Guards against a test that passes without having compared anything: the last arrival always
    // completes the value, so at least one comparison is due.
    QVERIFY(contiguousChecks > 0);
    const OrivexResponse last = store.merged(baseResponse());
    QCOMPARE(informOf(last).result->size(), 1);
    QCOMPARE(informOf(last).result->first().type, u"flarion__first"_s);
    QCOMPARE(informOf(last).result->first().value.json(), QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(last.offset, pieces.last().offset);
    QVERIFY(store.reorderCount() > 0);
}

// Offset 1 arrives after offset 2, which counts as one reordering. Both chunks stay stored, and
// the merge still joins them by offset.
void TestChunkMerge::storeCountsLateArrivals() {
    ChunkStore store;
    store.append(textChunk(2, QStringLiteral("b")));
    store.append(textChunk(1, QStringLiteral("a")));
    QCOMPARE(store.size(), 2);
    QCOMPARE(store.reorderCount(), 1);
    QCOMPARE(informOf(store.merged(baseResponse())).message, u"ab"_s);
}

// The merge before the clear matters: it makes the store show a value, so the empty result
// afterwards proves that the remembered value is dropped along with the chunks, text and
// properties.
void TestChunkMerge::clearForgetsEverything() {
    ChunkStore store;
    store.append(textChunk(0, QStringLiteral("old"), Properties{{u"k"_s, u"v"_s}}));
    store.append(typedText(1, QStringLiteral("[1]")));
    QVERIFY(!informOf(store.merged(baseResponse())).result->isEmpty());
    store.clear();
    QVERIFY(store.isEmpty());
    store.append(textChunk(5, QStringLiteral("new")));
    const OrivexResponse merged = store.merged(baseResponse());
    QCOMPARE(informOf(merged).message, QStringLiteral("new"));
    QVERIFY(informOf(merged).result->isEmpty());
    QVERIFY(merged.properties->isEmpty());
}

// Every merge of a large value streamed in small chunks carries the value of
// all the typed text so far, as the repair of that whole text reads it.
void TestChunkMerge::largeValueAtEveryChunk() {
    QString json = QStringLiteral("{\"records\":[");
    for (int i = 0; i < 300; ++i)
        json += QStringLiteral("{\"id\":%1,\"ok\":%2,\"name\":\"item \\u00e9%1\"},")
                    .arg(i)
                    .arg(i % 2 ? u"true"_s : u"false"_s);
    json += QStringLiteral("null]}");

    ChunkStore store;
    std::optional<QJsonValue> shown;
    int chunks = 0;
    // The offset of each chunk is its position in the JSON, so the merged offset must equal i
    // after each append.
    for (qsizetype i = 0; i < json.size(); i += 5) {
        store.append(typedText(i, json.mid(i, 5)));
        ++chunks;
        const OrivexResponse merged = store.merged(baseResponse());
        // The reference re-reads the whole text up to the end of this chunk; left returns the full
        // view when i + 5 runs past the end. A prefix that can't be read leaves shown as it was,
        // which mirrors the value kept by the store.
        const std::optional<QJsonValue> expected = parsePartialJSON(QStringView(json).left(i + 5));
        if (expected)
            shown = expected;
        QVERIFY2(shown, "the first chunk already holds a value");
        QCOMPARE(informOf(merged).result->size(), 1);
        QCOMPARE(informOf(merged).result->first().value.json(), *shown);
        QCOMPARE(merged.offset, i);
    }
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonDocument::fromJson(json.toUtf8()).object());
    // The literals true and false are cut by some of the five-character chunks.
    QVERIFY(store.keptValueCount() > 0);
    // Keeping the old value must stay the exception. A store that stopped reading and went on
    // repeating one value would come near the number of chunks.
    QVERIFY(store.keptValueCount() < chunks);
}

void TestChunkMerge::outOfOrderTypedChunkRestartsTheReader() {
    ChunkStore store;
    store.append(typedText(0, QStringLiteral("[\"a\",")));
    store.append(typedText(2, QStringLiteral("\"c\",")));
    // The gap at offset 1 is not waited for: the pieces at hand are joined as they are, and the
    // trailing comma does not stop the value from being read.
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("c")}));

    // This text belongs in the middle of what was already read, so reading on from the end would
    // give a, c, b. The joined text has to be built and read again from the start.
    store.append(typedText(1, QStringLiteral("\"b\",")));
    QCOMPARE(store.reorderCount(), 1);
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // In-order chunks after the restart go on from the re-joined text.
    store.append(typedText(3, QStringLiteral("\"d\"]")));
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

// A chunk that cuts a literal, or text that stops being JSON, never takes a
// shown value away; a clear forgets it.
void TestChunkMerge::shownValueNeverDisappears() {
    ChunkStore store;
    store.append(typedText(0, QStringLiteral("[1,tr")));
    QVERIFY(informOf(store.merged(baseResponse())).result->isEmpty()); // nothing shown yet
    // A merge that has no earlier value to fall back on is not counted as keeping one.
    QCOMPARE(store.keptValueCount(), 0);

    store.append(typedText(1, QStringLiteral("ue,")));
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{1, true}));
    // The text now ends in "fals", so the array from the merge before is shown again. The offset
    // still moves on to 2: it tells how far chunks were received, not how far the value was read.
    store.append(typedText(2, QStringLiteral("fals")));
    const OrivexResponse cut = store.merged(baseResponse());
    QCOMPARE(informOf(cut).result->first().value.json(), QJsonValue(QJsonArray{1, true}));
    QCOMPARE(informOf(cut).result->first().partial, std::optional<bool>(true));
    QCOMPARE(cut.offset, 2);
    QCOMPARE(store.keptValueCount(), 1);

    store.append(typedText(3, QStringLiteral("e,2")));
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{1, true, false, 2}));
    store.append(typedText(4, QStringLiteral("]}")));
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{1, true, false, 2}));
    store.append(typedText(5, QStringLiteral("oops")));
    QCOMPARE(informOf(store.merged(baseResponse())).result->first().value.json(),
             QJsonValue(QJsonArray{1, true, false, 2}));
    // The count grows by just one over the three merges since it was 1, although the array looks
    // the same after "]}" and after "oops".
    QCOMPARE(store.keptValueCount(), 2);

    // Offsets start again at 0 after a clear. "nu" is a cut literal, so if the old array had been
    // remembered it would show up here instead of an empty result.
    store.clear();
    store.append(typedText(0, QStringLiteral("nu")));
    QVERIFY(informOf(store.merged(baseResponse())).result->isEmpty());
}

// The service's value nests at most JSEncodableValue::maxDepth containers; the
// reader keeps that bound itself.
void TestChunkMerge::typedValueNestingBound() {
    const int bound = JSEncodableValue::maxDepth;
    // Builds opening brackets without closing ones, such as "[[1" for two levels, and relies on
    // the repair to close them.
    const auto nested = [](int levels) { return QString(u'[').repeated(levels) + u"1"_s; };
    for (const OrivexResponse& merged : {incremental(baseResponse(), {typedText(0, nested(bound))}),
                                         mergedResponse(baseResponse(), {typedText(0, nested(bound))})}) {
        // Taking the first element once per level must end at the number 1, which shows that no
        // level was lost or added at the exact bound.
        QJsonValue inner = informOf(merged).result->first().value.json();
        for (int level = 0; level < bound; ++level)
            inner = inner.toArray().first();
        QCOMPARE(inner, QJsonValue(1));
    }
    // One level more gives no value at all, rather than one cut off at the bound, and both paths
    // must agree on this.
    for (const OrivexResponse& merged : {incremental(baseResponse(), {typedText(0, nested(bound + 1))}),
                                         mergedResponse(baseResponse(), {typedText(0, nested(bound + 1))})})
        QVERIFY(informOf(merged).result->isEmpty());
}

// The merge tells whether its typed value was read from typed text received
// since the merge before: the manager then skips comparing the whole value.
void TestChunkMerge::typedValueIsNewOnlyAfterNewTypedText() {
    ChunkStore store;
    const OrivexResponse base = baseResponse();
    // typedValueIsNew describes the latest merge, so each check below follows a call to merged;
    // the returned response itself isn't needed.
    store.merged(base);
    QVERIFY(!store.typedValueIsNew()); // nothing typed yet

    store.append(typedText(0, u"[1,"_s));
    store.merged(base);
    QVERIFY(store.typedValueIsNew());
    store.merged(base);
    QVERIFY(!store.typedValueIsNew()); // no new text since

    store.append(textChunk(1, u"words"_s));
    store.merged(base);
    QVERIFY(!store.typedValueIsNew()); // a text chunk leaves the value as it was

    store.append(typedText(2, u"tr"_s));
    store.merged(base);
    QVERIFY(!store.typedValueIsNew()); // a cut literal keeps the value shown before
    QCOMPARE(store.keptValueCount(), 1);

    // Pieces stored without a merge between still count for the next merge.
    store.append(typedText(3, u"ue"_s));
    // The joined text becomes "[1,true,2": the first of these two pieces completes the cut literal
    // and the second adds an element, with a single merge for both.
    store.append(typedText(4, u",2"_s));
    store.merged(base);
    QVERIFY(store.typedValueIsNew());

    // An out-of-order piece re-reads the typed text: new as well.
    store.append(typedText(-1, u" "_s));
    // The added space leaves the value equal to the one before, yet it counts as new: the flag
    // tells that the text was read again, not that the value changed. A caller may trust false to
    // mean unchanged, but not true to mean different.
    store.merged(base);
    QVERIFY(store.typedValueIsNew());

    // After the clear a lone "{" is enough for a new value, since the repair closes it.
    store.clear();
    store.append(typedText(0, u"{"_s));
    store.merged(base);
    QVERIFY(store.typedValueIsNew());
}

// Runs the slots under a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestChunkMerge)
#include "tst_chunkmerge.moc"
