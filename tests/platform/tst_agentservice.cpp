/*
 * Drives the in-process agent service, its provider and the platform provider through their public
 * calls and checks what comes back. Most service tests open a session, attach a Collector to the
 * event publisher, queue a scripted answer and await a send. The answer's events arrive later from
 * the event loop, so the test spins the loop until the collected events reach an expected state
 * and then compares them. Other checks read the lists in which the service records calls, requests
 * and arguments. Order matters: a collector has to subscribe before the events are delivered, and
 * an answer has to be queued before the send that uses it.
 */
#include "agentservice/EventCoding.h"
#include "agentservice/OrivexServiceProvider.h"
#include "agentservice/inprocess/InProcessOrivexService.h"
#include "agentservice/inprocess/RecordedEvents.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace OrivexService;
using Service = InProcessOrivexService;

namespace {

// Everything one subscription received.
struct Collector {
    // Receiver object for the subscription. It is declared first, so it is destroyed last, and as
    // a QObject it also makes the Collector impossible to copy, which matters because the handlers
    // hold a pointer to this very object.
    QObject context;
    QList<OrivexEvent> events;
    QList<OrivexError> failures;
    int finishedCount = 0;
    // Declared last, so it is destroyed before the lists that the handlers write to. It is kept as
    // a member so a test can ask whether the subscription is still active.
    Subscription subscription;

    // The handlers can run while subscribe() is still executing: on a stream that has already
    // failed, the failure arrives before the constructor returns. The lists exist by then, but
    // subscription is not assigned yet, so a handler must not use it.
    explicit Collector(EventPublisher* publisher) {
        subscription = publisher->subscribe(
            &context, [this](const OrivexEvent& e) { events.append(e); },
            [this](const OrivexError& e) { failures.append(e); }, [this] { ++finishedCount; });
    }
    // Reduces the events to their type names in arrival order, so index i here matches events[i].
    // The list is rebuilt on each call, which lets a spinUntil condition call it again and see new
    // events.
    QStringList types() const {
        QStringList result;
        for (const auto& e : events)
            result.append(e.message.type());
        return result;
    }
};

// Flattens each instrumentation event into one string, so the order of requests, responses and
// errors can be compared as a single list.
struct RecordingInstrumentation : OrivexServiceInstrumentationHandling {
    QStringList seen;
    void handleInstrumentationEvent(const OrivexServiceInstrumentationEvent& event) override {
        // A response is recorded under its event type, with no prefix, while an error gets
        // "error:" and its description. The final branch uses std::get, which throws if the
        // variant holds anything but an error, so a new kind of event needs its own branch before
        // it.
        if (std::holds_alternative<OrivexRequestSent>(event))
            seen.append(QStringLiteral("request"));
        else if (auto received = std::get_if<OrivexResponseReceived>(&event))
            seen.append(received->eventType);
        else
            seen.append(QStringLiteral("error:") +
                        Kestrin::describeException(std::get<OrivexErrorReceived>(event).error));
    }
};

// Writes each delegate callback as one word or phrase into a shared list, so a test can check the
// order across different callbacks and not just that each one happened.
struct RecordingVoice : OrivexVoiceDelegate {
    QStringList calls;
    void voiceConnected() override { calls.append(QStringLiteral("connected")); }
    void voiceDisconnected() override { calls.append(QStringLiteral("disconnected")); }
    void voiceReconnecting() override { calls.append(QStringLiteral("reconnecting")); }
    void voiceError() override { calls.append(QStringLiteral("error")); }
    // The level is formatted as a number, so 0.5 becomes "level 0.5". Tests should use values that
    // a float holds exactly, or the text may show rounding digits.
    void isSpeaking(float level) override { calls.append(QStringLiteral("level %1").arg(level)); }
    void microphoneStateChanged(bool isMuted) override {
        calls.append(isMuted ? QStringLiteral("muted") : QStringLiteral("unmuted"));
    }
};

// Capabilities for sessions that should stream every chunk kind used here. A session that leaves
// one out gets no chunks of that kind, as sessionCapabilitiesLeaveOutChunkKinds shows.
const QList<StreamingCapability> bothKinds{StreamingCapability::Text, StreamingCapability::FlarionChunk};

// Returns a fresh service with an open session, because a send without one fails with
// NotConnected. Each caller gets its own instance, so queued answers, armed failures and recorded
// calls do not carry over between tests. The shared pointer lets a test drop the last reference
// while events are pending.
std::shared_ptr<Service> startedService() {
    auto service = std::make_shared<Service>(QStringLiteral("agent-1"));
    // awaitTask finishes with the task's result or rethrows its exception, so a failed start ends
    // the test here and does not hand out a service without a session.
    awaitTask(
        service->startSession(std::nullopt, QStringLiteral("https://example.my.orivex.test"), bothKinds));
    return service;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each as its own test function,
// so a new test needs a declaration here as well as a body.
class TestAgentService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionStartAnswersRequestedOrNewId();
    void textAnswerStreamsAsynchronouslyUnderOneOriginId();
    void textAnswerChunksJoinToTheText();
    void typedValueAnswerStreamsTheValuesJson();
    void sessionCapabilitiesLeaveOutChunkKinds();
    void contextGoesWithTheNextRequest();
    void scriptedAnswersComeInOrderThenDefault();
    // Not a test of its own: Qt Test pairs it with failingCalls through the _data suffix and runs
    // failingCalls once for each row it adds. Renaming one without the other breaks that link.
    void failingCalls_data();
    void failingCalls();
    void failureCountsDown();
    void requestsNeedAnOpenSession();
    void streamFailureAfterPendingEvents();
    void newSessionGetsFreshStreamAndViews();
    void cancelEndsTheAnswerInProgress();
    void replayRecordedFile();
    void replayFileErrors();
    void filteredViews();
    void instrumentationSeesRequestsAndEvents();
    void voiceCallsReachTheDelegate();
    void recordsWhatWasSent();
    void transcriptIsAPdf();
    void releasingTheServiceWhileHandlingAnEvent();
    void providerAgentsAndFailures();
    void providerSharesNothingBetweenServices();
    void concurrentAgentFetchesWithDelay();
    void deviceTokenRegistration();
    void platformProviderFailsEveryCall();
    void bundledRecordingsReplay();
};

// Covers the three sources of a session id: a new UUID when none is requested, the requested id
// when there is one, and the id from setResumedSessionId, which overrides even a requested one.
void TestAgentService::sessionStartAnswersRequestedOrNewId() {
    Service service;
    const AbstractResponseMessage history = InformMessage{
        QStringLiteral("h1"), {}, {}, true, QStringLiteral("Welcome"), QList<SourceTypeMessage>{}, {}};
    service.setSessionHistory({history});

    const auto fresh = awaitTask(service.startSession(std::nullopt, QStringLiteral("https://i"), bothKinds));
    // fromString gives a null UUID for text it cannot parse, so this checks both that the id has
    // UUID form and that it is not all zeros.
    QVERIFY(!QUuid::fromString(fresh.sessionId).isNull());
    QCOMPARE(fresh.messages, QList<AbstractResponseMessage>{history});
    QCOMPARE(service.currentSessionId(), std::optional(fresh.sessionId));

    const auto resumed =
        awaitTask(service.startSession(QStringLiteral("S-42"), QStringLiteral("https://i"), {}));
    QCOMPARE(resumed.sessionId, QStringLiteral("S-42"));

    // From here the configured id wins: the call below asks for "S-42" and is answered with
    // "other".
    service.setResumedSessionId(QStringLiteral("other"));
    QCOMPARE(awaitTask(service.startSession(QStringLiteral("S-42"), QString(), {})).sessionId,
             QStringLiteral("other"));

    // Every start is recorded with its arguments in call order, even though no session was ended
    // in between.
    QCOMPARE(service.sessionStarts().size(), 3);
    QCOMPARE(service.sessionStarts()[0].instanceURL, QStringLiteral("https://i"));
    QCOMPARE(service.sessionStarts()[0].streamingCapabilities, bothKinds);
    QCOMPARE(service.sessionStarts()[1].sessionId, std::optional<QString>(QStringLiteral("S-42")));
}

// Checks the shape of a streamed text answer: a progress indicator, the text chunks, the complete
// Inform and the end of the turn. All events of one answer share an origin id, and the next answer
// gets a different one.
void TestAgentService::textAnswerStreamsAsynchronouslyUnderOneOriginId() {
    auto service = startedService();
    Collector collector(service->eventPublisher());
    service->queueAnswer(Service::textAnswer(QStringLiteral("Hello there, world")));

    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("hi"))));
    // Nothing is sent inside the call.
    QVERIFY(collector.events.isEmpty());
    // EndOfTurn closes the answer, so once it is the last type received the whole sequence can be
    // compared without further waiting.
    QVERIFY(spinUntil([&] { return collector.types().endsWith(QStringLiteral("EndOfTurn")); }));

    // The default options cut the 18 characters of "Hello there, world" into three chunks. A
    // change to the default chunk length changes this list.
    QCOMPARE(collector.types(), (QStringList{QStringLiteral("ProgressIndicator"), QStringLiteral("TextChunk"),
                                             QStringLiteral("TextChunk"), QStringLiteral("TextChunk"),
                                             QStringLiteral("Inform"), QStringLiteral("EndOfTurn")}));
    const QString origin = collector.events.first().originEventId;
    QVERIFY(!origin.isEmpty());
    // Offsets number the events of an answer from 0 across all types. The progress indicator
    // therefore has offset 0 and the first text chunk offset 1.
    for (qsizetype i = 0; i < collector.events.size(); ++i) {
        QCOMPARE(collector.events[i].originEventId, origin);
        QCOMPARE(collector.events[i].offset, i);
        QVERIFY(collector.events[i].timestamp > 0);
    }

    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("again"))));
    // The collector still holds the first answer, so the wait counts two ends; looking for just
    // one would succeed at once.
    QVERIFY(spinUntil([&] { return collector.types().count(QStringLiteral("EndOfTurn")) == 2; }));
    QVERIFY(collector.events.last().originEventId != origin);
    // Without a scripted answer the service echoes.
    const auto* echo = collector.events[collector.events.size() - 2].message.asInform();
    // The second-to-last event is the Inform, because the wait above ended on the EndOfTurn that
    // follows it. Other tests here index from the end in the same way.
    QVERIFY(echo);
    QCOMPARE(echo->message, QStringLiteral("You said: again"));
    // The echo carries a result that is present but empty, which is not equal to std::nullopt.
    QCOMPARE(echo->result, std::optional(QList<SourceTypeMessage>{}));
}

