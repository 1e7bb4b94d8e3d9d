/*
 * Keeps one conversation current for a chat screen, relays its signals and moves the screen
 * between agents' conversations. A user's choice passes from switchAgentTo() through switchAgent()
 * to activateSession(), which either brings back a conversation left earlier or starts a coroutine
 * that makes a new one. m_switchGeneration ties these together: each activation or cancellation
 * raises it, and a creation that resumes with an older number drops its result. m_sessions holds
 * the conversations by their own id, while m_conversations and m_leftSessionIds remember, by agent
 * id, what was on screen when a switch left. subscribe() appends connections, so code replacing
 * the conversation calls cancelSubscriptions() first.
 */
#include "container/ContainerSessionBinding.h"

#include "engine/ConversationManager.h"
#include "foundation/KestrinError.h"
#include "theme/OrivexThemeProtocols.h"

#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

double nowMillisecondsRounded() {
    return std::round(double(QDateTime::currentMSecsSinceEpoch()));
}

// Closes the session of a conversation nobody shows, once its start has
// settled (a close that ran ahead of the start would leave the session
// open), unless `keep` says another conversation still uses it then.
void closeWhenSettled(OrivexConversation* conversation, std::function<bool()> keep) {
    // Returns true when there is nothing left to wait for, whether or not a close was asked for.
    // False comes back just for the two states in which the session is still starting or
    // refreshing.
    auto settled = [conversation, keep] {
        switch (conversation->conversationState()) {
        case OrivexConversationState::Initializing:
        case OrivexConversationState::Refreshing:
            return false;
        case OrivexConversationState::Active:
        case OrivexConversationState::Sending:
        case OrivexConversationState::Receiving:
            // `keep` is asked here, at the moment of closing, because the chat may have moved on
            // since the conversation was dropped. An empty `keep` means close.
            if (!keep || !keep())
                conversation->closeConversationLater();
            return true;
        case OrivexConversationState::Error:
        case OrivexConversationState::Ended:
            return true;
        }
        return true;
    };
    // The state is tried once directly, since a conversation that has already settled may publish
    // no further change to react to.
    if (settled())
        return;
    // The slot has to disconnect itself, but its handle exists only after connect() returns. The
    // shared holder is captured first and filled by the assignment. The conversation is also the
    // context object, so the slot cannot run after it is destroyed.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(conversation, &AgentConversation::conversationStateChanged, conversation,
                                   [settled, connection] {
                                       if (settled())
                                           QObject::disconnect(*connection);
                                   });
}

} // namespace

// Stores the conversation without following it: activateDefaultAgent() or updateSession() makes
// the first subscriptions. `setup.conversation` must not be null, as its id is read at once.
ContainerSessionBinding::ContainerSessionBinding(Setup setup, QObject* parent)
    : QObject(parent)
    , m_onAgentSwitch(std::move(setup.onAgentSwitch))
    , m_delegate(std::move(setup.delegate))
    , m_instrumentationHandler(std::move(setup.instrumentationHandler))
    , m_logger(std::move(setup.logger))
    , m_themeManager(std::move(setup.themeManager))
    , m_eventSettings(setup.eventSettings)
    , m_currentSession(std::move(setup.conversation)) {
    m_sessions.insert(m_currentSession->conversationId(), m_currentSession);

    // As a child, the selection is deleted by the QObject base destructor, after this class's own
    // members are gone. The sources below therefore go through a QPointer, which is already null
    // by then, and answer with an empty value.
    m_agentSelection = new OrivexAgentSelectionViewModel(setup.multiAgent, this);
    QPointer<ContainerSessionBinding> weakSelf(this);
    m_agentSelection->setConversationAgentIdSource([weakSelf]() -> std::optional<QString> {
        if (!weakSelf || !weakSelf->m_currentSession)
            return std::nullopt;
        return weakSelf->m_currentSession->agentId();
    });
    m_agentSelection->setAlternateTitleSource(
        [weakSelf] { return weakSelf ? weakSelf->alternateTitle() : QString(); });
    // The title depends on the current conversation's mode, so it has to be announced again
    // whenever that conversation changes.
    connect(this, &ContainerSessionBinding::currentSessionChanged, m_agentSelection,
            &OrivexAgentSelectionViewModel::notifyAlternateTitleChanged);
    connect(m_agentSelection, &OrivexAgentSelectionViewModel::switchRequested, this,
            &ContainerSessionBinding::switchAgentTo);
}

