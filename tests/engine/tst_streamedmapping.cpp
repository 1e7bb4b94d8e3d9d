#include "../typemapping/RoutePeer.h"

#include "agentservice/EventCoding.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/SimulatedOrivexService.h"
#include "engine/ChunkStore.h"
#include "engine/IncrementalJSON.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

#include <QRandomGenerator>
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

OrivexResponse typedPiece(const QString& text, qint64 offset, const QString& type = u"ns__AccountList"_s) {
    FlarionChunkMessage chunk;
    chunk.id = u"msg"_s;
    chunk.flarionType = type;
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
    void recordFixtureStreamedShowsRecordsAsTheyWillBe_data();
    void recordFixtureStreamedShowsRecordsAsTheyWillBe();
    void recordListsCutAtRandomShowRecordsAsTheyWillBe_data();
    void recordListsCutAtRandomShowRecordsAsTheyWillBe();
    void walkedListsShowOnlyClosedElements();
    void localListInAnObjectShowsClosedElements();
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

namespace {

// The state of a JSON text's string scanning, for the helpers below.
struct JsonScan {
    bool inString = false;
    bool escaped = false;
    // Whether `c` is outside any string (and not the quote that ends one).
    bool outside(QChar c) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            return false;
        }
        inString = c == u'"';
        return !inString;
    }
};

// `text` without the white space between its JSON tokens; its strings, and
// so the order of its members, as they stand.
QString compactJson(QStringView text) {
    QString compact;
    compact.reserve(text.size());
    JsonScan scan;
    for (const QChar c : text) {
        if (!scan.outside(c) || !c.isSpace())
            compact += c;
    }
    return compact;
}

// Where each element of the array that begins at `start` of `text` ends (the
// length of the text up to and with its last character); for arrays of
// objects and arrays.
QList<qsizetype> elementEnds(const QString& text, qsizetype start) {
    QList<qsizetype> ends;
    JsonScan scan;
    int depth = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!scan.outside(c))
            continue;
        if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            if (--depth == 0)
                break;
            if (depth == 1)
                ends.append(i + 1);
        }
    }
    return ends;
}

QString jsonText(const QJsonValue& value) {
    const QString wrapped =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

// The text of a record list whose records give their members in `order`.
QString recordsText(const QJsonArray& records, const QStringList& order) {
    QStringList texts;
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        QStringList members;
        for (const QString& key : order) {
            if (record.contains(key))
                members.append(jsonText(key) + u':' + jsonText(record.value(key)));
        }
        texts.append(u'{' + members.join(u',') + u'}');
    }
    return u'[' + texts.join(u',') + u']';
}

// What a list's component shows of its element: on the server route its
// properties but what the list adds to every element, on the local route
// the item's value.
QVariant essence(const Orivex::OrivexComponent& component, bool serverRoute) {
    if (!serverRoute)
        return component.properties.value(u"value"_s);
    QVariantMap properties = component.properties;
    properties.remove(u"listCount"_s);
    properties.remove(u"firstInList"_s);
    return properties;
}

bool hasObjectInfo(const QJsonValue& record) {
    return record.toObject().value(u"kObjectInfo"_s).toObject().value(u"apiName"_s).isString();
}

Orivex::OrivexMessage mapRecords(const std::shared_ptr<TypeMapper>& mapper, const QJsonArray& records) {
    InformMessage inform;
    inform.id = u"msg-finished"_s;
    inform.feedbackId = QString();
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(u"ns__AccountList"_s, std::nullopt, JSEncodableValue(QJsonValue(records)))};
    return mapWith(mapper,
                   OrivexResponse{u"origin"_s, 0, u"trace"_s, AbstractResponseMessage(inform), std::nullopt});
}

QStringList definitionsOf(const QList<Orivex::OrivexComponent>& components) {
    QStringList definitions;
    for (const Orivex::OrivexComponent& component : components)
        definitions.append(component.definition);
    return definitions;
}

QList<Orivex::OrivexComponent> listElementsOf(const Orivex::OrivexMessage& message) {
    return message.components.size() == 1 ? message.components.first().subComponents
                                          : QList<Orivex::OrivexComponent>();
}