// Checks that the chunks, put together in arrival order, give back exactly the text, and that the
// ids set in the options reach both the chunks and the Inform.
void TestAgentService::textAnswerChunksJoinToTheText() {
    auto service = startedService();
    // A non-zero delay spreads the events over time, so the order is also checked when they are
    // not delivered in one go.
    service->setEventDelay(5);
    Collector collector(service->eventPublisher());
    Service::TextAnswerOptions options;
    options.chunkLength = 3;
    // Without a progress text the answer has no ProgressIndicator, so its first event is a
    // TextChunk.
    options.progressText.reset();
    options.feedbackId = QStringLiteral("fb-1");
    options.messageId = QStringLiteral("m-1");
    const QString text = QStringLiteral("Streaming \u00fcber alles");
    service->queueAnswer(Service::textAnswer(text, options));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("go"))));
    QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("EndOfTurn")); }));

    QString joined;
    // Starts below zero because, with no progress indicator, the first chunk has offset 0 and
    // still has to pass the strict comparison in the loop.
    qint64 lastOffset = -1;
    for (const auto& event : collector.events) {
        if (const auto* chunk = event.message.asTextChunk()) {
            QVERIFY(chunk->offset > lastOffset);
            // The offset is present twice, in the chunk and in the event around it, and the two
            // have to agree.
            QCOMPARE(chunk->offset, event.offset);
            QCOMPARE(chunk->id, QStringLiteral("m-1"));
            lastOffset = chunk->offset;
            joined += chunk->message;
        }
    }
    QCOMPARE(joined, text);
    QCOMPARE(collector.types().first(), QStringLiteral("TextChunk"));
    const auto* inform = collector.events[collector.events.size() - 2].message.asInform();
    QCOMPARE(inform->feedbackId, std::optional<QString>(QStringLiteral("fb-1")));
    QCOMPARE(inform->id, QStringLiteral("m-1"));
}

// Checks that a typed value is sent as pieces of its JSON text and then whole in the Inform. One
// piece need not be valid JSON by itself, so the pieces are joined before they are parsed.
void TestAgentService::typedValueAnswerStreamsTheValuesJson() {
    auto service = startedService();
    Collector collector(service->eventPublisher());
    const QJsonObject value{
        {QStringLiteral("records"), QJsonArray{QStringLiteral("001"), QStringLiteral("002")}},
        {QStringLiteral("title"), QStringLiteral("Accounts")}};
    // The last argument is the number of pieces, not their length: 4 here gives the four chunks
    // counted below, and 2 is used for the scalar further down.
    service->queueAnswer(
        Service::typedValueAnswer(QStringLiteral("flarion__recordListType"), value, QString(), 4));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("list"))));
    QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("EndOfTurn")); }));

    QString json;
    int pieces = 0;
    for (const auto& event : collector.events) {
        if (const auto* chunk = event.message.asFlarionChunk()) {
            ++pieces;
            QCOMPARE(chunk->flarionType, std::optional<QString>(QStringLiteral("flarion__recordListType")));
            // Each chunk has to hold a string value. The optional is dereferenced without a check,
            // so a chunk of another kind would be undefined behaviour here and not a clean test
            // failure.
            json += *chunk->value.stringValue();
        }
    }
    QCOMPARE(pieces, 4);
    // Comparing parsed objects and not text keeps the test independent of key order and spacing in
    // the JSON.
    QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).object(), value);
    const auto* inform = collector.events[collector.events.size() - 2].message.asInform();
    // The order of the conditions matters: the pointer is tested before the optional, and the
    // optional before its size. The lines below rely on all three.
    QVERIFY(inform && inform->result && inform->result->size() == 1);
    // Unlike the chunks, the Inform holds the value itself and not its JSON text.
    QCOMPARE(inform->result->first().value.json(), QJsonValue(value));
    QCOMPARE(inform->result->first().type, QStringLiteral("flarion__recordListType"));

    // A scalar value is streamed as its JSON text too.
    collector.events.clear();
    // The old events were cleared first; otherwise the wait below would find the previous answer's
    // EndOfTurn and stop before this answer had arrived.
    service->queueAnswer(Service::typedValueAnswer(QStringLiteral("flarion__textType"),
                                                   QJsonValue(QStringLiteral("a\"b")), {}, 2));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("x"))));
    QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("EndOfTurn")); }));
    json.clear();
    for (const auto& event : collector.events) {
        if (const auto* chunk = event.message.asFlarionChunk())
            json += *chunk->value.stringValue();
    }
    // The joined text keeps the JSON quotes and the escape, so the three characters a"b become
    // six: quote, a, backslash, quote, b, quote.
    QCOMPARE(json, QStringLiteral("\"a\\\"b\""));
}

