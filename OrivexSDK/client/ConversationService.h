#pragma once

#include "agentservice/OrivexService.h"
#include "agentservice/OrivexServiceProvider.h"
#include "client/OrivexConfiguration.h"
#include "core/OrivexInstrumentation.h"
#include "core/OrivexServiceInstrumentation.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class ConversationManaging;
class FollowUpActionsAPI;
class TypeMapping;
class TypeMappingAPI;

enum class ConversationServiceError { NoAgentsConfigured, missingRequiredApi };

// The thrown form of a ConversationServiceError.
class ConversationServiceException : public Kestrin::Error {
public:
    explicit ConversationServiceException(ConversationServiceError error)
        : m_error(error) {}
    ConversationServiceError error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.ConversationServiceError"); }
    int code() const override { return static_cast<int>(m_error); }
    bool operator==(const ConversationServiceException& other) const { return m_error == other.m_error; }

private:
    ConversationServiceError m_error;
};

// The client's registry: owns the agent-service provider, keeps the list of
// available agents (fetched once, shared by every caller) and one conversation
// manager per agent, built on first use and kept for the registry's life.
//
// Managers are keyed by the employee agent's id, or by "service:" and the
// deployment's developer name. Every later conversation with the same agent
// gets the same manager, and the manager reports to whichever conversation
// attached it last: a newer conversation with an agent takes the manager's
// callbacks over from the older one.
//
// Lives on the client's event-loop thread and is held by QSharedPointer made
// by create() (the client, every conversation and its running operations
// share it; the last one hands it to deleteLater()).
// The agent cache and the manager table are guarded by locks, so agentInfos()
// and the get-or-build operations may be called from any thread; the fetch
// and the announcements run on the registry's thread.
class ConversationService : public QObject, public QEnableSharedFromThis<ConversationService> {
    Q_OBJECT

public:
    // Builds the response type mapper of each new manager. The default builds
    // the kit's FullTypeMapper; hosts and tests may supply another.
    using TypeMapperFactory = std::function<std::shared_ptr<TypeMapping>(std::shared_ptr<TypeMappingAPI>,
                                                                         std::shared_ptr<FollowUpActionsAPI>,
                                                                         OrivexInstrumentationHandlerPtr)>;

    // Without `serviceProvider`, builds the platform's own provider
    // (OrivexService::OrivexServiceProvider) from the configuration, the
    // credential provider, an instrumentation adapter for the configuration's
    // handler and `voiceDelegate`. That provider cannot reach an agent from
    // this build: its agent fetch and session starts fail with a clear
    // OrivexError, so a conversation ends in the error state.
    static QSharedPointer<ConversationService>
    create(OrivexService::CredentialProviderPtr credentialProvider, OrivexConfiguration configuration,
           OrivexService::OrivexServiceProvidingPtr serviceProvider = nullptr,
           std::shared_ptr<OrivexService::OrivexVoiceDelegate> voiceDelegate = nullptr,
           TypeMapperFactory typeMapperFactory = {});
    ~ConversationService() override;

    static TypeMapperFactory defaultTypeMapperFactory();

