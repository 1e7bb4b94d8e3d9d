/*
 * Drives the conversation manager from outside and checks what it reports back. A test builds a
 * harness around the manager, an in-process service and a fake mapper, opens a session, then lets
 * the service emit events, queue an answer or fail. The manager turns these into messages,
 * updates, status changes and system events, which the harness records. Events are handled later,
 * from the event loop, so a test must settle the harness before it reads the records.
 * Configuration is fixed when the harness is built, while the debug switches are shared by the
 * whole process and are put back around each test.
 */
#include "tst_conversationmanager_kit.h"

#include "core/OriVexLocalization.h"
#include "core/StreamingError.h"

#include <QTest>

using namespace ManagerTestKit;

namespace {

// Builds a participant whose id is the same each time, so two participants made here differ in
// their role alone.
ParticipantMessage participant(ParticipantRole role) {
    ParticipantMessage p;
    p.id = u"p-1"_s;
    p.participantRole = role;
    return p;
}

// The result is an optional list: left out, it is std::nullopt, which is not the same as an answer
// carrying an empty list.
InformMessage inform(const QString& id, const QString& text,
                     std::optional<QList<SourceTypeMessage>> result = {}) {
    InformMessage message;
    message.id = id;
    message.message = text;
    message.isContentSafe = true;
    message.result = std::move(result);
    return message;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the test of the same name, and init and cleanup run around each row, so no row sees the
// switches of another.
class TestConversationManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // sessions
    void startAsksForCapabilities_data();
    void startAsksForCapabilities();
    void startNewSessionAdoptsServiceId();
    void resumeWithSameIdKeepsIt();
    void resumeAnsweredWithOtherIdFails();
    void startFailurePassesErrorOn();
    void endWithoutSessionCallsNothing();
    void endKeepsIdAndStopsEvents();
    void endFailureIsLoggedAndRethrown();
    void closeClearsIdAndCallsServiceAlways();

    // the event stream
    void streamedTextBecomesGrowingThenFinishedMessage();
    void streamedTypedValueBecomesGrowingValue();
    void systemEventsReachTheirCallbacks_data();
    void systemEventsReachTheirCallbacks();
    void eventsWithoutSessionOnlySetStatus();
    void repeatedStatusIsReportedOnce();
    void validationFailureChunkMarksFollowingMessages();
    void validationFailureChunkWithoutTextChunkMarksNothing();
    void validationFailureChunkAsMessageWhenDisabled();
    void failureMessageEndsTheTurn();
    void messagingChannelInformUsesChannelMapper();
    void unknownChoicesFailOnlyThatEvent();
    void mapperFailureSkipsOnlyThatEvent();
    void mapperAnsweringNothingDeliversNoMessage();
    void forms();
    void secureFormSkippedWhenSwitchedOff();
    void formResponseAndResult_data();
    void formResponseAndResult();
    void streamFailureBecomesErrorMessage();
    void streamFailureWithoutSessionIsIgnored();
    void releasedManagerIgnoresLaterEvents();

    // mended faults
    void eventsAreHandledOneAtATimeInArrivalOrder();
    void resumingDoesNotDoubleTheSubscription();
    void mockSwitchMovesToSimulatedServiceWithOneSubscription();
    void newSessionStopsFollowingMockSwitch();
    void switchValueAtConstructionIsNotApplied();
    void quickTimeOutSwitchShortensTheTurn();
    void turnTimeOutEndsTheTurnWithErrorMessage();
    void turnWithoutAnyEventTimesOut();
    void failedSendArmsNoTurnTimer();
    void statusChangesRestartTheTurnTimer();
    void readyStatusStopsTheTurnTimer();

    // updates
    void applyUpdate_data();
    void applyUpdate();
};

// The debug settings are reached through a static accessor and outlive a harness. Without this
// reset a switch turned on by one test would already be on when the next one builds its manager.
void TestConversationManager::init() {
    OrivexDebugSettingsModel::current().resetToDefaults();
}

// Qt Test calls this after a failed check as well, so a test that returns early in the middle
// still leaves the switches at their defaults.
void TestConversationManager::cleanup() {
    OrivexDebugSettingsModel::current().resetToDefaults();
}

// ---- sessions

void TestConversationManager::startAsksForCapabilities_data() {
    QTest::addColumn<InternalFlags>("internalFlags");
    QTest::addColumn<QList<StreamingCapability>>("expected");

    using Caps = QList<StreamingCapability>;
    // With no flags at all both kinds are asked for, which makes an absent streaming flag count as
    // on.
    QTest::newRow("defaults") << InternalFlags{}
                              << Caps{StreamingCapability::Text, StreamingCapability::FlarionChunk};
    // Here both flags are spelled out, one off and one on, so this row also covers a flag set to
    // true explicitly.
    QTest::newRow("no text") << InternalFlags{{u"tokenStreaming"_s, false}, {u"flarionTypeStreaming"_s, true}}
                             << Caps{StreamingCapability::FlarionChunk};
    // The text flag is left out on purpose: text is still asked for, so switching off typed values
    // does not touch it.
    QTest::newRow("no typed") << InternalFlags{{u"flarionTypeStreaming"_s, false}}
                              << Caps{StreamingCapability::Text};
    // With both kinds off the list is empty, yet the session is still started and the service sees
    // that empty list.
    QTest::newRow("none") << InternalFlags{{u"tokenStreaming"_s, false}, {u"flarionTypeStreaming"_s, false}}
                          << Caps{};
}

void TestConversationManager::startAsksForCapabilities() {
    QFETCH(InternalFlags, internalFlags);
    QFETCH(QList<StreamingCapability>, expected);

    // The flags go in through the configuration callback because the manager exists by the time
    // the constructor returns.
    Harness h([&](ConversationManager::Configuration& c) { c.featureFlags = flags(internalFlags); });
    h.start();
    QCOMPARE(h.service->sessionStarts().size(), 1);
    const auto& start = h.service->sessionStarts().first();
    QCOMPARE(start.streamingCapabilities, expected);
    QCOMPARE(start.instanceURL, u"https://example.test"_s);
    // Starting without an id must reach the service as no id at all, so that the service hands out
    // a new one.
    QVERIFY(!start.sessionId.has_value());
}

// The manager has no id of its own to offer for a new session: after the start it holds the one
// the service made, and it is subscribed to the event stream.
void TestConversationManager::startNewSessionAdoptsServiceId() {
    Harness h;
    // The history has to be set before the start, because it is the return value of startSession
    // and not something that arrives later as events.
    h.service->setSessionHistory({AbstractResponseMessage(inform(u"h1"_s, u"Welcome"_s))});
    const QList<AbstractResponseMessage> history = awaitTask(h.manager->startSession(std::nullopt));
    QVERIFY(h.manager->sessionId().has_value());
    QCOMPARE(h.manager->sessionId(), h.service->currentSessionId());
    QCOMPARE(history.size(), 1);
    QVERIFY(h.manager->hasEventSubscription());
    // The logged id is wrapped in the text Optional("..."), so an id abc is logged as
    // Optional("abc"). The wording is matched literally, and a change to the log line must be made
    // here too.
    QVERIFY(h.logger->contains(u"Started new Bots Runtime session with id: Optional(\""_s +
                                   *h.manager->sessionId() + u"\")"_s,
                               Kestrin::LogLevel::info));
}

// A resume sends the wanted id to the service and accepts the answer only because the service
// names the same id. The next test covers the other outcome.
void TestConversationManager::resumeWithSameIdKeepsIt() {
    Harness h;
    h.start(u"resume-1"_s);
    QCOMPARE(h.manager->sessionId(), std::optional<QString>(u"resume-1"_s));
    QCOMPARE(h.service->sessionStarts().first().sessionId, std::optional<QString>(u"resume-1"_s));
    // Resuming keeps the mock-switch observer.
    QVERIFY(h.manager->isObservingMockSwitch());
}

// The harness first has a valid session, so the test can tell "the old id is kept" from "there was
// never an id".
void TestConversationManager::resumeAnsweredWithOtherIdFails() {
    Harness h;
    h.start();
    const auto before = h.manager->sessionId();
    // The service now answers a request for resume-1 with a different id, which the manager must
    // refuse and not adopt.
    h.service->setResumedSessionId(u"someone-else"_s);
    try {
        awaitTask(h.manager->startSession(u"resume-1"_s));
        // QFAIL returns from the test, so the comparison after the try block is reached only when
        // the expected error was caught.
        QFAIL("a resumed session under another id must fail");
    } catch (const OrivexError& error) {
        // The error is caught by hand, since its kind matters here and not just its type.
        QCOMPARE(error.kind(), OrivexError::Kind::MissingSession);
    }
    QCOMPARE(h.manager->sessionId(), before);
}

void TestConversationManager::startFailurePassesErrorOn() {
    Harness h;
    // A chunk is placed in the store beforehand; otherwise the check below that the store is empty
    // would pass even if a failed start left it alone.
    h.manager->chunkStore().append(
        OrivexResponse{u"o"_s, 0, u"t"_s, TextChunkMessage{u"m"_s, u"x"_s, 0}, {}});
    // The failure is armed for one named service call, so the error leaves startSession exactly
    // where the service would be asked for a session.
    h.service->failCall(u"startSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"down"_s));
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(h.manager->startSession(std::nullopt)));
    QVERIFY(!h.manager->sessionId().has_value());
    QVERIFY(h.manager->chunkStore().isEmpty());
    QVERIFY(!h.manager->hasEventSubscription());
}

// Ending without a session is no error: the call returns normally after a warning, and the service
// is not contacted. The missing id is logged as the word nil.
void TestConversationManager::endWithoutSessionCallsNothing() {
    Harness h;
    awaitTask(h.manager->endSession());
    QVERIFY(h.logger->contains(u"Ending conversation session with id: nil"_s, Kestrin::LogLevel::info));
    QVERIFY(h.logger->contains(u"No active session to end"_s, Kestrin::LogLevel::warning));
    QCOMPARE(h.service->callCount(u"endSession"_s), 0);
}

// Ending keeps the session id and drops only the event subscription. Closing, tested further down,
// clears the id as well.
void TestConversationManager::endKeepsIdAndStopsEvents() {
    Harness h;
    h.start();
    const auto id = h.manager->sessionId();
    awaitTask(h.manager->endSession());
    QCOMPARE(h.manager->sessionId(), id);
    QCOMPARE(h.service->callCount(u"endSession"_s), 1);
    QVERIFY(!h.manager->hasEventSubscription());
    QVERIFY(h.logger->contains(u"Successfully ended session: "_s + *id, Kestrin::LogLevel::info));

    // The id is still set, so this event would count as belonging to a session. Only the dropped
    // subscription keeps it from the status callback.
    h.service->emitEvent(streamEvent(TypingIndicatorMessage{u"t"_s, u"p"_s, {}, true, 0}));
    h.settle();
    QVERIFY(h.statusEvents.isEmpty());
}

// The service's error must come out of endSession unchanged in type, after it has been logged with
// the id of the session that could not be ended.
void TestConversationManager::endFailureIsLoggedAndRethrown() {
    Harness h;
    h.start();
    h.service->failCall(u"endSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"nope"_s));
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(h.manager->endSession()));
    QVERIFY(h.logger->contains(u"Failed to end session "_s + *h.manager->sessionId() + u": "_s,
                               Kestrin::LogLevel::error));
    // The subscription is gone even though the service refused, so a failed end does not leave the
    // manager listening.
    QVERIFY(!h.manager->hasEventSubscription());
}

// Three cases run one after the other on the same manager: closing with no session, closing a
// running one, and a close that the service refuses.
void TestConversationManager::closeClearsIdAndCallsServiceAlways() {
    Harness h;
    // Unlike endSession, closing does not look for a session first: the service is called even
    // when there is no id.
    awaitTask(h.manager->closeSession());
    QCOMPARE(h.service->callCount(u"closeSession"_s), 1);

    h.start();
    awaitTask(h.manager->closeSession());
    QVERIFY(!h.manager->sessionId().has_value());
    QVERIFY(!h.manager->hasEventSubscription());

    h.start();
    const auto id = h.manager->sessionId();
    // When the service refuses, the id stays, so the caller still knows which session is open.
    h.service->failCall(u"closeSession"_s, OrivexError(OrivexError::Kind::RequestFailed));
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(h.manager->closeSession()));
    QCOMPARE(h.manager->sessionId(), id);
}