// With only FlarionChunk allowed, a text answer loses its TextChunk events but keeps the progress
// indicator, the complete Inform and the end of the turn, so the client still receives the whole
// text.
void TestAgentService::sessionCapabilitiesLeaveOutChunkKinds() {
    Service service;
    awaitTask(service.startSession(std::nullopt, QString(), {StreamingCapability::FlarionChunk}));
    Collector collector(service.eventPublisher());
    service.queueAnswer(Service::textAnswer(QStringLiteral("no chunks for you")));
    awaitTask(service.sendMessage(OrivexUtterance(QStringLiteral("q"))));
    QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("EndOfTurn")); }));
    QCOMPARE(collector.types(), (QStringList{QStringLiteral("ProgressIndicator"), QStringLiteral("Inform"),
                                             QStringLiteral("EndOfTurn")}));
}

// Additional context is used up by the first request after it is set. The message carries it, and
// the reply that follows goes out with an empty context.
void TestAgentService::contextGoesWithTheNextRequest() {
    auto service = startedService();
    const QList<OrivexVariable> context{OrivexVariable(QStringLiteral("currentRecordId"),
                                                       QStringLiteral("Text"),
                                                       JSEncodableValue::string(QStringLiteral("001")))};
    awaitTask(service->setAdditionalContext(context));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("first"))));
    awaitTask(service->sendReply(
        {SourceTypeMessage(QStringLiteral("t"), std::nullopt, JSEncodableValue::boolean(true))},
        QStringLiteral("m-9")));
    // contexts() records what was set and is not emptied when a request takes the context along.
    QCOMPARE(service->contexts(), QList<QList<OrivexVariable>>{context});
    QCOMPARE(service->requests().size(), 2);
    QCOMPARE(service->requests()[0].context, context);
    QVERIFY(service->requests()[1].context.isEmpty());
}

// Queued answers are used first in, first out. When the queue is empty, the default answer
// function is called with the request, so its answer can depend on what was sent.
void TestAgentService::scriptedAnswersComeInOrderThenDefault() {
    auto service = startedService();
    Collector collector(service->eventPublisher());
    service->queueAnswer(Service::messagesAnswer({EndOfTurnMessage{QStringLiteral("a"), {}}}));
    service->queueAnswer(
        Service::messagesAnswer({FailureMessage{QStringLiteral("b"), {}, {}, QStringLiteral("no"), {}, {}}}));
    service->setDefaultAnswer([](const Service::Request& request) {
        return Service::messagesAnswer(
            {ProgressIndicatorMessage{QStringLiteral("c"), request.utterance.utterance}});
    });
    for (const char* text : {"1", "2", "3"})
        awaitTask(service->sendMessage(OrivexUtterance(QString::fromLatin1(text))));
    // Checked before any explicit spinning: a queued answer is taken when its message is sent, not
    // when its events are delivered. The third send found the queue empty and used the default.
    QCOMPARE(service->queuedAnswerCount(), 0);
    QVERIFY(spinUntil([&] { return collector.events.size() == 3; }));
    QCOMPARE(collector.types(), (QStringList{QStringLiteral("EndOfTurn"), QStringLiteral("Failure"),
                                             QStringLiteral("ProgressIndicator")}));
    // The text "3" can only come from the third request, which shows that the default function
    // received that request.
    QCOMPARE(collector.events[2].message.message(), std::optional<QString>(QStringLiteral("3")));
}

void TestAgentService::failingCalls_data() {
    // Qt Test looks columns up by these names and checks their types, so they have to match the
    // QFETCH lines in failingCalls exactly.
    QTest::addColumn<QString>("callName");
    QTest::addColumn<std::function<QCoro::Task<>(Service&)>>("call");
    using Call = std::function<QCoro::Task<>(Service&)>;
    // Turns a task with a result into one without, so calls of different return types fit the same
    // column. An exception passes through co_await unchanged. The task is taken by value and lives
    // in the coroutine frame; a reference would dangle after the caller returns if the coroutine
    // is suspended.
    const auto wrap = []<typename T>(QCoro::Task<T> task) -> QCoro::Task<> { co_await std::move(task); };
    // The row label is just for the test output. The first column is the name that failCall and
    // calls() use, so it has to match what the service records for that call.
    QTest::newRow("startSession") << QStringLiteral("startSession") << Call([wrap](Service& s) {
        return wrap(s.startSession(std::nullopt, QString(), {}));
    });
    QTest::newRow("sendMessage") << QStringLiteral("sendMessage") << Call([](Service& s) {
        return s.sendMessage(OrivexUtterance(QStringLiteral("x")));
    });
    QTest::newRow("sendReply") << QStringLiteral("sendReply")
                               << Call([](Service& s) { return s.sendReply({}, QStringLiteral("m")); });
    // Empty arguments are enough in these rows, since failingCalls also runs each call a second
    // time and expects it to succeed.
    QTest::newRow("sendCancel") << QStringLiteral("sendCancel")
                                << Call([](Service& s) { return s.sendCancel({}); });
    QTest::newRow("setAdditionalContext") << QStringLiteral("setAdditionalContext")
                                          << Call([](Service& s) { return s.setAdditionalContext({}); });
    QTest::newRow("sendFeedback") << QStringLiteral("sendFeedback")
                                  << Call([](Service& s) { return s.sendFeedback({}); });
    QTest::newRow("endSession") << QStringLiteral("endSession")
                                << Call([](Service& s) { return s.endSession(); });
    QTest::newRow("closeSession") << QStringLiteral("closeSession")
                                  << Call([](Service& s) { return s.closeSession(); });
    QTest::newRow("cancel") << QStringLiteral("cancel") << Call([](Service& s) { return s.cancel(); });
    // Here the label and the call name differ; it is the name in the column that arms the failure.
    QTest::newRow("transcript") << QStringLiteral("getConversationTranscript")
                                << Call([wrap](Service& s) { return wrap(s.getConversationTranscript()); });
    QTest::newRow("remoteConfiguration")
        << QStringLiteral("getRemoteConfiguration")
        << Call([wrap](Service& s) { return wrap(s.getRemoteConfiguration()); });
    QTest::newRow("register push") << QStringLiteral("registerForPushNotifications") << Call([](Service& s) {
        return s.registerForPushNotifications(QStringLiteral("t"));
    });
    QTest::newRow("deregister push") << QStringLiteral("deregisterPushNotifications")
                                     << Call([](Service& s) { return s.deregisterPushNotifications(); });
    QTest::newRow("recentConversations")
        << QStringLiteral("recentConversations")
        << Call([wrap](Service& s) { return wrap(s.recentConversations(5)); });
    QTest::newRow("startOrivexVoice")
        << QStringLiteral("startOrivexVoice") << Call([](Service& s) { return s.startOrivexVoice(); });
    QTest::newRow("muteMicrophone") << QStringLiteral("muteMicrophone")
                                    << Call([](Service& s) { return s.muteMicrophone(true); });
    QTest::newRow("sendTypingEvent") << QStringLiteral("sendTypingEvent")
                                     << Call([](Service& s) { return s.sendTypingEvent(); });
    QTest::newRow("sendBotOptionReply")
        << QStringLiteral("sendBotOptionReply") << Call([](Service& s) { return s.sendBotOptionReply({}); });
}