// Streams the typed value `text` of type `type` through a chunk store, cut at
// `cuts` (ascending, the last one the text's size), and maps each state that
// has a value: `onState(cut, value, message)`.
template <typename OnState>
void streamThroughStore(const std::shared_ptr<TypeMapper>& mapper, const QString& text,
                        const QList<qsizetype>& cuts, const QString& type, OnState onState) {
    const OrivexResponse base = baseResponse();
    ChunkStore store;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        store.append(typedPiece(text.mid(from, cut - from), from, type));
        from = cut;
        const OrivexResponse merged = store.merged(base);
        if (const std::optional<JSEncodableValue> value = typedValueOf(merged))
            onState(cut, *value, mapWith(mapper, merged));
    }
}

QList<qsizetype> everyCharacter(qsizetype size) {
    QList<qsizetype> cuts;
    for (qsizetype cut = 1; cut <= size; ++cut)
        cuts.append(cut);
    return cuts;
}

// How many of the element ends `ends` lie within the first `cut` characters.
qsizetype closedWithin(const QList<qsizetype>& ends, qsizetype cut) {
    return std::upper_bound(ends.cbegin(), ends.cend(), cut) - ends.cbegin();
}

// A streamed record list checked, state by state, against what each of its
// records shows once complete.
class RecordListCheck {
public:
    RecordListCheck(std::shared_ptr<TypeMapper> mapper, const QJsonArray& records, bool serverRoute)
        : m_mapper(std::move(mapper))
        , m_serverRoute(serverRoute) {
        for (const QJsonValue& record : records)
            m_runs.append(listElementsOf(mapRecords(m_mapper, QJsonArray{record})));
    }

    // Streams `text` through a chunk store, cut at `cuts` (ascending, the last
    // one the text's size), and maps each of its states.
    void stream(const QString& text, const QList<qsizetype>& cuts) {
        const QList<qsizetype> ends = elementEnds(text, 0);
        const auto onState = [&](qsizetype cut, const JSEncodableValue& value,
                                 const Orivex::OrivexMessage& message) {
            ++states;
            const Fault fault =
                message.components.size() != 1
                    ? Fault{u"no list component"_s, true}
                    : check(listElementsOf(message), value.json().toArray(), closedWithin(ends, cut));
            if (fault.text.isEmpty())
                return;
            if (faults.isEmpty())
                firstFault = u"after %1 characters (...%2): %3"_s.arg(cut).arg(
                    text.mid(std::max<qsizetype>(0, cut - 40), std::min<qsizetype>(cut, 40)), fault.text);
            faults.append(cut);
            wrong += fault.showsOtherwise ? 1 : 0;
        };
        streamThroughStore(m_mapper, text, cuts, u"ns__AccountList"_s, onState);
    }

    // The components each record maps to alone, complete.
    const QList<QList<Orivex::OrivexComponent>>& runs() const { return m_runs; }

    int states = 0;
    // The cuts whose state shows a record otherwise than it will be, or
    // leaves out one that arrived (or one still arriving that has its
    // object info); how many of them show one otherwise.
    QList<qsizetype> faults;
    int wrong = 0;
    QString firstFault;

private:
    struct Fault {
        QString text;
        // A record shown otherwise than it will be (else one left out).
        bool showsOtherwise = false;
    };

    // The first fault of a state that shows `shown` while the reader
    // answers `records`, of which the text has closed the first `closed`.
    Fault check(const QList<Orivex::OrivexComponent>& shown, const QJsonArray& records, qsizetype closed) {
        if (records.size() < closed || records.size() > closed + 1)
            return {u"%1 records answered, %2 closed"_s.arg(records.size()).arg(closed)};
        qsizetype at = 0;
        for (qsizetype i = 0; i < closed; ++i) {
            for (const Orivex::OrivexComponent& expected : m_runs.at(i)) {
                if (at >= shown.size())
                    return {u"record %1 of %2 closed is not shown"_s.arg(i).arg(closed)};
                const Orivex::OrivexComponent& component = shown.at(at);
                if (m_checked.value(component.id, -1) != at) {
                    if (component.definition != expected.definition ||
                        essence(component, m_serverRoute) != essence(expected, m_serverRoute))
                        return {u"record %1 shows as %2 %3"_s.arg(i).arg(component.definition,
                                                                         describe(component)),
                                true};
                    m_checked.insert(component.id, at);
                }
                ++at;
            }
        }
        if (at == shown.size()) {
            if (records.size() > closed && hasObjectInfo(records.last()))
                return {u"the record arriving has its object info and is not shown"_s};
            return {};
        }
        if (records.size() == closed)
            return {u"%1 components beyond the records"_s.arg(shown.size() - at), true};
        // The record still arriving shows only as the one component it will
        // be, with its members as they stand.
        const QList<Orivex::OrivexComponent>& run = m_runs.at(closed);
        const Orivex::OrivexComponent& component = shown.at(at);
        if (shown.size() - at != 1 || run.size() != 1 || component.definition != run.first().definition ||
            essence(component, m_serverRoute) != JSEncodableValue(records.last()).value())
            return {u"the record arriving shows as %1 components, the first %2 %3"_s.arg(shown.size() - at)
                        .arg(component.definition, describe(component)),
                    true};
        return {};
    }

