#include "../typemapping/RoutePeer.h"

#include "agentservice/EventCoding.h"
#include "core/SimulatedOrivexService.h"
#include "engine/ChunkStore.h"
#include "engine/IncrementalJSON.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMapper.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Orivex::ChunkStore;
using Orivex::IncrementalJSON;
using Orivex::OrivexResponse;
using Orivex::TypeMapper;
using OrivexService::AbstractResponseMessage;
using OrivexService::FlarionChunkMessage;
using OrivexService::InformMessage;
using OrivexService::JSEncodableValue;
using OrivexService::OrivexEvent;
using OrivexService::SourceTypeMessage;

namespace {

// Records with nested objects and lists, escapes and non-ASCII text; another
// `seed` gives records of the same shape and other values.
QString recordList(int records, bool wrapped, int seed = 0) {
    QString json = wrapped ? uR"({"type":"list","records":[)"_s : u"["_s;
    for (int i = 0; i < records; ++i) {
        if (i > 0)
            json += u',';
        json +=
            uR"({"id":"r%1","fields":{"Name":"Café \"%1\" \u00e9","Amount":%2,"Tags":["a","b",{"k":%1}]},)"
            uR"("rows":[[1,2],[{"x":null}]],"flag":%3})"_s.arg(i + seed)
                .arg((i + seed) * 1.5)
                .arg((i + seed) % 2 ? u"true"_s : u"false"_s);
    }
    return json + (wrapped ? u"],\"done\":true}"_s : u"]"_s);
}

OrivexResponse typedPiece(const QString& text, qint64 offset) {
    FlarionChunkMessage chunk;
    chunk.id = u"msg"_s;
    chunk.flarionType = u"ns__AccountList"_s;
    chunk.value = JSEncodableValue::string(text);
    chunk.offset = offset;
    return OrivexResponse{u"origin"_s, offset, u"trace"_s, AbstractResponseMessage(chunk), std::nullopt};
}

OrivexResponse baseResponse() {
    InformMessage inform;
    inform.id = u"msg"_s;
    inform.feedbackId = QString();
    inform.result = QList<SourceTypeMessage>();
    return OrivexResponse{u"origin"_s, 0, u"trace"_s, AbstractResponseMessage(inform), std::nullopt};
}

// The typed value a merge carries, if any.
std::optional<JSEncodableValue> typedValueOf(const OrivexResponse& merged) {
    const InformMessage* inform = merged.message.asInform();
    if (!inform || !inform->result || inform->result->isEmpty())
        return std::nullopt;
    return inform->result->first().value;
}

// The mapper's property values of `value` equal those converted from
// scratch, for the whole value and (wrapped) its list member.
bool mapsLikeWhole(const JSEncodableValue& value, bool wrapped) {
    const QVariant expected = value.value();
    const std::optional<QVariantMap> whole = TypeMapper::propertyValues(u"$"_s, value, false);
    if (!whole)
        return false;
    if (!wrapped)
        return whole->value(u"value"_s) == expected;
    if (QVariant(*whole) != expected)
        return false;
    if (!value.json().toObject().contains(u"records"_s))
        return true;
    const auto records = TypeMapper::propertyValues(u"records"_s, value, false);
    return records && records->value(u"value"_s) == expected.toMap().value(u"records"_s);
}

// The pieces of `document`, `size` characters each, in offset order.
QList<OrivexResponse> piecesOf(const QString& document, int size, qint64 firstOffset = 0) {
    QList<OrivexResponse> pieces;
    for (qsizetype at = 0; at < document.size(); at += size)
        pieces.append(typedPiece(document.mid(at, size), firstOffset + pieces.size()));
    return pieces;
}

} // namespace

class TestStreamedMapping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPrefixMapsLikeTheWholeValue_data();
    void everyPrefixMapsLikeTheWholeValue();
    void mergedAnswersMapLikeTheWholeValue_data();
    void mergedAnswersMapLikeTheWholeValue();
    void publishedAnswerBindsOnlyItsOwnValue();
    void recordListRecordingShowsOnlyArrivedRecords_data();
    void recordListRecordingShowsOnlyArrivedRecords();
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

