// The client: the three modes end to end, its conversation table, lookups,
// starting from another thread, recent conversations, delegates and the
// instrumentation a host receives.

#include "ClientTestKit.h"

#include "data/DefaultDataProvider.h"
#include "data/OrivexNetworkImpl.h"
#include "engine/ConversationManager.h"

#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace ClientTestKit;

namespace {

// A client in one of the three modes on an in-process provider given as a
// host would give its own; only the type mapper is replaced.
struct ModeClient {
    // The test keeps its own reference here, so it can later ask for the last service or the
    // recorded agent configurations while the client uses the same object.
    std::shared_ptr<InProcessServiceProvider> provider;
    std::unique_ptr<OrivexClient> client;

    // A new provider is made for each client unless the caller passes one, so what one test
    // records never shows up in another. instrumentationCarriesBotContext passes its own because
    // its provider needs an instrumentation adapter.
    explicit ModeClient(OrivexMode mode, std::shared_ptr<InProcessServiceProvider> serviceProvider =
                                             std::make_shared<InProcessServiceProvider>())
        : provider(std::move(serviceProvider)) {
        OrivexClient::Options options;
        // This reads the member and not the parameter, which was moved from in the initializer
        // list and is null by now. The pointer is copied, since the options are moved into the
        // client below and provider must stay set.
        options.serviceProvider = provider;
        options.typeMapperFactory = echoMapperFactory();
        client = std::make_unique<OrivexClient>(credentials(), std::move(mode), nullptr, nullptr,
                                                std::move(options));
    }
    // Lets a test write client->x() for the client and client.provider for the provider. The
    // operator is const but returns a plain pointer, so a const ModeClient can still start
    // conversations.
    OrivexClient* operator->() const { return client.get(); }
};

// A client without a host-given provider: the registry builds the platform's
// own provider.
std::unique_ptr<OrivexClient> clientWithoutProvider(OrivexMode mode) {
    OrivexClient::Options options;
    // serviceProvider is left unset on purpose: that is the condition under which the platform's
    // own provider gets built.
    options.typeMapperFactory = echoMapperFactory();
    return std::make_unique<OrivexClient>(credentials(), std::move(mode), nullptr, nullptr,
                                          std::move(options));
}

// Answers every field name with the same text. delegatesMirrorToRegistry compares only the address
// of this object, so the answer itself is not checked.
class HiddenFields : public OrivexHiddenPreChatFieldDelegate {
public:
    std::optional<QString> valueForHiddenPreChatField(const QString&) override { return u"h"_s; }
};

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, init and the slot ending in
// _data, which supplies rows to the test of the same name. Every test builds its own client or
// bridge; what they share is the process-wide state that init resets.
class TestClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and points QStandardPaths at test locations, so that nothing
    // is read from or written to the user's real settings and data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before every test and every data row. The debug settings and the bot context outlive a
    // client, so without the reset the agent set in instrumentationCarriesBotContext would still
    // be set for the tests after it.
    void init() {
        OrivexDebugSettingsModel::current().resetToDefaults();
        resetBotContextForTesting();
    }

    void employeeModeEndToEnd();
    void serviceModeEndToEnd();
    void fullModeKeepsConfigurationAndFillsViewProvider();
    void withoutProviderSessionsFailClearly_data();
    void withoutProviderSessionsFailClearly();
    void withoutProviderAgentFetchFails();
    void prefetchFillsAgentCache();
    void newestConversationWinsLookup();
    void registeredConversationOnlyForOwnConversations();
    void startFromAnotherThread();
    void recentConversationsPassThrough();
    void delegatesMirrorToRegistry();
    void instrumentationCarriesBotContext();
    void voiceBridgeDeliversOnItsThread();
    void voiceBridgeReleasedLastOnAnotherThreadGoesOnItsOwn();
};