ContainerSessionBinding::~ContainerSessionBinding() {
    unbind();
}

// May be called repeatedly, and the destructor calls it again: disconnecting an ended connection
// does nothing, and empty callbacks replace empty ones. m_currentSession and a switch still on its
// way are left untouched.
void ContainerSessionBinding::unbind() {
    QObject::disconnect(m_agentListConnection);
    cancelSubscriptions();
    if (m_currentSession) {
        // The conversation outlives its views; its callbacks must not reach
        // a chat that is gone.
        m_currentSession->setOnUtterancesReceived({});
        m_currentSession->setUtterancesLoading({});
    }
}

void ContainerSessionBinding::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, "orivex.container");
}

QString ContainerSessionBinding::alternateTitle() const {
    // An empty string means there is no alternate title: the conversation uses another API mode,
    // there is no theme manager, or the manager has no name for the service agent.
    if (!m_currentSession || m_currentSession->conversationMode() != OrivexAPIMode::CorvaLinkAPI ||
        !m_themeManager)
        return {};
    const CustomAgentNames names = m_themeManager->customAgentNames();
    return names.value(AgentNameType::serviceAIAgentName).value_or(QString());
}

// ---------------------------------------------------------------- agents

void ContainerSessionBinding::watchAgentList(const ConversationServicePtr& registry) {
    if (!registry)
        return;
    // The conversation current at this call is remembered, so a list published later sends that
    // conversation's name to its own agent, even if the chat shows another one by then.
    const OrivexConversationPtr conversation = m_currentSession;
    QPointer<ContainerSessionBinding> weak(this);
    auto subscription =
        registry->subscribeToFirstAgentList(this, [weak, conversation](const QList<AgentInfo>& agents) {
            if (!weak)
                return;
            weak->setAgents(agents);
            weak->syncSessionAgentName(conversation);
        });
    m_agentListConnection = subscription.pending;
    // A list already available is handled right here; otherwise the callback above does the same
    // two steps. Agents are set before the name is synced because syncSessionAgentName() gives up
    // while the list is empty.
    if (!subscription.agents.isEmpty()) {
        setAgents(subscription.agents);
        syncSessionAgentName(conversation);
    }
}

// The default is selected late only if activation has run, nothing is selected and no switch is
// pending. A pending switch selects its own agent when it finishes, and a later list must not
// override a choice already made.
void ContainerSessionBinding::setAgents(QList<AgentInfo> agents) {
    m_agentSelection->setAgents(std::move(agents));
    // A list that arrives after activation found nothing to select then:
    // the agent activation would have chosen is selected now.
    if (m_defaultAgentActivated && !m_agentSelection->selectedAgent() &&
        !m_agentSelection->pendingAgentId()) {
        if (const std::optional<AgentInfo> agent = m_agentSelection->defaultAgent())
            updateSelectedAgent(agent->agentType, agent->agentId);
    }
}

// Changes nothing unless there are agents listed and the conversation has both an agent name and
// an agent id, since the name is stored against that id.
void ContainerSessionBinding::syncSessionAgentName(const OrivexConversationPtr& session) {
    if (m_agentSelection->agents().isEmpty() || !session)
        return;
    const QString name = session->agentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> id = session->agentId();
    if (!id)
        return;
    m_agentSelection->syncAgentName(*id, name);
}

