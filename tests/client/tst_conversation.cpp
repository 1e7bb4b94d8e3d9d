// A conversation driven through the client's public API against the
// in-process agent service: session starts, the utterance queue, answers,
// failures, human-agent mode and the commands.

#include "ClientTestKit.h"

#include "data/RecommendedUtterancesAPI.h"
#include "engine/ConversationManager.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace ClientTestKit;

namespace {

// Sends each answer completely, and returns only once the conversation shows
// it finished, as the simulated service does.
class AnswerFirstService : public InProcessOrivexService {
public:
    // Keeps the address of the predicate and not a copy, because the provider hands it over while
    // the function may still be empty. A test can assign the function later and a service that
    // already exists sees the new value on its next check.
    AnswerFirstService(QString agentId, const std::function<bool()>* answerShown)
        : InProcessOrivexService(std::move(agentId))
        , m_answerShown(answerShown) {}

    // Lets the base class take the utterance first, then holds the coroutine open until two things
    // are true together: no event is left to deliver and the predicate reports the answer as
    // shown. The sender therefore sees the answer end before its own send call ends. The clock
    // caps the wait at 60 seconds, so a predicate that never turns true ends in a late return and
    // not in a coroutine that waits forever.
    QCoro::Task<> sendMessage(OrivexUtterance utterance) override {
        co_await InProcessOrivexService::sendMessage(std::move(utterance));
        QElapsedTimer clock;
        clock.start();
        // The function is tested for being set before it is called, since calling an empty
        // std::function throws. An unset predicate counts as not shown, so a send made before the
        // test assigns one waits until the time limit.
        while ((pendingEventCount() > 0 || !(*m_answerShown && (*m_answerShown)())) &&
               clock.elapsed() < 60000) {
            // Awaiting a timer suspends the coroutine and gives the thread back to the event loop,
            // which has to run for the pending events to reach the conversation. A blocking sleep
            // here would hold up the very delivery the loop waits for.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(2);
            co_await timer;
        }
    }

private:
    // Not owned. It points at the provider's answerShown member, so the provider has to outlive a
    // send that is still polling.
    const std::function<bool()>* m_answerShown;
};

// Supplies AnswerFirstService objects in place of the plain simulated ones. The services it makes
// share one predicate, which belongs to the provider, so a test sets the condition in one place.
class AnswerFirstProvider : public InProcessServiceProvider {
public:
    // In order of creation, so last() is the newest service. The list also shares ownership, which
    // keeps a service readable after the conversation has let go of it.
    QList<std::shared_ptr<AnswerFirstService>> made;
    // Its address is handed to the services, so it must stay where it is while they live. Assign
    // to it to change the condition.
    std::function<bool()> answerShown;

    // Does not go through the base implementation, so a test that uses this provider finds its
    // services in made.
    std::shared_ptr<OrivexServicing> orivexServiceFor(QString agentId) override {
        auto service = std::make_shared<AnswerFirstService>(agentId, &answerShown);
        made.append(service);
        return service;
    }
};

QString str(const std::optional<QString>& value) {
    return value.value_or(u"<none>"_s);
}

bool hasEvent(const RecordingInstrumentationHandler& recorder, const QString& name) {
    return !recorder.named(name).isEmpty();
}

} // namespace

// QtTest runs the slots one by one and feeds a test from the slot of the same name ending in _data
// where there is one, running it once per row. The class keeps no fields: each conversation test
// builds its own client or registry and drops it at the end. Only process-wide state can carry
// over, and the two slots below deal with the stored paths and the debug settings.
class TestConversation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. Test mode points QStandardPaths at separate locations, so
    // a run neither reads nor overwrites what the user's own applications have stored.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test and each data row. The settings model is one shared object, so a value
    // changed in one test would otherwise still apply in the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void employeeConversationStartsAndAnswers();
    void defaultAgentResolution_data();
    void defaultAgentResolution();
    void sessionStartFailureEndsInError_data();
    void sessionStartFailureEndsInError();
    void utterancesLeaveOneAtATime();
    void utteranceSentWhileInitializingWaits();
    void sendFailureShowsErrorAndNextUtteranceGoes();
    void answerFinishedBeforeSendReturnedDoesNotStick();
    void humanAgentModeSendsWithoutWaiting();
    void endThenSendReopensAndHearsTheAnswer();
    void closeThenSendKeepsUtteranceQueued();
    void resetStartsNewSessionWithWelcome();
    void resetFailureEndsInErrorWithoutThrowing();
    void endAndCloseWithoutManagerOrWithFailingManager();
    void transcriptDownload();
    void transcriptFileNameCannotLeaveFolder();
    void safeTranscriptFileName_data();
    void safeTranscriptFileName();
    void pushRegistration();
    void serviceAgentResumesWithHistory();
    void deliveryStatusesIncludingFailure();
    void agentMessagesReplaceProgressLineAndUpdateInPlace();
    void validationFailureTimingReportedOncePerResponse();
    void contextBeforeStartReachesFirstRequest();
    void applicationNameFromPendingContext_data();
    void applicationNameFromPendingContext();
    void attachmentsShapeUserMessageAndInstrumentation_data();
    void attachmentsShapeUserMessageAndInstrumentation();
    void voiceRecommendationsAndInternalProtocol();
    void lastReferenceDroppedInsideItsOwnSignalOutlivesTheSignal();
};

// Follows one employee conversation from creation to its first answer and pins the exact order of
// state changes and appended messages. Other tests check only the parts of this path that they
// need.
void TestConversation::employeeConversationStartsAndAnswers() {
    ClientHarness h;
    const auto conversation = h.start(u"orivex-agent"_s);
    // Attached before the session becomes active, so that the log opens with that change. Created
    // after the wait below, it would miss the first state:active and the comparison at the end
    // would fail.
    Recorder recorder(conversation.get());

    // Returned at once: nothing has started yet.
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Initializing);
    QVERIFY(!conversation->sessionId());
    QVERIFY(!conversation->contextVariables());
    QCOMPARE(conversation->messageCount(), 0);

    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();
    QCOMPARE(service->sessionStarts().size(), 1);
    // Checked separately because str() turns a missing id into the same text on both sides, and
    // the comparison that follows would then pass with no session at all.
    QVERIFY(conversation->sessionId());
    QCOMPARE(str(conversation->sessionId()), str(service->currentSessionId()));
    QCOMPARE(str(conversation->agentId()), u"orivex-agent"_s);
    // A conversation with an agent id never resolves a default agent.
    QVERIFY(!hasEvent(*h.instrumentation, u"MarvaneBootstrap"_s));

    awaitTask(conversation->sendUtterance(u"hello"_s, std::nullopt));
    // The end of the send call does not prove that the answer is complete: the log below shows a
    // receiving state after sending. The messages are read only once both sides have settled.
    QVERIFY(waitUntilIdle(conversation, service));

    const QList<OrivexMessage> messages = conversation->messages();
    QCOMPARE(texts(messages), (QStringList{u"user:hello"_s, u"agent:You said: hello"_s}));
    // A text without an attachment still gets one component, with an empty definition and no
    // properties. The attachment test further down shows what fills the properties.
    QCOMPARE(messages.first().components.size(), 1);
    QCOMPARE(messages.first().components.first().definition, QString());
    QVERIFY(messages.first().components.first().properties.isEmpty());
    QCOMPARE(messages.last().state, OrivexMessageState::finished());
    QCOMPARE(recorder.stateLog(),
             (QStringList{u"state:active"_s, u"state:sending"_s, u"state:receiving"_s, u"state:active"_s}));
    // The user's message, then the progress line that the answer replaced in place.
    QCOMPARE(recorder.log.filter(u"append"_s), (QStringList{u"append:0"_s, u"append:1"_s}));
}

