#pragma once

#include "agentservice/OrivexService.h"
#include "client/AgentConversation.h"
#include "client/ConversationService.h"
#include "client/OrivexConfiguration.h"
#include "client/OrivexConversation.h"
#include "client/OrivexHostHooks.h"
#include "client/OrivexViewFactoryRegistry.h"
#include "client/OrivexViewProvider.h"
#include "client/OrivexVoice.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace Orivex {

// What a host's conversation starter offers.
class OrivexConversationManaging {
public:
    virtual ~OrivexConversationManaging();
    virtual QSharedPointer<AgentConversation>
    startOrivexConversation(std::optional<QString> agentId, std::optional<QString> sessionId,
                            std::optional<QString> preferredAgentName) = 0;
    virtual QCoro::Task<QList<OrivexService::RecentConversation>>
    recentConversations(quint32 limit, QString esDeveloperName) = 0;
};

// The kit's entry object. A host creates one per signed-in user (or service
// deployment), starts or resumes conversations with it and keeps it for as
// long as it shows them. Several clients can live side by side.
//
// Construction resolves the mode into a configuration, creates the voice
// bridge, the conversation registry (which owns the agent-service provider)
// and the component-view provider, and starts fetching the agent list in the
// background; it never fails.
//
// The client lives on the thread it was created on, which must run a Qt
// event loop; its conversations live there too. The start operations,
// registeredConversation(), conversations() and the delegate setters may be
// called from any thread; getExistingOrivexConversation() reads the
// conversations' agent and session and belongs on the client's thread.
class OrivexClient : public QObject, public OrivexConversationManaging {
    Q_OBJECT
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY conversationStarted)

public:
    // Replaceable collaborators, for hosts that bring their own and for
    // tests. Absent values get the kit's defaults; for the service provider
    // that is the platform's own, which reports every call as failed
    // (see ConversationService::create), so a host that talks to an agent
    // hands its provider in here.
    struct Options {
        OrivexService::OrivexServiceProvidingPtr serviceProvider;
        ConversationService::TypeMapperFactory typeMapperFactory;
    };

    OrivexClient(OrivexService::CredentialProviderPtr credentialProvider, OrivexMode mode,
                 OrivexViewProvidingPtr viewProvider, OrivexThemeManagingPtr themeManager,
                 Options options = {}, QObject* parent = nullptr);
    ~OrivexClient() override;

    const OrivexConfiguration& orivexConfiguration() const { return m_configuration; }
    const OrivexViewProvider& viewProvider() const { return m_viewProvider; }
    const ConversationServicePtr& conversationService() const { return m_conversationService; }
    const QSharedPointer<OrivexVoice>& voiceDelegate() const { return m_voiceDelegate; }

    // A new conversation with an employee agent (the given one, else the
    // default agent), returned at once while its session starts. Every call
    // makes a new conversation, even for an agent and session that another
    // conversation already has; both then share the agent's manager, which
    // reports to the newer one.
    QSharedPointer<AgentConversation>
    startOrivexConversation(std::optional<QString> agentId = std::nullopt,
                            std::optional<QString> sessionId = std::nullopt,
                            std::optional<QString> preferredAgentName = std::nullopt) override;
    // A new conversation with a service agent of the deployment, resuming
    // `sessionId` when given.
    QSharedPointer<AgentConversation>
    startOrivexConversationForESDeveloperName(const QString& esDeveloperName,
                                              std::optional<QString> sessionId = std::nullopt);

    // The service deployment's recent conversations. Throws the registry's error.
    QCoro::Task<QList<OrivexService::RecentConversation>>
    recentConversations(quint32 limit, QString esDeveloperName) override;

    // The most recently started conversation with `agentId` (and, when given,
    // whose manager's session is `sessionId`); none when nothing matches.
    QSharedPointer<AgentConversation>
    getExistingOrivexConversation(const QString& agentId,
                                  std::optional<QString> sessionId = std::nullopt) const;

    // The conversation this client created with that id, seen with its
    // internal face; null for a conversation of another client or a host type.
    // The view factories look conversations up through it.
    QSharedPointer<OrivexConversation> registeredConversation(const QUuid& conversationId) const;
    QSharedPointer<OrivexConversation> registeredConversation(const AgentConversation& conversation) const;
    // Every conversation this client created, oldest first.
    QList<QSharedPointer<OrivexConversation>> conversations() const;
    int conversationCount() const;

    // Registers the device's push token for the whole process.
    static void registerDeviceToken(const QString& token);

    // Held weakly; handed to every agent service built after they were set.
    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> templatedFieldDelegate() const;
    void setTemplatedFieldDelegate(std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> delegate);
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> hiddenPreChatFieldDelegate() const;
    void
    setHiddenPreChatFieldDelegate(std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> delegate);

    // The view factories. They forward to the view layer's registry
    // (OrivexViewFactoryRegistry), installed process-wide by the view
    // layer's registration function; with none installed they throw
    // OrivexSDKError::featureDisabled. A conversation this client did not
    // create throws OrivexSDKError::invalidConversation. Views are built with
    // `engine`, which must have the kit's QML modules imported.
    static void setViewFactoryRegistry(OrivexViewFactoryRegistryPtr registry);
    static OrivexViewFactoryRegistryPtr viewFactoryRegistry();
    OrivexChatView createOrivexChatView(const AgentConversation& conversation, QQmlEngine& engine,
                                        OrivexUIDelegatePtr delegate = {}, bool showTopBar = true,
                                        std::function<void()> onContainerClose = {});
    QQuickItem* createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                                 std::function<void()> launchChatView = {});
    QSharedPointer<OrivexResponseCardManaging>
    createResponseCardManager(const AgentConversation& conversation);
    QQuickItem* createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                     std::function<void()> launchChatView = {});
    // `voiceIcon`: the picture in the middle of the aura (none: the
    // default glyph); `circleSizeRatio`: the aura's size as a share of the
    // screen's width.
    QQuickItem* createOrivexVoiceView(const AgentConversation& conversation, QQmlEngine& engine,
                                      std::function<void()> onContainerClose = {}, const QUrl& voiceIcon = {},
                                      double circleSizeRatio = 0.5);

Q_SIGNALS:
    void conversationStarted(QUuid conversationId);

private:
    // Completes `creation` with the client's service, instrumentation, logger
    // and the API mode (the service-agent one for a service agent), then
    // creates, registers and starts the conversation.
    QSharedPointer<OrivexConversation> registerConversation(OrivexConversation::Creation creation,
                                                            bool serviceAgent);
    static QCoro::Task<> prefetchAgents(ConversationServicePtr service);
    static QCoro::Task<> startSessionDetached(QSharedPointer<OrivexConversation> conversation,
                                              bool serviceAgent);

    struct Entry {
        QSharedPointer<OrivexConversation> conversation;
        quint64 sequence = 0;
    };

    const OrivexConfiguration m_configuration;
    QSharedPointer<OrivexVoice> m_voiceDelegate;
    // What the agent service holds (weakly) of the voice bridge.
    std::shared_ptr<OrivexService::OrivexVoiceDelegate> m_voiceServiceHandle;
    ConversationServicePtr m_conversationService;
    OrivexViewProvider m_viewProvider;

    mutable QReadWriteLock m_conversationsLock;
    QHash<QUuid, Entry> m_orivexConversations;
    quint64 m_nextSequence = 0;

    std::weak_ptr<OrivexService::OrivexTemplatedFieldDelegate> m_templatedFieldDelegate;
    std::weak_ptr<OrivexService::OrivexHiddenPreChatFieldDelegate> m_hiddenPreChatFieldDelegate;
};

} // namespace Orivex