// Runs once per row of failingCalls_data. The scripted failure has to reach the caller with its
// kind, code and text intact, leave no trace apart from the call's name, and be gone on the next
// call.
void TestAgentService::failingCalls() {
    QFETCH(QString, callName);
    QFETCH(std::function<QCoro::Task<>(Service&)>, call);
    auto service = startedService();
    Collector collector(service->eventPublisher());
    // Armed after startedService has finished, so in the startSession row the failure hits the
    // second start made by the test and not the one that prepares the service.
    service->failCall(callName,
                      OrivexError(OrivexError::Kind::RequestFailed, QStringLiteral("scripted"), 503));
    try {
        awaitTask(call(*service));
        // Reached only if the call succeeded. QFAIL returns from the function, so nothing after
        // the try block runs in that case. An exception that is not an OrivexError is not caught
        // here either and also fails the test.
        QFAIL("the scripted failure did not happen");
    } catch (const OrivexError& error) {
        QCOMPARE(error.kind(), OrivexError::Kind::RequestFailed);
        QCOMPARE(error.code(), 503);
        QCOMPARE(error.localizedDescription(), QStringLiteral("scripted"));
    }
    // The name is recorded even though the call failed, so calls() counts attempts, not successes.
    QCOMPARE(service->calls().last(), callName);
    // A failed call records nothing and answers nothing.
    QVERIFY(service->requests().isEmpty());
    QVERIFY(service->feedback().isEmpty());
    QVERIFY(service->pushTokens().isEmpty());
    // Gives the event loop a chance to deliver anything queued by mistake; without it the check
    // below could pass just because events arrive asynchronously.
    QCoreApplication::processEvents();
    QVERIFY(collector.events.isEmpty());
    // The failure was for one call only.
    awaitTask(call(*service));
}

// The last argument of failCall is the number of calls that fail. With 2, two sends throw and the
// third works; with -1, the call keeps failing until clearFailures().
void TestAgentService::failureCountsDown() {
    auto service = startedService();
    service->failCall(QStringLiteral("sendMessage"), OrivexError(OrivexError::Kind::RequestFailed), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY_THROWS_EXCEPTION(OrivexError,
                                 awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("x")))));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("x"))));
    service->failCall(QStringLiteral("sendFeedback"), OrivexError(OrivexError::Kind::RequestFailed), -1);
    for (int i = 0; i < 3; ++i)
        QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(service->sendFeedback({})));
    service->clearFailures();
    awaitTask(service->sendFeedback({}));
    // Three failed attempts and the one that succeeded after clearFailures() make four.
    QCOMPARE(service->callCount(QStringLiteral("sendFeedback")), 4);
}

// Separates the two ways to finish. After endSession requests are refused but the session id stays
// readable; closeSession also clears the id.
void TestAgentService::requestsNeedAnOpenSession() {
    Service service;
    try {
        awaitTask(service.sendMessage(OrivexUtterance(QStringLiteral("early"))));
        QFAIL("a message without a session was accepted");
    } catch (const OrivexError& error) {
        QCOMPARE(error.kind(), OrivexError::Kind::NotConnected);
    }
    const QString id = awaitTask(service.startSession(std::nullopt, QString(), bothKinds)).sessionId;
    awaitTask(service.sendMessage(OrivexUtterance(QStringLiteral("ok"))));
    awaitTask(service.endSession());
    QCOMPARE(service.currentSessionId(), std::optional(id));
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(service.sendCancel({})));
    awaitTask(service.closeSession());
    QCOMPARE(service.currentSessionId(), std::nullopt);
    // With the requirement off, a message goes through although no session is open.
    service.setRequiresSession(false);
    awaitTask(service.sendMessage(OrivexUtterance(QStringLiteral("lenient"))));
    // "ok" and "lenient" are recorded. "early" was refused before it could be, which is why the
    // count is not three.
    QCOMPARE(service.utterances().size(), 2);
}

// A stream failure queues behind the events already pending, so the answer arrives in full before
// the failure does. After that the stream is complete and takes no more events.
void TestAgentService::streamFailureAfterPendingEvents() {
    auto service = startedService();
    Collector collector(service->eventPublisher());
    service->queueAnswer(Service::textAnswer(QStringLiteral("abc")));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("q"))));
    service->failStream(OrivexError::errorEvent(QStringLiteral("socket closed")));
    QVERIFY(spinUntil([&] { return !collector.failures.isEmpty(); }));
    QCOMPARE(collector.types().last(), QStringLiteral("EndOfTurn"));
    QCOMPARE(collector.failures.size(), 1);
    QCOMPARE(collector.failures.first().kind(), OrivexError::Kind::OrivexErrorEvent);
    QCOMPARE(collector.failures.first().message(), QStringLiteral("socket closed"));
    QVERIFY(service->eventPublisher()->isCompleted());

    // Later events go nowhere; a late subscriber learns of the failure at once.
    service->emitEvent(OrivexEvent(1, QStringLiteral("o"), QString(), 0, EndOfTurnMessage{}));
    // The single EndOfTurn is the one from the answer; the event emitted after the failure was
    // dropped.
    QCOMPARE(collector.types().count(QStringLiteral("EndOfTurn")), 1);
    // No spinning is needed here, because the failure is reported while the Collector is being
    // constructed, and the subscription is inactive right away.
    Collector late(service->eventPublisher());
    QCOMPARE(late.failures.size(), 1);
    QVERIFY(!late.subscription.isActive());
}