void ContainerSessionBinding::activateDefaultAgent() {
    // Set even when no default agent is found below; it is what lets setAgents() make the
    // selection once a list arrives.
    m_defaultAgentActivated = true;
    const std::optional<AgentInfo> agent = m_agentSelection->defaultAgent();
    updateSelectedAgent(agent ? agent->agentType : std::nullopt,
                        agent ? std::optional<QString>(agent->agentId) : std::nullopt);
    // Nothing is cancelled beforehand, so this expects no live subscriptions; a second activation
    // without unbind() would deliver each signal twice.
    subscribe();
}

// The order matters: the conversation receives the selection as it stands after the lookup. If
// agentWithId() finds no entry, selection and conversation get none, while setCurrentAgent() still
// receives the id that was passed in.
void ContainerSessionBinding::updateSelectedAgent(std::optional<QString> agentType,
                                                  std::optional<QString> agentId) {
    m_agentSelection->setSelectedAgent(m_agentSelection->agentWithId(agentId));
    m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
    setCurrentAgent(agentId, agentType);
}

// ---------------------------------------------------------------- switching

void ContainerSessionBinding::switchAgentTo(const QString& agentId) {
    if (agentId.isEmpty())
        return;
    // The conversation's own agent id comes first, with the selected id standing in when it has
    // none. Say A is shown and B is pending: choosing B again does nothing, choosing A cancels the
    // switch, and choosing C goes on to switchAgent(C, A).
    const QString shown = m_currentSession->agentId().value_or(m_agentSelection->selectedAgentId());
    if (const std::optional<QString>& pending = m_agentSelection->pendingAgentId()) {
        if (agentId == *pending)
            return;
        // Back to the chat still on screen: the newest choice wins.
        if (agentId == shown) {
            cancelPendingSwitch();
            return;
        }
    } else if (agentId == shown) {
        return;
    }
    Q_EMIT conversationLeaving();
    switchAgent(agentId, shown);
}

void ContainerSessionBinding::switchAgent(const QString& to, const QString& from) {
    // Taken before any work so that the reported duration covers the whole switch, including the
    // wait for a new conversation.
    const double start = nowMillisecondsRounded();
    // An entry is written even when there is no message source or no messages. activateSession()
    // looks at whether the key exists, not at the list, to decide that an agent has a conversation
    // to return to.
    m_conversations.insert(from, m_shownMessages ? m_shownMessages() : QList<OrivexMessage>{});
    // A conversation without an agent id of its own (a service agent's) is
    // found again by the id it was shown under.
    m_leftSessionIds.insert(from, m_currentSession->conversationId());
    activateSession(to, start);
}

void ContainerSessionBinding::cancelPendingSwitch() {
    // With nothing pending the generation stays as it is, so updateSession() can call this
    // unconditionally.
    if (!m_agentSelection->pendingAgentId())
        return;
    // The running creation sees a newer generation and drops its result.
    ++m_switchGeneration;
    m_agentSelection->setPendingAgentId(std::nullopt);
    m_agentSelection->refreshCurrentAgent();
}

void ContainerSessionBinding::reportSwitch(double startTime, std::exception_ptr error) const {
    EventInfo info;
    info.name = u"AgentSwitch"_s;
    info.startTime = startTime;
    // The wall clock can be set back during a switch. With a start of 5000 and a present time of
    // 4990 the end becomes 5000, giving a duration of 0 instead of -10.
    info.endTime = std::max(startTime, nowMillisecondsRounded());
    info.error = std::move(error);
    dispatchInstrumentationEvent(m_instrumentationHandler, OrivexInstrumentationEvent::switchAgents(info));
}