// ---- the event stream

void TestConversationManager::streamedTextBecomesGrowingThenFinishedMessage() {
    Harness h;
    h.start();
    InProcessOrivexService::TextAnswerOptions options;
    // The 19 characters of "Hello there, friend" are cut into pieces of 5, 5, 5 and 4. The four
    // streamed texts therefore end at 5, 10, 15 and 19 characters.
    options.chunkLength = 5;
    options.feedbackId = u"fb-1"_s;
    h.service->queueAnswer(InProcessOrivexService::textAnswer(u"Hello there, friend"_s, options));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());

    // Progress line first, as a new message; the streamed answer shares its
    // id (one origin per answer), so it grows as updates of that message.
    QVERIFY(h.received.size() >= 2);
    QVERIFY(h.received.first().message.has_value());
    QCOMPARE(h.received.first().message->state, OrivexMessageState::progressIndicator(u"Thinking"_s));
    // A progress line is delivered as a message but does not end the turn; the host has to keep
    // waiting.
    QCOMPARE(h.received.first().turnEnds, false);
    const QString id = h.received.first().message->responseId;

    QStringList texts;
    QList<OrivexMessageState> states;
    // std::as_const keeps the range loop from detaching the Qt list, which would copy it.
    for (const OrivexMessage& m : std::as_const(h.updated)) {
        QCOMPARE(m.responseId, id);
        texts.append(textOf(m));
        states.append(m.state);
    }
    // Each text holds everything so far and not just the new piece. The full text appears twice,
    // once for the last chunk and once for the finished answer, which replaces it with the same
    // words.
    QCOMPARE(texts, (QStringList{u"Hello"_s, u"Hello ther"_s, u"Hello there, fr"_s, u"Hello there, friend"_s,
                                 u"Hello there, friend"_s}));
    // The number in the state is the chunk's offset. It begins at 1 here because the progress line
    // took offset 0; an answer without that line begins at 0.
    QCOMPARE(states.first(), OrivexMessageState::streamingText(1));
    QCOMPARE(states.at(3), OrivexMessageState::streamingText(4));
    QCOMPARE(states.last(), OrivexMessageState::finished());

    // The end of the turn reports no message, with the turn-end flag.
    QVERIFY(!h.received.last().message.has_value());
    QCOMPARE(h.received.last().turnEnds, true);
    QCOMPARE(h.stored(id)->state, OrivexMessageState::finished());
    // The end of the turn leaves nothing behind: the collected chunks are dropped, the status is
    // Ready and the timer is stopped, so the next answer cannot be merged with this one.
    QVERIFY(h.manager->chunkStore().isEmpty());
    QCOMPARE(h.statuses.last(), StreamingStatus::Ready);
    QVERIFY(!h.manager->isTurnTimerActive());
}