void TestClient::employeeModeEndToEnd() {
    const ModeClient client(OrivexMode::employeeAgent({employee(), kInstanceURL}));
    const OrivexConfiguration& configuration = client->orivexConfiguration();
    QCOMPARE(configuration.user.userId, u"005xx"_s);
    QVERIFY(std::dynamic_pointer_cast<DefaultDataProvider>(configuration.dataProvider));
    // Compares addresses: the view provider has to hand out the configuration's own data provider
    // and not a second one built the same way.
    QCOMPARE(client->viewProvider().dataProvider.get(), configuration.dataProvider.get());

    // Without an agent id the default agent of the provider is used.
    const auto conversation =
        qSharedPointerDynamicCast<OrivexConversation>(client->startOrivexConversation());
    // The session has to be up before text is sent; waitForState keeps events running until the
    // state is reached or gives up and fails the test.
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QCOMPARE(conversation->agentId().value_or(QString()), u"orivex-agent"_s);
    conversation->sendText(u"hi"_s);
    // Two messages are the user's text and the agent's reply. Both can exist before the turn is
    // over, so the texts are compared only after the idle wait that follows.
    QVERIFY(spinUntil([&] { return conversation->messageCount() == 2; }));
    QVERIFY(waitUntilIdle(conversation, client.provider->lastService()));
    QCOMPARE(texts(conversation->messages()), (QStringList{u"user:hi"_s, u"agent:You said: hi"_s}));
}

void TestClient::serviceModeEndToEnd() {
    ServiceAgentConfiguration service;
    service.esDeveloperName = u"Support"_s;
    service.organizationId = u"00Dservice"_s;
    // The added path makes this address differ from the bare instance address, so the check on the
    // provider's recorded configuration below shows that the service's own address got there.
    service.serviceApiURL = kInstanceURL + u"/service"_s;
    service.serviceUISettings.downloadTranscript = true;
    service.userVerificationRequired = false;
    const ModeClient client(OrivexMode::serviceAgent(service));
    // This mode is given no user, so the organization id can only have come from the service
    // configuration.
    QCOMPARE(client->orivexConfiguration().user.org.id, u"00Dservice"_s);

    // The dynamic cast shares ownership with the returned pointer and gives access to the session,
    // push and transcript calls used below.
    const auto conversation = qSharedPointerDynamicCast<OrivexConversation>(
        client->startOrivexConversationForESDeveloperName(u"Support"_s));
    QCOMPARE(conversation->agentName(), u"Support"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // The id is checked for presence first, because two empty optionals would also compare equal
    // on the next line.
    QVERIFY(conversation->sessionId());
    QCOMPARE(conversation->orivexSessionId(), conversation->sessionId());
    const auto provider = client.provider;
    // last() needs a non-empty list. The wait for the active state above makes sure that the
    // provider has been handed a configuration by now.
    QCOMPARE(provider->serviceAgentConfigs().last().serviceApiURL, kInstanceURL + u"/service"_s);
    QCOMPARE(provider->serviceAgentConfigs().last().organizationId, u"00Dservice"_s);

    // The task covers the sending; the reply can still be on its way when it ends, hence the idle
    // wait before the texts are compared.
    awaitTask(conversation->sendUtterance(u"help"_s, std::nullopt));
    QVERIFY(waitUntilIdle(conversation, provider->lastService()));
    QCOMPARE(texts(conversation->messages()), (QStringList{u"user:help"_s, u"agent:You said: help"_s}));

    awaitTask(conversation->registerForPushNotifications(u"apns-token"_s));
    QCOMPARE(provider->lastService()->pushTokens(), QStringList{u"apns-token"_s});
    const TranscriptResponse transcript = awaitTask(conversation->downloadTranscript());
    QVERIFY(!transcript.data.isEmpty());

    awaitTask(conversation->endConversation());
    QVERIFY(conversation->hasEnded());
    // Closing comes after ending and must leave the state at Ended, so a host may call both in
    // this order.
    awaitTask(conversation->closeConversation());
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Ended);
}