void TestConversation::defaultAgentResolution_data() {
    QTest::addColumn<QList<AgentInfo>>("agents");
    QTest::addColumn<QString>("expected"); // empty: the start fails

    // Two agents carry the default flag, b and c. The first flagged one in list order wins, so b
    // is expected although c is flagged as well.
    QTest::newRow("second is default")
        << QList<AgentInfo>{AgentInfo({}, u"a"_s, {}, u"A"_s, false), AgentInfo({}, u"b"_s, {}, u"B"_s, true),
                            AgentInfo({}, u"c"_s, {}, u"C"_s, true)}
        << u"b"_s;
    // With no flag set, the choice falls back to the first entry of the list, here a.
    QTest::newRow("no default") << QList<AgentInfo>{AgentInfo({}, u"a"_s, {}, u"A"_s),
                                                    AgentInfo({}, u"b"_s, {}, u"B"_s)}
                                << u"a"_s;
    // There is nothing to choose from, so the start has to fail. The empty expected string sends
    // the test into its failure branch.
    QTest::newRow("empty list") << QList<AgentInfo>{} << QString();
}

// Starts without an agent id, which forces the conversation to pick one from the provider's list.
// A row either ends active with the chosen id everywhere, or ends in error with no manager. In
// both cases exactly one bootstrap event is recorded.
void TestConversation::defaultAgentResolution() {
    QFETCH(QList<AgentInfo>, agents);
    QFETCH(QString, expected);
    auto provider = std::make_shared<InProcessServiceProvider>();
    // Set before the harness receives the provider, because the client may fetch the list ahead of
    // any conversation.
    provider->setAgents(agents);
    ClientHarness h({}, provider);
    const auto conversation = h.start(std::nullopt);

    if (expected.isEmpty()) {
        QVERIFY(waitForState(conversation, OrivexConversationState::Error));
        // The failure comes before a manager is attached. This differs from a refused session
        // start, where the service has already been made.
        QVERIFY(!conversation->conversationManager());
        QVERIFY(h.logger->contains(u"Error creating session: "_s, Kestrin::LogLevel::error));
        const auto bootstrap = h.instrumentation->named(u"MarvaneBootstrap"_s);
        QCOMPARE(bootstrap.size(), 1);
        // The event is recorded for a failed resolution too. Its error field is what tells the two
        // outcomes apart.
        QVERIFY(bootstrap.first().eventInfo.error);
        // Leaves the test here, since the checks below expect an active conversation and would
        // fail for this row.
        return;
    }
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QCOMPARE(str(conversation->agentId()), expected);
    QCOMPARE(str(conversation->defaultAgentId()), expected);
    // The id must not only be reported by the conversation: the service behind it has to have been
    // made for the same agent.
    QCOMPARE(str(provider->services().last()->agentId()), expected);
    const auto bootstrap = h.instrumentation->named(u"MarvaneBootstrap"_s);
    QCOMPARE(bootstrap.size(), 1);
    QVERIFY(!bootstrap.first().eventInfo.error);
    QCOMPARE(bootstrap.first().kind, OrivexInstrumentationEvent::Kind::initializeOrivex);
}

void TestConversation::sessionStartFailureEndsInError_data() {
    QTest::addColumn<bool>("serviceAgent");
    QTest::newRow("employee agent") << false;
    QTest::newRow("service agent") << true;
}

// Runs the same refusal through both ways of starting, employee and service agent, since each has
// its own entry point in the harness. Both have to end in the error state with a logged message
// and nothing shown.
void TestConversation::sessionStartFailureEndsInError() {
    QFETCH(bool, serviceAgent);
    ClientHarness h;
    // The failure is planted through the configurator so that it is in place before the start call
    // reaches the new service. Fetching the service after the start and changing it then could
    // come too late.
    h.provider->setServiceConfigurator([](InProcessOrivexService& service) {
        service.failCall(u"startSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"no capacity"_s),
                         -1);
    });
    // Starting never throws at the host.
    const auto conversation = serviceAgent ? h.startService(u"Support"_s) : h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Error));
    QVERIFY(h.logger->contains(u"Error creating session: "_s, Kestrin::LogLevel::error));
    QCOMPARE(conversation->messageCount(), 0);

    // An utterance waits; nothing is sent while the conversation is in error.
    conversation->sendText(u"anyone?"_s);
    // Checks that something does not happen, so there is no condition to wait for. The event loop
    // gets some time in which a wrongly released utterance would reach the service.
    processEventsFor(50);
    QCOMPARE(conversation->utteranceQueue().queue().size(), 1);
    QVERIFY(h.service()->requests().isEmpty());
}

// Proves the order from the service's side. Whenever a request arrives, the answer callback copies
// what the conversation shows at that moment, so an utterance that left too early would appear in
// a snapshot without the answer before it.
void TestConversation::utterancesLeaveOneAtATime() {
    ClientHarness h;
    // Spreads the events of an answer out in time, so "two" and "three" are queued while the first
    // answer is still on its way. Without the gap a queue that does not wait could pass by luck.
    h.provider->setServiceConfigurator([](InProcessOrivexService& service) { service.setEventDelay(5); });
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();

    // When each request reaches the service, every earlier utterance has its
    // finished answer already shown.
    QStringList snapshots;
    // The snapshot is taken before the answer is built. It already ends with the user's own text,
    // which shows that a user message is displayed before its request goes out: "two" sees
    // user:one, its answer and user:two.
    service->setDefaultAnswer([&](const InProcessOrivexService::Request& request) {
        QStringList shown = texts(conversation->messages());
        snapshots.append(request.utterance.utterance + u" <- "_s + shown.join(u" | "_s));
        return InProcessOrivexService::echoAnswer(request);
    });

    conversation->sendText(u"one"_s);
    conversation->sendText(u"two"_s);
    conversation->sendText(u"three"_s);
    QVERIFY(spinUntil([&] { return service->requests().size() == 3; }));
    // The third request having arrived says nothing about its answer, which the last comparison
    // needs.
    QVERIFY(waitUntilIdle(conversation, service));

    QCOMPARE(snapshots,
             (QStringList{
                 u"one <- user:one"_s,
                 u"two <- user:one | agent:You said: one | user:two"_s,
                 u"three <- user:one | agent:You said: one | user:two | agent:You said: two | user:three"_s,
             }));
    QCOMPARE(texts(conversation->messages()),
             (QStringList{u"user:one"_s, u"agent:You said: one"_s, u"user:two"_s, u"agent:You said: two"_s,
                          u"user:three"_s, u"agent:You said: three"_s}));
}