void TestStreamedMapping::mergedAnswersMapLikeTheWholeValue_data() {
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QString>("order");
    for (const bool wrapped : {true, false}) {
        for (const char* order : {"in order", "neighbours swapped", "another list after clear",
                                  "two streams at once", "earlier answer mapped again"}) {
            for (const int chunkSize : {3, 29})
                QTest::addRow("%s, %s, chunks of %d", wrapped ? "object" : "array", order, chunkSize)
                    << wrapped << chunkSize << QString::fromLatin1(order);
        }
    }
}

// The chunk store publishes every answer with what its reader knows about
// it, and the mapping keeps the complete elements of an open list without
// comparing them. At every merge the mapping equals the conversion from
// scratch: an open record mapped before it grew is mapped again; pieces that
// came out of order (the reader went back, or wrote a late piece into its
// open string) change what was read after them; a list of another stream,
// or of the same store after clear(), of the same length and shape is mapped
// anew; two stores streaming at once each keep their own; and an answer
// mapped again after a later one was published maps as it did.
void TestStreamedMapping::mergedAnswersMapLikeTheWholeValue() {
    QFETCH(bool, wrapped);
    QFETCH(int, chunkSize);
    QFETCH(QString, order);
    Orivex::StreamedLists::clear();
    const OrivexResponse base = baseResponse();
    ChunkStore store;
    ChunkStore other;
    int mapped = 0;
    std::optional<JSEncodableValue> earlier;
    const auto check = [&](ChunkStore& from, const char* step, qsizetype i) {
        const std::optional<JSEncodableValue> value = typedValueOf(from.merged(base));
        if (!value)
            return true;
        ++mapped;
        if (!mapsLikeWhole(*value, wrapped)) {
            qWarning("%s: piece %lld maps otherwise than the whole value", step, qlonglong(i));
            return false;
        }
        if (order == QLatin1String("earlier answer mapped again")) {
            if (earlier && !mapsLikeWhole(*earlier, wrapped)) {
                qWarning("%s: the answer before piece %lld maps otherwise again", step, qlonglong(i));
                return false;
            }
            earlier = value;
        }
        return true;
    };

    const QList<OrivexResponse> pieces = piecesOf(recordList(9, wrapped), chunkSize);
    if (order == QLatin1String("neighbours swapped")) {
        for (qsizetype i = 0; i < pieces.size(); i += 2) {
            if (i + 1 < pieces.size()) {
                store.append(pieces.at(i + 1));
                QVERIFY(check(store, "swapped", i + 1));
            }
            store.append(pieces.at(i));
            QVERIFY(check(store, "swapped", i));
        }
        QVERIFY(store.reorderCount() > 0);
    } else if (order == QLatin1String("two streams at once")) {
        const QList<OrivexResponse> others = piecesOf(recordList(9, wrapped, 40), chunkSize);
        for (qsizetype i = 0; i < std::max(pieces.size(), others.size()); ++i) {
            if (i < pieces.size()) {
                store.append(pieces.at(i));
                QVERIFY(check(store, "first stream", i));
            }
            if (i < others.size()) {
                other.append(others.at(i));
                QVERIFY(check(other, "second stream", i));
            }
        }
    } else {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            store.append(pieces.at(i));
            QVERIFY(check(store, "stream", i));
        }
        if (order == QLatin1String("another list after clear")) {
            // The same reader, the same shape and length, other records.
            store.clear();
            const QList<OrivexResponse> again = piecesOf(recordList(9, wrapped, 40), chunkSize);
            for (qsizetype i = 0; i < again.size(); ++i) {
                store.append(again.at(i));
                QVERIFY(check(store, "after clear", i));
            }
        }
    }
    QVERIFY(mapped > 20);
}