void TestClient::fullModeKeepsConfigurationAndFillsViewProvider() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    OrivexConfiguration configuration = fullConfiguration(logger, handler);
    // A recording navigation is set by hand, so that its address can be recognized in the view
    // provider below.
    configuration.kestrinNavigation = navigation;
    const auto client = clientWithoutProvider(OrivexMode::fullConfig(configuration));

    // The checks from here on compare addresses, not contents: a full configuration must be passed
    // through with the very objects the host put in.
    QCOMPARE(client->orivexConfiguration().kestrinLogger.get(), logger.get());
    QCOMPARE(client->orivexConfiguration().kestrinNetwork.get(), configuration.kestrinNetwork.get());
    const OrivexViewProvider& views = client->viewProvider();
    // No host view provider was given, so this stays empty while the other entries are filled from
    // the configuration.
    QVERIFY(!views.hostViewProvider);
    QCOMPARE(views.instrumentationHandler.get(), handler.get());
    QCOMPARE(views.navigation.get(), navigation.get());
    QCOMPARE(views.logger.get(), logger.get());
    QVERIFY(views.featureFlagSettings);
    QVERIFY(client->voiceDelegate());
    // The platform's own provider, built from the configuration with the
    // registry's instrumentation adapter and the client's voice bridge.
    const auto provider = std::dynamic_pointer_cast<OrivexServiceProvider>(
        client->conversationService()->oriVexServiceProvider());
    QVERIFY(provider);
    // Checked on its own first, since two null pointers would pass the comparison that follows.
    QVERIFY(client->conversationService()->serviceInstrumentation());
    QCOMPARE(provider->instrumentationHandler().get(),
             client->conversationService()->serviceInstrumentation().get());
    QCOMPARE(provider->voiceDelegate().get(), client->voiceDelegate().get());
    QCOMPARE(provider->network().get(), configuration.kestrinNetwork.get());
    QCOMPARE(provider->logger().get(), logger.get());
    QCOMPARE(provider->orgId(), configuration.user.org.id);
}

// failedCall names the provider call at which the start should break off. An employee start
// without an agent id must first look up the default agent and so fails at getAvailableAgents; a
// service start already has its developer name and gets as far as startSession.
void TestClient::withoutProviderSessionsFailClearly_data() {
    QTest::addColumn<bool>("serviceAgent");
    QTest::addColumn<QString>("failedCall");
    QTest::newRow("employee agent") << false << u"getAvailableAgents"_s;
    QTest::newRow("service agent") << true << u"startSession"_s;
}

// No host-given provider: nothing answers in the agent's place. The session
// start fails with the provider's error, the conversation reports the error
// state and a sent utterance gets no answer.
void TestClient::withoutProviderSessionsFailClearly() {
    QFETCH(bool, serviceAgent);
    QFETCH(QString, failedCall);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    // Both rows use the same full configuration; only the start method called below decides which
    // kind of conversation is made.
    const auto client = clientWithoutProvider(OrivexMode::fullConfig(fullConfiguration(logger, nullptr)));
    const auto conversation = qSharedPointerDynamicCast<OrivexConversation>(
        serviceAgent ? client->startOrivexConversationForESDeveloperName(u"Support"_s)
                     : client->startOrivexConversation());
    QVERIFY(waitForState(conversation, OrivexConversationState::Error));
    QVERIFY(!conversation->sessionId());
    const QString reason = OrivexServiceProvider::unavailableError().message();
    // The log line is the call's name, a colon and the provider's message, so the employee row
    // looks for "getAvailableAgents: " followed by the reason. A second entry, checked next,
    // reports the failed session itself.
    QVERIFY(logger->contains(failedCall + u": "_s + reason, Kestrin::LogLevel::error));
    QVERIFY(logger->contains(u"Error creating session"_s, Kestrin::LogLevel::error));

    conversation->sendText(u"anyone there?"_s);
    // A missing answer has no event to wait for, so events are run for a fixed 50 ms to give a
    // wrong reply time to arrive.
    QTest::qWait(50);
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Error);
    // Only texts with the agent prefix are refused. The user's own message may be in the list, and
    // an empty list passes too.
    for (const QString& text : texts(conversation->messages()))
        QVERIFY2(!text.startsWith(u"agent:"_s), qPrintable(text));
}