void TestConversationManager::streamedTypedValueBecomesGrowingValue() {
    Harness h;
    h.start();
    const QJsonObject value{{u"name"_s, u"Acme Corporation"_s}, {u"employees"_s, 1200}};
    h.service->queueAnswer(
        InProcessOrivexService::typedValueAnswer(u"flarion__recordType"_s, value, u"Found it"_s, 4));
    h.sendText(u"find acme"_s);
    QVERIFY(h.settle());

    QList<OrivexMessage> streamed;
    for (const OrivexMessage& m : std::as_const(h.updated)) {
        // The finished answer is also recorded as an update, so the streaming ones are picked out
        // by their state before they are counted.
        if (m.state.kind == OrivexMessageState::Kind::StreamingComponent)
            streamed.append(m);
    }
    QCOMPARE(streamed.size(), 4);
    for (qsizetype i = 0; i < streamed.size(); ++i) {
        const OrivexComponent* typed = componentNamed(streamed[i], u"test/value"_s);
        // Only the first piece may lack the component. For the later pieces its absence fails the
        // test.
        if (i == 0 && !typed)
            continue; // the first quarter of the text may not hold a member yet
        QVERIFY(typed);
        QCOMPARE(typed->properties.value(u"type"_s).toString(), u"flarion__recordType"_s);
        QCOMPARE(typed->properties.value(u"partial"_s).toBool(), true);
        // The text is already complete while the value still grows, so a host can show the
        // sentence above a partial value.
        QCOMPARE(textOf(streamed[i]), u"Found it"_s);
    }
    // This can be used without a null check because the loop above has already verified the
    // component for the last of the four updates.
    const OrivexComponent* last = componentNamed(streamed.last(), u"test/value"_s);
    QCOMPARE(last->properties.value(u"value"_s).toMap().value(u"name"_s).toString(), u"Acme Corporation"_s);

    const OrivexMessage finished = h.updated.last();
    QCOMPARE(finished.state, OrivexMessageState::finished());
    QCOMPARE(componentNamed(finished, u"test/value"_s)->properties.value(u"partial"_s).toBool(), false);
}

void TestConversationManager::systemEventsReachTheirCallbacks_data() {
    QTest::addColumn<AbstractResponseMessage>("message");
    QTest::addColumn<bool>("showQueueStatus");
    // Names the one list the event must land in: status, system or delivery. An empty name means
    // that none of the three callbacks may be called.
    QTest::addColumn<QString>("callback");
    // An empty log line means the log is not looked at. It does not claim that nothing was logged.
    QTest::addColumn<QString>("logLine");

    const bool off = false;
    // Typing is the one row here that goes to the status callback; the others go to the system
    // callback, the delivery callback or nowhere.
    QTest::newRow("typing") << AbstractResponseMessage(TypingIndicatorMessage{u"t"_s, u"p"_s, {}, true, 0})
                            << off << u"status"_s << u"Typing indicator event received"_s;
    QTest::newRow("joined") << AbstractResponseMessage(
                                   ParticipantJoinedMessage{participant(ParticipantRole::agent)})
                            << off << u"system"_s << u"Participant joined event received"_s;
    QTest::newRow("left") << AbstractResponseMessage(
                                 ParticipantLeftMessage{participant(ParticipantRole::agent)})
                          << off << u"system"_s << u"Participant left event received"_s;
    SystemStatusMessage status;
    status.id = u"s"_s;
    status.message = u"Reconnecting"_s;
    QTest::newRow("system status") << AbstractResponseMessage(status) << off << u"system"_s
                                   << u"System status event received"_s;
    EscalationStatusMessage escalation;
    escalation.id = u"e"_s;
    escalation.escalationState = EscalationState::queued;
    QTest::newRow("escalation") << AbstractResponseMessage(escalation) << off << u"system"_s
                                << u"Agent escalation event received"_s;
    QTest::newRow("delivery") << AbstractResponseMessage(MessageDeliveryStatus{
                                     u"m"_s, MessageDeliveryStatus::DeliveryStatus::delivered, 5})
                              << off << u"delivery"_s << QString();
    // Queue positions and routing results are shown only when their flag is on. An absent flag
    // counts as off here, the opposite of the streaming flags above, so both cases need their own
    // row.
    QTest::newRow("queue, flag absent")
        << AbstractResponseMessage(QueuePositionMessage{u"q"_s, 3, 0}) << off << QString() << QString();
    QTest::newRow("queue, flag on") << AbstractResponseMessage(QueuePositionMessage{u"q"_s, 3, 0}) << true
                                    << u"system"_s << u"Queue position event received"_s;
    QTest::newRow("routing, flag on") << AbstractResponseMessage(RoutingResultMessage{u"r"_s, true, 60})
                                      << true << u"system"_s << u"Routing result event received"_s;
    QTest::newRow("routing, flag absent")
        << AbstractResponseMessage(RoutingResultMessage{u"r"_s, true, 60}) << off << QString() << QString();
}

void TestConversationManager::systemEventsReachTheirCallbacks() {
    QFETCH(AbstractResponseMessage, message);
    QFETCH(bool, showQueueStatus);
    QFETCH(QString, callback);
    QFETCH(QString, logLine);

    InternalFlags internal;
    // The flag is added only when it is wanted. The other rows thus test a flag that is missing,
    // not one set to false.
    if (showQueueStatus)
        internal.insert(u"showQueueStatus"_s, true);
    Harness h([&](ConversationManager::Configuration& c) { c.featureFlags = flags(internal); });
    h.start();
    // A chunk is stored before the event arrives, so the later size check shows that a system
    // event leaves a half-streamed answer alone.
    h.manager->chunkStore().append(
        OrivexResponse{u"o"_s, 0, u"t"_s, TextChunkMessage{u"m"_s, u"kept"_s, 0}, {}});
    const OrivexEvent sent = streamEvent(message);
    h.service->emitEvent(sent);
    QVERIFY(h.settle());

    // All three lists are checked for every row, so an event that reaches the right callback and a
    // wrong one as well still fails.
    QCOMPARE(h.statusEvents.size(), callback == u"status"_s ? 1 : 0);
    QCOMPARE(h.systemEvents.size(), callback == u"system"_s ? 1 : 0);
    QCOMPARE(h.deliveryEvents.size(), callback == u"delivery"_s ? 1 : 0);
    // At most one list holds an entry at this point. That entry must equal the event as sent, so
    // the callback gets the whole event and not a converted message.
    for (const auto* list : {&h.statusEvents, &h.systemEvents, &h.deliveryEvents}) {
        if (!list->isEmpty())
            QCOMPARE(list->first(), sent);
    }
    if (!logLine.isEmpty())
        QVERIFY(h.logger->contains(logLine, Kestrin::LogLevel::info));
    // System events change neither the status, the chunks, nor the turn state.
    QVERIFY(h.statuses.isEmpty());
    QCOMPARE(h.manager->chunkStore().size(), 1);
    QVERIFY(!h.manager->previousMessageType().has_value());
    QVERIFY(h.received.isEmpty());
}

