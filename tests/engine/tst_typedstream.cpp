// A large typed value streamed in small chunks through the conversation
// manager, from the in-process agent service to the manager's callbacks.
#include "engine/PartialJSON.h"
#include "tst_conversationmanager_kit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ManagerTestKit;

namespace {

const QString kType = u"flarion__recordListType"_s;

// About 40 KB of records with every kind of scalar, escapes and non-ASCII
// text, so that chunks cut literals, numbers, escapes and surrogate pairs.
QJsonObject recordList() {
    QJsonArray records;
    for (int i = 0; i < 320; ++i) {
        records.append(QJsonObject{{u"id"_s, u"001xx%1"_s.arg(i, 6, 10, QChar(u'0'))},
                                   {u"name"_s, u"Account \"%1\" Zürich 😀"_s.arg(i)},
                                   {u"partner"_s, i % 2 == 0},
                                   {u"owner"_s, QJsonValue::Null},
                                   {u"amount"_s, i * 1234.25},
                                   {u"tags"_s, QJsonArray{u"tier-%1"_s.arg(i % 3), u"note\n{not, json}"_s}}});
    }
    return QJsonObject{{u"records"_s, records}, {u"totalSize"_s, 320}, {u"done"_s, true}};
}

const QString kOrigin = u"answer-origin"_s;

InformMessage finalInform(const QJsonObject& value) {
    InformMessage inform;
    inform.id = u"answer-1"_s;
    inform.message = u"Here are the accounts."_s;
    inform.result =
        QList<SourceTypeMessage>{SourceTypeMessage(kType, std::nullopt, JSEncodableValue(value), false)};
    return inform;
}

const OrivexComponent* valueComponent(const OrivexMessage& message) {
    return componentNamed(message, u"test/value"_s);
}

// Maps as the shared fake does, with component ids that do not change from
// one answer to the next, so that equal components compare equal.
class StableIdMapping : public TypeMapping {
public:
    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant>) override {
        OrivexMessage message = FakeTypeMapping::messageFor(response);
        for (OrivexComponent& component : message.components)
            component.id = QUuid();
        co_return message;
    }
};

} // namespace

class TestTypedStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void largeValueShowsAtEveryChunk();
    void chunksQueuedBehindTheMappingAreMappedOnce();
    void componentChangesFollowTheMerge();
};

// Every chunk yields an update that carries the value of all the typed text so
// far; a chunk that cuts a literal keeps the value shown before; the final
// inform carries the whole value.
void TestTypedStream::largeValueShowsAtEveryChunk() {
    const QJsonObject value = recordList();
    const QString json = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    QVERIFY(json.size() > 32 * 1024);

    constexpr qsizetype kChunk = 16;
    QStringList pieces;
    for (qsizetype at = 0; at < json.size(); at += kChunk)
        pieces.append(json.mid(at, kChunk));

    Harness h;
    h.start();
    // Each chunk arrives once the one before it is handled, as a stream
    // slower than the mapping delivers them.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        h.service->emitEvent(streamEvent(typedChunk(kType, pieces.at(i), i), i, kOrigin));
        QVERIFY(h.settle());
    }
    h.service->emitEvent(streamEvent(finalInform(value), pieces.size(), kOrigin));
    h.service->emitEvent(streamEvent(EndOfTurnMessage{u"end-1"_s, std::nullopt}, pieces.size() + 1, kOrigin));
    QVERIFY(h.settle());

    // One delivery per chunk, then the final inform, all of one message.
    QCOMPARE(h.delivered.size(), pieces.size() + 1);
    QCOMPARE(h.received.size(), 2); // the first chunk's message, and none with the end of the turn
    QCOMPARE(h.mapper->responses.size(), pieces.size() + 1);
    QVERIFY(h.received.first().message.has_value());
    const QString responseId = h.delivered.first().responseId;

    QString prefix;
    std::optional<QJsonValue> shown;
    int cutsWithoutValue = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        prefix += pieces.at(i);
        const OrivexMessage& message = h.delivered.at(i);
        QCOMPARE(message.responseId, responseId);
        QCOMPARE(message.state, OrivexMessageState::streamingComponent(i));

        const std::optional<QJsonValue> sofar = parsePartialJSON(prefix);
        if (sofar)
            shown = sofar;
        else
            ++cutsWithoutValue;
        const OrivexComponent* component = valueComponent(message);
        if (!shown) {
            QVERIFY2(!component, qPrintable(u"a value before any was readable, chunk %1"_s.arg(i)));
            continue;
        }
        QVERIFY2(component, qPrintable(u"no value at chunk %1 of %2"_s.arg(i).arg(pieces.size())));
        QCOMPARE(component->properties.value(u"type"_s).toString(), kType);
        QVERIFY(component->properties.value(u"partial"_s).toBool());
        if (component->properties.value(u"value"_s) != JSEncodableValue(*shown).value())
            QFAIL(qPrintable(
                u"chunk %1 shows another value than the text so far: %2"_s.arg(i).arg(prefix.right(40))));
    }
    // The chunks do cut literals, so the kept value was needed.
    QVERIFY(cutsWithoutValue > 0);

    const OrivexMessage& final = h.delivered.last();
    QCOMPARE(final.responseId, responseId);
    QCOMPARE(final.state, OrivexMessageState::finished());
    const OrivexComponent* component = valueComponent(final);
    QVERIFY(component);
    QVERIFY(!component->properties.value(u"partial"_s).toBool());
    QCOMPARE(component->properties.value(u"value"_s), JSEncodableValue(value).value());
    const std::optional<OrivexMessage> stored = h.stored(responseId);
    QVERIFY(stored);
    QCOMPARE(stored->state, OrivexMessageState::finished());
    QVERIFY(h.manager->chunkStore().isEmpty());
}

