#pragma once

#include "client/ConversationService.h"
#include "client/OrivexConversation.h"
#include "client/OrivexHostHooks.h"
#include "container/ContainerTypes.h"
#include "container/OrivexAgentSelectionViewModel.h"
#include "container/OrivexUIDelegate.h"
#include "core/OrivexInstrumentation.h"
#include "logging/Logger.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// Which conversation a chat screen shows and how it follows it: binds the
// conversation a host hands in, switches between the conversations of the
// chat's agents (making a new one through the client when an agent has
// none yet) and drives the agent selection.
//
// It owns the subscriptions to the conversation shown and passes what that
// conversation publishes on as its own signals, so a listener connects once
// and hears the conversation shown at any time; a conversation left behind
// reaches nobody. The chat screen's view model holds one as a child and
// draws what these signals say.
//
// Lives on the UI thread; unbind() (or the destruction) ends every
// subscription and callback it set on a conversation.
class ContainerSessionBinding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    Q_PROPERTY(Orivex::OrivexAgentSelectionViewModel* agentSelection READ agentSelection CONSTANT)

public:
    // Makes the conversation of another agent (the client's agent switch).
    using AgentSwitch = std::function<QCoro::Task<OrivexConversationPtr>(QString agentId)>;

    struct Setup {
        // Shown first; never null.
        OrivexConversationPtr conversation;
        bool multiAgent = false;
        AgentSwitch onAgentSwitch;
        // Hears of every switch that installed a conversation; may be null.
        OrivexUIDelegatePtr delegate;
        OrivexInstrumentationHandlerPtr instrumentationHandler;
        Kestrin::LoggerPtr logger;
        // Names a service agent for the title; may be null.
        OrivexThemeManagingPtr themeManager;
        // Which of the conversation's events are passed on.
        ContainerEventSettings eventSettings;
    };

    // Where the chat the screen shows ended up when a conversation arrives.
    enum class Arrival {
        // A conversation the chat showed before, back with the messages it
        // showed then.
        Kept,
        // A conversation a switch made for another agent.
        Made,
        // A conversation the host bound (updateSession()).
        Bound,
    };
    Q_ENUM(Arrival)

    ContainerSessionBinding(Setup setup, QObject* parent);
    ~ContainerSessionBinding() override;

    OrivexAgentSelectionViewModel* agentSelection() const { return m_agentSelection; }

    // The conversation shown (never null).
    const OrivexConversationPtr& currentSession() const { return m_currentSession; }
    // Every conversation the chat has shown or made, by conversation id.
    const QHash<QUuid, OrivexConversationPtr>& sessions() const { return m_sessions; }
    // The messages each agent's chat showed when a switch left it.
    const QHash<QString, QList<OrivexMessage>>& conversations() const { return m_conversations; }
    // Live subscriptions to the conversation shown.
    int subscriptionCount() const { return int(m_subscriptions.size()); }
    // The host's own name for a service agent (the agent selection's title).
    QString alternateTitle() const;

    // The messages the chat shows, kept for an agent a switch leaves.
    void setShownMessagesSource(std::function<QList<OrivexMessage>()> source) {
        m_shownMessages = std::move(source);
    }

    // Fills the agents from the registry's list, now when it has one, else
    // from its first publication.
    void watchAgentList(const ConversationServicePtr& registry);
    // Gives the listed agent of `session` the conversation's own agent name.
    void syncSessionAgentName(const OrivexConversationPtr& session);
    // The first binding: selects the default agent and follows the
    // conversation shown.
    void activateDefaultAgent();
    // Shows `session` instead of the conversation shown; it wins over a
    // switch still on its way. The same conversation again subscribes anew.
    void updateSession(OrivexConversationPtr session);
    void updateSelectedAgent(std::optional<QString> agentType, std::optional<QString> agentId);
    // Shows agent `to`'s conversation, made through the client when the
    // chat has none yet. A newer switch wins over a slower older one; a
    // failed creation leaves the chat shown as it was and is reported
    // through the agent selection's agentSwitchFailed() and the switch
    // event's error.
    void switchAgent(const QString& to, const QString& from);
    // The user's choice: nothing for the agent shown or already on its way;
    // the agent shown while another is on its way cancels that switch.
    Q_INVOKABLE void switchAgentTo(const QString& agentId);
    // Stops following the conversation shown: no subscription, no agent
    // list publication and no callback of it reaches the chat any more. The
    // conversation stays current (an updateSession() follows it again).
    void unbind();

Q_SIGNALS:
    void currentSessionChanged();
    // The chat leaves the conversation shown (a switch was asked for, or the
    // host bound another one): what the one left publishes from now on is
    // not the chat's.
    void conversationLeaving();
    // Another conversation is about to be shown: the listener drops what it
    // drew for the one before and starts from `kept` (empty unless the
    // arrival is Kept).
    void conversationArriving(const QList<OrivexMessage>& kept,
                              Orivex::ContainerSessionBinding::Arrival arrival);
    // The chat follows the conversation shown from now on: the listener
    // shows its present state and messages.
    void subscribed();

    // What the conversation shown publishes.
    void conversationStateChanged(Orivex::OrivexConversationState state);
    void messagesChanged();
    void humanAgentModeChanged();
    // Participant, escalation, queue and system events (as the event
    // settings ask for them).
    void serviceEventReceived(const OrivexService::OrivexEvent& event);
    void typingIndicatorReceived(const OrivexService::TypingIndicatorMessage& message);
    void deliveryStatusReceived(const OrivexService::MessageDeliveryStatusEvent& event);
    // The conversation's suggestions and their loading, delivered from the
    // event loop and only while it is still the one shown.
    void utterancesReceived(const QStringList& utterances);
    void utterancesLoadingChanged(bool loading);

private:
    void setAgents(QList<OrivexService::AgentInfo> agents);
    void subscribe();
    void cancelSubscriptions();
    // The conversation shown runs: it gets the selected agent and its
    // suggestion callbacks.
    void settleActiveConversation();
    void bindRecommendedUtteranceCallbacks();
    void activateSession(const QString& agentId, double startTime);
    void cancelPendingSwitch();
    void reportSwitch(double startTime, std::exception_ptr error) const;
    // Closes the session of a conversation a newer switch dropped, once it
    // has started, unless a conversation this chat shows or is making
    // shares its manager.
    void releaseDroppedConversation(const OrivexConversationPtr& dropped);
    void log(Kestrin::LogLevel level, const QString& text) const;

    static QCoro::Task<> createAgentConversation(QPointer<ContainerSessionBinding> self, QString agentId,
                                                 quint64 generation, double startTime);

    const AgentSwitch m_onAgentSwitch;
    const OrivexUIDelegatePtr m_delegate;
    const OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    const Kestrin::LoggerPtr m_logger;
    const OrivexThemeManagingPtr m_themeManager;
    const ContainerEventSettings m_eventSettings;
    std::function<QList<OrivexMessage>()> m_shownMessages;

    OrivexAgentSelectionViewModel* m_agentSelection = nullptr;
    QHash<QUuid, OrivexConversationPtr> m_sessions;
    OrivexConversationPtr m_currentSession;
    QList<QMetaObject::Connection> m_subscriptions;
    QMetaObject::Connection m_agentListConnection;
    QHash<QString, QList<OrivexMessage>> m_conversations;
    // The conversation left under each agent id, by its conversation id.
    QHash<QString, QUuid> m_leftSessionIds;
    quint64 m_switchGeneration = 0;
    bool m_defaultAgentActivated = false;
};

} // namespace Orivex