    static QString describe(const Orivex::OrivexComponent& component) {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(component.properties)).toJson(QJsonDocument::Compact));
    }

    std::shared_ptr<TypeMapper> m_mapper;
    bool m_serverRoute;
    QList<QList<Orivex::OrivexComponent>> m_runs;
    // Components found right, by where they stood.
    QHash<QUuid, qsizetype> m_checked;
};

// A type mapper of record lists: the server route with the record-list type
// definitions, or the local route, every type-definition request failing at
// once (none is sent).
struct RecordsMapper {
    explicit RecordsMapper(bool serverRoute) {
        if (serverRoute) {
            peer.typeFixtures.insert(u"propertyType/ns__AccountList"_s,
                                     u"../../typemapping/fixtures/typedefs_records.json"_s);
            peer.typeFixtures.insert(u"propertyType/flarion__recordInfoType"_s,
                                     u"../../typemapping/fixtures/typedefs_recordinfo_item.json"_s);
        } else {
            Orivex::OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(true);
        }
        mapper = peer.mapper(false);
    }
    ~RecordsMapper() { Orivex::OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(false); }
    RecordsMapper(const RecordsMapper&) = delete;
    RecordsMapper& operator=(const RecordsMapper&) = delete;

    RoutePeer peer;
    std::shared_ptr<Orivex::FullTypeMapper> mapper;
};

} // namespace

void TestStreamedMapping::recordFixtureStreamedShowsRecordsAsTheyWillBe_data() {
    QTest::addColumn<bool>("serverRoute");
    QTest::addColumn<QStringList>("order");
    for (const bool server : {true, false}) {
        const char* route = server ? "server route" : "local route";
        // The fixture's own order.
        QTest::addRow("%s, id and title first, object info last", route) << server << QStringList{};
        QTest::addRow("%s, object info first", route)
            << server << QStringList{u"kObjectInfo"_s, u"id"_s, u"title"_s, u"data"_s};
    }
}

// The records of the kit's record-list fixture streamed through the chunk
// store, cut after every character, with their members in the fixture's
// order or with the object info first: no state shows a record otherwise
// than it shows once complete (a member of a record still arriving as a
// component of its own, a record as a rich-text item of its JSON); a record
// the text has closed always shows, and so does one still arriving once it
// has its object info. The finished answer shows each record as it shows
// alone.
void TestStreamedMapping::recordFixtureStreamedShowsRecordsAsTheyWillBe() {
    QFETCH(bool, serverRoute);
    QFETCH(QStringList, order);
    Orivex::StreamedLists::clear();
    const RecordsMapper route(serverRoute);
    const auto& mapper = route.mapper;

    const QString fixture =
        compactJson(QString::fromUtf8(readFixture(u"../typemapping/fixtures/answer_records.json"_s)));
    const qsizetype start = fixture.indexOf(u"\"value\":["_s) + 8;
    const QList<qsizetype> ends = elementEnds(fixture, start);
    QCOMPARE(ends.size(), 50);
    const QString fixtureText = fixture.mid(start, ends.last() - start) + u']';
    const QJsonArray records = QJsonDocument::fromJson(fixtureText.toUtf8()).array();
    QCOMPARE(records.size(), 50);
    const QString text = order.isEmpty() ? fixtureText : recordsText(records, order);
    QVERIFY(order.isEmpty() || text.startsWith(u"[{\"kObjectInfo\":"_s));

    RecordListCheck check(mapper, records, serverRoute);
    check.stream(text, everyCharacter(text.size()));
    QVERIFY(check.states > text.size() / 2);
    QVERIFY2(
        check.faults.isEmpty(),
        qPrintable(u"of %1 states %2 show a record otherwise than it will be, %3 leave out one; first %4"_s
                       .arg(check.states)
                       .arg(check.wrong)
                       .arg(check.faults.size() - check.wrong)
                       .arg(check.firstFault)));

    const Orivex::OrivexMessage finished =
        mapWith(mapper, responseFor(messageFixture(u"../../typemapping/fixtures/answer_records.json"_s)));
    const QList<Orivex::OrivexComponent> elements = listElementsOf(finished);
    QCOMPARE(elements.size(), 50);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QCOMPARE(elements.at(i).definition, u"marvane/recordInfo"_s);
        QCOMPARE(check.runs().at(i).size(), 1);
        QCOMPARE(essence(elements.at(i), serverRoute), essence(check.runs().at(i).first(), serverRoute));
    }
}