// No session is started here. The status still follows the events, but nothing is stored, mapped
// or delivered.
void TestConversationManager::eventsWithoutSessionOnlySetStatus() {
    Harness h;
    // This earlier chunk must disappear. The store being empty at the end therefore shows two
    // things: old chunks are cleared, and the new text chunk is not added.
    h.manager->chunkStore().append(
        OrivexResponse{u"o"_s, 0, u"t"_s, TextChunkMessage{u"m"_s, u"x"_s, 0}, {}});
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"text"_s, 1}, 1));
    QVERIFY(h.settle());
    QCOMPARE(h.statuses, (QList<StreamingStatus>{StreamingStatus::Processing, StreamingStatus::Receiving}));
    QVERIFY(h.manager->chunkStore().isEmpty());
    QVERIFY(h.received.isEmpty());
    QVERIFY(h.updated.isEmpty());
    QVERIFY(h.mapper->responses.isEmpty());
}

// Six events are sent in one burst: progress, three chunks, progress, chunk. Repeats next to each
// other fold into one, which leaves four reports. No session is needed, since the status and its
// timer work without one.
void TestConversationManager::repeatedStatusIsReportedOnce() {
    // Every chunk says Receiving again; what arrives in one go is reported
    // once per change, in order, and the turn timer runs for the last one.
    Harness h;
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    for (int offset = 1; offset <= 3; ++offset)
        h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"text"_s, offset}, offset));
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Still working"_s}));
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"more"_s, 4}, 4));
    QVERIFY(h.settle());
    QCOMPARE(h.statuses, (QList<StreamingStatus>{StreamingStatus::Processing, StreamingStatus::Receiving,
                                                 StreamingStatus::Processing, StreamingStatus::Receiving}));
    QVERIFY(h.manager->isTurnTimerActive());

    // A later report of the same status is a new report.
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"again"_s, 5}, 5));
    QVERIFY(h.settle());
    QCOMPARE(h.statuses.size(), 5);
    QCOMPARE(h.statuses.last(), StreamingStatus::Receiving);
}

void TestConversationManager::validationFailureChunkMarksFollowingMessages() {
    Harness h;
    h.start();
    // The marker only takes effect when text of the answer has already arrived, so a chunk is sent
    // and settled first.
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"The answ"_s, 1}, 1));
    QVERIFY(h.settle());
    ValidationFailureChunkMessage validation;
    validation.id = u"v"_s;
    validation.reason = u"grounding"_s;
    h.service->emitEvent(streamEvent(validation, 2));
    QVERIFY(h.settle());

    QVERIFY(h.manager->shouldShowChatStatus());
    QCOMPARE(h.manager->externalProperties().value(u"validationFailureChunk"_s), u"true"_s);
    QCOMPARE(h.manager->externalProperties().value(u"validationFailureChunkReason"_s), u"grounding"_s);
    QCOMPARE(h.manager->chunkStore().size(), 1); // the marker is not a chunk and empties nothing
    // The marker itself is reported as a call without a message that leaves the turn open. A host
    // must not take every empty message for the end of a turn.
    QVERIFY(!h.received.last().message.has_value());
    QCOMPARE(h.received.last().turnEnds, false);
    QCOMPARE(h.statuses.last(), StreamingStatus::Receiving);

    // The next chunk is merged with the stored one, "The answ" and "er" giving "The answer", and
    // the message made from it carries the marks set by the marker.
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"er"_s, 3}, 3));
    QVERIFY(h.settle());
    const OrivexMessage marked = h.updated.last();
    QVERIFY(marked.shouldShowChatStatus);
    QCOMPARE(marked.properties.value(u"validationFailureChunk"_s).toString(), u"true"_s);
    QCOMPARE(textOf(marked), u"The answer"_s);

    // The marks belong to one turn. If they outlived it, messages of the next answer would be
    // marked as well.
    h.service->emitEvent(streamEvent(EndOfTurnMessage{u"e"_s, {}}, 4));
    QVERIFY(h.settle());
    QVERIFY(!h.manager->shouldShowChatStatus());
    QVERIFY(h.manager->externalProperties().isEmpty());
}

// A progress line is not text, so a marker after it sets no marks. It is still reported as a call
// without a message, like an effective one.
void TestConversationManager::validationFailureChunkWithoutTextChunkMarksNothing() {
    Harness h;
    h.start();
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    h.service->emitEvent(streamEvent(ValidationFailureChunkMessage{u"v"_s, u"r"_s, {}, 1}, 1));
    QVERIFY(h.settle());
    QVERIFY(!h.manager->shouldShowChatStatus());
    QVERIFY(h.manager->externalProperties().isEmpty());
    QVERIFY(!h.received.last().message.has_value());
    QCOMPARE(h.received.last().turnEnds, false);
}

// With the flag off, the marker is treated as an ordinary message: it goes to the mapper, clears
// the chunks and is delivered as finished. It updates the growing message because both events
// carry the same default origin.
void TestConversationManager::validationFailureChunkAsMessageWhenDisabled() {
    Harness h([](ConversationManager::Configuration& c) {
        c.featureFlags = flags({{u"validationFailureChunkEnabled"_s, false}});
    });
    h.start();
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"text"_s, 1}, 1));
    h.service->emitEvent(streamEvent(ValidationFailureChunkMessage{u"v"_s, u"r"_s, u"Held back"_s, 2}, 2));
    QVERIFY(h.settle());
    QVERIFY(h.manager->chunkStore().isEmpty());
    QCOMPARE(h.mapper->responses.last().message.type(), u"ValidationFailureChunk"_s);
    QCOMPARE(h.updated.last().state, OrivexMessageState::finished());
    QVERIFY(!h.manager->shouldShowChatStatus());
}

// A failure ends the turn by itself, without an end-of-turn event. It has an origin of its own and
// so comes as a new message beside the broken answer, not as an update of it.
void TestConversationManager::failureMessageEndsTheTurn() {
    Harness h;
    h.start();
    ValidationFailureChunkMessage validation{u"v"_s, u"r"_s, {}, 2};
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"x"_s, 1}, 1, u"answer"_s));
    h.service->emitEvent(streamEvent(validation, 2, u"answer"_s));
    FailureMessage failure;
    failure.id = u"f"_s;
    failure.message = u"Something failed"_s;
    h.service->emitEvent(streamEvent(failure, 3, u"failure-origin"_s));
    QVERIFY(h.settle());

    QVERIFY(h.received.last().message.has_value());
    QCOMPARE(h.received.last().message->responseId, u"failure-origin"_s);
    QCOMPARE(h.received.last().message->state, OrivexMessageState::finished());
    QCOMPARE(h.received.last().turnEnds, true);
    // The failure itself still carried the marks; they end with it.
    QVERIFY(h.received.last().message->shouldShowChatStatus);
    QVERIFY(!h.manager->shouldShowChatStatus());
    QVERIFY(h.manager->externalProperties().isEmpty());
    // Although the turn has ended for the host, the status is still Receiving; the failure message
    // does not set it to Ready.
    QCOMPARE(h.statuses.last(), StreamingStatus::Receiving);
}

