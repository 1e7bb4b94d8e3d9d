// The conversation registry: the shared agent fetch, per-agent managers,
// service-agent configuration, recent conversations and the agent-list
// subscription.

#include "ClientTestKit.h"

#include "data/FollowUpActionsAPI.h"
#include "engine/ConversationManager.h"

#include <QStandardPaths>
#include <QTest>

using namespace ClientTestKit;

namespace {

using InternalFlags = QHash<QString, bool>;

// A conversation service on an in-process provider, with handles on what it asked for and
// reported. Its factory lambda keeps a pointer to this object, so a Registry must stay where it
// was built and not be copied or moved.
struct Registry {
    std::shared_ptr<InProcessServiceProvider> provider = std::make_shared<InProcessServiceProvider>();
    std::shared_ptr<RecordingInstrumentationHandler> instrumentation =
        std::make_shared<RecordingInstrumentationHandler>();
    // Null until the type mapping factory first runs, which making a manager brings about; after
    // that it holds the API from the latest run.
    std::shared_ptr<FollowUpActionsAPI> lastFollowUpActions;
    ConversationServicePtr service;

    // The default member initialisers run before this body, so the provider and the
    // instrumentation handler exist when create() receives them.
    explicit Registry(ConfigurationValues values = {}) {
        service = ConversationService::create(
            credentials(), fullConfiguration(nullptr, instrumentation, values), provider, nullptr,
            [this](std::shared_ptr<TypeMappingAPI>, std::shared_ptr<FollowUpActionsAPI> followUp,
                   OrivexInstrumentationHandlerPtr) -> std::shared_ptr<TypeMapping> {
                lastFollowUpActions = followUp;
                return std::make_shared<FakeTypeMapping>();
            });
    }
};

// A QCoro task starts running when called, so callers can drop the returned task and the fetch
// goes on. The service is taken by value, which keeps it alive across the suspension; results is a
// plain pointer and must outlive the fetch.
QCoro::Task<> collect(ConversationServicePtr service, std::optional<QString> appName,
                      QList<QList<AgentInfo>>* results) {
    // A failed fetch adds an empty list instead of throwing into a task nobody awaits, so the size
    // of results is the number of finished fetches.
    try {
        results->append(co_await service->fetchAvailableAgents(std::move(appName)));
    } catch (...) {
        results->append(QList<AgentInfo>());
    }
}

// Gives the same value for any field; the test cares only which delegate object a service holds.
class TemplatedFields : public OrivexTemplatedFieldDelegate {
public:
    std::optional<QString> valueForTemplatedField(const QString&) override { return u"v"_s; }
};

} // namespace

class TestConversationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and points QStandardPaths at test locations, keeping the
    // user's real files out of it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void concurrentFetchesShareOneRequest();
    void emptyListIsCached();
    void failedFetchIsRetriedAndReported();
    void configuredAgentsNeedNoFetch();
    void defaultAgentId_data();
    void defaultAgentId();
    void oneManagerPerAgentKey();
    void serviceAgentConfiguration_data();
    void serviceAgentConfiguration();
    void recentConversationsUseConfiguredAuthorisation();
    void agentListSubscriptionMissesNothing();
    void quickActionsFlagReachesFollowUpActions_data();
    void quickActionsFlagReachesFollowUpActions();
    void delegatesReachServicesBuiltLater();
};

void TestConversationService::concurrentFetchesShareOneRequest() {
    Registry r;
    // The delay keeps the first request open while the other two callers arrive; without it they
    // might be served from the cache instead of joining the request.
    r.provider->setAgentsDelay(20);
    QList<QList<AgentInfo>> results;
    collect(r.service, u"first"_s, &results);
    collect(r.service, u"second"_s, &results);
    collect(r.service, std::nullopt, &results);
    // Checked before the event loop gets to run, while the request is still open.
    QVERIFY(r.service->isFetchingAgents());
    QVERIFY(spinUntil([&] { return results.size() == 3; }));

    QCOMPARE(r.provider->agentRequests().size(), 1);
    // The shared request carries the name given by the caller that started it; "second" and the
    // absent name never reach the provider.
    QCOMPARE(r.provider->agentRequests().first().appName.value_or(QString()), u"first"_s);
    for (const auto& list : std::as_const(results)) {
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().agentId, u"orivex-agent"_s);
    }
    QVERIFY(!r.service->isFetchingAgents());
    // Reported once for the request, not once for each of the three callers.
    QCOMPARE(r.instrumentation->named(u"FetchAgents"_s).size(), 1);
    QCOMPARE(r.instrumentation->named(u"FetchAgents"_s).first().kind,
             OrivexInstrumentationEvent::Kind::initializeAgents);
}

