/*
 * Exercises processSessionResponseMessages, which turns a list of session response messages into
 * OrivexMessage values and hands them to a callback together with an isLast flag. A
 * FakeTypeMapping stands in for the real mapping: tests script it through state, failIds and
 * userIds, then read back from responses what it was asked to map. awaitTask runs the call to its
 * end before results are checked, so callbacks can collect into locals by reference. Where logging
 * matters, a MemoryLogger captures the lines and their exact text is part of what is tested.
 */
#include "engine/HistoryProcessing.h"
#include "support/Await.h"
#include "support/FakeTypeMapping.h"
#include "typemapping/OrivexResponse.h"

#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// One callback call, with the message already taken out of its optional.
struct Delivery {
    OrivexMessage message;
    bool isLast;
};

// Leaves result unset, so these messages go through the mapping rather than the route tested in
// messagingChannelRoute.
AbstractResponseMessage informMessage(const char* id, const char* text) {
    InformMessage inform;
    inform.id = s(id);
    inform.message = s(text);
    return inform;
}

// Drops level and category; tests that check those read logger.lines() directly.
QStringList messagesOf(const Kestrin::MemoryLogger& logger) {
    QStringList lines;
    for (const auto& line : logger.lines())
        lines.append(line.message);
    return lines;
}
} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyList();
    void threeMessagesDelivered();
    void failureIsSkipped();
    void lastMessageFails();
    void welcomeOnlyForFirstNonUserMessage();
    void messagingChannelRoute();
    void withoutCallbackStillMaps();
};

void HistoryTest::emptyList() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    int calls = 0;
    awaitTask(processSessionResponseMessages({}, mapping, {}, {}, logger,
                                             [&calls](std::optional<OrivexMessage>, bool) { ++calls; }));
    QCOMPARE(calls, 0);
    // The whole log is compared, so an empty list must also not write the closing "Successfully
    // processed" line.
    QCOMPARE(messagesOf(*logger),
             (QStringList{s("Processing 0 messages from session response"), s("No messages to process")}));
}

void HistoryTest::threeMessagesDelivered() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    // The mapping reports a streaming state, so the finished() check below proves that history
    // delivery replaces it.
    mapping->state = OrivexMessageState::streamingText(12);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    QList<Delivery> deliveries;
    awaitTask(processSessionResponseMessages(
        {informMessage("m1", "Hi"), informMessage("m2", "How can I help?"),
         TextChunkMessage{s("m3"), s("x"), 0}},
        mapping, {}, {}, logger, [&deliveries](std::optional<OrivexMessage> message, bool isLast) {
            deliveries.append({*message, isLast});
        }));

    // A failed QCOMPARE leaves the test function, which keeps the indexing in the loop within
    // range.
    QCOMPARE(deliveries.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        QCOMPARE(deliveries[i].message.state, OrivexMessageState::finished());
        QCOMPARE(deliveries[i].isLast, i == 2);
        QCOMPARE(deliveries[i].message.isWelcomeMessage, i == 0);
    }
    QCOMPARE(mapping->responses.size(), 3);
    QCOMPARE(mapping->responses[1].originEventId, s("m2"));
    // Offsets count from 0 while the log counts from 1: m2 has offset 1 but is logged as 2/3.
    QCOMPARE(mapping->responses[1].offset, 1);
    QCOMPARE(mapping->responses[1].traceId, QString());
    QVERIFY(!mapping->responses[1].properties.has_value());
    QCOMPARE(messagesOf(*logger),
             (QStringList{s("Processing 3 messages from session response"), s("Processed message 1/3: m1"),
                          s("Processed message 2/3: m2"), s("Processed message 3/3: m3"),
                          s("Successfully processed 3 messages from session response")}));
    QCOMPARE(logger->lines().at(1).level, Kestrin::LogLevel::debug);
    QCOMPARE(logger->lines().at(1).category, s("orivex.engine"));
}

void HistoryTest::failureIsSkipped() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    // A failed message keeps its place in the count: m3 is logged as 3/5, and m4 and m5 still
    // arrive.
    mapping->failIds = {s("m3")};
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    QStringList delivered;
    QList<AbstractResponseMessage> messages;
    for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
        messages.append(informMessage(id, "text"));
    awaitTask(processSessionResponseMessages(
        messages, mapping, {}, {}, logger,
        [&delivered](std::optional<OrivexMessage> message, bool) { delivered.append(message->responseId); }));
    QCOMPARE(delivered, (QStringList{s("m1"), s("m2"), s("m4"), s("m5")}));
    QVERIFY(
        logger->contains(s("Error processing message 3/5: mapping failed for m3"), Kestrin::LogLevel::error));
    // The closing line counts the input list, so it says 5 although four messages were delivered.
    QCOMPARE(logger->lines().last().message, s("Successfully processed 5 messages from session response"));
}