// Sends right after the start call, with no wait between. The utterance has to stay in the queue
// without a visible message, then go out by itself when the session becomes active.
void TestConversation::utteranceSentWhileInitializingWaits() {
    ClientHarness h;
    const auto conversation = h.start();
    conversation->sendText(u"early"_s);
    // Queued, nothing shown until the session is active.
    QCOMPARE(conversation->messageCount(), 0);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // The answer shows its progress first, then its text.
    const QStringList answered{u"user:early"_s, u"agent:You said: early"_s};
    // Waits for the full texts and not for a count of two, because the progress line already makes
    // two messages before the answer text replaces it.
    QVERIFY(spinUntil([&] { return texts(conversation->messages()) == answered; }));
    QCOMPARE(texts(conversation->messages()), answered);
}

// A failed send must not block the queue. The error message takes the place of the missing answer,
// which gives four messages: user:one, the error, user:two and its answer.
void TestConversation::sendFailureShowsErrorAndNextUtteranceGoes() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();
    // Planted after the session is active and meant for one call, so "one" uses it up and "two"
    // gets through.
    service->failCall(u"sendMessage"_s, OrivexError(OrivexError::Kind::RequestFailed, u"gateway down"_s), 1);

    conversation->sendText(u"one"_s);
    conversation->sendText(u"two"_s);
    QVERIFY(spinUntil([&] { return conversation->messageCount() == 4; }));
    // The fourth message may still be the progress line when the count is reached, so the texts
    // are compared only after the answer has settled.
    QVERIFY(waitUntilIdle(conversation, service));

    const QList<OrivexMessage> messages = conversation->messages();
    QCOMPARE(messages.at(0).message, u"one"_s);
    QVERIFY(messages.at(0).isUserMessage);
    QCOMPARE(messages.at(1).components.size(), 1);
    QCOMPARE(messages.at(1).components.first().definition, u"marvane/chatResponseError"_s);
    // Only checks that some text is shown to the user. The service's own wording, "gateway down",
    // is looked for in the log.
    QVERIFY(!messages.at(1).components.first().properties.value(u"error"_s).toString().isEmpty());
    QCOMPARE(texts(messages.mid(2)), (QStringList{u"user:two"_s, u"agent:You said: two"_s}));
    QVERIFY(h.logger->contains(u"gateway down"_s, Kestrin::LogLevel::error));
    // The failed utterance is not sent again.
    QCOMPARE(service->utterances().size(), 1);
}

// Covers the reverse of the usual order: the answer is finished before the send call returns. A
// conversation that switched to receiving after the return would wait for an end that has already
// passed, and "two" would stay in the queue.
void TestConversation::answerFinishedBeforeSendReturnedDoesNotStick() {
    auto provider = std::make_shared<AnswerFirstProvider>();
    ClientHarness h({}, provider);
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    Recorder recorder(conversation.get());
    // Looks at the last message only. While "two" is being sent the last message is user:two, so
    // the finished answer to "one" is not taken for the new one and the service waits for the
    // right answer.
    provider->answerShown = [&] {
        const QList<OrivexMessage> messages = conversation->messages();
        return !messages.isEmpty() && !messages.last().isUserMessage &&
               messages.last().state == OrivexMessageState::finished();
    };

    conversation->sendText(u"one"_s);
    conversation->sendText(u"two"_s);
    QVERIFY(spinUntil([&] { return conversation->messageCount() == 4; }, 5000));
    QVERIFY(waitUntilIdle(conversation, provider->made.last()));
    QCOMPARE(texts(conversation->messages()),
             (QStringList{u"user:one"_s, u"agent:You said: one"_s, u"user:two"_s, u"agent:You said: two"_s}));
    // The answer had finished by the time each send returned: the state went
    // back to active and never to receiving.
    QVERIFY(!recorder.states.contains(OrivexConversationState::Receiving));
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Active);
}

// Walks human-agent mode through its switches. An agent joining turns it on; a chatbot joining or
// the agent leaving turns it off. While it is on, the queue does not hold an utterance back until
// an answer has finished.
void TestConversation::humanAgentModeSendsWithoutWaiting() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    Recorder recorder(conversation.get());
    QSignalSpy modeSpy(conversation.get(), &OrivexConversation::isHumanAgentModeChanged);
    const auto service = h.service();

    service->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    // The event reaches the conversation through the event loop, so the mode is waited for and not
    // read straight after the emit.
    QVERIFY(spinUntil([&] { return conversation->isHumanAgentMode(); }));
    QCOMPARE(recorder.systemEvents.size(), 1);

    // A human answers in its own time: the service sends nothing back, yet
    // every utterance goes out.
    service->setDefaultAnswer(
        [](const InProcessOrivexService::Request&) { return InProcessOrivexService::Answer{}; });
    // With answers empty, a queue that still waited for each answer to finish would stop after
    // "one", and the count of three below would never be reached.
    conversation->sendText(u"one"_s);
    conversation->sendText(u"two"_s);
    conversation->sendText(u"three"_s);
    QVERIFY(spinUntil([&] { return service->requests().size() == 3; }));
    QVERIFY(waitUntilIdle(conversation, service));
    QVERIFY(!recorder.states.contains(OrivexConversationState::Receiving));

    service->emitEvent(eventOf(participantJoined(ParticipantRole::chatbot)));
    QVERIFY(spinUntil([&] { return !conversation->isHumanAgentMode(); }));
    service->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QVERIFY(spinUntil([&] { return conversation->isHumanAgentMode(); }));
    ParticipantMessage left;
    left.participantRole = ParticipantRole::agent;
    service->emitEvent(eventOf(ParticipantLeftMessage{left}));
    QVERIFY(spinUntil([&] { return !conversation->isHumanAgentMode(); }));
    // Four participant events were emitted: agent joined, chatbot joined, agent joined, agent
    // left. Each gives one system event and one mode change (on, off, on, off), so both counts are
    // 4. A repeated or missing notification would break one of them.
    QCOMPARE(recorder.systemEvents.size(), 4);
    QCOMPARE(modeSpy.size(), 4);

    TypingIndicatorMessage typing;
    service->emitEvent(eventOf(typing));
    // The typing indicator arrives as a status event, a separate list from the participant events
    // counted above.
    QVERIFY(spinUntil([&] { return recorder.statusEvents.size() == 1; }));
}