void TestConversationManager::messagingChannelInformUsesChannelMapper() {
    Harness h;
    h.start();
    // The type of this result decides the route. The fake mapper records what it is given, so its
    // empty list shows that the message was built elsewhere.
    const QList<SourceTypeMessage> result{SourceTypeMessage(
        u"zorb_richLink"_s, std::nullopt, JSEncodableValue(QJsonObject{{u"title"_s, u"Docs"_s}}))};
    h.service->emitEvent(streamEvent(inform(u"i1"_s, u"See this"_s, result), 0, u"channel"_s));
    QVERIFY(h.settle());
    QVERIFY(h.mapper->responses.isEmpty());
    QVERIFY(h.received.last().message.has_value());
    QCOMPARE(h.received.last().message->state, OrivexMessageState::finished());
}

void TestConversationManager::unknownChoicesFailOnlyThatEvent() {
    Harness h;
    h.start();
    ChoicesMessage choices;
    choices.id = u"c"_s;
    // A kind of choices the manager cannot turn into a message. It raises an error during
    // handling, which must be logged and must not stop the stream.
    choices.choices = ZorbChoicesOther{u"Spinner"_s, {}};
    h.service->emitEvent(streamEvent(choices, 0, u"choices"_s));
    h.service->emitEvent(streamEvent(inform(u"i"_s, u"after"_s), 1, u"after"_s));
    QVERIFY(h.settle());
    QVERIFY(h.logger->contains(u"Error while handling streaming response: "_s, Kestrin::LogLevel::error));
    // One call for two events: the failed one is not even reported as an empty message, in
    // contrast to an event for which the mapper returns nothing.
    QCOMPARE(h.received.size(), 1);
    QCOMPARE(h.received.first().message->responseId, u"after"_s);
    QCOMPARE(h.manager->previousMessageType(), std::optional<QString>(u"Inform"_s));
}

void TestConversationManager::mapperFailureSkipsOnlyThatEvent() {
    Harness h;
    h.start();
    // Only the second of three chunks fails, so there is a good delivery before it and another
    // after it.
    h.mapper->failWhen = [](const OrivexResponse& r) { return r.offset == 2; };
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"one "_s, 1}, 1, u"a"_s));
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"two "_s, 2}, 2, u"a"_s));
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"three"_s, 3}, 3, u"a"_s));
    QVERIFY(h.settle());
    QVERIFY(h.logger->contains(u"Error while handling streaming response: mapping failed"_s,
                               Kestrin::LogLevel::error));
    // The failed event's chunk stays and is merged again with the next one.
    QCOMPARE(textOf(h.updated.last()), u"one two three"_s);
    // Three events less the failed one make two deliveries, the first as a new message and the
    // third as its update.
    QCOMPARE(h.received.size() + h.updated.size(), 2);
}

// A mapper that returns nothing is not a failure. The event is reported once, without a message
// and with the turn left open.
void TestConversationManager::mapperAnsweringNothingDeliversNoMessage() {
    Harness h;
    h.start();
    h.mapper->answerNothingWhen = [](const OrivexResponse&) { return true; };
    h.service->emitEvent(streamEvent(inform(u"i"_s, u"x"_s), 0));
    QVERIFY(h.settle());
    QCOMPARE(h.received.size(), 1);
    QVERIFY(!h.received.first().message.has_value());
    QCOMPARE(h.received.first().turnEnds, false);
}

void TestConversationManager::forms() {
    Harness h;
    h.start();
    FormMessage form;
    form.id = u"form-1"_s;
    form.form.type = ZorbFormType::secure;
    h.service->emitEvent(streamEvent(form, 0, u"form-origin"_s));
    QVERIFY(h.settle());
    QVERIFY(h.received.last().message.has_value());
    const OrivexMessage message = *h.received.last().message;
    // The message takes the id of the form and not the origin of its event, so form-origin does
    // not appear here.
    QCOMPARE(message.responseId, u"form-1"_s);
    QCOMPARE(message.state, OrivexMessageState::finished());
    QVERIFY(componentNamed(message, u"marvane/formLink"_s));
    QVERIFY(h.logger->contains(u"Form received type: secure"_s, Kestrin::LogLevel::info));
}

// Only secure forms depend on the flag. The pre-chat form sent right after it must come through.
void TestConversationManager::secureFormSkippedWhenSwitchedOff() {
    Harness h([](ConversationManager::Configuration& c) {
        c.featureFlags = flags({{u"secureForms"_s, false}});
    });
    h.start();
    FormMessage secure;
    secure.id = u"form-1"_s;
    secure.form.type = ZorbFormType::secure;
    FormMessage preChat;
    preChat.id = u"form-2"_s;
    preChat.form.type = ZorbFormType::preChat;
    h.service->emitEvent(streamEvent(secure, 0, u"o1"_s));
    h.service->emitEvent(streamEvent(preChat, 0, u"o2"_s));
    QVERIFY(h.settle());
    QVERIFY(
        h.logger->contains(u"Secure form received but secureForms feature flag is disabled. Skipping form."_s,
                           Kestrin::LogLevel::info));
    // Both events are reported: the skipped form as a call without a message, the other one as a
    // message with its form id.
    QCOMPARE(h.received.size(), 2);
    QVERIFY(!h.received.first().message.has_value());
    QCOMPARE(h.received.first().turnEnds, false);
    QCOMPARE(h.received.last().message->responseId, u"form-2"_s);
}