// Chunks that queue up while the manager is busy are all stored; only the
// newest one of the answer is mapped and delivered, with the value of all of
// them, and the final inform still carries the whole value.
void TestTypedStream::chunksQueuedBehindTheMappingAreMappedOnce() {
    const QJsonObject value = recordList();
    const QString json = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    const QString firstPart = json.left(json.size() / 2);
    const QString secondPart = json.mid(firstPart.size(), 1000);

    Harness h;
    h.start();
    h.service->emitEvent(streamEvent(typedChunk(kType, firstPart, 0), 0, kOrigin));
    QVERIFY(h.settle());
    QCOMPARE(h.delivered.size(), 1);

    // A burst: all queued before the manager handles the first of them; a
    // text chunk between them empties nothing.
    qint64 offset = 1;
    for (qsizetype at = 0; at < secondPart.size(); at += 10, ++offset) {
        h.service->emitEvent(streamEvent(typedChunk(kType, secondPart.mid(at, 10), offset), offset, kOrigin));
        if (offset == 50)
            h.service->emitEvent(streamEvent(TextChunkMessage{u"answer-1"_s, u"Here"_s, 0}, 0, kOrigin));
    }
    const qint64 lastOffset = offset - 1;
    QVERIFY(h.settle());

    QCOMPARE(h.manager->chunkStore().size(), 1 + 100 + 1);
    // The text chunk is mapped on its own; of the typed chunks only the last.
    QCOMPARE(h.mapper->responses.size(), 1 + 1 + 1);
    QCOMPARE(h.delivered.size(), 3);
    const OrivexMessage& newest = h.delivered.last();
    QCOMPARE(newest.state, OrivexMessageState::streamingComponent(lastOffset));
    QCOMPARE(textOf(newest), u"Here"_s);
    const OrivexComponent* component = valueComponent(newest);
    QVERIFY(component);
    QCOMPARE(component->properties.value(u"value"_s),
             JSEncodableValue(*parsePartialJSON(firstPart + secondPart)).value());

    // A typed chunk of another answer, or a non-chunk event, ends the run:
    // the chunk before it is mapped.
    h.service->emitEvent(streamEvent(
        typedChunk(kType, json.mid(firstPart.size() + secondPart.size(), 10), 200), 200, kOrigin));
    h.service->emitEvent(streamEvent(finalInform(value), 201, kOrigin));
    h.service->emitEvent(streamEvent(EndOfTurnMessage{u"end-1"_s, std::nullopt}, 202, kOrigin));
    QVERIFY(h.settle());
    QCOMPARE(h.mapper->responses.size(), 3 + 1 + 1);
    QCOMPARE(h.delivered.at(h.delivered.size() - 2).state, OrivexMessageState::streamingComponent(200));
    const OrivexMessage& final = h.delivered.last();
    QCOMPARE(final.state, OrivexMessageState::finished());
    QCOMPARE(valueComponent(final)->properties.value(u"value"_s), JSEncodableValue(value).value());
    QVERIFY(h.manager->chunkStore().isEmpty());
}

// An update names the components when the chunk's merge read a new typed
// value, without comparing the whole value; a chunk that adds no typed text,
// or whose text keeps the value shown before, names them only if they differ.
void TestTypedStream::componentChangesFollowTheMerge() {
    Harness h([](ConversationManager::Configuration& configuration) {
        configuration.typeMapper = std::make_shared<StableIdMapping>();
    });
    h.start();
    struct Step {
        bool typed;
        QString text;
        bool componentsChange;
    };
    const QList<Step> steps{
        {true, uR"({"a":[1)"_s, false},                           // the first delivery is a new message
        {true, u",2"_s, true},          {false, u"Here"_s, true}, // a rich-text component joins
        {false, u""_s, false},                                    // nothing new: compared, equal
        {true, u",tr"_s, false},                                  // a cut literal keeps [1,2]
        {true, u"ue"_s, true},          {true, u"]}"_s, true},    // read anew, equal or not
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        if (step.typed)
            h.service->emitEvent(streamEvent(typedChunk(kType, step.text, i), i, kOrigin));
        else
            h.service->emitEvent(streamEvent(TextChunkMessage{u"answer-1"_s, step.text, i}, i, kOrigin));
        QVERIFY(h.settle());
        QCOMPARE(h.delivered.size(), i + 1);
        if (i == 0)
            continue;
        QCOMPARE(h.updateChanges.size(), i);
        QVERIFY2(h.updateChanges.last().testFlag(OrivexMessagePart::Components) == step.componentsChange,
                 qPrintable(u"step %1"_s.arg(i)));
    }
    const OrivexComponent* component = valueComponent(h.delivered.last());
    QVERIFY(component);
    QCOMPARE(component->properties.value(u"value"_s),
             JSEncodableValue(QJsonObject{{u"a"_s, QJsonArray{1, 2, true}}}).value());
    QVERIFY(h.updateChanges.at(1).testFlag(OrivexMessagePart::Text));
}

QTEST_GUILESS_MAIN(TestTypedStream)
#include "tst_typedstream.moc"