// A failed stream stays completed. Starting a session again replaces the main stream and its
// filtered views, so publishers have to be fetched anew after startSession.
void TestAgentService::newSessionGetsFreshStreamAndViews() {
    auto service = startedService();
    // The pointer is used only until the next startSession, which may replace the view it points
    // to.
    EventPublisher* systemBefore = service->systemEvents();
    service->failStream(OrivexError(OrivexError::Kind::OrivexStreamError));
    QVERIFY(spinUntil([&] { return service->eventPublisher()->isCompleted(); }));
    QVERIFY(systemBefore->isCompleted());

    awaitTask(service->startSession(std::nullopt, QString(), bothKinds));
    QVERIFY(!service->eventPublisher()->isCompleted());
    Collector all(service->eventPublisher());
    Collector system(service->systemEvents());
    QVERIFY(!service->systemEvents()->isCompleted());
    // emitEvent delivers at once, unlike a queued answer, so the counts below are compared without
    // spinning. A participant joining appears in the full stream and in the system view.
    service->emitEvent(OrivexEvent(1, QStringLiteral("o"), QString(), 0,
                                   ParticipantJoinedMessage{ParticipantMessage{
                                       QStringLiteral("p"), {}, {}, ParticipantRole::agent, 1}}));
    QCOMPARE(all.events.size(), 1);
    QCOMPARE(system.events.size(), 1);
}

// Cancelling drops the rest of the answer and closes it with an EndOfTurn under the same origin
// id. The complete Inform is never sent.
void TestAgentService::cancelEndsTheAnswerInProgress() {
    auto service = startedService();
    service->setEventDelay(20);
    Collector collector(service->eventPublisher());
    // Long enough, together with the delay, that many chunks are still pending when the first one
    // arrives and the cancel is sent.
    service->queueAnswer(Service::textAnswer(QString(400, QLatin1Char('z'))));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("long"))));
    // The answer has to be in progress before it is cancelled, so the test waits for the first
    // chunk.
    QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("TextChunk")); }));
    awaitTask(service->cancel());
    QVERIFY(spinUntil([&] { return service->pendingEventCount() == 0; }));
    QCOMPARE(collector.types().last(), QStringLiteral("EndOfTurn"));
    QVERIFY(!collector.types().contains(QStringLiteral("Inform")));
    // An upper bound that shows the answer was cut short. The default options split 18 characters
    // into three chunks; if chunks have a fixed length, that is at most 8 characters, and all 400
    // would need at least 50 chunks.
    QVERIFY(collector.types().count(QStringLiteral("TextChunk")) < 50);
    for (const auto& event : collector.events)
        QCOMPARE(event.originEventId, collector.events.first().originEventId);
    // There are at least two events here, a TextChunk and the EndOfTurn. The closing event must
    // not step back behind the last one delivered.
    QVERIFY(collector.events.last().offset >= collector.events[collector.events.size() - 2].offset);
    // Cancelling with nothing in progress changes nothing.
    awaitTask(service->cancel());
    QCoreApplication::processEvents();
    // A second EndOfTurn would mean that the idle cancel had closed an answer that was already
    // over.
    QCOMPARE(collector.types().count(QStringLiteral("EndOfTurn")), 1);
}

// Replays a recording twice: first unchanged, then with the flag that gives all its events one new
// origin id and leaves messages, offsets and timestamps as recorded.
void TestAgentService::replayRecordedFile() {
    const QString path =
        QString::fromLocal8Bit(qgetenv("ORIVEX_TEST_DATA")) + QStringLiteral("/fixtures/events/answer.json");
    // The expected events are decoded directly from the same file, so the replay is compared with
    // the recording and not with a copied list. The recording must not be empty, because first()
    // is used on both lists below.
    const auto recorded = decodeEvents(readFixture(QStringLiteral("fixtures/events/answer.json")));
    auto service = startedService();
    Collector collector(service->eventPublisher());
    service->replayFile(path);
    QVERIFY(spinUntil([&] { return collector.events.size() == recorded.size(); }));
    QCOMPARE(collector.events, recorded);

    // The second wait goes by the number of events, so the first replay's events have to be
    // removed or it would end at once.
    collector.events.clear();
    service->replayFile(path, true);
    QVERIFY(spinUntil([&] { return collector.events.size() == recorded.size(); }));
    const QString origin = collector.events.first().originEventId;
    QVERIFY(origin != recorded.first().originEventId);
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        QCOMPARE(collector.events[i].originEventId, origin);
        QCOMPARE(collector.events[i].message, recorded[i].message);
        QCOMPARE(collector.events[i].offset, recorded[i].offset);
        QCOMPARE(collector.events[i].timestamp, recorded[i].timestamp);
    }
}

// Both errors are thrown from replayFile itself and not sent through the stream. An unreadable
// path gives an OrivexError that names the path; a file that cannot be decoded gives an
// EventCodingError.
void TestAgentService::replayFileErrors() {
    auto service = startedService();
    try {
        service->replayFile(QStringLiteral("/nonexistent/OrivexEvents.json"));
        QFAIL("a missing file was replayed");
    } catch (const OrivexError& error) {
        QCOMPARE(error.kind(), OrivexError::Kind::InvalidResponse);
        QVERIFY(error.localizedDescription().contains(QStringLiteral("/nonexistent/OrivexEvents.json")));
    }
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Well-formed JSON whose message type "Nope" is unknown, so the error comes from decoding the
    // event and not from parsing the text.
    bad.write(
        R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":{"type":"Nope","id":"x"}}])");
    // Closed so that the content is written out before the service opens the file by name.
    bad.close();
    QVERIFY_THROWS_EXCEPTION(EventCodingError, service->replayFile(bad.fileName()));
    // A file that fails to decode must leave nothing queued.
    QCOMPARE(service->pendingEventCount(), 0);
}

// Every message in the mix lands in exactly one view: two in messages, three in system and one in
// status, six in all.
void TestAgentService::filteredViews() {
    auto service = startedService();
    Collector messages(service->messageEvents());
    Collector system(service->systemEvents());
    Collector status(service->statusEvents());
    // Asking twice returns the same publisher, so a view can be fetched again without creating a
    // second one.
    QCOMPARE(service->messageEvents(), service->messageEvents());
    const QList<AbstractResponseMessage> mix{
        TypingIndicatorMessage{QStringLiteral("t"), QStringLiteral("a"), {}, true, 1},
        ParticipantLeftMessage{ParticipantMessage{QStringLiteral("p"), {}, {}, ParticipantRole::agent, 1}},
        MessageDeliveryStatus{QStringLiteral("m"), MessageDeliveryStatus::DeliveryStatus::delivered, 3},
        QueuePositionMessage{QStringLiteral("q"), 2, 0},
        TextChunkMessage{QStringLiteral("c"), QStringLiteral("x"), 1},
        EndOfTurnMessage{QStringLiteral("e"), {}},
    };
    service->replay(Service::messagesAnswer(mix).events, true);
    // EndOfTurn is the last item of the mix and belongs to this view, so once it has arrived the
    // other views have received their events too.
    QVERIFY(spinUntil([&] { return messages.events.size() == 2; }));
    QCOMPARE(messages.types(), (QStringList{QStringLiteral("TextChunk"), QStringLiteral("EndOfTurn")}));
    QCOMPARE(system.types(),
             (QStringList{QStringLiteral("ParticipantLeft"), QStringLiteral("MessageDeliveryStatus"),
                          QStringLiteral("QueuePosition")}));
    QCOMPARE(status.types(), QStringList{QStringLiteral("TypingIndicator")});
    service->failStream(OrivexError(OrivexError::Kind::OrivexStreamError));
    // A failure of the main stream reaches the views. The system view is checked right after the
    // wait for the status view, so it has to have failed by then as well.
    QVERIFY(spinUntil([&] { return status.failures.size() == 1; }));
    QCOMPARE(system.failures.size(), 1);
}