void TestConversationManager::formResponseAndResult_data() {
    QTest::addColumn<AbstractResponseMessage>("message");
    QTest::addColumn<QVariantMap>("expected");
    // Keys that must not exist at all. A missing message or error list leaves its key out, and an
    // empty value in its place would fail the row.
    QTest::addColumn<QStringList>("absentKeys");

    // A response means the form is on its way, so the state is submitting and there is neither a
    // message nor an error yet.
    QTest::newRow("response") << AbstractResponseMessage(FormResponseMessage{u"r"_s, u"form-1"_s})
                              << QVariantMap{{u"formId"_s, u"form-1"_s},
                                             {u"formSubmissionState"_s, u"submitting"_s}}
                              << QStringList{u"formSubmissionMessage"_s, u"formSubmissionErrors"_s};

    FormResultMessage success;
    success.formId = u"form-1"_s;
    // When the result names the entry it replies to, that id is reported as the form id: entry-7
    // wins over form-1.
    success.inReplyToEntryId = u"entry-7"_s;
    // Of the two records only the first supplies the message, so the expected text is "Saved" and
    // "ignored" must not show up.
    success.success = true;
    success.records =
        QList<FormRecord>{FormRecord{u"rec"_s, u"Saved"_s}, FormRecord{u"rec2"_s, u"ignored"_s}};
    QTest::newRow("success in reply to entry") << AbstractResponseMessage(success)
                                               << QVariantMap{{u"formId"_s, u"entry-7"_s},
                                                              {u"formSubmissionState"_s, u"success"_s},
                                                              {u"formSubmissionMessage"_s, u"Saved"_s}}
                                               << QStringList{u"formSubmissionErrors"_s};

    FormResultMessage quietSuccess;
    quietSuccess.formId = u"form-1"_s;
    quietSuccess.success = true;
    // There is a record, but it holds no message. The state is still success, and the message key
    // stays out.
    quietSuccess.records = QList<FormRecord>{FormRecord{u"rec"_s, std::nullopt}};
    QTest::newRow("success without message")
        << AbstractResponseMessage(quietSuccess)
        << QVariantMap{{u"formId"_s, u"form-1"_s}, {u"formSubmissionState"_s, u"success"_s}}
        << QStringList{u"formSubmissionMessage"_s};

    FormResultMessage failed;
    failed.formId = u"form-1"_s;
    // The texts of the errors are collected in order. The first field of an error is dropped, so
    // it makes no difference that the second error has none.
    failed.success = false;
    failed.errors =
        QList<FormError>{FormError{u"a"_s, u"Name missing"_s}, FormError{std::nullopt, u"Bad date"_s}};
    QTest::newRow("failure with errors")
        << AbstractResponseMessage(failed)
        << QVariantMap{{u"formId"_s, u"form-1"_s},
                       {u"formSubmissionState"_s, u"error"_s},
                       {u"formSubmissionErrors"_s, QStringList{u"Name missing"_s, u"Bad date"_s}}}
        << QStringList{u"formSubmissionMessage"_s};

    // The success field is not set here, and the row expects that to be reported as an error. The
    // error list is present but empty, which must leave its key out.
    FormResultMessage bareFailure;
    bareFailure.formId = u"form-1"_s;
    bareFailure.errors = QList<FormError>{};
    QTest::newRow("failure without errors")
        << AbstractResponseMessage(bareFailure)
        << QVariantMap{{u"formId"_s, u"form-1"_s}, {u"formSubmissionState"_s, u"error"_s}}
        << QStringList{u"formSubmissionErrors"_s};
}

void TestConversationManager::formResponseAndResult() {
    QFETCH(AbstractResponseMessage, message);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, absentKeys);

    Harness h;
    h.start();
    h.service->emitEvent(streamEvent(message, 0, u"form-event"_s));
    QVERIFY(h.settle());
    QVERIFY(h.received.last().message.has_value());
    const OrivexMessage produced = *h.received.last().message;
    // Here the message takes the origin of the event, unlike the form itself, whose message uses
    // the form's own id.
    QCOMPARE(produced.responseId, u"form-event"_s);
    // The outcome travels only in the properties. With no text and no components, there is nothing
    // in this message to show by itself.
    QVERIFY(!produced.message.has_value());
    QVERIFY(produced.components.isEmpty());
    QCOMPARE(produced.state, OrivexMessageState::finished());
    // Only the listed keys are compared, so a further property would go unnoticed unless it is
    // among the absent keys.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(produced.properties.value(it.key()), it.value());
    for (const QString& key : std::as_const(absentKeys))
        QVERIFY2(!produced.properties.contains(key), qPrintable(key));
}

// A broken stream reaches the host as a single message with an error component, and that same call
// ends the turn. No end-of-turn event can be expected after it.
void TestConversationManager::streamFailureBecomesErrorMessage() {
    Harness h;
    h.start();
    h.service->failStream(OrivexError::errorEvent(u"socket closed"_s));
    QVERIFY(h.settle());
    QCOMPARE(h.received.size(), 1);
    QVERIFY(h.received.first().message.has_value());
    QCOMPARE(h.received.first().turnEnds, true);
    QVERIFY(componentNamed(*h.received.first().message, u"marvane/chatResponseError"_s));
    QVERIFY(h.logger->contains(u"Error while handling streaming response: "_s, Kestrin::LogLevel::error));
    // The message bypasses the store.
    QVERIFY(!h.stored(h.received.first().message->responseId).has_value());
}

// Without a session there is no turn to end, so a stream failure produces no message.
void TestConversationManager::streamFailureWithoutSessionIsIgnored() {
    Harness h;
    h.service->failStream(OrivexError(OrivexError::Kind::OrivexStreamError));
    QVERIFY(h.settle());
    QVERIFY(h.received.isEmpty());
}

void TestConversationManager::releasedManagerIgnoresLaterEvents() {
    auto h = std::make_unique<Harness>();
    h->start();
    // The delay keeps events of the answer outstanding when the manager is released. Sent at once,
    // they could all be handled before that.
    h->service->setEventDelay(5);
    h->service->queueAnswer(InProcessOrivexService::textAnswer(u"a long answer that streams"_s));
    h->sendText(u"hi"_s);
    const std::weak_ptr<ConversationManager> weak = h->manager;
    // The harness gives up its reference here. That the weak pointer has expired shows that
    // neither the subscription nor the running answer holds on to the manager.
    h->manager.reset();
    QVERIFY(weak.expired());
    // Waits until the service has sent everything it had left, so the late events really do arrive
    // with no manager to take them.
    QVERIFY(spinUntil([&] { return h->service->pendingEventCount() == 0; }));
    QVERIFY(h->received.isEmpty());
}

// ---- mended faults

// A chunk whose mapping is slow must not overtake what follows it: the
// finished answer is the last thing delivered.
void TestConversationManager::eventsAreHandledOneAtATimeInArrivalOrder() {
    // The answer is cut into "Hello", " worl" and "d" with offsets 0 to 2, and the finished answer
    // has offset 3. Only the first mapping is slow, which gives the three later events every
    // chance to overtake it.
    Harness h;
    h.start();
    h.mapper->delayMsFor = [](const OrivexResponse& r) {
        return r.message.asInform() && r.message.asInform()->message == u"Hello"_s ? 80 : 0;
    };
    InProcessOrivexService::TextAnswerOptions options;
    options.chunkLength = 5;
    // Without a progress line the first chunk has offset 0, which is the number the trace and the
    // first state below expect.
    options.progressText = std::nullopt;
    h.service->queueAnswer(InProcessOrivexService::textAnswer(u"Hello world"_s, options));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());

    // Every start is followed by its own end before the next start, so two mappings never overlap.
    // The chunks are traced as Inform because the collected text is mapped in that form.
    QCOMPARE(h.mapper->trace,
             (QStringList{u"start Inform 0"_s, u"end Inform 0"_s, u"start Inform 1"_s, u"end Inform 1"_s,
                          u"start Inform 2"_s, u"end Inform 2"_s, u"start Inform 3"_s, u"end Inform 3"_s}));
    QCOMPARE(h.delivered.last().state, OrivexMessageState::finished());
    QCOMPARE(textOf(h.delivered.last()), u"Hello world"_s);
    QCOMPARE(h.delivered.first().state, OrivexMessageState::streamingText(0));
    QCOMPARE(h.stored(h.delivered.last().responseId)->state, OrivexMessageState::finished());
    QVERIFY(!h.received.last().message.has_value());
    QCOMPARE(h.received.last().turnEnds, true);
}