void TestConversationService::emptyListIsCached() {
    Registry r;
    r.provider->setAgents({});
    QVERIFY(awaitTask(r.service->fetchAvailableAgents(std::nullopt)).isEmpty());
    // An empty list that was fetched counts as cached, so emptiness alone cannot stand for "not
    // fetched yet".
    QVERIFY(r.service->hasCachedAgentInfos());
    // From here a new request would return a non-empty list, so an empty result below can only
    // come from the cache.
    r.provider->setAgents(InProcessServiceProvider::defaultAgents());
    // Another app name does not get past the cache either.
    QVERIFY(awaitTask(r.service->fetchAvailableAgents(u"x"_s)).isEmpty());
    QCOMPARE(r.provider->agentRequests().size(), 1);
}

void TestConversationService::failedFetchIsRetriedAndReported() {
    Registry r;
    // The count of 1 limits the failure to a single call, so the second fetch below succeeds.
    r.provider->failGetAvailableAgents(OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s), 1);
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(r.service->fetchAvailableAgents(std::nullopt)));
    // A failure must leave no cache entry behind, or the retry would return an empty list without
    // asking the provider.
    QVERIFY(!r.service->hasCachedAgentInfos());
    QVERIFY(r.service->agentInfos().isEmpty());

    QCOMPARE(awaitTask(r.service->fetchAvailableAgents(std::nullopt)).size(), 1);
    QCOMPARE(r.provider->agentRequests().size(), 2);
    const auto events = r.instrumentation->named(u"FetchAgents"_s);
    // Both attempts are reported, in order: the failed one with its error, then the successful one
    // without.
    QCOMPARE(events.size(), 2);
    QVERIFY(events.at(0).eventInfo.error);
    QCOMPARE(events.at(0).eventInfo.errorDescription().contains(u"offline"_s), true);
    QVERIFY(!events.at(1).eventInfo.error);
    // Equality is allowed because a quick fetch can start and end at the same clock reading.
    QVERIFY(*events.at(1).eventInfo.endTime >= *events.at(1).eventInfo.startTime);
}

void TestConversationService::configuredAgentsNeedNoFetch() {
    ConfigurationValues values;
    // Agents given in the configuration count as known from creation, so agentInfos() has them
    // before any fetch.
    values.availableAgents = QList<AgentInfo>{AgentInfo({}, u"known"_s, {}, u"Known"_s)};
    Registry r(values);
    QCOMPARE(r.service->agentInfos().size(), 1);
    QCOMPARE(awaitTask(r.service->fetchAvailableAgents(std::nullopt)).first().agentId, u"known"_s);
    QVERIFY(r.provider->agentRequests().isEmpty());
}

void TestConversationService::defaultAgentId_data() {
    QTest::addColumn<QList<AgentInfo>>("agents");
    QTest::addColumn<QString>("expected");
    // Both b and c are flagged; the earlier one in the list wins, and a is passed over although it
    // comes first.
    QTest::newRow("first default wins")
        << QList<AgentInfo>{AgentInfo({}, u"a"_s, {}, {}, false), AgentInfo({}, u"b"_s, {}, {}, true),
                            AgentInfo({}, u"c"_s, {}, {}, true)}
        << u"b"_s;
    // An absent flag counts as false. With no agent flagged, the choice falls back to the first in
    // the list, here a.
    QTest::newRow("absent flag is not default")
        << QList<AgentInfo>{AgentInfo({}, u"a"_s, {}, {}), AgentInfo({}, u"b"_s, {}, {}, false)} << u"a"_s;
    QTest::newRow("empty") << QList<AgentInfo>{} << u"<none>"_s;
}

void TestConversationService::defaultAgentId() {
    QFETCH(QList<AgentInfo>, agents);
    QFETCH(QString, expected);
    QCOMPARE(ConversationService::defaultAgentId(agents).value_or(u"<none>"_s), expected);
}