void TestClient::withoutProviderAgentFetchFails() {
    const auto client = clientWithoutProvider(OrivexMode::fullConfig(fullConfiguration(nullptr, nullptr)));
    try {
        // The provider's error reaches the caller as an exception thrown out of awaitTask. QFAIL
        // is reached only when the task ends normally, and an exception of another type is not
        // caught here, so it fails the test as well.
        awaitTask(client->conversationService()->fetchAvailableAgents(std::nullopt));
        QFAIL("the agent fetch answered without an agent service");
    } catch (const OrivexError& error) {
        QCOMPARE(error.kind(), OrivexError::Kind::NotConnected);
        QCOMPARE(error.localizedDescription(), OrivexServiceProvider::unavailableError().message());
        // The message has to name the option that a host must set, so that the error tells its
        // reader what to do.
        QVERIFY(error.localizedDescription().contains(u"serviceProvider"_s));
    }
    // A failed fetch must not leave an empty result behind that counts as cached.
    QVERIFY(!client->conversationService()->hasCachedAgentInfos());
}

void TestClient::prefetchFillsAgentCache() {
    ClientHarness h;
    // The test never asks for agents itself: building the harness is enough to set off the fetch,
    // and the spin waits until its result is stored.
    QVERIFY(spinUntil([&] { return h.client->conversationService()->hasCachedAgentInfos(); }));
    // Exactly one request, without an app name, and one FetchAgents event: the prefetch must not
    // be repeated or reported twice.
    QCOMPARE(h.provider->agentRequests().size(), 1);
    QVERIFY(!h.provider->agentRequests().first().appName);
    QCOMPARE(h.instrumentation->named(u"FetchAgents"_s).size(), 1);
}

void TestClient::newestConversationWinsLookup() {
    ClientHarness h;
    QList<QSharedPointer<OrivexConversation>> started;
    // Six conversations with one agent make "the newest" distinct from "the first" and from a
    // chance hit in an unordered table.
    for (int i = 0; i < 6; ++i)
        started.append(h.start(u"orivex-agent"_s));
    const auto other = h.start(u"other-agent"_s);
    // The service conversation is started last and under the same name as the agent. It must not
    // be found by the agent lookup, which still has to return the sixth employee conversation.
    const auto service = h.startService(u"orivex-agent"_s);
    // Six for orivex-agent, one for other-agent and one service conversation make eight.
    QCOMPARE(h.client->conversationCount(), 8);
    // The casts to the base type give QCOMPARE the same pointer type on both sides.
    QCOMPARE(h.client->getExistingOrivexConversation(u"orivex-agent"_s).get(),
             static_cast<AgentConversation*>(started.last().get()));
    QVERIFY(!h.client->getExistingOrivexConversation(u"nobody"_s));

    for (const auto& conversation : std::as_const(started))
        QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QVERIFY(waitForState(other, OrivexConversationState::Active));
    // All share the agent's one manager and session; the newest holds its callbacks.
    const QString session = started.first()->sessionId().value_or(QString());
    QCOMPARE(started.last()->conversationManager().get(), started.first()->conversationManager().get());
    // All six share this session id, so giving it does not narrow the choice and the newest still
    // wins. An unknown session finds nothing even though the agent id matches.
    QCOMPARE(h.client->getExistingOrivexConversation(u"orivex-agent"_s, session).get(),
             static_cast<AgentConversation*>(started.last().get()));
    QVERIFY(!h.client->getExistingOrivexConversation(u"orivex-agent"_s, u"no-such-session"_s));
    QCOMPARE(h.client->getExistingOrivexConversation(u"other-agent"_s).get(),
             static_cast<AgentConversation*>(other.get()));
    QVERIFY(waitForState(service, OrivexConversationState::Active));

    // The reply goes to the holder of the manager's callbacks. The newest conversation therefore
    // gets two messages, the text and its answer, while the first stays at zero.
    awaitTask(started.last()->sendUtterance(u"ping"_s, std::nullopt));
    QVERIFY(spinUntil([&] { return started.last()->messageCount() == 2; }));
    QCOMPARE(started.first()->messageCount(), 0);
}

