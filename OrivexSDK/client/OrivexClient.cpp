/*
 * Wires the configuration, voice bridge, conversation service and view provider together, then
 * creates conversations and keeps them in a map guarded by a read-write lock. Both start methods
 * fill in a creation record and hand it to one shared routine, which creates the conversation,
 * queues its session start on the client's thread, stores it under a rising sequence number and
 * announces it. Lookups use that number to tell newer from older. The view factories forward to a
 * process-wide registry that has its own mutex.
 */
#include "client/OrivexClient.h"

#include "client/OrivexQmlTypes.h"
#include "core/QmlOwnership.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>
#include <algorithm>

namespace Orivex {

OrivexConversationManaging::~OrivexConversationManaging() = default;

// The mode is given a copy of credentialProvider because the service takes the original by move
// further down. The voice handle is made from m_voiceDelegate, so the member order in the class
// matters.
OrivexClient::OrivexClient(OrivexService::CredentialProviderPtr credentialProvider, OrivexMode mode,
                           OrivexViewProvidingPtr viewProvider, OrivexThemeManagingPtr themeManager,
                           Options options, QObject* parent)
    : QObject(parent)
    , m_configuration(mode.resolve(credentialProvider, themeManager))
    , m_voiceDelegate(OrivexVoice::create())
    , m_voiceServiceHandle(OrivexVoice::serviceHandle(m_voiceDelegate)) {
    keepCppOwnership(this);
    // A host that loads QML after making its client finds "Orivex.Core"
    // registered.
    registerOrivexCoreQmlTypes();
    m_conversationService = ConversationService::create(
        std::move(credentialProvider), m_configuration, std::move(options.serviceProvider),
        m_voiceServiceHandle, std::move(options.typeMapperFactory));

    m_viewProvider.hostViewProvider = std::move(viewProvider);
    m_viewProvider.dataProvider = m_configuration.dataProvider;
    m_viewProvider.imageProvider = m_configuration.imageProvider;
    m_viewProvider.instrumentationHandler = m_configuration.instrumentationHandler;
    m_viewProvider.featureFlagSettings = m_configuration.orivexFeatureFlagSettings;
    m_viewProvider.themeManager = m_configuration.themeManager;
    m_viewProvider.navigation = m_configuration.kestrinNavigation;
    m_viewProvider.logger = m_configuration.kestrinLogger;

    // Fills the registry's agent cache; the result and any error are dropped
    // here (the registry reports the fetch itself).
    prefetchAgents(m_conversationService);
}

// Members go in reverse order of declaration, so the client's hold on its conversations ends
// before its hold on the view provider, the service and the voice bridge.
OrivexClient::~OrivexClient() = default;

// Static, with the service passed by value: the coroutine's frame keeps the service alive if the
// client is destroyed during the fetch. Nobody awaits the task, so an error not caught here would
// be lost.
QCoro::Task<> OrivexClient::prefetchAgents(ConversationServicePtr service) {
    try {
        co_await service->fetchAvailableAgents(std::nullopt);
    } catch (...) {
        Kestrin::log(service->orivexConfiguration().kestrinLogger, Kestrin::LogLevel::debug,
                     QStringLiteral("Agent prefetch failed: ") +
                         Kestrin::describeException(std::current_exception()),
                     lcOrivexClient());
    }
}

// The conversation is a by-value parameter so that the coroutine's frame owns it; the queued
// lambda that calls this may be gone before the session has started.
QCoro::Task<> OrivexClient::startSessionDetached(QSharedPointer<OrivexConversation> conversation,
                                                 bool serviceAgent) {
    try {
        if (serviceAgent)
            co_await conversation->startServiceAgentSession();
        else
            co_await conversation->startEmployeeAgentSession();
    } catch (...) {
        // The session starts report their own failures; anything else ends up
        // here rather than vanishing with the detached task.
        Kestrin::log(conversation->conversationService()->orivexConfiguration().kestrinLogger,
                     Kestrin::LogLevel::error,
                     QStringLiteral("Session start failed: ") +
                         Kestrin::describeException(std::current_exception()),
                     lcOrivexClient());
    }
}

QSharedPointer<OrivexConversation> OrivexClient::registerConversation(OrivexConversation::Creation creation,
                                                                      bool serviceAgent) {
    creation.conversationService = m_conversationService;
    creation.instrumentationHandler = m_configuration.instrumentationHandler;
    creation.logger = m_configuration.kestrinLogger;
    creation.conversationMode = serviceAgent ? OrivexAPIMode::CorvaLinkAPI : OrivexAPIMode::AgentAPI;
    QSharedPointer<OrivexConversation> conversation = OrivexConversation::create(std::move(creation));
    // A QObject can be moved only from the thread it lives in, so when the start call came from
    // another thread, this has to happen here, on the thread that created the conversation.
    if (conversation->thread() != thread())
        conversation->moveToThread(thread());
    conversation->observeSessionState();
    // The session starts on the conversation's thread once this call has
    // returned, so the host can connect to the new conversation first.
    QMetaObject::invokeMethod(
        conversation.get(),
        [conversation, serviceAgent] { startSessionDetached(conversation, serviceAgent); },
        Qt::QueuedConnection);
    {
        // The lock ends with this block, before the signal: a directly connected slot that calls
        // conversations() would otherwise wait for a lock its own thread holds. The sequence
        // number also grows under it, so starts from two threads get different numbers.
        QWriteLocker lock(&m_conversationsLock);
        m_orivexConversations.insert(conversation->conversationId(), Entry{conversation, m_nextSequence++});
    }
    Q_EMIT conversationStarted(conversation->conversationId());
    return conversation;
}

QSharedPointer<AgentConversation>
OrivexClient::startOrivexConversation(std::optional<QString> agentId, std::optional<QString> sessionId,
                                      std::optional<QString> preferredAgentName) {
    OrivexConversation::Creation creation;
    creation.agentId = std::move(agentId);
    creation.agentName = preferredAgentName.value_or(QString());
    creation.agentType = QString();
    creation.orivexSessionId = std::move(sessionId);
    return registerConversation(std::move(creation), false);
}

QSharedPointer<AgentConversation>
OrivexClient::startOrivexConversationForESDeveloperName(const QString& esDeveloperName,
                                                        std::optional<QString> sessionId) {
    // The developer name doubles as the agent name. No agentId is given, so
    // getExistingOrivexConversation() skips this conversation for as long as its agentId() has no
    // value.
    OrivexConversation::Creation creation;
    creation.agentName = esDeveloperName;
    creation.agentType = QStringLiteral("service");
    creation.esDeveloperName = esDeveloperName;
    creation.orivexSessionId = std::move(sessionId);
    return registerConversation(std::move(creation), true);
}

QCoro::Task<QList<OrivexService::RecentConversation>>
OrivexClient::recentConversations(quint32 limit, QString esDeveloperName) {
    // A copy of the service, so the coroutine does not need the client after it suspends.
    const ConversationServicePtr service = m_conversationService;
    co_return co_await service->recentConversations(limit, std::move(esDeveloperName));
}

QSharedPointer<AgentConversation>
OrivexClient::getExistingOrivexConversation(const QString& agentId, std::optional<QString> sessionId) const {
    QReadLocker lock(&m_conversationsLock);
    // Points into the hash, so the read lock is held for the whole scan and until the result has
    // been copied.
    const Entry* best = nullptr;
    for (const Entry& entry : m_orivexConversations) {
        const std::optional<QString> entryAgent = entry.conversation->agentId();
        if (!entryAgent || *entryAgent != agentId)
            continue;
        if (sessionId) {
            const std::optional<QString> entrySession = entry.conversation->sessionId();
            if (!entrySession || *entrySession != *sessionId)
                continue;
        }
        // Hash order is arbitrary, so the highest sequence decides: with entries 3 and 7 for the
        // same agent, 7 is returned, unless a sessionId was given that only 3 has.
        if (!best || entry.sequence > best->sequence)
            best = &entry;
    }
    return best ? best->conversation : nullptr;
}

QSharedPointer<OrivexConversation> OrivexClient::registeredConversation(const QUuid& conversationId) const {
    QReadLocker lock(&m_conversationsLock);
    const auto found = m_orivexConversations.constFind(conversationId);
    return found == m_orivexConversations.constEnd() ? nullptr : found->conversation;
}

// Looks the id up first, then compares addresses. Both sides are compared as AgentConversation
// pointers, since a base part may sit at another address than the whole object.
QSharedPointer<OrivexConversation>
OrivexClient::registeredConversation(const AgentConversation& conversation) const {
    QSharedPointer<OrivexConversation> registered = registeredConversation(conversation.conversationId());
    // A host type that copies another conversation's id is not that conversation.
    if (registered && static_cast<const AgentConversation*>(registered.get()) != &conversation)
        return nullptr;
    return registered;
}

QList<QSharedPointer<OrivexConversation>> OrivexClient::conversations() const {
    QReadLocker lock(&m_conversationsLock);
    // Copies the entries out to sort them, as the hash keeps no order; sequences 4, 0, 2 come out
    // as 0, 2, 4. The list is a snapshot that later starts do not change.
    QList<Entry> entries = m_orivexConversations.values();
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    QList<QSharedPointer<OrivexConversation>> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries)
        result.append(entry.conversation);
    return result;
}