// An ended conversation can be taken up again by sending. The send clears the ended flag and
// subscribes to the service's events once more; without that subscription the answer would be
// produced but never shown.
void TestConversation::endThenSendReopensAndHearsTheAnswer() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();
    // This service keeps answering after an end, as a platform session that
    // is reopened by the next message does.
    service->setRequiresSession(false);
    // Read before the end, to be compared with the id after reopening.
    const auto sessionBefore = conversation->sessionId();

    awaitTask(conversation->endConversation());
    QVERIFY(conversation->hasEnded());
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Ended);
    // The cast reaches the concrete class, where the subscription can be asked for. Holding this
    // pointer also means that the last check looks at the same manager object, so reopening has to
    // revive it and not just put another in its place.
    const auto manager = std::dynamic_pointer_cast<ConversationManager>(conversation->conversationManager());
    QVERIFY(!manager->hasEventSubscription());

    awaitTask(conversation->sendUtterance(u"still there?"_s, std::nullopt));
    QVERIFY(!conversation->hasEnded());
    QVERIFY(waitUntilIdle(conversation, service));
    QCOMPARE(texts(conversation->messages()),
             (QStringList{u"user:still there?"_s, u"agent:You said: still there?"_s}));
    // Reopened without a new session.
    QCOMPARE(service->sessionStarts().size(), 1);
    QCOMPARE(str(conversation->sessionId()), str(sessionBefore));
    QVERIFY(manager->hasEventSubscription());
}

// Shows how closing differs from ending. After a close the state still reads Ended, but hasEnded()
// is false and the session id is gone, so a later send has no session to reopen and the utterance
// stays in the queue.
void TestConversation::closeThenSendKeepsUtteranceQueued() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();

    awaitTask(conversation->endConversation());
    awaitTask(conversation->closeConversation());
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Ended);
    QVERIFY(!conversation->hasEnded());
    QVERIFY(!conversation->sessionId());

    awaitTask(conversation->sendUtterance(u"hello?"_s, std::nullopt));
    // Time for a request to slip out, since the checks below are about nothing having been sent or
    // shown.
    processEventsFor(30);
    QCOMPARE(conversation->utteranceQueue().queue().size(), 1);
    QVERIFY(service->requests().isEmpty());
    QCOMPARE(conversation->messageCount(), 0);
}

// A reset replaces the session and drops everything tied to the old one: messages, queued
// utterances and the answer still streaming. The test builds up all three first, then checks that
// only the new session's welcome message is left.
void TestConversation::resetStartsNewSessionWithWelcome() {
    ClientHarness h;
    // The history holds two entries, but a new session shows only the first and marks it as the
    // welcome message. A resumed service session, tested further down, shows both.
    h.provider->setServiceConfigurator([](InProcessOrivexService& service) {
        service.setSessionHistory({inform(u"Welcome back!"_s), inform(u"second"_s, u"i-2"_s)});
    });
    const auto conversation = h.start(u"orivex-agent"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QCOMPARE(texts(conversation->messages()), (QStringList{u"agent:Welcome back!"_s}));
    QVERIFY(conversation->messages().first().isWelcomeMessage);
    const auto service = h.service();
    const auto firstSession = conversation->sessionId();

    awaitTask(conversation->sendUtterance(u"one"_s, std::nullopt));
    QVERIFY(waitUntilIdle(conversation, service));
    // The welcome message, the user's text and its answer.
    QCOMPARE(conversation->messageCount(), 3);

    Recorder recorder(conversation.get());
    // Queue two utterances behind an answer that is still streaming: its
    // events are a second apart, far longer than queuing takes.
    service->setEventDelay(1000);
    conversation->sendText(u"two"_s);
    // "two" must have left the queue and be waiting for its answer before the others are added.
    // Only then does a queue size of 2 mean exactly "three" and "four".
    QVERIFY(waitForState(conversation, OrivexConversationState::Receiving));
    conversation->sendText(u"three"_s);
    conversation->sendText(u"four"_s);
    QVERIFY(spinUntil([&] { return conversation->utteranceQueue().queue().size() == 2; }));
    // Confirms that the answer to "two" is still open, so the reset below really interrupts it.
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Receiving);
    service->setEventDelay(0);

    awaitTask(conversation->reset());
    // The recorder has also logged the states of "two", so the comparison starts at the refreshing
    // entry and covers the reset alone.
    QCOMPARE(recorder.stateLog().mid(recorder.stateLog().indexOf(u"state:refreshing"_s)),
             (QStringList{u"state:refreshing"_s, u"state:active"_s}));
    // "three" and "four" are discarded and not carried over into the new session.
    QVERIFY(conversation->utteranceQueue().isEmpty());
    QCOMPARE(service->sessionStarts().size(), 2);
    // No id is passed along, which makes this a fresh start and not a resumption of the old
    // session.
    QVERIFY(!service->sessionStarts().last().sessionId);
    QVERIFY(conversation->sessionId() != firstSession);
    QCOMPARE(str(conversation->orivexSessionId()), str(conversation->sessionId()));
    processEventsFor(50);
    // Only the welcome message of the new session (answers of the old one
    // may no longer arrive: its subscription was replaced).
    QCOMPARE(texts(conversation->messages()), (QStringList{u"agent:Welcome back!"_s}));
    QVERIFY(conversation->messages().first().isWelcomeMessage);
}

// The call on reset() is a check in itself, since an exception would come out of awaitTask and
// fail the test. The failure shows in the state instead, and the old message and the queue are
// cleared even though no new session took their place.
void TestConversation::resetFailureEndsInErrorWithoutThrowing() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    awaitTask(conversation->sendUtterance(u"one"_s, std::nullopt));
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // Planted after the first start has succeeded, so that it hits the start made by the reset.
    h.service()->failCall(u"startSession"_s, OrivexError(OrivexError::Kind::RequestFailed));

    awaitTask(conversation->reset());
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Error);
    QCOMPARE(conversation->messageCount(), 0);
    QVERIFY(conversation->utteranceQueue().isEmpty());
}

// Unlike reset(), these two calls report failure by throwing. With no manager the error is an
// OrivexSessionError; with a service that refuses, the service's own OrivexError comes through.
void TestConversation::endAndCloseWithoutManagerOrWithFailingManager() {
    ClientHarness h;
    const auto conversation = h.start();
    // Before the session start has attached a manager.
    QVERIFY_THROWS_EXCEPTION(OrivexSessionError, awaitTask(conversation->endConversation()));
    // Has to run before the wait below. Once the session start has attached a manager, this error
    // no longer applies.
    QVERIFY_THROWS_EXCEPTION(OrivexSessionError, awaitTask(conversation->closeConversation()));

    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    h.service()->failCall(u"endSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"refused"_s));
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(conversation->endConversation()));
    // A refused end leaves the conversation as it was: still active and not marked as ended.
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Active);
    QVERIFY(!conversation->hasEnded());
}

