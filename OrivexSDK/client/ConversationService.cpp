/*
 * Hands out agent lists and conversation managers so that callers share one fetch and one manager
 * per key. A fetch passes from fetchAvailableAgents() to the detached runAgentFetch(), which fills
 * the cache, announces the list and then settles the future the callers await. Manager lookups go
 * through a table and, on a miss, through buildManager(), which wires a new manager to its service
 * and helpers. Separate locks guard the agent state, the manager table and the delegates; building
 * a manager takes the delegates lock while the table lock is held, so the opposite nesting must
 * not be introduced.
 */
#include "client/ConversationService.h"

#include "core/OrivexMessageStore.h"
#include "core/QmlOwnership.h"
#include "core/SharedQObject.h"
#include "core/SimulatedOrivexService.h"
#include "data/FollowUpActionsAPI.h"
#include "data/RecommendedUtterancesAPI.h"
#include "engine/ConversationManager.h"
#include "engine/ConversationManagerStores.h"
#include "typemapping/TypeMappingAPI.h"

#include <QCoro/QCoroFuture>
#include <QMutexLocker>
#include <QPromise>
#include <QUrl>

namespace Orivex {

using OrivexService::AgentInfo;

// The number in each text is the enumerator's position, which code() also returns:
// NoAgentsConfigured is 0 and missingRequiredApi is 1. Reordering the enum would make the two
// disagree.
QString ConversationServiceException::localizedDescription() const {
    switch (m_error) {
    case ConversationServiceError::NoAgentsConfigured:
        return QStringLiteral(
            "The operation couldn't be completed. (Orivex.ConversationServiceError error 0.)");
    case ConversationServiceError::missingRequiredApi:
        return QStringLiteral(
            "The operation couldn't be completed. (Orivex.ConversationServiceError error 1.)");
    }
    return {};
}

// One agent fetch under way. Every caller that arrives while it runs awaits
// the same future; the result (or error) is set exactly once.
struct ConversationService::AgentFetch {
    QPromise<QList<AgentInfo>> promise;
    // Initialised from promise, so it must stay declared after it.
    QFuture<QList<AgentInfo>> future = promise.future();
};

QSharedPointer<ConversationService> ConversationService::create(
    OrivexService::CredentialProviderPtr credentialProvider, OrivexConfiguration configuration,
    OrivexService::OrivexServiceProvidingPtr serviceProvider,
    std::shared_ptr<OrivexService::OrivexVoiceDelegate> voiceDelegate, TypeMapperFactory typeMapperFactory) {
    // The constructor is private, which makes this the way to obtain a registry.
    // fetchAvailableAgents() and recentConversations() call sharedFromThis(), which needs an
    // object already held by a QSharedPointer.
    return shareQObject(new ConversationService(std::move(credentialProvider), std::move(configuration),
                                                std::move(serviceProvider), std::move(voiceDelegate),
                                                std::move(typeMapperFactory)));
}

// The initialisers read m_configuration, not the moved-from parameter, and rely on it being the
// first member declared. A configured agent list goes straight into the cache, so
// fetchAvailableAgents() then returns it without asking the provider, even if it is empty.
ConversationService::ConversationService(OrivexService::CredentialProviderPtr credentialProvider,
                                         OrivexConfiguration configuration,
                                         OrivexService::OrivexServiceProvidingPtr serviceProvider,
                                         std::shared_ptr<OrivexService::OrivexVoiceDelegate> voiceDelegate,
                                         TypeMapperFactory typeMapperFactory)
    : m_configuration(std::move(configuration))
    , m_credentialProvider(std::move(credentialProvider))
    , m_instrumentationHandler(m_configuration.instrumentationHandler)
    , m_typeMapperFactory(typeMapperFactory ? std::move(typeMapperFactory) : defaultTypeMapperFactory())
    , m_agentInfos(m_configuration.availableAgents) {
    keepCppOwnership(this);
    if (serviceProvider) {
        // voiceDelegate is not used on this path; it only reaches a provider built here.
        m_provider = std::move(serviceProvider);
    } else {
        m_serviceInstrumentation = std::make_shared<OrivexServiceInstrumentation>(m_instrumentationHandler);
        m_provider = std::make_shared<OrivexService::OrivexServiceProvider>(
            m_configuration.kestrinNetwork, m_credentialProvider, m_configuration.user.org.id,
            m_configuration.orivexConnectionInfo, m_serviceInstrumentation, m_configuration.kestrinLogger,
            std::move(voiceDelegate));
    }
    // Announced for completeness: nobody can have subscribed yet.
    if (m_configuration.availableAgents)
        Q_EMIT agentInfosAnnounced(*m_configuration.availableAgents);
}

ConversationService::~ConversationService() = default;

// ---- delegates

std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate>
ConversationService::templatedFieldDelegate() const {
    // Returns a copy made under the lock, because a weak_ptr may not be read while another thread
    // assigns it. The registry does not keep the delegate alive.
    QMutexLocker lock(&m_delegatesLock);
    return m_templatedFieldDelegate;
}

void ConversationService::setTemplatedFieldDelegate(
    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> delegate) {
    QMutexLocker lock(&m_delegatesLock);
    m_templatedFieldDelegate = std::move(delegate);
}

std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate>
ConversationService::hiddenPreChatFieldDelegate() const {
    QMutexLocker lock(&m_delegatesLock);
    return m_hiddenPreChatFieldDelegate;
}

void ConversationService::setHiddenPreChatFieldDelegate(
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> delegate) {
    QMutexLocker lock(&m_delegatesLock);
    m_hiddenPreChatFieldDelegate = std::move(delegate);
}

// ---- agents

QCoro::Task<QList<AgentInfo>> ConversationService::fetchAvailableAgents(std::optional<QString> appName) {
    std::shared_ptr<AgentFetch> fetch;
    bool start = false;
    {
        // Checking the cache, joining a running fetch and registering a new one happen under one
        // lock, so two simultaneous callers cannot both start a fetch.
        QMutexLocker lock(&m_agentsLock);
        if (m_agentInfos)
            co_return QList<AgentInfo>(*m_agentInfos); // a copy: QCoro moves from lvalues
        if (!m_fetch) {
            m_fetch = std::make_shared<AgentFetch>();
            // Started while the lock is held, so a caller that picks up m_fetch finds a future
            // that is already running.
            m_fetch->promise.start();
            start = true;
        }
        fetch = m_fetch;
    }
    // Called after the lock is released: a QCoro task runs at once up to its first suspension, and
    // runAgentFetch() takes m_agentsLock itself, which is not recursive. The returned task is
    // dropped; the coroutine carries on by itself, with its shared pointers keeping the registry
    // and the fetch record alive.
    if (start)
        runAgentFetch(sharedFromThis(), fetch, std::move(appName));
    // A copy of the shared future: a caller that stops waiting leaves the
    // fetch and the other callers alone.
    QFuture<QList<AgentInfo>> future = fetch->future;
    co_return co_await future;
}

QCoro::Task<> ConversationService::runAgentFetch(QSharedPointer<ConversationService> self,
                                                 std::shared_ptr<AgentFetch> fetch,
                                                 std::optional<QString> appName) {
    const double startTime = instrumentationNow();
    std::exception_ptr failure;
    QList<AgentInfo> agents;
    // Nobody awaits this coroutine, so an escaping exception would reach no caller and would leave
    // m_fetch set with an unfinished promise, on which present and later callers would wait
    // forever. The error is therefore captured and delivered through the promise below.
    try {
        agents = co_await self->m_provider->getAvailableAgents(std::nullopt, std::move(appName));
    } catch (...) {
        failure = std::current_exception();
    }
    // Guarded separately for the same reason: a failure while reporting is logged and must not
    // stop the promise from being settled.
    try {
        self->reportFetchAgents(failure, startTime);
    } catch (...) {
        Kestrin::log(self->m_configuration.kestrinLogger, Kestrin::LogLevel::error,
                     QStringLiteral("Reporting the agent fetch failed: ") +
                         Kestrin::describeException(std::current_exception()),
                     lcOrivexClient());
    }
    {
        // The cache is filled and the running fetch cleared in one locked step. Otherwise a caller
        // arriving in between could find neither and start a second fetch. After a failure both
        // are empty, which is what lets the next call try again.
        QMutexLocker lock(&self->m_agentsLock);
        if (!failure)
            self->m_agentInfos = agents;
        if (self->m_fetch == fetch)
            self->m_fetch.reset();
    }
    // Runs outside the lock, because a receiver of the announcement may call agentInfos(), which
    // takes the same lock.
    if (failure) {
        fetch->promise.setException(failure);
    } else {
        // Stored before it is announced, so an announcement's receiver that
        // reads the cache finds the same list.
        Q_EMIT self->agentInfosAnnounced(agents);
        fetch->promise.addResult(agents);
    }
    fetch->promise.finish();
}

void ConversationService::reportFetchAgents(std::exception_ptr error, double startTime) const {
    // A null error stands for a successful fetch; the event is dispatched for both outcomes.
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::initializeAgents(EventInfo::endingNow(
                                     QStringLiteral("FetchAgents"), startTime, std::move(error))));
}