// The instrumentation handler sees the outgoing request, each event of the answer and finally the
// stream failure, in that order.
void TestAgentService::instrumentationSeesRequestsAndEvents() {
    auto instrumentation = std::make_shared<RecordingInstrumentation>();
    Service service(QStringLiteral("a"), instrumentation);
    awaitTask(service.startSession(std::nullopt, QString(), bothKinds));
    Service::TextAnswerOptions options;
    options.progressText.reset();
    // Far longer than "hi", so the text fits in one chunk and the expected list stays short.
    options.chunkLength = 100;
    service.queueAnswer(Service::textAnswer(QStringLiteral("hi"), options));
    awaitTask(service.sendMessage(OrivexUtterance(QStringLiteral("q"))));
    service.failStream(OrivexError::errorEvent(QStringLiteral("gone")));
    QVERIFY(spinUntil([&] { return service.eventPublisher()->isCompleted(); }));
    // Starting the session leaves no entry, so the first one is the message's request. The error
    // comes last and is checked separately, because its text is a description built elsewhere.
    QCOMPARE(instrumentation->seen.mid(0, 4),
             (QStringList{QStringLiteral("request"), QStringLiteral("TextChunk"), QStringLiteral("Inform"),
                          QStringLiteral("EndOfTurn")}));
    QVERIFY(instrumentation->seen.last().startsWith(QStringLiteral("error:")));
    QVERIFY(instrumentation->seen.last().contains(QStringLiteral("gone")));
}

// Each voice call leads to one delegate callback, in order. The service never starts a session
// here, so voice does not need one.
void TestAgentService::voiceCallsReachTheDelegate() {
    auto voice = std::make_shared<RecordingVoice>();
    Service service(QStringLiteral("a"), nullptr, voice);
    QList<float> levels;
    // Declared after levels and therefore destroyed before it, which disconnects the lambda while
    // the list it refers to still exists.
    QObject context;
    QObject::connect(service.voiceLevelPublisher(), &VoiceLevelPublisher::levelChanged, &context,
                     [&levels](float level) { levels.append(level); });
    awaitTask(service.startOrivexVoice());
    QVERIFY(service.isVoiceActive());
    awaitTask(service.muteMicrophone(true));
    // One level goes two ways, to the delegate and to the level publisher; both are checked below.
    service.emitVoiceLevel(0.5f);
    awaitTask(service.endOrivexVoice());
    QCOMPARE(voice->calls, (QStringList{QStringLiteral("connected"), QStringLiteral("muted"),
                                        QStringLiteral("level 0.5"), QStringLiteral("disconnected")}));
    QCOMPARE(levels, QList<float>{0.5f});
    QCOMPARE(service.muteStates(), QList<bool>{true});
    // A released delegate is simply not called.
    voice.reset();
    // The test has given up its own reference and has no list left to inspect, so the check is
    // that the call finishes without an error.
    awaitTask(service.startOrivexVoice());
}

// Sends one of nearly everything and then reads back the service's records, which have to hold the
// arguments unchanged and each kind in its own list.
void TestAgentService::recordsWhatWasSent() {
    auto service = startedService();
    const OrivexAttachment attachment(QStringLiteral("photo.jpg"),
                                      OrivexAttachmentType::Image(QByteArray("jpeg")),
                                      QStringLiteral("image/jpeg"));
    awaitTask(service->sendMessage(OrivexUtterance(QStringLiteral("look"), attachment)));
    awaitTask(service->sendReply({SourceTypeMessage(QStringLiteral("Account"), QStringLiteral("Id"),
                                                    JSEncodableValue::string(QStringLiteral("001")))}));
    awaitTask(service->sendCancel(OrivexCancelMessage{QStringLiteral("m-3")}));
    const OrivexFeedback feedback(
        QStringLiteral("fb"), FeedbackValue::bad, QStringLiteral("meh"),
        {{QStringLiteral("tags"), *JSEncodableValue::from(QStringList{QStringLiteral("other")})}});
    awaitTask(service->sendFeedback(feedback));
    awaitTask(service->registerForPushNotifications(QStringLiteral("token-1")));
    // Deregistering is counted on its own and does not remove the token from pushTokens, which
    // stays a record of what was registered.
    awaitTask(service->deregisterPushNotifications());
    awaitTask(service->sendBotOptionReply(BotOption{QStringLiteral("o1"), QStringLiteral("Restart")}));
    service->setRecentConversations({RecentConversation{QStringLiteral("s1"), {}, {}, 1},
                                     RecentConversation{QStringLiteral("s2"), {}, {}, 2}});
    service->setBotOptions({BotOption{QStringLiteral("o1"), QStringLiteral("Restart")}});
    QCOMPARE(awaitTask(service->recentConversations(1)).size(), 1);
    // A negative limit gives an empty list and no error.
    QCOMPARE(awaitTask(service->recentConversations(-3)).size(), 0);
    QCOMPARE(awaitTask(service->getBotOptions()).size(), 1);
    // Asked twice on purpose: reading the options does not use them up.
    QCOMPARE(awaitTask(service->getBotOptions()).size(), 1);
    QCOMPARE(awaitTask(service->uploadAttachments({attachment, attachment}, {})).size(), 2);
    // An attachment without content is refused and not recorded, so the uploads counted below
    // remain the two from the line before.
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(service->uploadAttachment(OrivexAttachment())));

    QCOMPARE(service->utterances().size(), 1);
    QCOMPARE(service->utterances().first().attachment, std::optional(attachment));
    QCOMPARE(service->replies().size(), 1);
    // The reply above was sent without the id of a message, which is recorded as no value and not
    // as an empty string.
    QCOMPARE(service->replies().first().replyToId, std::nullopt);
    QCOMPARE(service->replies().first().reply.first().property, std::optional<QString>(QStringLiteral("Id")));
    QCOMPARE(service->cancels(), QList<OrivexCancelMessage>{OrivexCancelMessage{QStringLiteral("m-3")}});
    QCOMPARE(service->feedback(), QList<OrivexFeedback>{feedback});
    QCOMPARE(service->pushTokens(), QStringList{QStringLiteral("token-1")});
    QCOMPARE(service->pushDeregistrations(), 1);
    QCOMPARE(service->botOptionReplies().size(), 1);
    QCOMPARE(service->uploadedAttachments().size(), 2);
    QCOMPARE(awaitTask(service->getRemoteConfiguration()), std::nullopt);
    service->setRemoteConfiguration(OlvoRemoteConfiguration{{true}});
    QVERIFY(awaitTask(service->getRemoteConfiguration())->transcriptConfiguration.allowTranscriptDownload);
    QCOMPARE(service->getCurrentSessionInfo()->agentId, std::optional<QString>(QStringLiteral("agent-1")));
}