// A download depends on the session id held by the conversation itself. The employee conversation
// starts without one and gets one through a reset; the service conversation can download as soon
// as it is active.
void TestConversation::transcriptDownload() {
    ClientHarness h;
    const auto employee = h.start();
    QVERIFY(waitForState(employee, OrivexConversationState::Active));
    // Created without a session id: the manager's session does not count.
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, awaitTask(employee->downloadTranscript()));
    // The question is answered with false and does not throw, although the download itself does in
    // the same situation.
    QVERIFY(!awaitTask(employee->isTranscriptDownloadAllowed()));
    // The reset stores the new session's id in the conversation, and the same call that threw
    // above now succeeds.
    awaitTask(employee->reset());
    const TranscriptResponse afterReset = awaitTask(employee->downloadTranscript());
    // A PDF file begins with these four characters, so this tells a document from an empty or
    // textual reply.
    QVERIFY(afterReset.data.startsWith("%PDF"));

    // This local is a conversation, while h.service() below is the simulated service behind it.
    const auto service = h.startService(u"Support"_s);
    QVERIFY(waitForState(service, OrivexConversationState::Active));
    h.service()->setTranscript(InProcessOrivexService::minimalTranscriptPdf());
    // The permission is read from the remote configuration, so it has to be set before the
    // question is asked.
    h.service()->setRemoteConfiguration(OlvoRemoteConfiguration{{true}});
    QVERIFY(awaitTask(service->isTranscriptDownloadAllowed()));
    const TranscriptResponse transcript = awaitTask(service->downloadTranscript());
    QCOMPARE(transcript.mimeType, u"application/pdf"_s);
    // The default of -1 makes a missing size fail the comparison, because the size of the data is
    // never negative.
    QCOMPARE(transcript.fileSize.value_or(-1), qint64(transcript.data.size()));
    QVERIFY(transcript.filename.startsWith(u"conversation_transcript_"_s));

    h.service()->failCall(u"getConversationTranscript"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"boom"_s));
    // Written as a try block because the error's case matters and not only its type. The service
    // throws an OrivexError, and the conversation turns it into an OrivexSDKError that names the
    // transcript step.
    try {
        awaitTask(service->downloadTranscript());
        QFAIL("expected a failure");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::transcriptGenerationFailed);
    }
}

// The session id goes into the transcript's file name, and the host may pass any text as that id.
// The test checks both sides: the id itself stays unchanged, and only the file name made from it
// is cleaned.
void TestConversation::transcriptFileNameCannotLeaveFolder() {
    ClientHarness h;
    // The service answers a resumed session under the id the host asked for.
    const QString hostile = u"../../evil/\n\u0001x"_s;
    const auto conversation = h.startService(u"Support"_s, hostile);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // The id must not be altered on the way, or the conversation would ask the service for a
    // different session. This also proves that the unusual characters really reach the file name
    // step.
    QCOMPARE(str(conversation->sessionId()), hostile);
    const TranscriptResponse transcript = awaitTask(conversation->downloadTranscript());
    QVERIFY(!transcript.filename.contains(u'/'));
    QVERIFY(!transcript.filename.contains(u'\\'));
    QVERIFY(!transcript.filename.startsWith(u'.'));
    // Values below 0x20 are the control characters. The id contains two of them, the newline
    // (0x0A) and 0x01.
    for (const QChar c : transcript.filename)
        QVERIFY2(c.unicode() >= 0x20, qPrintable(transcript.filename));
    QVERIFY(transcript.filename.endsWith(u".pdf"_s));
}

// Rows for the rules of the file name: unwanted characters become underscores, leading dots go, an
// empty result gets a fixed name and a long one is shortened without losing its ending.
void TestConversation::safeTranscriptFileName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Letters, digits, hyphens, underscores and inner dots pass through unchanged, so an ordinary
    // name is kept as it is.
    QTest::newRow("plain") << u"conversation_transcript_abc-1_17.5.pdf"_s
                           << u"conversation_transcript_abc-1_17.5.pdf"_s;
    // Both kinds of slash are replaced, each by one underscore, so the name cannot be split into
    // folders on any platform.
    QTest::newRow("separators") << u"a/b\\c.pdf"_s << u"a_b_c.pdf"_s;
    // The literal keeps its full length, so the null character is a real part of the input and
    // does not end the string. Newline, tab and null each become one underscore.
    QTest::newRow("control") << u"a\nb\tc\u0000.pdf"_s << u"a_b_c_.pdf"_s;
    // The slash becomes an underscore and the two leading dots are removed, which leaves "_x.pdf".
    // Inner dots, as in the first row, are kept.
    QTest::newRow("dot-dot") << u"../x.pdf"_s << u"_x.pdf"_s;
    // Removing the leading dots leaves nothing, so the fixed name is used, just as for empty
    // input.
    QTest::newRow("leading dots") << u"..."_s << u"transcript.pdf"_s;
    QTest::newRow("empty") << QString() << u"transcript.pdf"_s;
    // The input has 304 characters and the result 200. The cut is taken from the stem, 196 letters
    // plus the four of ".pdf", so the file keeps its type.
    QTest::newRow("long") << (QString(300, u'a') + u".pdf"_s) << (QString(196, u'a') + u".pdf"_s);
}

void TestConversation::safeTranscriptFileName() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(OrivexConversation::safeTranscriptFileName(input), expected);
}

// Registration needs an attached manager and passes the service's failure on to the caller. The
// log is checked at each stage, because success and failure both leave a message there.
void TestConversation::pushRegistration() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, awaitTask(conversation->registerForPushNotifications(u"tok"_s)));
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, awaitTask(conversation->deregisterPushNotifications()));
    // The early refusals happen before anything is attempted, so they leave no trace in the log.
    // This has to be checked before the successful registration below writes its own message.
    QVERIFY(!h.logger->contains(u"push notifications"_s));

    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    awaitTask(conversation->registerForPushNotifications(u"device-1"_s));
    QCOMPARE(h.service()->pushTokens(), QStringList{u"device-1"_s});
    QVERIFY(h.logger->contains(u"Successfully registered for push notifications"_s, Kestrin::LogLevel::info));

    h.service()->failCall(u"registerForPushNotifications"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"nope"_s));
    // The error is logged and also thrown on unchanged, so the host can react to it. The earlier
    // refusal had a different type, OrivexSDKError.
    QVERIFY_THROWS_EXCEPTION(OrivexError,
                             awaitTask(conversation->registerForPushNotifications(u"device-2"_s)));
    QVERIFY(
        h.logger->contains(u"Failed to register for push notifications: nope"_s, Kestrin::LogLevel::error));

    // Deregistering takes no token and still works after the failed second registration.
    awaitTask(conversation->deregisterPushNotifications());
    QCOMPARE(h.service()->pushDeregistrations(), 1);

    // A static call that needs no conversation. The token is set through the client class and read
    // back from the provider class, so the value is shared across the process.
    OrivexClient::registerDeviceToken(u"process-token"_s);
    QCOMPARE(str(OrivexServiceProvider::registeredDeviceToken()), u"process-token"_s);
}