QList<AgentInfo> ConversationService::agentInfos() const {
    QMutexLocker lock(&m_agentsLock);
    // An empty result means either that nothing is cached or that the cached list is empty;
    // hasCachedAgentInfos() tells the two apart.
    return m_agentInfos.value_or(QList<AgentInfo>());
}

bool ConversationService::hasCachedAgentInfos() const {
    QMutexLocker lock(&m_agentsLock);
    return m_agentInfos.has_value();
}

bool ConversationService::isFetchingAgents() const {
    QMutexLocker lock(&m_agentsLock);
    return m_fetch != nullptr;
}

ConversationService::AgentListSubscription
ConversationService::subscribeToFirstAgentList(QObject* context,
                                               std::function<void(const QList<AgentInfo>&)> receiver) {
    AgentListSubscription subscription;
    // Shared with the lambda because the handle exists only once connect() has returned, yet the
    // lambda needs it to disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ConversationService::agentInfosAnnounced, context,
                          [connection, receiver = std::move(receiver)](const QList<AgentInfo>& agents) {
                              // First list only.
                              QObject::disconnect(*connection);
                              receiver(agents);
                          });
    subscription.agents = agentInfos();
    if (subscription.agents.isEmpty())
        subscription.pending = *connection;
    else
        QObject::disconnect(*connection);
    return subscription;
}