// Checks that the generated transcript is structurally a PDF: header, end marker, and a
// cross-reference table whose byte offsets are right. A change to the document's text must keep
// those offsets in step.
void TestAgentService::transcriptIsAPdf() {
    auto service = startedService();
    const QByteArray first = awaitTask(service->getConversationTranscript());
    QVERIFY(first.startsWith("%PDF-1.4"));
    QVERIFY(first.trimmed().endsWith("%%EOF"));
    // The cross-reference offsets point at the objects.
    const qsizetype xref = first.indexOf("\nxref\n") + 1;
    // Skips the ten characters of "startxref" and its line break; the number on the next line is
    // the byte position of the xref table.
    const QByteArray startxref = first.mid(first.lastIndexOf("startxref\n") + 10).split('\n').first();
    QCOMPARE(startxref.toLongLong(), xref);
    // Split into lines, entry 0 is "xref", 1 the object range, 2 the free entry for object 0 and 3
    // the entry for object 1. The first ten digits of an entry are the object's byte offset, where
    // "1 0 obj" has to begin.
    const QList<QByteArray> entries = first.mid(xref).split('\n');
    QCOMPARE(first.mid(entries[3].left(10).toLongLong(), 7), QByteArray("1 0 obj"));
    // Two calls give identical bytes, so the document must not contain anything that changes
    // between calls, such as the current time.
    QCOMPARE(awaitTask(service->getConversationTranscript()), first);
    // A transcript that was set is returned as it is, even when it is not a complete PDF.
    service->setTranscript("%PDF-custom");
    QCOMPARE(awaitTask(service->getConversationTranscript()), QByteArray("%PDF-custom"));
}

// The handler drops the test's only owning reference while the service is in the middle of
// delivering an event. The service has to survive until that delivery returns, then go away
// without sending the rest of the answer.
void TestAgentService::releasingTheServiceWhileHandlingAnEvent() {
    auto service = startedService();
    std::weak_ptr<Service> weak = service;
    int seen = 0;
    QObject context;
    // service is captured by reference, so the reset clears the test's own variable. A copy in the
    // lambda would keep the service alive.
    auto subscription = service->eventPublisher()->subscribe(&context, [&](const OrivexEvent&) {
        ++seen;
        service.reset();
    });
    weak.lock()->queueAnswer(Service::textAnswer(QStringLiteral("bye")));
    // The temporary from lock() owns the service until the whole statement ends, so it cannot
    // disappear while the send is awaited, even if an event has already reset the variable.
    awaitTask(weak.lock()->sendMessage(OrivexUtterance(QStringLiteral("q"))));
    QVERIFY(spinUntil([&] { return weak.expired(); }));
    // The answer has more events after the first, at least a chunk, the Inform and the end of the
    // turn, and none of them arrives.
    QCOMPARE(seen, 1);
    // Nothing more is delivered once the service is gone.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(seen, 1);
}

void TestAgentService::providerAgentsAndFailures() {
    auto provider = std::make_shared<InProcessServiceProvider>();
    QCOMPARE(awaitTask(provider->getAvailableAgents(std::nullopt, std::nullopt)),
             InProcessServiceProvider::defaultAgents());
    const AgentInfo copilot(QStringLiteral("EinsteinCopilot"), QStringLiteral("a1"), {},
                            QStringLiteral("Copilot"), true);
    const AgentInfo sdr(QStringLiteral("SDR"), QStringLiteral("a2"), {}, QStringLiteral("SDR"));
    provider->setAgents({copilot, sdr});
    // The list of names selects the matching agent, a2. The app name does not hide it here and is
    // recorded with the request.
    const auto filtered =
        awaitTask(provider->getAvailableAgents(QStringList{QStringLiteral("SDR")}, QStringLiteral("Sales")));
    QCOMPARE(filtered.size(), 1);
    QCOMPARE(filtered.first().agentId, QStringLiteral("a2"));
    QCOMPARE(provider->agentRequests().last().appName, std::optional<QString>(QStringLiteral("Sales")));

    // Applies to the next fetch only; the one after it returns both agents again.
    provider->failGetAvailableAgents(
        OrivexError(OrivexError::Kind::RequestFailed, QStringLiteral("offline")));
    QVERIFY_THROWS_EXCEPTION(OrivexError,
                             awaitTask(provider->getAvailableAgents(std::nullopt, std::nullopt)));
    QCOMPARE(awaitTask(provider->getAvailableAgents(std::nullopt, std::nullopt)).size(), 2);
    // The default list, the filtered fetch, the failed one and the last one make four, so a failed
    // fetch is recorded too.
    QCOMPARE(provider->agentRequests().size(), 4);
}

// Each request for a service creates a new one with its own stream, even for the same agent id.
// The provider keeps them all, so a test can reach services that other code asked for.
void TestAgentService::providerSharesNothingBetweenServices() {
    auto provider = std::make_shared<InProcessServiceProvider>();
    // Runs on the services the provider creates, so it has to be set before the first one is
    // requested. The delay of 1 checked below shows that it ran.
    provider->setServiceConfigurator([](Service& service) { service.setEventDelay(1); });
    auto employee = provider->orivexServiceFor(QStringLiteral("a1"));
    auto again = provider->orivexServiceFor(QStringLiteral("a1"));
    QVERIFY(employee != again);
    QVERIFY(employee->eventPublisher() != again->eventPublisher());
    QCOMPARE(employee->agentId(), std::optional<QString>(QStringLiteral("a1")));
    const ServiceAgentConfig config(QStringLiteral("Support_Deployment"), QStringLiteral("00D1"),
                                    QStringLiteral("https://api.example.test"), false,
                                    AuthorizationMethod::unverified());
    auto serviceAgent = provider->serviceAgentFor(config);
    QCOMPARE(serviceAgent->agentId(), std::optional<QString>(QStringLiteral("Support_Deployment")));
    QCOMPARE(provider->serviceAgentConfigs(), QList<ServiceAgentConfig>{config});
    QCOMPARE(provider->services().size(), 3);
    QCOMPARE(provider->lastService().get(), serviceAgent.get());
    QCOMPARE(provider->lastService()->eventDelay(), 1);
    // Holds the ids passed to orivexServiceFor, repeats included. The service made from a
    // configuration is not listed here but in serviceAgentConfigs.
    QCOMPARE(provider->serviceAgentIds(), (QStringList{QStringLiteral("a1"), QStringLiteral("a1")}));
}