// The same session is started twice on one manager. The second start has to replace the
// subscription, since two of them would handle each event twice.
void TestConversationManager::resumingDoesNotDoubleTheSubscription() {
    Harness h;
    h.start(u"resume-1"_s);
    h.start(u"resume-1"_s);
    InProcessOrivexService::TextAnswerOptions options;
    options.chunkLength = 4;
    h.service->queueAnswer(InProcessOrivexService::textAnswer(u"abcdefgh"_s, options));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());

    // progress, 2 chunks, inform, end: 4 mappings at most (the progress line
    // is not mapped) and one delivery per event.
    QCOMPARE(h.mapper->responses.size(), 3);
    // Progress line, two chunks, finished answer and end of turn make five calls. The first update
    // is "abcd" and the second "abcdefgh", which also rules out a piece being added twice.
    QCOMPARE(h.received.size() + h.updated.size(), 5);
    QCOMPARE(textOf(h.updated.at(1)), u"abcdefgh"_s);
}

void TestConversationManager::mockSwitchMovesToSimulatedServiceWithOneSubscription() {
    auto simulated = std::make_shared<InProcessOrivexService>(u"agent-1"_s);
    Harness h([&](ConversationManager::Configuration& c) { c.simulatedOrivexService = simulated; });
    // The session has to be a resumed one: a new session stops following the switch, and the
    // change below would then have no effect.
    h.start(u"resume-1"_s);
    QVERIFY(!h.manager->useSimulatedService());

    OrivexDebugSettingsModel::current().setMockChunkedResponse(true);
    // Checked right after the setter, without settling, so the manager must change over within the
    // setter's own call.
    QVERIFY(h.manager->useSimulatedService());
    QCOMPARE(h.manager->orivexService(), std::static_pointer_cast<OrivexServicing>(simulated));
    // Switching back and forth must not pile up subscriptions.
    OrivexDebugSettingsModel::current().setMockChunkedResponse(false);
    OrivexDebugSettingsModel::current().setMockChunkedResponse(true);

    // Session calls now go to the simulated service too.
    h.start(u"resume-1"_s);
    // The first start went to the real service and the second to the simulated one, so each has
    // seen exactly one.
    QCOMPARE(simulated->sessionStarts().size(), 1);
    QCOMPARE(h.service->sessionStarts().size(), 1);
    simulated->queueAnswer(InProcessOrivexService::textAnswer(u"simulated"_s));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());
    QCOMPARE(simulated->utterances().size(), 1);
    QCOMPARE(h.service->utterances().size(), 0);
    QCOMPARE(h.mapper->responses.size(), 3); // 2 chunks and the inform, each once
    QCOMPARE(h.updated.last().state, OrivexMessageState::finished());

    // The real service's stream no longer reaches the manager.
    h.service->emitEvent(streamEvent(TypingIndicatorMessage{u"t"_s, u"p"_s, {}, true, 0}));
    QVERIFY(h.settle());
    QVERIFY(h.statusEvents.isEmpty());
}

// The manager follows the switch from its construction until a new session starts. From then on it
// stays with the service that the session was opened on.
void TestConversationManager::newSessionStopsFollowingMockSwitch() {
    auto simulated = std::make_shared<InProcessOrivexService>(u"agent-1"_s);
    Harness h([&](ConversationManager::Configuration& c) { c.simulatedOrivexService = simulated; });
    QVERIFY(h.manager->isObservingMockSwitch());
    h.start();
    QVERIFY(!h.manager->isObservingMockSwitch());
    OrivexDebugSettingsModel::current().setMockChunkedResponse(true);
    QVERIFY(!h.manager->useSimulatedService());
}

void TestConversationManager::switchValueAtConstructionIsNotApplied() {
    // This has to come before the harness is built. The manager reacts to changes of the switch,
    // so a value that was already set goes unnoticed.
    OrivexDebugSettingsModel::current().setMockChunkedResponse(true);
    auto simulated = std::make_shared<InProcessOrivexService>(u"agent-1"_s);
    Harness h([&](ConversationManager::Configuration& c) { c.simulatedOrivexService = simulated; });
    QVERIFY(!h.manager->useSimulatedService());
    h.start();
    QCOMPARE(h.service->sessionStarts().size(), 1);
    QVERIFY(simulated->sessionStarts().isEmpty());
}

void TestConversationManager::quickTimeOutSwitchShortensTheTurn() {
    Harness h;
    h.start();
    // Set before the event, because it is the status change that starts the timer and gives it its
    // interval.
    OrivexDebugSettingsModel::current().setMockQuickTimeout(true);
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    QVERIFY(h.settle());
    QVERIFY(h.manager->isTurnTimerActive());
    QCOMPARE(h.manager->turnTimer()->interval(), ConversationManager::kQuickTurnTimeoutMs);
    // The switch shortens the timer only. The configured time-out keeps its default and applies
    // again when the switch is off.
    QCOMPARE(h.manager->turnTimeoutMs(), ConversationManager::kDefaultTurnTimeoutMs);
    // The 60 seconds are an upper limit for a slow machine. The wait ends as soon as the service
    // has been asked to cancel.
    QVERIFY(spinUntil([&] { return h.service->callCount(u"cancel"_s) == 1; }, 60000));
    QVERIFY(h.statuses.contains(StreamingStatus::Timeout));
}

void TestConversationManager::turnTimeOutEndsTheTurnWithErrorMessage() {
    Harness h;
    h.start();
    h.manager->setTurnTimeoutMs(150);
    // The answer stops after one chunk and has no end-of-turn event, so only the timer can finish
    // this turn.
    h.service->queueAnswer(InProcessOrivexService::messagesAnswer(
        {ProgressIndicatorMessage{u"p"_s, u"Thinking"_s}, TextChunkMessage{u"m"_s, u"partial"_s, 1}}));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());
    QVERIFY(h.manager->isTurnTimerActive());
    // Confirms that part of an answer is waiting, so the empty store at the end shows that the
    // time-out cleared it.
    QVERIFY(!h.manager->chunkStore().isEmpty());

    QVERIFY(spinUntil([&] { return h.statuses.contains(StreamingStatus::Timeout); }, 60000));
    QCOMPARE(h.statuses.last(), StreamingStatus::Timeout);
    // The cancel call is waited for separately, as it need not have reached the service when the
    // status changes.
    QVERIFY(spinUntil([&] { return h.service->callCount(u"cancel"_s) == 1; }));

    QVERIFY(h.received.last().message.has_value());
    const OrivexMessage error = *h.received.last().message;
    QCOMPARE(h.received.last().turnEnds, true);
    QCOMPARE(error.state, OrivexMessageState::finished());
    const OrivexComponent* component = componentNamed(error, u"marvane/chatResponseError"_s);
    QVERIFY(component);
    // The expected text is looked up by its key, so the test holds for whatever wording or
    // language the lookup returns.
    QCOMPARE(component->properties.value(u"error"_s).toString(),
             OriVexLocalization::lookup(u"QX_ERROR_STREAMING_TIMEOUT"_s));
    QVERIFY(h.manager->chunkStore().isEmpty());
}