std::optional<QString> ConversationService::defaultAgentId(const QList<AgentInfo>& agents) {
    // An unset isDefault counts as false. With A unset and both B and C marked, the result is B;
    // with none marked it is A.
    for (const AgentInfo& agent : agents) {
        if (agent.isDefault.value_or(false))
            return agent.agentId;
    }
    if (agents.isEmpty())
        return std::nullopt;
    return agents.first().agentId;
}

// ---- managers

QString ConversationService::serviceAgentKey(const QString& esDeveloperName) {
    // The prefix keeps the two kinds of key apart in the one table: an employee agent with id
    // "abc" and a deployment named "abc" get different managers.
    return QStringLiteral("service:") + esDeveloperName;
}

std::shared_ptr<ConversationManaging>
ConversationService::conversationManager(const QString& agentId, const std::optional<QString>& sessionId) {
    // Held through the build, so two threads asking for the same agent cannot each create a
    // manager. The type mapper factory therefore runs under this lock and must not call back into
    // methods that take it, such as existingManager() or managerCount().
    QMutexLocker lock(&m_managersLock);
    if (const auto found = m_conversations.constFind(agentId); found != m_conversations.constEnd())
        return *found;
    auto manager = makeConversationManager(agentId, sessionId);
    m_conversations.insert(agentId, manager);
    return manager;
}

std::shared_ptr<ConversationManaging>
ConversationService::serviceAgentManager(const QString& esDeveloperName) {
    const QString key = serviceAgentKey(esDeveloperName);
    QMutexLocker lock(&m_managersLock);
    if (const auto found = m_conversations.constFind(key); found != m_conversations.constEnd())
        return *found;
    auto manager = makeServiceAgentManager(esDeveloperName);
    m_conversations.insert(key, manager);
    return manager;
}

std::shared_ptr<ConversationManaging> ConversationService::existingManager(const QString& key) const {
    QMutexLocker lock(&m_managersLock);
    // A missing key yields a null pointer and adds no entry to the table.
    return m_conversations.value(key);
}

qsizetype ConversationService::managerCount() const {
    QMutexLocker lock(&m_managersLock);
    return m_conversations.size();
}

OrivexService::ServiceAgentConfig
ConversationService::serviceAgentConfig(const QString& esDeveloperName) const {
    // Without a service API URL of its own, the deployment is reached through the force config
    // endpoint.
    return OrivexService::ServiceAgentConfig(
        esDeveloperName, m_configuration.user.org.id,
        m_configuration.serviceApiURL.value_or(m_configuration.forceConfigEndPoint),
        m_configuration.userVerificationRequired, m_configuration.effectiveAuthorizationMethod());
}