void ContainerSessionBinding::activateSession(const QString& agentId, double startTime) {
    // Raised on both paths below, so returning to a kept conversation also outdates a running
    // creation. If B is being made under generation 4 and C is chosen, the number becomes 5; B's
    // coroutine resumes with 4, sees the difference and lets its conversation go.
    const quint64 generation = ++m_switchGeneration;
    m_agentSelection->setPendingAgentId(std::nullopt);

    // A key exists here once a switch has left the agent. The conversation is then sought by its
    // own agent id, and failing that by the id recorded when it was left; an unknown id yields a
    // null pointer.
    auto saved = m_conversations.constFind(agentId);
    if (saved != m_conversations.cend()) {
        OrivexConversationPtr found;
        for (const OrivexConversationPtr& session : std::as_const(m_sessions)) {
            if (session->agentId() == agentId) {
                found = session;
                break;
            }
        }
        if (!found)
            found = m_sessions.value(m_leftSessionIds.value(agentId));
        if (found) {
            // The old connections end before the current conversation changes, so nothing the
            // previous one publishes is relayed as the new one's.
            cancelSubscriptions();
            if (m_currentSession != found) {
                m_currentSession = found;
                Q_EMIT currentSessionChanged();
            }
        }
        // Selected before the rows are rebuilt: they carry its label.
        const std::optional<AgentInfo> agent = m_agentSelection->agentWithId(agentId);
        m_agentSelection->setSelectedAgent(agent);
        m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
        setCurrentAgent(agentId, agent ? agent->agentType : std::nullopt);
        Q_EMIT conversationArriving(*saved, Arrival::Kept);
        // Paired with the cancelSubscriptions() above: without a found conversation the existing
        // connections were kept, and subscribing again would double them.
        if (found)
            subscribe();
        reportSwitch(startTime, nullptr);
        return;
    }

    // A new conversation is made for the agent. Until it is there the chat
    // keeps showing (and following) the current conversation with its own
    // selection, so a failure or a newer choice leaves a working chat; only
    // the current agent (the selector and the title) names the choice.
    m_agentSelection->setPendingAgentId(agentId);
    m_agentSelection->refreshCurrentAgent();
    createAgentConversation(QPointer<ContainerSessionBinding>(this), agentId, generation, startTime);
}

// Static, with its parameters taken by value, because the binding may be destroyed while the
// coroutine is suspended. The copies live in the coroutine frame, and `self` turns null when the
// binding goes.
QCoro::Task<> ContainerSessionBinding::createAgentConversation(QPointer<ContainerSessionBinding> self,
                                                               QString agentId, quint64 generation,
                                                               double startTime) {
    // Copied into the frame so that the function object outlives the binding for as long as its
    // task is awaited.
    const AgentSwitch onAgentSwitch = self->m_onAgentSwitch;
    OrivexConversationPtr created;
    std::exception_ptr error;
    try {
        if (!onAgentSwitch)
            throw std::runtime_error("no agent switch operation");
        created = co_await onAgentSwitch(agentId);
        if (!created)
            throw std::runtime_error("the agent switch returned no conversation");
    } catch (...) {
        // Failures are kept rather than handled here, so success and failure pass the same two
        // checks below. A missing operation and a null result were turned into exceptions, so no
        // error means that `created` is set.
        error = std::current_exception();
    }
    // Has to come first after the wait: everything further down dereferences `self`. No switch
    // event is reported in this case, as the handler belonged to the binding.
    if (!self) {
        // Nobody shows it any more.
        if (created)
            closeWhenSettled(created.get(), {});
        co_return;
    }
    // A newer choice owns the chat now: this switch did not take effect, and
    // the conversation it made is let go.
    if (generation != self->m_switchGeneration) {
        // A creation that failed by itself keeps its own error; one that succeeded too late is
        // reported as cancelled.
        if (!error)
            error = std::make_exception_ptr(Kestrin::GenericError(u"The switch to agent "_s + agentId +
                                                                      u" was cancelled by a newer choice"_s,
                                                                  0, u"Orivex.AgentSwitch"_s));
        if (created)
            self->releaseDroppedConversation(created);
        self->reportSwitch(startTime, error);
        co_return;
    }
    OrivexAgentSelectionViewModel* selection = self->m_agentSelection;
    selection->setPendingAgentId(std::nullopt);
    if (error) {
        // Used just to turn the exception into text, which both the log and the agent selection's
        // failure report need.
        EventInfo described;
        described.error = error;
        const QString text = described.errorDescription();
        self->log(Kestrin::LogLevel::error, u"Agent switch to "_s + agentId + u" failed: "_s + text);
        // The chat shown before still has its subscriptions and its
        // selection; only the current agent goes back to it.
        selection->refreshCurrentAgent();
        self->reportSwitch(startTime, error);
        selection->reportSwitchFailure(agentId, text);
        co_return;
    }
    // From here the switch takes effect. conversationArriving() goes out while currentSession()
    // still returns the conversation left, unlike the kept path in activateSession(), where the
    // current conversation has changed by then. subscribe() comes last so that listeners hear of
    // the new conversation with its agent already selected.
    self->cancelSubscriptions();
    // The rows of the conversation left are not this one's.
    Q_EMIT self->conversationArriving({}, Arrival::Made);
    self->m_sessions.insert(created->conversationId(), created);
    self->m_currentSession = created;
    Q_EMIT self->currentSessionChanged();
    selection->setSelectedAgent(selection->agentWithId(agentId));
    created->setSelectedAgentInfo(selection->selectedAgent());
    setCurrentAgent(agentId,
                    selection->selectedAgent() ? selection->selectedAgent()->agentType : std::nullopt);
    if (self->m_delegate)
        self->m_delegate->userDidSwitchAgents(created);
    self->subscribe();
    self->reportSwitch(startTime, nullptr);
}