namespace {

// A record with some of the members of the fixture's records: `shape` 0 the
// fixture's (id, title, object info, data), 1 the same with the object info
// first, 2 the object info between id and title, 3 a flat record (no object
// member, so the server route walks it member by member).
QJsonObject randomRecord(QRandomGenerator& random, int shape) {
    QString title;
    const int length = 1 + random.bounded(24);
    for (int i = 0; i < length; ++i)
        title += u"abcdé \"\\xyz"_s.at(random.bounded(11));
    QJsonObject record{{u"id"_s, u"001xx%1AA"_s.arg(random.bounded(1000000), 11, 10, QLatin1Char('0'))},
                       {u"title"_s, title}};
    if (shape == 3) {
        record.insert(u"Phone"_s, u"+1 415 555 %1"_s.arg(random.bounded(10000)));
        return record;
    }
    record.insert(u"kObjectInfo"_s, QJsonObject{{u"apiName"_s, u"Account"_s}, {u"label"_s, u"Account"_s}});
    if (shape < 2)
        record.insert(u"data"_s,
                      QJsonObject{{u"Name"_s, title}, {u"AnnualRevenue"_s, random.bounded(100000)}});
    return record;
}

QStringList recordOrder(int shape) {
    switch (shape) {
    case 1:
        return {u"kObjectInfo"_s, u"id"_s, u"title"_s, u"data"_s};
    case 2:
        return {u"id"_s, u"kObjectInfo"_s, u"title"_s};
    case 3:
        return {u"id"_s, u"title"_s, u"Phone"_s};
    default:
        return {u"id"_s, u"title"_s, u"kObjectInfo"_s, u"data"_s};
    }
}

} // namespace

void TestStreamedMapping::recordListsCutAtRandomShowRecordsAsTheyWillBe_data() {
    QTest::addColumn<bool>("serverRoute");
    QTest::newRow("server route") << true;
    QTest::newRow("local route") << false;
}

// Record lists of one to six records of one shape (see randomRecord()),
// streamed through a chunk store in pieces of 1 to 24 characters, from a
// fixed seed: no state shows a record otherwise than it will be, and none
// leaves out a record that arrived.
void TestStreamedMapping::recordListsCutAtRandomShowRecordsAsTheyWillBe() {
    QFETCH(bool, serverRoute);
    Orivex::StreamedLists::clear();
    const RecordsMapper route(serverRoute);
    const auto& mapper = route.mapper;
    QRandomGenerator random(20261216);
    constexpr int kRuns = 160;
    int faultRuns = 0;
    int wrongRuns = 0;
    int states = 0;
    int wrongStates = 0;
    QString firstFault;
    for (int run = 0; run < kRuns; ++run) {
        const int shape = random.bounded(4);
        QJsonArray records;
        for (int i = random.bounded(1, 7); i > 0; --i)
            records.append(randomRecord(random, shape));
        const QString text = recordsText(records, recordOrder(shape));
        QList<qsizetype> cuts;
        for (qsizetype cut = 0; cut < text.size();)
            cuts.append(cut = std::min(text.size(), cut + random.bounded(1, 25)));
        RecordListCheck check(mapper, records, serverRoute);
        check.stream(text, cuts);
        states += check.states;
        wrongStates += check.wrong;
        if (check.faults.isEmpty())
            continue;
        wrongRuns += check.wrong > 0 ? 1 : 0;
        if (faultRuns++ == 0)
            firstFault = u"run %1, shape %2: %3"_s.arg(run).arg(shape).arg(check.firstFault);
    }
    QVERIFY2(
        faultRuns == 0,
        qPrintable(u"of %1 runs (%2 states) %3 show a record otherwise than it will be (in %4 states), %5 "
                   u"only leave out one; first %6"_s.arg(kRuns)
                       .arg(states)
                       .arg(wrongRuns)
                       .arg(wrongStates)
                       .arg(faultRuns - wrongRuns)
                       .arg(firstFault)));
}