void TestConversationService::oneManagerPerAgentKey() {
    Registry r;
    const auto first = r.service->conversationManager(u"agent-a"_s, u"s-1"_s);
    // The key is the agent alone, so the second session id is ignored: the manager comes back as
    // first made, still on "s-1".
    const auto again = r.service->conversationManager(u"agent-a"_s, u"s-2"_s);
    QCOMPARE(first.get(), again.get());
    QCOMPARE(first->sessionId().value_or(QString()), u"s-1"_s);

    // Service agents are kept under a "service:" prefix, so the same name can have one manager of
    // each sort without either replacing the other.
    const auto service = r.service->serviceAgentManager(u"agent-a"_s);
    QVERIFY(service.get() != first.get());
    QCOMPARE(service->agentId(), u"agent-a"_s);
    QVERIFY(!service->sessionId());
    QCOMPARE(r.service->existingManager(u"service:agent-a"_s).get(), service.get());
    QCOMPARE(r.service->managerCount(), 2);
    // One provider service for each manager; the repeated request for "agent-a" built none.
    QCOMPARE(r.provider->services().size(), 2);

    // The mode, the event subscription and the instance URL are read from the concrete class, so
    // the cast has to succeed before they are checked.
    const auto concrete = std::dynamic_pointer_cast<ConversationManager>(first);
    QVERIFY(concrete);
    QCOMPARE(concrete->conversationMode(), OrivexAPIMode::AgentAPI);
    QCOMPARE(std::dynamic_pointer_cast<ConversationManager>(service)->conversationMode(),
             OrivexAPIMode::CorvaLinkAPI);
    QVERIFY(concrete->hasEventSubscription());
    QCOMPARE(concrete->instanceURL(), kInstanceURL);
}

void TestConversationService::serviceAgentConfiguration_data() {
    QTest::addColumn<std::optional<QString>>("serviceApiURL");
    QTest::addColumn<bool>("verification");
    QTest::addColumn<std::optional<AuthorizationMethod>>("method");
    QTest::addColumn<QString>("expectedURL");
    QTest::addColumn<AuthorizationMethod>("expectedMethod");

    // With nothing configured, the API URL falls back to the instance URL and the method to
    // unverified.
    QTest::newRow("defaults") << std::optional<QString>() << false << std::optional<AuthorizationMethod>()
                              << kInstanceURL << AuthorizationMethod::unverified();
    // Configured values must arrive unchanged, with nothing replaced by a fallback.
    QTest::newRow("configured") << std::optional<QString>(u"https://api.example.test"_s) << true
                                << std::optional<AuthorizationMethod>(AuthorizationMethod::verified(u"jwt"_s))
                                << u"https://api.example.test"_s << AuthorizationMethod::verified(u"jwt"_s);
}

void TestConversationService::serviceAgentConfiguration() {
    QFETCH(std::optional<QString>, serviceApiURL);
    QFETCH(bool, verification);
    QFETCH(std::optional<AuthorizationMethod>, method);
    QFETCH(QString, expectedURL);
    QFETCH(AuthorizationMethod, expectedMethod);
    ConfigurationValues values;
    values.serviceApiURL = serviceApiURL;
    values.userVerificationRequired = verification;
    values.authorizationMethod = method;
    Registry r(values);
    // The returned manager is not needed; making it is what causes the provider to record the
    // configuration read next.
    r.service->serviceAgentManager(u"Support"_s);
    const ServiceAgentConfig config = r.provider->serviceAgentConfigs().last();
    QCOMPARE(config, ServiceAgentConfig(u"Support"_s, u"00Dxx"_s, expectedURL, verification, expectedMethod));
}

void TestConversationService::recentConversationsUseConfiguredAuthorisation() {
    ConfigurationValues values;
    values.userVerificationRequired = true;
    values.authorizationMethod = AuthorizationMethod::verified(u"identity-token"_s);
    Registry r(values);
    const QList<RecentConversation> recent{RecentConversation{u"s-9"_s, u"Billing"_s, u"Thanks"_s, 1000},
                                           RecentConversation{u"s-8"_s, {}, {}, 900}};
    // Set before the call because the service that answers is built during it.
    r.provider->setServiceConfigurator(
        [&](InProcessOrivexService& service) { service.setRecentConversations(recent); });

    // The limit of 1 cuts the two stored conversations down to the first, "s-9".
    const auto result = awaitTask(r.service->recentConversations(1, u"Support"_s));
    QCOMPARE(result, recent.mid(0, 1));
    const ServiceAgentConfig config = r.provider->serviceAgentConfigs().last();
    QVERIFY(config.userVerificationRequired);
    QCOMPARE(config.authorizationMethod, AuthorizationMethod::verified(u"identity-token"_s));
    // Not kept as a manager.
    QCOMPARE(r.service->managerCount(), 0);

    // Replaces the earlier configurator, so the next call meets a failing service; the error has
    // to reach the caller instead of turning into an empty list.
    r.provider->setServiceConfigurator([](InProcessOrivexService& service) {
        service.failCall(u"recentConversations"_s,
                         OrivexError(OrivexError::Kind::RequestFailed, u"denied"_s));
    });
    QVERIFY_THROWS_EXCEPTION(OrivexError, awaitTask(r.service->recentConversations(5, u"Support"_s)));
}