// Entries are added and not removed while the client lives, so the count does not fall and the
// start signal is enough to announce changes.
int OrivexClient::conversationCount() const {
    QReadLocker lock(&m_conversationsLock);
    return int(m_orivexConversations.size());
}

void OrivexClient::registerDeviceToken(const QString& token) {
    OrivexService::OrivexServiceProvider::registerDeviceToken(token);
}

std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> OrivexClient::templatedFieldDelegate() const {
    return m_templatedFieldDelegate;
}

void OrivexClient::setTemplatedFieldDelegate(
    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> delegate) {
    m_templatedFieldDelegate = delegate;
    m_conversationService->setTemplatedFieldDelegate(std::move(delegate));
}

std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate>
OrivexClient::hiddenPreChatFieldDelegate() const {
    return m_hiddenPreChatFieldDelegate;
}

void OrivexClient::setHiddenPreChatFieldDelegate(
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> delegate) {
    m_hiddenPreChatFieldDelegate = delegate;
    m_conversationService->setHiddenPreChatFieldDelegate(std::move(delegate));
}

OrivexViewFactoryRegistry::~OrivexViewFactoryRegistry() = default;

namespace {

QMutex& viewFactoryRegistryMutex() {
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the shared slot, so it may be used only while viewFactoryRegistryMutex()
// is held.
OrivexViewFactoryRegistryPtr& installedViewFactoryRegistry() {
    static OrivexViewFactoryRegistryPtr registry;
    return registry;
}

// The installed registry; throws featureDisabled while no view layer is linked.
OrivexViewFactoryRegistryPtr requireViewFactoryRegistry() {
    // This copy is made under the mutex, which is free again before a factory runs, so a factory
    // can call viewFactoryRegistry() itself without blocking on the non-recursive mutex.
    OrivexViewFactoryRegistryPtr registry = OrivexClient::viewFactoryRegistry();
    if (!registry)
        throw OrivexSDKError::featureDisabled();
    return registry;
}

} // namespace

// Replaces the previous registry for all clients; a null one makes the factories throw
// featureDisabled again.
void OrivexClient::setViewFactoryRegistry(OrivexViewFactoryRegistryPtr registry) {
    QMutexLocker lock(&viewFactoryRegistryMutex());
    installedViewFactoryRegistry() = std::move(registry);
}

OrivexViewFactoryRegistryPtr OrivexClient::viewFactoryRegistry() {
    QMutexLocker lock(&viewFactoryRegistryMutex());
    return installedViewFactoryRegistry();
}

OrivexChatView OrivexClient::createOrivexChatView(const AgentConversation& conversation, QQmlEngine& engine,
                                                  OrivexUIDelegatePtr delegate, bool showTopBar,
                                                  std::function<void()> onContainerClose) {
    return requireViewFactoryRegistry()->createOrivexChatView(
        *this, conversation, engine, std::move(delegate), showTopBar, std::move(onContainerClose));
}

QQuickItem* OrivexClient::createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                                           std::function<void()> launchChatView) {
    return requireViewFactoryRegistry()->createOrivexCard(chatView, engine, std::move(launchChatView));
}

QSharedPointer<OrivexResponseCardManaging>
OrivexClient::createResponseCardManager(const AgentConversation& conversation) {
    return requireViewFactoryRegistry()->createResponseCardManager(*this, conversation);
}

QQuickItem* OrivexClient::createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                               std::function<void()> launchChatView) {
    return requireViewFactoryRegistry()->createOrivexLauncher(chatView, engine, std::move(launchChatView));
}

QQuickItem* OrivexClient::createOrivexVoiceView(const AgentConversation& conversation, QQmlEngine& engine,
                                                std::function<void()> onContainerClose, const QUrl& voiceIcon,
                                                double circleSizeRatio) {
    // The ratio is forwarded as given: the default 0.5 asks for an aura half the screen's width,
    // so 540 on a screen 1080 wide.
    return requireViewFactoryRegistry()->createOrivexVoiceView(
        *this, conversation, engine, std::move(onContainerClose), voiceIcon, circleSizeRatio);
}

} // namespace Orivex