namespace {

// The walk's components of the object answer below whose definitions start
// with `prefix`, in order.
QList<Orivex::OrivexComponent> componentsNamed(const QList<Orivex::OrivexComponent>& components,
                                               const QString& prefix) {
    QList<Orivex::OrivexComponent> named;
    for (const Orivex::OrivexComponent& component : components) {
        if (component.definition.startsWith(prefix))
            named.append(component);
    }
    return named;
}

QList<Orivex::OrivexComponent> opportunitiesOf(const Orivex::OrivexMessage& message) {
    for (const Orivex::OrivexComponent& component : message.components) {
        if (component.properties.value(u"label"_s) == u"Opportunities"_s)
            return component.subComponents;
    }
    return {};
}

bool sameComponents(const QList<Orivex::OrivexComponent>& a, const QList<Orivex::OrivexComponent>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).definition != b.at(i).definition || a.at(i).properties != b.at(i).properties)
            return false;
    }
    return true;
}

} // namespace

// An object answer walked through its type's view definitions, streamed
// through the chunk store and cut after every character: a list of objects
// (its second element holding a list of its own) that is complete while the
// answer streams on, and a list inside an object member that is followed by
// another member. Each list shows exactly the elements its text has closed,
// each with its components once complete: an element still arriving shows
// none of its members, and a closed last element shows at once.
void TestStreamedMapping::walkedListsShowOnlyClosedElements() {
    Orivex::StreamedLists::clear();
    RoutePeer peer;
    peer.typeFixtures.insert(u"propertyType/ns__AccountSummary"_s,
                             u"../../typemapping/fixtures/typedefs_nested_lists.json"_s);
    const auto mapper = peer.mapper(false);
    const QString text =
        uR"({"Opportunities":[{"Name":"Renewal 2025","Amount":120000},{"Name":"Expansion","Amount":45000,)"
        uR"("Lines":[{"Product":"Seats","Quantity":40},{"Product":"Support","Quantity":1}]}],)"
        uR"("Account":{"Industry":"Manufacturing","BillingAddress":{"City":"Paris","Street":"1 Rue de Rivoli"},)"
        uR"("Contacts":[{"Name":"Ada","Email":"ada@example.com"},{"Email":"bo@example.com","Name":"Bo"}],)"
        uR"("Name":"Acme"}})"_s;
    const QList<qsizetype> opportunityEnds = elementEnds(text, text.indexOf(u'['));
    const QList<qsizetype> contactEnds = elementEnds(text, text.indexOf(u"\"Contacts\":["_s) + 11);
    QCOMPARE(opportunityEnds.size(), 2);
    QCOMPARE(contactEnds.size(), 2);

    InformMessage inform;
    inform.id = u"msg-summary"_s;
    inform.feedbackId = QString();
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(u"ns__AccountSummary"_s, std::nullopt,
                          JSEncodableValue(QJsonDocument::fromJson(text.toUtf8()).object()))};
    const Orivex::OrivexMessage finished = mapWith(
        mapper, OrivexResponse{u"origin"_s, 0, u"trace"_s, AbstractResponseMessage(inform), std::nullopt});
    const QList<Orivex::OrivexComponent> opportunities = opportunitiesOf(finished);
    const QList<Orivex::OrivexComponent> contacts =
        componentsNamed(finished.components, u"marvane/contact"_s);
    // Amount and Name; then Amount, Name and two lines of two members each.
    QCOMPARE(definitionsOf(opportunities),
             (QStringList{u"marvane/currency"_s, u"marvane/text"_s, u"marvane/currency"_s, u"marvane/text"_s,
                          u"marvane/lineProduct"_s, u"marvane/lineQuantity"_s, u"marvane/lineProduct"_s,
                          u"marvane/lineQuantity"_s}));
    QCOMPARE(contacts.size(), 4);
    const qsizetype opportunityRuns[] = {0, 2, 8};

    int states = 0;
    QList<qsizetype> differing;
    QString firstDifference;
    const auto onState = [&](qsizetype cut, const JSEncodableValue&, const Orivex::OrivexMessage& message) {
        ++states;
        const QList<Orivex::OrivexComponent> shownOpportunities = opportunitiesOf(message);
        const QList<Orivex::OrivexComponent> shownContacts =
            componentsNamed(message.components, u"marvane/contact"_s);
        const qsizetype opportunitiesShown = opportunityRuns[closedWithin(opportunityEnds, cut)];
        if (sameComponents(shownOpportunities, opportunities.mid(0, opportunitiesShown)) &&
            sameComponents(shownContacts, contacts.mid(0, 2 * closedWithin(contactEnds, cut))))
            return;
        if (differing.isEmpty())
            firstDifference =
                u"after %1 characters: %2 opportunity components, %3 contact components"_s.arg(cut)
                    .arg(shownOpportunities.size())
                    .arg(shownContacts.size());
        differing.append(cut);
    };
    streamThroughStore(mapper, text, everyCharacter(text.size()), u"ns__AccountSummary"_s, onState);
    QVERIFY2(differing.isEmpty(),
             qPrintable(u"%1 of %2 states show other list elements than those closed; first %3"_s
                            .arg(differing.size())
                            .arg(states)
                            .arg(firstDifference)));
}