    const OrivexConfiguration& orivexConfiguration() const { return m_configuration; }
    const OrivexService::CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }
    const QString& forceConfigEndpoint() const { return m_configuration.forceConfigEndPoint; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }
    const OrivexService::OrivexServiceProvidingPtr& oriVexServiceProvider() const { return m_provider; }
    // The adapter handed to the provider this registry built; null when the
    // provider was given.
    const std::shared_ptr<OrivexServiceInstrumentation>& serviceInstrumentation() const {
        return m_serviceInstrumentation;
    }

    // Handed to every agent service built after they were set.
    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> templatedFieldDelegate() const;
    void setTemplatedFieldDelegate(std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> delegate);
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> hiddenPreChatFieldDelegate() const;
    void
    setHiddenPreChatFieldDelegate(std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> delegate);

    // ---- agents

    // The cached list; else the fetch already under way (this call's
    // `appName` is then not used); else a new fetch with `appName`. A list
    // once fetched, even an empty one, is kept; a failed fetch is not, so the
    // next call fetches again. Each fetch reports "FetchAgents".
    QCoro::Task<QList<OrivexService::AgentInfo>> fetchAvailableAgents(std::optional<QString> appName);
    // The cached list, empty while nothing is cached.
    QList<OrivexService::AgentInfo> agentInfos() const;
    bool hasCachedAgentInfos() const;
    bool isFetchingAgents() const;

    // The agent list for an observer that must not miss it: `receiver` is
    // connected before the cache is read, so a list announced at any moment
    // is either in `agents` or reaches `receiver`. With a non-empty cached
    // list the connection is dropped at once and `agents` holds the list;
    // otherwise `pending` is the live connection, which delivers the first
    // list announced afterwards (on `context`'s thread) and then ends.
    struct AgentListSubscription {
        QList<OrivexService::AgentInfo> agents;
        QMetaObject::Connection pending;
    };
    AgentListSubscription
    subscribeToFirstAgentList(QObject* context,
                              std::function<void(const QList<OrivexService::AgentInfo>&)> receiver);

    // The first agent marked default, else the first agent; none for an
    // empty list.
    static std::optional<QString> defaultAgentId(const QList<OrivexService::AgentInfo>& agents);

    // ---- managers

    static QString serviceAgentKey(const QString& esDeveloperName);

    // The manager of the agent, built on first use; lookup, build and
    // insertion of one key are one atomic step. The session id only matters
    // when the manager is built.
    std::shared_ptr<ConversationManaging> conversationManager(const QString& agentId,
                                                              const std::optional<QString>& sessionId);
    std::shared_ptr<ConversationManaging> serviceAgentManager(const QString& esDeveloperName);
    // Always build a new manager, subscribed to its service's events.
    std::shared_ptr<ConversationManaging> makeConversationManager(const QString& agentId,
                                                                  const std::optional<QString>& sessionId);
    std::shared_ptr<ConversationManaging> makeServiceAgentManager(const QString& esDeveloperName);
    // The manager kept under `key`, if any.
    std::shared_ptr<ConversationManaging> existingManager(const QString& key) const;
    qsizetype managerCount() const;

    // ---- recent conversations

    // The recent conversations of a service-agent deployment, through a
    // service made for this call only, authorised as the configuration says
    // (its verification setting and authorisation method, unverified when it
    // has none). Throws the service's error.
    QCoro::Task<QList<OrivexService::RecentConversation>> recentConversations(quint32 limit,
                                                                              QString esDeveloperName);

    // The service-agent deployment as the configuration describes it.
    OrivexService::ServiceAgentConfig serviceAgentConfig(const QString& esDeveloperName) const;

Q_SIGNALS:
    // Every agent list that becomes known.
    void agentInfosAnnounced(const QList<OrivexService::AgentInfo>& agents);

private:
    ConversationService(OrivexService::CredentialProviderPtr credentialProvider,
                        OrivexConfiguration configuration,
                        OrivexService::OrivexServiceProvidingPtr serviceProvider,
                        std::shared_ptr<OrivexService::OrivexVoiceDelegate> voiceDelegate,
                        TypeMapperFactory typeMapperFactory);

    struct AgentFetch;
    static QCoro::Task<> runAgentFetch(QSharedPointer<ConversationService> self,
                                       std::shared_ptr<AgentFetch> fetch, std::optional<QString> appName);
    void reportFetchAgents(std::exception_ptr error, double startTime) const;
    std::shared_ptr<ConversationManaging> buildManager(const QString& agentId,
                                                       const std::optional<QString>& sessionId,
                                                       OrivexService::OrivexServicingPtr service,
                                                       bool serviceAgent);

    const OrivexConfiguration m_configuration;
    const OrivexService::CredentialProviderPtr m_credentialProvider;
    const OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    std::shared_ptr<OrivexServiceInstrumentation> m_serviceInstrumentation;
    OrivexService::OrivexServiceProvidingPtr m_provider;
    TypeMapperFactory m_typeMapperFactory;

    mutable QMutex m_delegatesLock;
    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> m_templatedFieldDelegate;
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> m_hiddenPreChatFieldDelegate;

    mutable QMutex m_managersLock;
    QHash<QString, std::shared_ptr<ConversationManaging>> m_conversations;

    mutable QMutex m_agentsLock;
    std::optional<QList<OrivexService::AgentInfo>> m_agentInfos;
    std::shared_ptr<AgentFetch> m_fetch;
};

using ConversationServicePtr = QSharedPointer<ConversationService>;

} // namespace Orivex