// Each client keeps its own conversation table. A conversation of the second client must not be
// found in the first one, either by object or by id, and must not appear in its list.
void TestClient::registeredConversationOnlyForOwnConversations() {
    ClientHarness first;
    ClientHarness second;
    const auto mine = first.start();
    const auto theirs = second.start();
    QCOMPARE(first.client->registeredConversation(*mine).get(), mine.get());
    QVERIFY(!first.client->registeredConversation(*theirs));
    QVERIFY(!first.client->registeredConversation(theirs->conversationId()));
    QCOMPARE(first.client->conversations(), QList<QSharedPointer<OrivexConversation>>{mine});
}

void TestClient::startFromAnotherThread() {
    ClientHarness h;
    QSharedPointer<AgentConversation> started;
    // The lambda writes started on the worker thread; this thread reads it only after the worker
    // has finished, so the two never touch it at the same time.
    QThread* worker =
        QThread::create([&] { started = h.client->startOrivexConversation(u"orivex-agent"_s); });
    worker->start();
    // Spinning keeps this thread's events running, so work handed over to the client's thread can
    // be done. A blocking wait here would hold up such work and with it the worker.
    QVERIFY(spinUntil([&] { return worker->isFinished(); }));
    delete worker;
    QVERIFY(started);
    // The conversation must belong to the client's thread and not to the worker, whose event
    // handling ends with it.
    QCOMPARE(started->thread(), h.client->thread());
    const auto conversation = qSharedPointerDynamicCast<OrivexConversation>(started);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    conversation->sendText(u"from afar"_s);
    QVERIFY(spinUntil([&] { return conversation->messageCount() == 2; }));
}

void TestClient::recentConversationsPassThrough() {
    ClientHarness h;
    const QList<RecentConversation> recent{RecentConversation{u"s-1"_s, u"Order"_s, {}, 5}};
    // The configurator is set before the call, so that the service which answers it already has
    // the list.
    h.provider->setServiceConfigurator(
        [&](InProcessOrivexService& service) { service.setRecentConversations(recent); });
    QCOMPARE(awaitTask(h.client->recentConversations(10, u"Support"_s)), recent);
    // Reading the recent conversations must not add entries to the client's own table.
    QCOMPARE(h.client->conversationCount(), 0);
}