// Passing a session id makes the start a resumption. The whole history then appears as ordinary
// messages, where a new session would show only its first entry as a welcome message.
void TestConversation::serviceAgentResumesWithHistory() {
    ClientHarness h;
    h.provider->setServiceConfigurator([](InProcessOrivexService& service) {
        service.setSessionHistory(
            {inform(u"Earlier question answered"_s, u"h-1"_s), inform(u"And more"_s, u"h-2"_s)});
    });
    const auto resumed = h.startService(u"Support"_s, u"S-1"_s);
    QCOMPARE(resumed->agentType(), u"service"_s);
    // A service agent conversation is not addressed by an agent id, so the value stays empty even
    // after a name was given.
    QVERIFY(!resumed->agentId());
    QVERIFY(waitForState(resumed, OrivexConversationState::Active));
    QCOMPARE(str(resumed->orivexSessionId()), u"S-1"_s);
    QCOMPARE(str(h.service()->sessionStarts().first().sessionId), u"S-1"_s);
    // The active state may be reached before the history has been worked through, so the messages
    // are waited for separately.
    QVERIFY(spinUntil([&] { return resumed->messageCount() == 2; }));
    QCOMPARE(texts(resumed->messages()),
             (QStringList{u"agent:Earlier question answered"_s, u"agent:And more"_s}));
    // No welcome message of the conversation's own beside the history.
    QCOMPARE(resumed->messages().first().responseId, u"h-1"_s);
    QVERIFY(h.logger->contains(u"Processing 2 messages from session response (resuming: true)"_s));
}

// Delivery statuses do two jobs. The first one for a sent message gives it the service's id, and
// the later ones are passed on to the host as events.
void TestConversation::deliveryStatusesIncludingFailure() {
    using Status = MessageDeliveryStatus::DeliveryStatus;
    ClientHarness h;
    const auto conversation = h.startService(u"Support"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    Recorder recorder(conversation.get());
    const auto service = h.service();
    // Empty answers together with human-agent mode let both texts go out at once and keep the list
    // at exactly two user messages.
    service->setDefaultAnswer(
        [](const InProcessOrivexService::Request&) { return InProcessOrivexService::Answer{}; });
    service->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QVERIFY(spinUntil([&] { return conversation->isHumanAgentMode(); }));
    conversation->sendText(u"first"_s);
    conversation->sendText(u"second"_s);
    QVERIFY(spinUntil([&] { return conversation->messageCount() == 2; }));

    // The fixed time value lets the events below be compared as a whole.
    const auto status = [](const QString& id, Status value) {
        return MessageDeliveryStatus{id, value, 1234};
    };
    service->emitEvent(eventOf(status(u"srv-2"_s, Status::sending)));
    // The id "srv-2" was unknown until now. The sending status assigns it to the latest user
    // message, "second", and the next check makes sure that "first" was left alone.
    QVERIFY(spinUntil([&] { return conversation->messages().last().responseId == u"srv-2"_s; }));
    QVERIFY(conversation->messages().first().responseId != u"srv-2"_s);
    service->emitEvent(eventOf(status(u"srv-2"_s, Status::delivered)));
    // No earlier status named "srv-3", yet the failure is reported like the others.
    service->emitEvent(eventOf(status(u"srv-3"_s, Status::failed)));
    service->emitEvent(eventOf(status(u"srv-2"_s, Status::read)));
    // Four statuses were emitted but three are reported: delivered, failed and read. The sending
    // status only assigned the id.
    QVERIFY(spinUntil([&] { return recorder.deliveries.size() == 3; }));
    QCOMPARE(recorder.deliveries.at(0), MessageDeliveryStatusEvent(u"srv-2"_s, Status::delivered, 1234));
    QCOMPARE(recorder.deliveries.at(1), MessageDeliveryStatusEvent(u"srv-3"_s, Status::failed, 1234));
    QCOMPARE(recorder.deliveries.at(2).deliveryStatus, Status::read);
}

// Feeds messages straight into the conversation, without the service, to pin how the list is
// updated. A progress line gives way to the next message, a known response id updates its entry in
// place, and an unknown one is added at the end.
void TestConversation::agentMessagesReplaceProgressLineAndUpdateInPlace() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));

    const auto message = [](const QString& id, const QString& text, OrivexMessageState state) {
        OrivexMessage m;
        m.responseId = id;
        m.message = text;
        m.state = state;
        return m;
    };
    conversation->applyAgentMessage(
        message(u"p"_s, u"Thinking"_s, OrivexMessageState::progressIndicator(u"Thinking"_s)));
    // Takes the place of the progress line, although the ids "p" and "a" differ.
    conversation->applyAgentMessage(message(u"a"_s, u"A"_s, OrivexMessageState::streamingText(1)));
    conversation->applyAgentMessage(message(u"b"_s, u"B"_s, OrivexMessageState::finished()));
    // The same id as before, so the first entry changes to "A2" and keeps its position ahead of
    // "B".
    conversation->applyAgentMessage(message(u"a"_s, u"A2"_s, OrivexMessageState::finished()));
    // Without an id there is nothing to match a later update against, so the message is skipped
    // with a warning and not appended.
    conversation->applyAgentMessage(message(QString(), u"dropped"_s, OrivexMessageState::finished()));
    QCOMPARE(texts(conversation->messages()), (QStringList{u"agent:A2"_s, u"agent:B"_s}));
    QVERIFY(h.logger->contains(u"Warning: Message has empty responseId, skipping update"_s,
                               Kestrin::LogLevel::warning));
}

// Measures the time from a response's first update to the first one that shows the chat status.
// The event is recorded once per response, however many updates follow.
void TestConversation::validationFailureTimingReportedOncePerResponse() {
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto message = [](const QString& id, bool status, OrivexMessageState state) {
        OrivexMessage m;
        m.responseId = id;
        m.message = u"x"_s;
        m.state = state;
        m.shouldShowChatStatus = status;
        // The reason is present in every update built here, so it is the status flag, and not the
        // reason, that decides when the event is recorded.
        m.properties.insert(u"validationFailureChunkReason"_s, u"policy"_s);
        return m;
    };
    // Asks the recorder anew on each call, so the same check can follow each step.
    const auto count = [&] { return h.instrumentation->named(u"TimeToFirstValidationChunk"_s).size(); };

    conversation->applyAgentMessage(message(u"r1"_s, false, OrivexMessageState::streamingText(1)));
    // The first update had the flag off and only marked the start. This one turns it on and
    // produces the event with both times.
    conversation->applyAgentMessage(message(u"r1"_s, true, OrivexMessageState::streamingText(2)));
    QCOMPARE(count(), 1);
    const auto event = h.instrumentation->named(u"TimeToFirstValidationChunk"_s).first();
    QVERIFY(event.eventInfo.startTime);
    // Equal times are accepted, because the two updates can fall within the same tick of the
    // clock.
    QVERIFY(*event.eventInfo.endTime >= *event.eventInfo.startTime);
    QCOMPARE(event.eventInfo.properties.value(u"validationFailureReason"_s).toString(), u"policy"_s);
    // The flag is still on, but this response has been reported already.
    conversation->applyAgentMessage(message(u"r1"_s, true, OrivexMessageState::streamingText(3)));
    QCOMPARE(count(), 1);
    conversation->applyAgentMessage(message(u"r1"_s, true, OrivexMessageState::finished()));
    QCOMPARE(count(), 1);

    // The next response: its first status report counts again; a finished
    // update that is the first to show the status reports without a start.
    conversation->applyAgentMessage(message(u"r2"_s, false, OrivexMessageState::streamingText(1)));
    conversation->applyAgentMessage(message(u"r2"_s, true, OrivexMessageState::finished()));
    QCOMPARE(count(), 2);
    QVERIFY(!h.instrumentation->named(u"TimeToFirstValidationChunk"_s).last().eventInfo.startTime);
}