void TestConversationService::agentListSubscriptionMissesNothing() {
    Registry r;
    // Leaves time to subscribe while the fetch is still under way, the gap in which a list could
    // be missed.
    r.provider->setAgentsDelay(10);
    QObject context;
    QList<QList<AgentInfo>> received;
    const auto receiver = [&](const QList<AgentInfo>& agents) { received.append(agents); };

    // Nothing cached yet: the live subscription delivers the first list only.
    QList<QList<AgentInfo>> results;
    // Started before the subscription on purpose: the subscriber joins a fetch that is already
    // running and must still get its result.
    collect(r.service, std::nullopt, &results);
    const auto pending = r.service->subscribeToFirstAgentList(&context, receiver);
    QVERIFY(pending.agents.isEmpty());
    QVERIFY(pending.pending);
    QVERIFY(spinUntil([&] { return received.size() == 1; }));
    QCOMPARE(received.first().first().agentId, u"orivex-agent"_s);
    // Announces a second list by hand. The count stays at 1 because the subscription ends with its
    // first delivery.
    Q_EMIT r.service->agentInfosAnnounced({AgentInfo({}, u"later"_s, {}, {})});
    QCOMPARE(received.size(), 1);

    // Cached: the list comes back at once and no subscription stays.
    const auto cached = r.service->subscribeToFirstAgentList(&context, receiver);
    QCOMPARE(cached.agents.size(), 1);
    QVERIFY(!cached.pending);
    Q_EMIT r.service->agentInfosAnnounced({AgentInfo({}, u"later"_s, {}, {})});
    QCOMPARE(received.size(), 1);
}

void TestConversationService::quickActionsFlagReachesFollowUpActions_data() {
    QTest::addColumn<InternalFlags>("internal");
    QTest::addColumn<bool>("expected");
    // The feature is on unless the flag is present and false.
    QTest::newRow("absent") << InternalFlags{} << true;
    QTest::newRow("false") << InternalFlags{{u"quickActions"_s, false}} << false;
    QTest::newRow("true") << InternalFlags{{u"quickActions"_s, true}} << true;
}

void TestConversationService::quickActionsFlagReachesFollowUpActions() {
    QFETCH(InternalFlags, internal);
    QFETCH(bool, expected);
    ConfigurationValues values;
    values.internalFlags = internal;
    Registry r(values);
    // Making a manager runs the type mapping factory, which is what fills lastFollowUpActions;
    // before this call it is null.
    r.service->conversationManager(u"a"_s, std::nullopt);
    QVERIFY(r.lastFollowUpActions);
    QCOMPARE(r.lastFollowUpActions->navAndQuickActionsEnabled(), expected);
    // The mock responses are there whatever the flag says; the flag only changes the enabled
    // state.
    QVERIFY(!r.lastFollowUpActions->mockResponses().isEmpty());
}

void TestConversationService::delegatesReachServicesBuiltLater() {
    Registry r;
    r.service->conversationManager(u"before"_s, std::nullopt);
    // The services hand the delegate out as a weak pointer, so this local shared pointer keeps it
    // alive until the checks below.
    const auto delegate = std::make_shared<TemplatedFields>();
    r.service->setTemplatedFieldDelegate(delegate);
    r.service->conversationManager(u"after"_s, std::nullopt);
    // Services are listed in the order they were built. The first was made before the delegate was
    // set and does not receive it afterwards; only the later one has it.
    QVERIFY(!r.provider->services().at(0)->templatedFieldDelegate().lock());
    QCOMPARE(r.provider->services().at(1)->templatedFieldDelegate().lock().get(), delegate.get());
}

QTEST_GUILESS_MAIN(TestConversationService)
#include "tst_conversationservice.moc"