// The turn starts with the request: a service that takes the question and
// never sends a single event still ends the turn with the time-out message.
void TestConversationManager::turnWithoutAnyEventTimesOut() {
    Harness h;
    h.start();
    h.manager->setTurnTimeoutMs(150);
    // An empty answer: the request succeeds and no event follows.
    h.service->queueAnswer(InProcessOrivexService::Answer{});
    h.sendText(u"anyone there?"_s);
    QVERIFY(spinUntil([&] { return h.statuses.contains(StreamingStatus::Timeout); }, 60000));
    // No event can have set Processing here, so it comes from sending the question. That is also
    // what starts the timer.
    QCOMPARE(h.statuses, (QList<StreamingStatus>{StreamingStatus::Processing, StreamingStatus::Timeout}));
    QVERIFY(spinUntil([&] { return h.service->callCount(u"cancel"_s) == 1; }));
    QVERIFY(!h.received.isEmpty());
    QVERIFY(h.received.last().message.has_value());
    QCOMPARE(h.received.last().turnEnds, true);
    const OrivexComponent* component =
        componentNamed(*h.received.last().message, u"marvane/chatResponseError"_s);
    QVERIFY(component);
    QCOMPARE(component->properties.value(u"error"_s).toString(),
             OriVexLocalization::lookup(u"QX_ERROR_STREAMING_TIMEOUT"_s));
    QVERIFY(!h.manager->isTurnTimerActive());
}

// A request the service refuses starts no turn: nothing is waited for.
void TestConversationManager::failedSendArmsNoTurnTimer() {
    Harness h;
    h.start();
    h.manager->setTurnTimeoutMs(150);
    // The refusal is armed for the send call only; the session itself was opened normally.
    h.service->failCall(u"sendMessage"_s, OrivexError(OrivexError::Kind::RequestFailed, u"down"_s));
    bool threw = false;
    try {
        h.sendText(u"hi"_s);
    } catch (const OrivexError&) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY(h.settle());
    // Processing is taken back with Ready, so the host is not left showing an answer in progress.
    QCOMPARE(h.statuses, (QList<StreamingStatus>{StreamingStatus::Processing, StreamingStatus::Ready}));
    QVERIFY(!h.manager->isTurnTimerActive());
    // The caller learns of the refusal through the exception. An error message on top of it would
    // report the same failure twice.
    QVERIFY(h.received.isEmpty());
}

void TestConversationManager::statusChangesRestartTheTurnTimer() {
    Harness h;
    h.start();
    h.manager->setTurnTimeoutMs(400);
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"a"_s, 1}, 1));
    QVERIFY(h.settle());
    QVERIFY(h.manager->isTurnTimerActive());
    QCOMPARE(h.manager->turnTimer()->interval(), 400);

    // Stopped here, the timer runs again only if the next status arms it
    // anew, with the interval set now.
    h.manager->turnTimer()->stop();
    h.manager->setTurnTimeoutMs(500);
    // The status is Receiving before and after this chunk. As it arrives after the first one was
    // handled, it counts as a new report and starts the timer again, now with 500 ms.
    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u"b"_s, 2}, 2));
    QVERIFY(h.settle());
    QVERIFY(h.manager->isTurnTimerActive());
    QCOMPARE(h.manager->turnTimer()->interval(), 500);
    QVERIFY(!h.statuses.contains(StreamingStatus::Timeout));
    // Lets the restarted timer run out, which shows that it still ends the turn and is not merely
    // marked as active.
    QVERIFY(spinUntil([&] { return h.statuses.contains(StreamingStatus::Timeout); }, 60000));
}

// The end of the turn sets the status to Ready, and that must stop the timer. Otherwise an answer
// that ended well would be followed by a time-out message and a cancel call.
void TestConversationManager::readyStatusStopsTheTurnTimer() {
    Harness h;
    h.start();
    h.manager->setTurnTimeoutMs(100);
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    QVERIFY(h.settle());
    QVERIFY(h.manager->isTurnTimerActive());
    h.service->emitEvent(streamEvent(EndOfTurnMessage{u"e"_s, {}}));
    QVERIFY(h.settle());
    QVERIFY(!h.manager->isTurnTimerActive());
    // Gives a time-out that might already be queued the chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(!h.statuses.contains(StreamingStatus::Timeout));
    QCOMPARE(h.service->callCount(u"cancel"_s), 0);
}

// ---- updates

void TestConversationManager::applyUpdate_data() {
    QTest::addColumn<QString>("updateText");
    QTest::addColumn<int>("updateComponents");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedFirstComponent");

    // A null text in the update stands for "no change", and an empty component list likewise keeps
    // the stored components.
    QTest::newRow("empty text keeps stored") << QString() << 0 << u"stored"_s << u"stored/one"_s;
    QTest::newRow("text replaces") << u"new"_s << 0 << u"new"_s << u"stored/one"_s;
    // One new component replaces both stored ones. The lists are not joined, and no component is
    // matched with another.
    QTest::newRow("components replace all") << QString() << 1 << u"stored"_s << u"update/0"_s;
}

void TestConversationManager::applyUpdate() {
    QFETCH(QString, updateText);
    QFETCH(int, updateComponents);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedFirstComponent);

    Harness h;
    OrivexMessage existing;
    existing.responseId = u"id"_s;
    existing.message = u"stored"_s;
    existing.state = OrivexMessageState::streamingText(3);
    existing.properties = {{u"a"_s, 1}, {u"b"_s, 2}};
    existing.components = {OrivexComponent{QUuid::createUuid(), u"stored/one"_s, {}, {}},
                           OrivexComponent{QUuid::createUuid(), u"stored/two"_s, {}, {}}};
    existing.isWelcomeMessage = true;
    existing.timestamp = 1000;

    OrivexMessage update;
    // The update carries a different id on purpose, so that the merged message can be seen to keep
    // the id of the stored one.
    update.responseId = u"other"_s;
    if (!updateText.isNull())
        update.message = updateText;
    else
        update.message = QString();
    update.state = OrivexMessageState::finished();
    // The two sets share the key b. Merging {a:1, b:2} with {b:3, c:4} gives {a:1, b:3, c:4}: the
    // update wins where both have a key, and the rest is kept.
    update.properties = {{u"b"_s, 3}, {u"c"_s, 4}};
    for (int i = 0; i < updateComponents; ++i)
        update.components.append(OrivexComponent{QUuid::createUuid(), u"update/%1"_s.arg(i), {}, {}});
    update.shouldShowChatStatus = true;
    update.timestamp = 2000;

    const OrivexMessage merged = h.manager->applyUpdate(existing, update);
    QCOMPARE(merged.responseId, u"id"_s);
    QCOMPARE(textOf(merged), expectedText);
    QCOMPARE(merged.components.first().definition, expectedFirstComponent);
    // Without new components the two stored ones remain; otherwise the count is that of the update
    // alone.
    QCOMPARE(merged.components.size(), updateComponents ? updateComponents : 2);
    QCOMPARE(merged.properties, (QVariantMap{{u"a"_s, 1}, {u"b"_s, 3}, {u"c"_s, 4}}));
    // State and chat status come from the update, while id, timestamp and the welcome mark stay as
    // stored. An update thus cannot move a message to another time, 1000 being kept over 2000.
    QCOMPARE(merged.state, OrivexMessageState::finished());
    QCOMPARE(merged.shouldShowChatStatus, true);
    QCOMPARE(merged.timestamp, 1000);
    QCOMPARE(merged.isWelcomeMessage, true);
    QCOMPARE(merged.isUserMessage, false);
    QVERIFY(h.logger->contains(u"Applied update to message id: state="_s, Kestrin::LogLevel::debug));
}

// The guiless main creates a QCoreApplication, so timers and queued events work and no display is
// needed.
QTEST_GUILESS_MAIN(TestConversationManager)
#include "tst_conversationmanager.moc"