// isLast belongs to the position in the list, not to the last message delivered. When m2 fails, m1
// arrives with isLast false and no call carries true, so a callback can't count on seeing it.
void HistoryTest::lastMessageFails() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    mapping->failIds = {s("m2")};
    bool anyLast = false;
    int count = 0;
    awaitTask(processSessionResponseMessages({informMessage("m1", "a"), informMessage("m2", "b")}, mapping,
                                             {}, {}, {}, [&](std::optional<OrivexMessage>, bool isLast) {
                                                 anyLast = anyLast || isLast;
                                                 ++count;
                                             }));
    // Without this count, the next check would also pass if the callback had never run.
    QCOMPARE(count, 1);
    QVERIFY(!anyLast);
}

// The welcome flag depends on list position 0 and isn't passed on: m2 stays unflagged both when a
// user message comes first and when the first message fails to map.
void HistoryTest::welcomeOnlyForFirstNonUserMessage() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    mapping->userIds = {s("u1")};
    QList<OrivexMessage> delivered;
    auto collect = [&delivered](std::optional<OrivexMessage> message, bool) { delivered.append(*message); };
    awaitTask(processSessionResponseMessages(
        {UserTranscriptionMessage{s("u1"), s("hello")}, informMessage("m2", "b")}, mapping, {}, {}, {},
        collect));
    QCOMPARE(delivered.size(), 2);
    QVERIFY(!delivered[0].isWelcomeMessage && delivered[0].isUserMessage);
    QVERIFY(!delivered[1].isWelcomeMessage);

    // collect keeps appending to the same list, so it is emptied to count the second run alone.
    delivered.clear();
    mapping->failIds = {s("m1")};
    awaitTask(processSessionResponseMessages({informMessage("m1", "a"), informMessage("m2", "b")}, mapping,
                                             {}, {}, {}, collect));
    QCOMPARE(delivered.size(), 1);
    QVERIFY(!delivered[0].isWelcomeMessage);
}

void HistoryTest::messagingChannelRoute() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    InformMessage channel;
    channel.id = s("z1");
    channel.message = s("Your order");
    // A first entry whose type starts with "zorb:" makes the message skip the mapping and become a
    // component directly.
    channel.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("zorb:marvane/orderCard"), std::nullopt,
                          JSEncodableValue::from(QVariantMap{{s("order"), s("42")}}).value())};
    InformMessage other;
    other.id = s("n1");
    // Here the "zorb:" entry comes second, which doesn't divert the message: it still goes to the
    // mapping.
    other.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("flarion__textType"), std::nullopt, JSEncodableValue::string(s("x"))),
        SourceTypeMessage(s("zorb:second"), std::nullopt, JSEncodableValue::string(s("y")))};
    QList<OrivexMessage> delivered;
    awaitTask(processSessionResponseMessages(
        {channel, other}, mapping, {}, QMap<QString, QString>{{s("validationFailureChunk"), s("true")}}, {},
        [&delivered](std::optional<OrivexMessage> message, bool) { delivered.append(*message); }));
    QCOMPARE(delivered.size(), 2);
    QCOMPARE(mapping->responses.size(), 1);
    QCOMPARE(mapping->responses.first().message.id(), s("n1"));
    const OrivexMessage& card = delivered.first();
    QCOMPARE(card.responseId, s("z1"));
    // The welcome flag is set on this route too, although the mapping never saw the message.
    QVERIFY(card.isWelcomeMessage);
    // The prefix is cut off: "zorb:marvane/orderCard" gives "marvane/orderCard".
    QCOMPARE(card.components.first().definition, s("marvane/orderCard"));
    QCOMPARE(card.components.first().properties.value(s("order")).toString(), s("42"));
    // The component's properties combine the entry's own payload with the map passed to the call.
    QCOMPARE(card.components.first().properties.value(s("validationFailureChunk")).toString(), s("true"));
}

void HistoryTest::withoutCallbackStillMaps() {
    auto mapping = std::make_shared<FakeTypeMapping>();
    // An empty callback only drops delivery; the message is still mapped.
    awaitTask(processSessionResponseMessages({informMessage("m1", "a")}, mapping, {}, {}, {}, {}));
    QCOMPARE(mapping->responses.size(), 1);
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