// A published answer tells about its own value (or an equal one) only: a
// list of the same length and shape that differs, converted under the same
// slot in between, is converted in full, and so is the published value
// after it.
void TestStreamedMapping::publishedAnswerBindsOnlyItsOwnValue() {
    Orivex::StreamedLists::clear();
    IncrementalJSON reader;
    Orivex::StreamedLists::Publication publication;
    const QString document = recordList(6, false);
    // Up to inside the fifth record.
    reader.append(QStringView(document).left(document.indexOf(u"\"r4\""_s) + 5));
    auto origin = std::make_shared<Orivex::StreamedJsonOrigin>();
    const std::optional<QJsonValue> answer = reader.value(origin.get());
    QVERIFY(answer && answer->isArray());
    QCOMPARE(origin->levels.size(), 2);
    QCOMPARE(origin->levels.first().complete, 4);
    publication.publish(*answer, origin);
    const QString slot = u"slot"_s;
    QCOMPARE(
        Orivex::StreamedLists::plainValue(*answer, slot, Orivex::StreamedLists::StreamPosition::of(*answer)),
        JSEncodableValue(*answer).value());
    // Another list of as many elements, its first four records changed.
    QJsonArray changed = answer->toArray();
    for (int i = 0; i < 4; ++i) {
        QJsonObject record = changed.at(i).toObject();
        record.insert(u"id"_s, u"x%1"_s.arg(i));
        changed.replace(i, record);
    }
    const auto position = Orivex::StreamedLists::StreamPosition::of(changed);
    QVERIFY(!position.origin);
    QCOMPARE(Orivex::StreamedLists::plainValue(changed, slot, position), JSEncodableValue(changed).value());
    QCOMPARE(
        Orivex::StreamedLists::plainValue(*answer, slot, Orivex::StreamedLists::StreamPosition::of(*answer)),
        JSEncodableValue(*answer).value());
    // Withdrawn, the answer tells nothing more.
    publication.withdraw();
    QVERIFY(!Orivex::StreamedLists::StreamPosition::of(*answer).origin);
}

namespace {

// The demo's record-list answer as the simulated service plays it.
QList<OrivexEvent> recordListRecording() {
    const Orivex::SimulatedOrivexService service(nullptr);
    return OrivexService::decodeEvents(service.loadJSONFile(u"RecordList"_s));
}

// What an element component shows of its element: the local route's record
// info, the server route's element members (its properties but what the
// list adds to every element).
QVariant shownElement(const Orivex::OrivexComponent& element, bool serverRoute) {
    if (!serverRoute)
        return element.properties.value(u"recordInfo"_s);
    QVariantMap properties = element.properties;
    properties.remove(u"listCount"_s);
    properties.remove(u"firstInList"_s);
    return properties;
}

// Whether a list element has its record identity: a record info map (its
// "kObjectInfo" with a text "apiName"); on the server route any element that
// is not an empty map.
bool elementArrived(const QJsonValue& element, bool serverRoute) {
    if (!element.isObject())
        return true;
    const QJsonObject object = element.toObject();
    if (serverRoute)
        return !object.isEmpty();
    return object.value(u"kObjectInfo"_s).toObject().value(u"apiName"_s).isString();
}

} // namespace

void TestStreamedMapping::recordListRecordingShowsOnlyArrivedRecords_data() {
    QTest::addColumn<bool>("serverRoute");
    QTest::addColumn<bool>("characterCuts");
    for (const bool server : {false, true}) {
        for (const bool cuts : {false, true})
            QTest::addRow("%s route, %s", server ? "server" : "local",
                          cuts ? "cut after every character" : "the recording's chunks")
                << server << cuts;
    }
}