void TestClient::delegatesMirrorToRegistry() {
    ClientHarness h;
    // Held in a local for the whole test, because the getters below return weak pointers that
    // would lock to null once the last owner is gone.
    const auto hidden = std::make_shared<HiddenFields>();
    h.client->setHiddenPreChatFieldDelegate(hidden);
    QCOMPARE(h.client->hiddenPreChatFieldDelegate().lock().get(), hidden.get());
    QCOMPARE(h.client->conversationService()->hiddenPreChatFieldDelegate().lock().get(), hidden.get());
    const auto conversation = h.startService(u"Support"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // The delegate was set before the start, so the service made for this session must have it
    // too: client, registry and service all refer to one object.
    QCOMPARE(h.service()->hiddenPreChatFieldDelegate().lock().get(), hidden.get());
}

void TestClient::instrumentationCarriesBotContext() {
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    // The service reports to the kit's adapter, as the platform's provider
    // is given it by the registry.
    const ModeClient client(
        OrivexMode::fullConfig(fullConfiguration(nullptr, handler)),
        std::make_shared<InProcessServiceProvider>(std::make_shared<OrivexServiceInstrumentation>(handler)));
    const auto conversation =
        qSharedPointerDynamicCast<OrivexConversation>(client->startOrivexConversation(u"orivex-agent"_s));
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // Sets the process-wide bot context that the response event is expected to carry; it has to be
    // in place before the utterance is sent.
    setCurrentAgent(u"orivex-agent"_s, u"employee"_s);

    awaitTask(conversation->sendUtterance(u"time me"_s, std::nullopt));
    QVERIFY(waitUntilIdle(conversation, client.provider->lastService()));
    // The event may be recorded a little after the conversation goes idle, so the test waits for
    // it before calling last().
    QVERIFY(spinUntil([&] { return !handler->named(u"PlannerBotResponse"_s).isEmpty(); }));
    const OrivexInstrumentationEvent response = handler->named(u"PlannerBotResponse"_s).last();
    QCOMPARE(response.eventInfo.properties.value(u"botsSessionId"_s).toString(),
             conversation->sessionId().value_or(QString()));
    QCOMPARE(response.eventInfo.properties.value(u"botsId"_s).toString(), u"orivex-agent"_s);
    QCOMPARE(response.eventInfo.properties.value(u"agentType"_s).toString(), u"employee"_s);
    // One utterance must give exactly one perceived-time event.
    QCOMPARE(handler->named(u"PerceivedPlannerBotResponseTime"_s).size(), 1);
}

void TestClient::voiceBridgeDeliversOnItsThread() {
    OrivexVoice bridge;
    QList<QThread*> threads;
    QList<float> levels;
    // The bridge is also the receiver, so Qt runs the lambda on the bridge's thread, queueing the
    // call when the signal comes from another thread. Both lambdas therefore append to the lists
    // on one thread only.
    QObject::connect(&bridge, &OrivexVoice::connected, &bridge,
                     [&] { threads.append(QThread::currentThread()); });
    QObject::connect(&bridge, &OrivexVoice::speakingLevelChanged, &bridge, [&](float level) {
        threads.append(QThread::currentThread());
        levels.append(level);
    });
    QThread* worker = QThread::create([&] {
        bridge.voiceConnected();
        bridge.isSpeaking(0.5f);
    });
    worker->start();
    // One entry comes from connected and one from speakingLevelChanged. Events must run here for
    // the queued calls to be delivered.
    QVERIFY(spinUntil([&] { return threads.size() == 2; }));
    // Both signals can arrive before the worker has fully ended, and deleting a QThread that is
    // still running aborts the program.
    worker->wait();
    delete worker;
    QCOMPARE(threads, (QList<QThread*>{bridge.thread(), bridge.thread()}));
    QCOMPARE(levels, QList<float>{0.5f});
}

void TestClient::voiceBridgeReleasedLastOnAnotherThreadGoesOnItsOwn() {
    // The service lets go of the bridge last, on its own thread, right after
    // a callback: the bridge is deleted on the event-loop thread, after the
    // callback's signal was delivered.
    QSharedPointer<OrivexVoice> bridge = OrivexVoice::create();
    std::shared_ptr<OrivexService::OrivexVoiceDelegate> handle = OrivexVoice::serviceHandle(bridge);
    // A QPointer does not keep the bridge alive and turns null when it is deleted, which lets the
    // test observe the moment of deletion.
    const QPointer<OrivexVoice> watched = bridge.get();
    int connected = 0;
    QObject::connect(bridge.get(), &OrivexVoice::connected, bridge.get(), [&] { ++connected; });
    bridge.reset();
    // The handle is moved into the lambda, so after the reset above the worker holds the last
    // reference. The lambda is mutable because it resets that captured handle.
    QThread* worker = QThread::create([handle = std::move(handle)]() mutable {
        handle->voiceConnected();
        handle.reset();
    });
    worker->start();
    // A blocking wait is wanted here: no events run on this thread meanwhile, so the next check
    // sees the bridge still alive with its signal and deletion pending.
    worker->wait();
    delete worker;
    QVERIFY(watched);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(connected, 1);
    // Deferred deletions are asked for by type because no event loop is running here to carry them
    // out. The signal was counted before this, which fixes the order.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched);
}

// Builds a main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