// The local route's list of plain maps inside an object answer, streamed
// through the chunk store and cut after every character: the list shows
// exactly the elements its text has closed, each as the rich-text item it
// stays, also the last one once the list is complete and the answer streams
// on.
void TestStreamedMapping::localListInAnObjectShowsClosedElements() {
    Orivex::StreamedLists::clear();
    const RecordsMapper route(false);
    const QString text = uR"({"records":[{"a":1},{"b":"two"},{"c":[1,2]}],"note":"Seattle"})"_s;
    const QList<qsizetype> ends = elementEnds(text, text.indexOf(u'['));
    const QJsonArray elements = QJsonDocument::fromJson(text.toUtf8()).object().value(u"records"_s).toArray();
    QCOMPARE(ends.size(), 3);

    QList<qsizetype> differing;
    QString firstDifference;
    const auto onState = [&](qsizetype cut, const JSEncodableValue&, const Orivex::OrivexMessage& message) {
        const qsizetype closed = closedWithin(ends, cut);
        std::optional<QList<Orivex::OrivexComponent>> items;
        for (const Orivex::OrivexComponent& component : message.components) {
            if (component.properties.value(u"label"_s) == u"records"_s)
                items = component.subComponents;
        }
        bool same = items ? items->size() == closed : closed == 0;
        for (qsizetype i = 0; same && items && i < items->size(); ++i)
            same = items->at(i).definition == u"marvane/richText"_s &&
                   items->at(i).properties.value(u"value"_s) ==
                       Orivex::TypedValues::describe(JSEncodableValue(elements.at(i)).value());
        if (same)
            return;
        if (differing.isEmpty())
            firstDifference = u"after %1 characters: %2 items, %3 closed"_s.arg(cut)
                                  .arg(items ? items->size() : -1)
                                  .arg(closed);
        differing.append(cut);
    };
    streamThroughStore(route.mapper, text, everyCharacter(text.size()), u"ns__Summary"_s, onState);
    QVERIFY2(
        differing.isEmpty(),
        qPrintable(u"%1 states show other items than the closed elements; first %2"_s.arg(differing.size())
                       .arg(firstDifference)));
}

QTEST_GUILESS_MAIN(TestStreamedMapping)
#include "tst_streamedmapping.moc"