// Context can be set before a session exists. It is held back, stays invisible through
// contextVariables() until the session is active, and then goes out with the first request.
void TestConversation::contextBeforeStartReachesFirstRequest() {
    ClientHarness h;
    const auto conversation = h.start();
    const OrivexVariable page(u"currentPageType"_s, u"Text"_s, JSEncodableValue::string(u"home"_s));
    const OrivexVariable record(u"currentRecordId"_s, u"Text"_s, JSEncodableValue::string(u"001"_s));
    conversation->setAdditionalContext({page});
    // A second call adds to the first and does not replace it, so page and record are both
    // expected later, in that order.
    conversation->setAdditionalContext({record});
    QVERIFY(!conversation->contextVariables());
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // Dereferenced only after the wait, since the optional is empty until the session is active.
    QCOMPARE(*conversation->contextVariables(), (QList<OrivexVariable>{page, record}));

    awaitTask(conversation->sendUtterance(u"where am I"_s, std::nullopt));
    QVERIFY(spinUntil([&] { return !h.service()->requests().isEmpty(); }));
    QCOMPARE(h.service()->requests().first().context, (QList<OrivexVariable>{page, record}));
}

// Only a text value gives an application name. A number is not converted, and a variable without a
// value counts as no name.
void TestConversation::applicationNameFromPendingContext_data() {
    QTest::addColumn<std::optional<JSEncodableValue>>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << std::optional<JSEncodableValue>(JSEncodableValue::string(u"Sales"_s))
                          << u"Sales"_s;
    QTest::newRow("number") << std::optional<JSEncodableValue>(JSEncodableValue::integer(3)) << u"<none>"_s;
    QTest::newRow("absent") << std::optional<JSEncodableValue>() << u"<none>"_s;
}

void TestConversation::applicationNameFromPendingContext() {
    QFETCH(std::optional<JSEncodableValue>, value);
    QFETCH(QString, expected);
    // A registry without the client's prefetch, so the conversation's own
    // agent fetch reaches the provider.
    auto provider = std::make_shared<InProcessServiceProvider>();
    // Built by hand, so the steps a client would otherwise take are made by the test itself, in
    // order: create the conversation, observe the session state, set the context, start.
    const auto registry = ConversationService::create(credentials(), fullConfiguration(nullptr, nullptr),
                                                      provider, nullptr, echoMapperFactory());
    OrivexConversation::Creation creation;
    creation.conversationService = registry;
    const auto conversation = OrivexConversation::create(creation);
    conversation->observeSessionState();
    conversation->setAdditionalContext(
        {OrivexVariable(u"currentAppName"_s, u"Text"_s, value),
         OrivexVariable(u"currentAppName"_s, u"Text"_s, JSEncodableValue::string(u"Later"_s))});
    awaitTask(conversation->startEmployeeAgentSession());
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Active);
    // Exactly one fetch, so the name checked below cannot come from a different request.
    QCOMPARE(provider->agentRequests().size(), 1);
    QCOMPARE(str(provider->agentRequests().first().appName), expected);
}

// Each row gives an attachment, the property names expected in the user's message, in sorted
// order, and the values expected in the instrumentation event.
void TestConversation::attachmentsShapeUserMessageAndInstrumentation_data() {
    QTest::addColumn<OrivexAttachment>("attachment");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariantMap>("eventProperties");

    // The size is reported in whole thousands of bytes, rounded down, so 2500 bytes give 2 and the
    // 10 bytes of the audio rows give 0. The value would be 2 with a divisor of 1024 as well.
    const QByteArray bytes(2500, 'x');
    const QUrl url(u"file:///tmp/a"_s);
    // The pdf names appear for an image too and are present in every row. Only the row with a URL
    // has pdfURL.
    QTest::newRow("image with URL") << OrivexAttachment(u"photo.jpg"_s, OrivexAttachmentType::Image(bytes),
                                                        u"image/jpeg"_s, url)
                                    << QStringList{u"imageAttachment"_s, u"pdfAttachment"_s, u"pdfName"_s,
                                                   u"pdfURL"_s}
                                    << QVariantMap{{u"attachmentType"_s, QStringList{u"image/jpeg"_s}},
                                                   {u"attachmentSize"_s, quint64(2)},
                                                   {u"numAttachments"_s, 1}};
    // Audio adds three keys of its own to the common ones, and there is no pdfURL because no URL
    // is given.
    QTest::newRow("audio") << OrivexAttachment(u"memo.mp3"_s,
                                               OrivexAttachmentType::Audio(QByteArray(10, 'a')),
                                               u"audio/mpeg"_s)
                           << QStringList{u"audioAttachment"_s, u"audioMimeType"_s, u"audioName"_s,
                                          u"imageAttachment"_s, u"pdfAttachment"_s, u"pdfName"_s}
                           << QVariantMap{{u"attachmentType"_s, QStringList{u"audio/mpeg"_s}},
                                          {u"attachmentSize"_s, quint64(0)},
                                          {u"numAttachments"_s, 1}};
    // The MIME type is compared with its case. In capitals it is not recognised as audio for the
    // message, so the three audio keys are missing, while the event still reports the type exactly
    // as given.
    QTest::newRow("audio in capitals")
        << OrivexAttachment(u"memo.mp3"_s, OrivexAttachmentType::Audio(QByteArray(10, 'a')), u"AUDIO/MPEG"_s)
        << QStringList{u"imageAttachment"_s, u"pdfAttachment"_s, u"pdfName"_s}
        << QVariantMap{{u"attachmentType"_s, QStringList{u"AUDIO/MPEG"_s}},
                       {u"attachmentSize"_s, quint64(0)},
                       {u"numAttachments"_s, 1}};
    // A video still causes an event, but one without attachment details, hence the empty map.
    QTest::newRow("video") << OrivexAttachment(u"clip.mov"_s, OrivexAttachmentType::Video(bytes),
                                               u"video/quicktime"_s)
                           << QStringList{u"imageAttachment"_s, u"pdfAttachment"_s, u"pdfName"_s}
                           << QVariantMap{};
}