// The record-list recording streamed through the chunk store and the type
// mapper, chunk by chunk as recorded and cut after every character: no state
// while the answer streams shows a record that has only begun to arrive (the
// local route's rich-text item of the element's JSON, "{}" or
// {"kObjectInfo": {}}; the server route's element without members); every
// state shows exactly the records that arrived, each as its element stands,
// and a record that stays keeps its component; the final answer shows its
// three records.
void TestStreamedMapping::recordListRecordingShowsOnlyArrivedRecords() {
    QFETCH(bool, serverRoute);
    QFETCH(bool, characterCuts);
    Orivex::StreamedLists::clear();
    RoutePeer peer;
    if (serverRoute) {
        peer.typeFixtures.insert(u"propertyType/flarion__listType"_s,
                                 u"../../typemapping/fixtures/typedefs_records.json"_s);
        peer.typeFixtures.insert(u"propertyType/flarion__recordInfoType"_s,
                                 u"../../typemapping/fixtures/typedefs_recordinfo_item.json"_s);
    } // else every type-definition request fails and the local route maps
    const auto mapper = peer.mapper(false);

    QList<OrivexResponse> pieces;
    std::optional<OrivexResponse> answer;
    QString typedText;
    qint64 cut = 0;
    for (const OrivexEvent& event : recordListRecording()) {
        if (const FlarionChunkMessage* chunk = event.message.asFlarionChunk()) {
            const QString text = chunk->value.stringValue().value_or(QString());
            typedText += text;
            const qsizetype size = characterCuts ? 1 : text.size();
            for (qsizetype at = 0; at < text.size(); at += size) {
                FlarionChunkMessage piece = *chunk;
                piece.value = JSEncodableValue::string(text.mid(at, size));
                piece.offset = characterCuts ? ++cut : chunk->offset;
                pieces.append(OrivexResponse{event.originEventId, piece.offset, event.traceId,
                                             AbstractResponseMessage(piece), std::nullopt});
            }
        } else if (event.message.asInform()) {
            answer =
                OrivexResponse{event.originEventId, event.offset, event.traceId, event.message, std::nullopt};
        }
    }
    QCOMPARE(typedText.size(), 793);
    QCOMPARE(pieces.size(), characterCuts ? 793 : 6);
    QVERIFY(answer);

    InformMessage baseInform;
    baseInform.id = pieces.first().message.id();
    baseInform.feedbackId = QString();
    baseInform.result = QList<SourceTypeMessage>();
    const OrivexResponse base{pieces.first().originEventId, 0, pieces.first().traceId,
                              AbstractResponseMessage(baseInform), std::nullopt};

    const auto elementsOf = [](const Orivex::OrivexMessage& message) {
        return message.components.size() == 1 ? message.components.first().subComponents
                                              : QList<Orivex::OrivexComponent>();
    };
    ChunkStore store;
    int states = 0;
    int unarrivedShown = 0;
    QList<Orivex::OrivexComponent> before;
    qsizetype completeBefore = 0;
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        store.append(pieces.at(p));
        const OrivexResponse merged = store.merged(base);
        const std::optional<JSEncodableValue> value = typedValueOf(merged);
        if (!value)
            continue;
        ++states;
        const Orivex::OrivexMessage message = mapWith(mapper, merged);
        QCOMPARE(message.components.size(), 1);
        QCOMPARE(message.components.first().definition, u"marvane/list"_s);
        const QList<Orivex::OrivexComponent> elements = elementsOf(message);
        const bool shown = std::any_of(elements.cbegin(), elements.cend(), [&](const auto& element) {
            return serverRoute ? shownElement(element, true).toMap().isEmpty()
                               : element.definition == QLatin1String("marvane/richText");
        });
        if (shown)
            ++unarrivedShown;

        const QJsonArray records = value->json().toArray();
        const qsizetype arrived = records.isEmpty() || elementArrived(records.last(), serverRoute)
                                      ? records.size()
                                      : records.size() - 1;
        QVERIFY2(elements.size() == arrived,
                 qPrintable(
                     u"cut %1: %2 elements shown of %3 arrived"_s.arg(p).arg(elements.size()).arg(arrived)));
        for (qsizetype i = 0; i < arrived; ++i) {
            QCOMPARE(elements.at(i).definition, u"marvane/recordInfo"_s);
            QCOMPARE(shownElement(elements.at(i), serverRoute), JSEncodableValue(records.at(i)).value());
            if (i < completeBefore)
                QVERIFY2(elements.at(i).id == before.at(i).id,
                         qPrintable(u"cut %1, record %2"_s.arg(p).arg(i)));
        }
        before = elements;
        completeBefore = std::min(records.size() - 1, elements.size());
    }
    QVERIFY2(unarrivedShown == 0,
             qPrintable(u"%1 of %2 states show a record that has only begun to arrive"_s.arg(unarrivedShown)
                            .arg(states)));
    QCOMPARE(before.size(), 3);

    const Orivex::OrivexMessage finished = mapWith(mapper, *answer);
    const QList<Orivex::OrivexComponent> records = elementsOf(finished);
    QStringList titles;
    for (const Orivex::OrivexComponent& record : records) {
        QCOMPARE(record.definition, u"marvane/recordInfo"_s);
        titles.append(shownElement(record, serverRoute).toMap().value(u"title"_s).toString());
    }
    QCOMPARE(titles,
             (QStringList{u"Acme Corporation"_s, u"Blue Harbor Logistics"_s, u"Cedar Peak Outfitters"_s}));
}

QTEST_GUILESS_MAIN(TestStreamedMapping)
#include "tst_streamedmapping.moc"