std::shared_ptr<ConversationManaging>
ConversationService::makeConversationManager(const QString& agentId,
                                             const std::optional<QString>& sessionId) {
    return buildManager(agentId, sessionId, m_provider->orivexServiceFor(agentId), false);
}

std::shared_ptr<ConversationManaging>
ConversationService::makeServiceAgentManager(const QString& esDeveloperName) {
    // The manager receives the plain developer name as its agent id; the "service:" prefix exists
    // only in the table's keys. No session id is passed on.
    return buildManager(esDeveloperName, std::nullopt,
                        m_provider->serviceAgentFor(serviceAgentConfig(esDeveloperName)), true);
}

std::shared_ptr<ConversationManaging>
ConversationService::buildManager(const QString& agentId, const std::optional<QString>& sessionId,
                                  OrivexService::OrivexServicingPtr service, bool serviceAgent) {
    const Kestrin::NetworkPtr& network = m_configuration.kestrinNetwork;
    const Kestrin::LoggerPtr& logger = m_configuration.kestrinLogger;

    // Created anew for each manager, so managers do not share a type-mapping cache object.
    auto typeMappingAPI = std::make_shared<TypeMappingAPI>(network, m_credentialProvider, logger,
                                                           std::make_shared<TypeMappingAPI::CacheManager>());
    // A null service is tolerated here: the delegates are skipped and the manager is still built.
    // recentConversations() throws in that case instead.
    if (service) {
        service->setTemplatedFieldDelegate(templatedFieldDelegate());
        service->setHiddenPreChatFieldDelegate(hiddenPreChatFieldDelegate());
    }
    // An absent flag counts as on; only an explicit false turns quick actions off.
    const bool quickActions =
        m_configuration.orivexFeatureFlagSettings.internalFlag(QStringLiteral("quickActions")).value_or(true);
    auto followUpActionsAPI = std::make_shared<FollowUpActionsAPI>(
        network, m_credentialProvider, QMap<QString, QString>(), logger, quickActions);
    followUpActionsAPI->loadMockResponses();

    ConversationManager::Configuration configuration;
    // The id belongs to the manager, so a later lookup that finds this manager in the table also
    // finds the same conversation id.
    configuration.conversationId = QUuid::createUuid();
    configuration.agentId = agentId;
    configuration.sessionId = serviceAgent ? std::nullopt : sessionId;
    configuration.utterancesAPI = std::make_shared<RecommendedUtterancesAPI>(
        network, m_credentialProvider, QMap<QString, QString>(), logger);
    configuration.typeMapper =
        m_typeMapperFactory(typeMappingAPI, followUpActionsAPI, m_instrumentationHandler);
    configuration.conversationMode = serviceAgent ? OrivexAPIMode::CorvaLinkAPI : OrivexAPIMode::AgentAPI;
    configuration.messageStore = std::make_shared<InMemoryMessageStore>();
    configuration.logger = logger;
    configuration.featureFlags = m_configuration.orivexFeatureFlagSettings;
    configuration.instanceURL = m_configuration.forceConfigEndPoint;
    configuration.orivexService = service;
    // Given the same service as the manager itself, not a second one.
    configuration.simulatedOrivexService = std::make_shared<SimulatedOrivexService>(service, logger);
    configuration.eventStore = std::make_shared<EventStore>();

    auto manager = ConversationManager::create(std::move(configuration));
    // Both calls come before the manager is returned and stored in the table, so no other caller
    // can obtain one that is not yet subscribed.
    manager->observeMockChunkedResponse();
    manager->subscribeToEvents();
    return manager;
}

// ---- recent conversations

QCoro::Task<QList<OrivexService::RecentConversation>>
ConversationService::recentConversations(quint32 limit, QString esDeveloperName) {
    // Not read again, but it lives in the coroutine frame and keeps the registry alive while the
    // request is pending.
    const QSharedPointer<ConversationService> self = sharedFromThis();
    const OrivexService::OrivexServicingPtr service =
        m_provider->serviceAgentFor(serviceAgentConfig(esDeveloperName));
    if (!service)
        throw ConversationServiceException(ConversationServiceError::missingRequiredApi);
    // Clamped because the service takes an int: a limit of 4294967295 becomes 2147483647, where a
    // plain cast would give -1.
    const int bounded =
        limit > quint32(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(limit);
    co_return co_await service->recentConversations(bounded);
}

} // namespace Orivex