// Sends one attachment per row and checks three places it reaches: the user's message, the
// instrumentation event and the utterance received by the service.
void TestConversation::attachmentsShapeUserMessageAndInstrumentation() {
    QFETCH(OrivexAttachment, attachment);
    QFETCH(QStringList, keys);
    QFETCH(QVariantMap, eventProperties);
    ClientHarness h;
    const auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));

    awaitTask(conversation->sendUtterance(u"see this"_s, attachment));
    const OrivexMessage user = conversation->messages().first();
    QCOMPARE(user.components.size(), 1);
    QStringList actualKeys = user.components.first().properties.keys();
    // The expected lists are written in sorted order, so the actual keys are brought into the same
    // order first.
    actualKeys.sort();
    QCOMPARE(actualKeys, keys);
    // The bytes are stored under this key whatever the type of the attachment.
    QCOMPARE(user.components.first().properties.value(u"pdfAttachment"_s).toByteArray(),
             attachment.attachmentType.data);

    const auto events = h.instrumentation->named(u"OrivexMultimodal"_s);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().kind, OrivexInstrumentationEvent::Kind::perfEvent);
    // A copy, so that the fields identifying the conversation can be taken out. They are not part
    // of what a row describes and would otherwise break the comparison of the keys.
    QVariantMap properties = events.first().eventInfo.properties;
    for (const QString& stamped : {u"botsId"_s, u"botsSessionId"_s, u"agentType"_s})
        properties.remove(stamped);
    QCOMPARE(properties.keys(), eventProperties.keys());
    // Comparing text avoids false differences between number types, such as int and quint64.
    // toString() covers the numbers and the joined list covers attachmentType; both sides are
    // converted in the same way.
    for (auto it = eventProperties.cbegin(); it != eventProperties.cend(); ++it)
        QCOMPARE(properties.value(it.key()).toString() +
                     properties.value(it.key()).toStringList().join(u","_s),
                 it.value().toString() + it.value().toStringList().join(u","_s));
    QVERIFY(h.logger->contains(u"OrivexMultimodal event logged successfully"_s, Kestrin::LogLevel::info));
    QCOMPARE(h.service()->utterances().first().attachment, attachment);
}

// Goes through the remaining calls twice, first with no manager and then with an active session,
// because most of them act differently in the two cases.
void TestConversation::voiceRecommendationsAndInternalProtocol() {
    ClientHarness h;
    const auto conversation = h.start();
    // Nothing attached yet: voice does nothing, recommendations refuse, the
    // internal callbacks are discarded.
    awaitTask(conversation->startOrivexVoice());
    try {
        awaitTask(conversation->recommendedUtterances());
        QFAIL("expected invalidInput");
    } catch (const RecommendedUtterancesAPIError& error) {
        QCOMPARE(error.errorCase(), RecommendedUtterancesAPIError::Case::invalidInput);
    }
    QStringList early;
    conversation->setOnUtterancesReceived([&](QStringList list) { early = list; });
    // Like the callback above, this value is not kept for later: both read back as empty once the
    // session is active, so a host has to set them after the start.
    conversation->setSelectedAgentInfo(AgentInfo({}, u"x"_s, {}, u"X"_s));

    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QVERIFY(!conversation->onUtterancesReceived());
    QVERIFY(!conversation->selectedAgentInfo());
    // With no callback installed the list goes nowhere. In particular it does not reach the early
    // one that was discarded.
    conversation->updateRecommendedUtterances({u"ignored"_s});
    QVERIFY(early.isEmpty());

    QStringList received;
    conversation->setOnUtterancesReceived([&](QStringList list) { received = list; });
    conversation->updateRecommendedUtterances({u"Show my cases"_s});
    QCOMPARE(received, QStringList{u"Show my cases"_s});

    // A new callback replaces the old one; an empty one silences the list.
    QStringList replaced;
    conversation->setOnUtterancesReceived([&](QStringList list) { replaced = list; });
    conversation->updateRecommendedUtterances({u"Next"_s});
    QCOMPARE(replaced, QStringList{u"Next"_s});
    // Still holds the earlier list, which shows that the first callback was not called a second
    // time.
    QCOMPARE(received, QStringList{u"Show my cases"_s});
    QList<bool> loading;
    conversation->setUtterancesLoading([&](bool value) { loading.append(value); });
    QVERIFY(conversation->utterancesLoading());
    // Emitted directly on the manager's event object, so the path from the manager to the
    // installed callback is tested without loading anything.
    Q_EMIT conversation->conversationManager()->events()->utterancesLoadingChanged(true);
    QCOMPARE(loading, QList<bool>{true});
    conversation->setOnUtterancesReceived({});
    QVERIFY(!conversation->onUtterancesReceived());
    conversation->updateRecommendedUtterances({u"Dropped"_s});
    QCOMPARE(replaced, QStringList{u"Next"_s});

    // The same call did nothing at the start of the test; with a manager attached it now reaches
    // the service.
    awaitTask(conversation->startOrivexVoice());
    QVERIFY(h.service()->isVoiceActive());
    awaitTask(conversation->muteMicrophone(true));
    QCOMPARE(h.service()->muteStates(), QList<bool>{true});
    awaitTask(conversation->endOrivexVoice());
    QVERIFY(!h.service()->isVoiceActive());
}

namespace {

// Sees whether its object is deleted through the event loop.
class DeferredDeleteWatch : public QObject {
public:
    // Stays true once set, so it can be read after the watched object is gone.
    bool seen = false;
    // Returns false so that the event goes on to the object. Returning true would swallow it, and
    // the deletion being watched would never take place.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete)
            seen = true;
        return false;
    }
};

} // namespace

// A host may drop its last reference in a handler of the conversation's own signal. The object has
// to survive until that signal has been delivered, so its deletion is put off to the event loop.
// The test records whether the object is alive inside the handler, then lets the deferred deletion
// run and checks that it is gone.
void TestConversation::lastReferenceDroppedInsideItsOwnSignalOutlivesTheSignal() {
    // Declared first and therefore destroyed last, so the filter outlives the conversation it is
    // installed on.
    DeferredDeleteWatch deletion;
    ClientHarness h;
    // Not const, unlike in the other tests, because the handler below resets it.
    QSharedPointer<OrivexConversation> conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    const auto service = h.service();
    QVERIFY(waitUntilIdle(conversation, service));
    // The client lets go of its table: the host holds the last reference.
    h.client.reset();
    // Turns null when the object is destroyed and does not keep it alive, so it can be read safely
    // after the last reference has gone.
    const QPointer<OrivexConversation> watched = conversation.get();
    conversation->installEventFilter(&deletion);
    bool dropped = false;
    bool aliveAfterDrop = false;
    // The variables are captured by reference, so the reset inside acts on the test's own pointer.
    // After it that pointer is null, and the rest of the test uses only the watching pointer.
    QObject::connect(conversation.get(), &OrivexConversation::isHumanAgentModeChanged, conversation.get(),
                     [&] {
                         if (dropped)
                             return;
                         // Set before the reset, so that a further run of the handler returns at
                         // once and does not overwrite the recorded result.
                         dropped = true;
                         conversation.reset();
                         // Read while the signal is still being delivered. If the reset had
                         // destroyed the object at once, the pointer would be null here and the
                         // emit would return into a deleted object.
                         aliveAfterDrop = !watched.isNull();
                     });

    service->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QVERIFY(spinUntil([&] { return dropped; }));
    // Uses the value stored by the handler, since the event loop that ran during the wait may
    // already have deleted the object.
    QVERIFY(aliveAfterDrop);
    // It goes with a turn of the event loop, never under the delivery that
    // ran the signal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched);
    // Tells the two ways of disappearing apart: the object went through a deferred delete event
    // and was not destroyed directly by the reset.
    QVERIFY(deletion.seen);
}

// Supplies a main function with a QCoreApplication, which gives the tests an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestConversation)
#include "tst_conversation.moc"