void TestAgentService::concurrentAgentFetchesWithDelay() {
    auto provider = std::make_shared<InProcessServiceProvider>();
    provider->setAgentsDelay(30);
    // Two fetches in flight at once both finish with the list.
    auto first = provider->getAvailableAgents(std::nullopt, QStringLiteral("one"));
    // A QCoro task starts running when it is created, so both fetches are waiting out the delay
    // before either is awaited.
    auto second = provider->getAvailableAgents(std::nullopt, QStringLiteral("two"));
    QCOMPARE(awaitTask(std::move(first)), InProcessServiceProvider::defaultAgents());
    QCOMPARE(awaitTask(std::move(second)), InProcessServiceProvider::defaultAgents());
    QCOMPARE(provider->agentRequests().size(), 2);
    // Answering does not use up the configured list.
    provider->setAgentsDelay(0);
    // A third fetch still finds the default list, this time without a delay.
    QCOMPARE(awaitTask(provider->getAvailableAgents(std::nullopt, std::nullopt)).first().label,
             QStringLiteral("Orivex Agent"));
}

// The device token is held statically and not per provider: it is registered without an instance,
// and a later registration replaces the earlier one.
void TestAgentService::deviceTokenRegistration() {
    auto network = std::make_shared<Kestrin::SessionNetwork>();
    auto credentials = std::make_shared<StaticCredentialProvider>(QMap<QString, QString>{});
    OrivexServiceProvider provider(network, credentials, QStringLiteral("00D1"), OrivexConnectionInfo{},
                                   nullptr, nullptr, nullptr);
    QCOMPARE(provider.orgId(), QStringLiteral("00D1"));
    // A default-constructed connection info still counts as present; passing std::nullopt, as the
    // next test does, is what leaves it out.
    QVERIFY(provider.connectionInfo().has_value());
    OrivexServiceProvider::registerDeviceToken(QStringLiteral("apns-1"));
    OrivexServiceProvider::registerDeviceToken(QStringLiteral("apns-2"));
    QCOMPARE(OrivexServiceProvider::registeredDeviceToken(),
             std::optional<QString>(QStringLiteral("apns-2")));
}

// The platform's own provider cannot reach an agent from here: every call
// fails with its one clear error, logged, and no event ever arrives.
void TestAgentService::platformProviderFailsEveryCall() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto credentials = std::make_shared<StaticCredentialProvider>(QMap<QString, QString>{});
    auto provider = std::make_shared<OrivexServiceProvider>(std::make_shared<Kestrin::SessionNetwork>(),
                                                            credentials, QStringLiteral("00D1"), std::nullopt,
                                                            nullptr, logger, nullptr);
    const OrivexError expected = OrivexServiceProvider::unavailableError();
    QCOMPARE(expected.kind(), OrivexError::Kind::NotConnected);
    // Takes a task of any result type and returns true only if it throws an OrivexError equal to
    // the expected one, not merely of the same kind. A task that succeeds gives false, so the
    // QVERIFY around it fails.
    const auto failsWithExpected = [&](auto task) {
        try {
            awaitTask(std::move(task));
        } catch (const OrivexError& error) {
            return error == expected;
        }
        return false;
    };
    QVERIFY(failsWithExpected(provider->getAvailableAgents(std::nullopt, std::nullopt)));
    // The log line is the name of the call, a colon and the error's message, at error level. The
    // last check uses the same form for startSession.
    QVERIFY(logger->contains(QStringLiteral("getAvailableAgents: ") + expected.message(),
                             Kestrin::LogLevel::error));

    const ServiceAgentConfig config(QStringLiteral("Support_Deployment"), QStringLiteral("00D1"),
                                    QStringLiteral("https://api.example.test"), false,
                                    AuthorizationMethod::unverified());
    // Both ways of getting a service have to behave alike. The braced list compiles only while the
    // two functions return the same type.
    for (const auto& service :
         {provider->orivexServiceFor(QStringLiteral("a1")), provider->serviceAgentFor(config)}) {
        QVERIFY(service->eventPublisher());
        Collector collector(service->eventPublisher());
        QVERIFY(failsWithExpected(service->startSession(std::nullopt, QString(), bothKinds)));
        QVERIFY(failsWithExpected(service->sendMessage(OrivexUtterance(QStringLiteral("ping")))));
        QVERIFY(failsWithExpected(service->sendReply({}, QStringLiteral("r1"))));
        QVERIFY(failsWithExpected(service->getConversationTranscript()));
        QVERIFY(failsWithExpected(service->recentConversations(5)));
        QVERIFY(failsWithExpected(service->uploadAttachment(OrivexAttachment())));
        QVERIFY(failsWithExpected(service->endSession()));
        // Of the calls made in this loop, this is the one that does not fail: it answers with an
        // empty list.
        QVERIFY(awaitTask(service->getBotOptions()).isEmpty());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The loop passes above give late events time to arrive before this check that there were
        // none.
        QVERIFY(collector.types().isEmpty());
    }
    // The agent id is known without a session, taken from the id or from the configuration the
    // service was made with.
    QCOMPARE(provider->orivexServiceFor(QStringLiteral("a1"))->agentId(),
             std::optional<QString>(QStringLiteral("a1")));
    QCOMPARE(provider->serviceAgentFor(config)->agentId(),
             std::optional<QString>(QStringLiteral("Support_Deployment")));
    QVERIFY(
        logger->contains(QStringLiteral("startSession: ") + expected.message(), Kestrin::LogLevel::error));
}

// Replays each bundled recording and checks that it is consistent in itself, so a new or edited
// recording has to begin with a progress indicator and end with an Inform followed by EndOfTurn.
void TestAgentService::bundledRecordingsReplay() {
    QCOMPARE(bundledRecordingNames(),
             (QStringList{QStringLiteral("FlarionChunk"), QStringLiteral("Message")}));
    // A new service and collector for each recording keep the events of one out of the checks of
    // the next.
    for (const QString& name : bundledRecordingNames()) {
        auto service = startedService();
        Collector collector(service->eventPublisher());
        service->replayFile(bundledRecordingPath(name), true);
        QVERIFY(spinUntil([&] { return collector.types().contains(QStringLiteral("EndOfTurn")); }));
        QCOMPARE(collector.types().first(), QStringLiteral("ProgressIndicator"));
        // The streamed text ends up as the complete message's text.
        QString text;
        for (const auto& event : collector.events) {
            if (const auto* chunk = event.message.asTextChunk())
                text += chunk->message;
        }
        const auto* inform = collector.events[collector.events.size() - 2].message.asInform();
        QVERIFY(inform);
        // A recording without text chunks leaves text empty, so its Inform has to have an empty
        // message as well.
        QCOMPARE(text, inform->message);
    }
    // A name with path parts in it gives an empty path; recordings are looked up by plain name.
    QVERIFY(bundledRecordingPath(QStringLiteral("../recordings.qrc")).isEmpty());
    QVERIFY(bundledRecordingPath(QStringLiteral("a/b")).isEmpty());
    // An unknown name ends in an OrivexError once it is replayed, so callers do not need to test
    // the path first.
    QVERIFY_THROWS_EXCEPTION(OrivexError,
                             startedService()->replayFile(bundledRecordingPath(QStringLiteral("Missing"))));
}

// Creates a QCoreApplication, which supplies the event loop without needing a display. The moc
// file has to be included after it, because the test class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestAgentService)
#include "tst_agentservice.moc"