void ContainerSessionBinding::releaseDroppedConversation(const OrivexConversationPtr& dropped) {
    QPointer<ContainerSessionBinding> self(this);
    OrivexConversation* conversation = dropped.get();
    // One manager serves every conversation of an agent: a conversation of
    // the same agent on screen or on its way keeps the session.
    closeWhenSettled(conversation, [self, conversation] {
        // With the binding gone no chat can still need the session, so it may be closed.
        if (!self)
            return false;
        const std::optional<QString> agent = conversation->agentId();
        const std::optional<QString>& pending = self->m_agentSelection->pendingAgentId();
        // A conversation still being made is not in m_sessions, so the pending agent id stands for
        // it. Choosing B, then C, then B again drops the first B while the second is on its way,
        // and the session is kept for that one.
        if (pending && agent == pending)
            return true;
        const auto manager = conversation->conversationManager();
        // The null check on the manager matters: two conversations without a manager would
        // otherwise compare equal and seem to share one.
        for (const OrivexConversationPtr& session : std::as_const(self->m_sessions)) {
            if (session.get() != conversation && manager && session->conversationManager() == manager)
                return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------- binding

void ContainerSessionBinding::updateSession(OrivexConversationPtr session) {
    // Ignoring null here preserves the rule that m_currentSession is never null.
    if (!session)
        return;
    // The conversation bound here wins over a switch still on its way.
    cancelPendingSwitch();
    Q_EMIT conversationArriving({}, Arrival::Bound);
    // Inserted before the pointer is moved into m_currentSession below, after which `session` can
    // no longer be used.
    m_sessions.insert(session->conversationId(), session);
    if (m_currentSession != session) {
        Q_EMIT conversationLeaving();
        m_currentSession = std::move(session);
        Q_EMIT currentSessionChanged();
    }
    // A conversation offers an agent id but no type here, so the type is passed as unknown.
    updateSelectedAgent(std::nullopt, m_currentSession->agentId());
    // Done even when the same conversation is bound again, so its old connections are replaced
    // rather than doubled.
    cancelSubscriptions();
    subscribe();
}

void ContainerSessionBinding::cancelSubscriptions() {
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    m_subscriptions.clear();
}

void ContainerSessionBinding::subscribe() {
    OrivexConversation* session = m_currentSession.get();
    m_subscriptions.append(connect(session, &AgentConversation::conversationStateChanged, this,
                                   [this](OrivexConversationState state) {
                                       // Settled before the state is passed on, so a listener
                                       // reacting to Active finds the selected agent and the
                                       // suggestion callbacks in place.
                                       if (state == OrivexConversationState::Active)
                                           settleActiveConversation();
                                       Q_EMIT conversationStateChanged(state);
                                   }));
    m_subscriptions.append(connect(session, &OrivexConversation::messagesChanged, this,
                                   &ContainerSessionBinding::messagesChanged));
    m_subscriptions.append(connect(session, &OrivexConversation::isHumanAgentModeChanged, this,
                                   &ContainerSessionBinding::humanAgentModeChanged));
    // One signal carries all of these events, so a single enabled setting is enough to connect it,
    // and what arrives is then forwarded without sorting by kind.
    if (m_eventSettings.forwardParticipantEvents || m_eventSettings.forwardEscalationEvents ||
        m_eventSettings.showSystemMessagesInline) {
        m_subscriptions.append(connect(session, &AgentConversation::systemEventReceived, this,
                                       &ContainerSessionBinding::serviceEventReceived));
    }
    if (m_eventSettings.renderTypingIndicators) {
        m_subscriptions.append(
            connect(session, &AgentConversation::statusEventReceived, this, [this](const OrivexEvent& event) {
                // Status events of other kinds are not passed on from this connection.
                if (const auto* typing = event.message.asTypingIndicator())
                    Q_EMIT typingIndicatorReceived(*typing);
            }));
    }
    m_subscriptions.append(connect(session, &OrivexConversation::deliveryStatusEventReceived, this,
                                   &ContainerSessionBinding::deliveryStatusReceived));
    // A published state reaches a new subscriber at once.
    if (session->conversationState() == OrivexConversationState::Active)
        settleActiveConversation();
    // Emitted after all connections are made, so a listener that reads the present state and
    // messages now misses no change that follows.
    Q_EMIT subscribed();
}

// Can run many times for one conversation, as each change to Active leads here. An agent the
// conversation already has is not overwritten, and the callbacks are simply set again.
void ContainerSessionBinding::settleActiveConversation() {
    // A conversation made by a switch gets its manager only when its session
    // starts; the selected agent is handed on once it has one.
    if (m_agentSelection->selectedAgent() && !m_currentSession->selectedAgentInfo())
        m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
    bindRecommendedUtteranceCallbacks();
}

void ContainerSessionBinding::bindRecommendedUtteranceCallbacks() {
    // A conversation left by a switch keeps these callbacks; what it
    // publishes after that is its own and does not reach the chat shown.
    QPointer<ContainerSessionBinding> weak(this);
    // Serves as an identity to compare and is never dereferenced, so the callbacks do not hold on
    // to the conversation they are stored in.
    const OrivexConversation* const from = m_currentSession.get();
    const auto current = [weak, from] { return weak && weak->m_currentSession.get() == from; };
    m_currentSession->setOnUtterancesReceived([weak, current](QStringList list) {
        if (!weak)
            return;
        // The check for the current conversation runs at delivery, not when the suggestions come
        // in: if a switch happens while the call is queued, the list is discarded. If the binding
        // is destroyed first, Qt drops the queued call.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, current, list = std::move(list)] {
                if (current())
                    Q_EMIT weak->utterancesReceived(list);
            },
            Qt::QueuedConnection);
    });
    m_currentSession->setUtterancesLoading([weak, current](bool loading) {
        if (!weak)
            return;
        // Queued like the suggestions, so the two kinds of notice reach listeners in the order
        // they were posted from a given thread.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, current, loading] {
                if (current())
                    Q_EMIT weak->utterancesLoadingChanged(loading);
            },
            Qt::QueuedConnection);
    });
}

} // namespace Orivex
