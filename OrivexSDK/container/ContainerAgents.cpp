// Agents and agent switching of the chat view model.

#include "container/ConversationUIContainerViewModel.h"
#include "foundation/KestrinError.h"

#include <QDateTime>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

double nowMillisecondsRounded() {
    return std::round(double(QDateTime::currentMSecsSinceEpoch()));
}

std::optional<AgentInfo> agentWithId(const QList<AgentInfo>& agents, const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    for (const AgentInfo& agent : agents) {
        if (agent.agentId == *id)
            return agent;
    }
    return std::nullopt;
}

// Closes the session of a conversation nobody shows, once its start has
// settled (a close that ran ahead of the start would leave the session
// open), unless `keep` says another conversation still uses it then.
void closeWhenSettled(OrivexConversation* conversation, std::function<bool()> keep) {
    auto settled = [conversation, keep] {
        switch (conversation->conversationState()) {
        case OrivexConversationState::initializing:
        case OrivexConversationState::refreshing:
            return false;
        case OrivexConversationState::active:
        case OrivexConversationState::sending:
        case OrivexConversationState::receiving:
            if (!keep || !keep())
                conversation->closeConversationLater();
            return true;
        case OrivexConversationState::error:
        case OrivexConversationState::ended:
            return true;
        }
        return true;
    };
    if (settled())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(conversation, &AgentConversation::conversationStateChanged, conversation,
                                   [settled, connection] {
                                       if (settled())
                                           QObject::disconnect(*connection);
                                   });
}

} // namespace

void ConversationUIContainerViewModel::setAgents(QList<AgentInfo> agents) {
    m_agents = std::move(agents);
    Q_EMIT agentsChanged();
    // A list that arrives after activation found nothing to select then:
    // the agent activation would have chosen is selected now.
    if (m_defaultAgentActivated && !m_selectedAgent && !m_pendingAgentId) {
        if (const std::optional<AgentInfo> agent = defaultAgent()) {
            updateSelectedAgent(agent->agentType, agent->agentId);
            return;
        }
    }
    refreshCurrentAgent();
}

void ConversationUIContainerViewModel::setSelectedAgent(std::optional<AgentInfo> agent) {
    const bool changed =
        m_selectedAgent.has_value() != agent.has_value() ||
        (agent && (m_selectedAgent->agentId != agent->agentId || m_selectedAgent->label != agent->label));
    m_selectedAgent = std::move(agent);
    if (changed)
        Q_EMIT selectedAgentChanged();
    refreshCurrentAgent();
}

void ConversationUIContainerViewModel::refreshCurrentAgent() {
    std::optional<AgentInfo> agent =
        m_pendingAgentId ? agentWithId(m_agents, m_pendingAgentId) : m_selectedAgent;
    if (!agent)
        agent = defaultAgent();
    // A pending switch to an unlisted agent still names that agent.
    const QString id = m_pendingAgentId ? *m_pendingAgentId : agent ? agent->agentId : QString();
    const QString label = agent ? agent->label : QString();
    if (id == m_currentAgentId && label == m_currentAgentLabel)
        return;
    m_currentAgentId = id;
    m_currentAgentLabel = label;
    Q_EMIT currentAgentChanged();
}

std::optional<AgentInfo> ConversationUIContainerViewModel::defaultAgent() const {
    // The conversation's own agent comes first: a chat opened for one agent
    // must not show another one as selected.
    if (m_currentSession) {
        if (auto own = agentWithId(m_agents, m_currentSession->agentId()))
            return own;
    }
    for (const AgentInfo& agent : m_agents) {
        if (agent.isDefault.value_or(false))
            return agent;
    }
    if (!m_agents.isEmpty())
        return m_agents.constFirst();
    return std::nullopt;
}

void ConversationUIContainerViewModel::syncSessionAgentName(const OrivexConversationPtr& session) {
    if (m_agents.isEmpty() || !session)
        return;
    const QString name = session->agentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> id = session->agentId();
    if (!id)
        return;
    for (qsizetype i = 0; i < m_agents.size(); ++i) {
        const AgentInfo& agent = m_agents.at(i);
        if (agent.agentId != *id)
            continue;
        if (agent.label == name)
            return;
        m_agents[i] = AgentInfo(agent.agentType, agent.agentId, agent.description, name, true,
                                agent.stopRecPrompts, agent.stopWelcomePrompts);
        Q_EMIT agentsChanged();
        if (m_selectedAgent && m_selectedAgent->agentId == *id)
            setSelectedAgent(m_agents.at(i));
        refreshCurrentAgent();
        return;
    }
}

void ConversationUIContainerViewModel::activateDefaultAgent() {
    m_defaultAgentActivated = true;
    const std::optional<AgentInfo> agent = defaultAgent();
    updateSelectedAgent(agent ? agent->agentType : std::nullopt,
                        agent ? std::optional<QString>(agent->agentId) : std::nullopt);
    subscribeToSession();
    subscribeToServiceEvents();
}

void ConversationUIContainerViewModel::updateSelectedAgent(std::optional<QString> agentType,
                                                           std::optional<QString> agentId) {
    setSelectedAgent(agentWithId(m_agents, agentId));
    m_currentSession->setSelectedAgentInfo(m_selectedAgent);
    setCurrentAgent(agentId, agentType);
}

void ConversationUIContainerViewModel::switchAgentTo(const QString& agentId) {
    if (agentId.isEmpty())
        return;
    const QString shown = m_currentSession->agentId().value_or(selectedAgentId());
    if (m_pendingAgentId) {
        if (agentId == *m_pendingAgentId)
            return;
        // Back to the chat still on screen: the newest choice wins.
        if (agentId == shown) {
            cancelPendingSwitch();
            return;
        }
    } else if (agentId == shown) {
        return;
    }
    setRecommendedUtterances({});
    switchAgent(agentId, shown);
}

void ConversationUIContainerViewModel::switchAgent(const QString& to, const QString& from) {
    const double start = nowMillisecondsRounded();
    m_conversations.insert(from, m_sessionMessages);
    activateSession(to, start);
}

void ConversationUIContainerViewModel::cancelPendingSwitch() {
    if (!m_pendingAgentId)
        return;
    // The running creation sees a newer generation and drops its result.
    ++m_switchGeneration;
    m_pendingAgentId.reset();
    refreshCurrentAgent();
}

void ConversationUIContainerViewModel::activateSession(const QString& agentId, double startTime) {
    const quint64 generation = ++m_switchGeneration;
    m_pendingAgentId.reset();

    auto saved = m_conversations.constFind(agentId);
    if (saved != m_conversations.cend()) {
        OrivexConversationPtr found;
        for (const OrivexConversationPtr& session : std::as_const(m_sessions)) {
            if (session->agentId() == agentId) {
                found = session;
                break;
            }
        }
        if (found) {
            cancelSubscriptions();
            if (m_currentSession != found) {
                m_currentSession = found;
                Q_EMIT currentSessionChanged();
            }
        }
        // Selected before the rows are rebuilt: they carry its label.
        const std::optional<AgentInfo> agent = agentWithId(m_agents, agentId);
        setSelectedAgent(agent);
        m_currentSession->setSelectedAgentInfo(m_selectedAgent);
        setCurrentAgent(agentId, agent ? agent->agentType : std::nullopt);
        m_sessionMessages = *saved;
        m_lastRowId.clear();
        m_standBy.reset();
        updateDisplayMessages();
        if (found) {
            subscribeToSession();
            subscribeToServiceEvents();
        }
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        dispatchInstrumentationEvent(m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
        return;
    }

    // A new conversation is made for the agent. Until it is there the chat
    // keeps showing (and following) the current conversation with its own
    // selection, so a failure or a newer choice leaves a working chat; only
    // the current agent (the selector and the title) names the choice.
    m_pendingAgentId = agentId;
    refreshCurrentAgent();
    createAgentConversation(QPointer<ConversationUIContainerViewModel>(this), agentId, generation, startTime);
}

QCoro::Task<> ConversationUIContainerViewModel::createAgentConversation(
    QPointer<ConversationUIContainerViewModel> self, QString agentId, quint64 generation, double startTime) {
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
        error = std::current_exception();
    }
    if (!self) {
        // Nobody shows it any more.
        if (created)
            closeWhenSettled(created.get(), {});
        co_return;
    }
    auto report = [&](std::exception_ptr failure) {
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        info.error = std::move(failure);
        dispatchInstrumentationEvent(self->m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
    };
    // A newer choice owns the chat now: this switch did not take effect, and
    // the conversation it made is let go.
    if (generation != self->m_switchGeneration) {
        if (!error)
            error = std::make_exception_ptr(Kestrin::GenericError(u"The switch to agent "_s + agentId +
                                                                      u" was cancelled by a newer choice"_s,
                                                                  0, u"Orivex.AgentSwitch"_s));
        if (created)
            self->releaseDroppedConversation(created);
        report(error);
        co_return;
    }
    self->m_pendingAgentId.reset();
    if (error) {
        EventInfo described;
        described.error = error;
        const QString text = described.errorDescription();
        self->log(Kestrin::LogLevel::error, u"Agent switch to "_s + agentId + u" failed: "_s + text);
        // The chat shown before still has its subscriptions and its
        // selection; only the current agent goes back to it.
        self->refreshCurrentAgent();
        self->m_lastAgentSwitchError = text;
        report(error);
        Q_EMIT self->agentSwitchFailed(agentId, text);
        co_return;
    }
    self->cancelSubscriptions();
    // The rows of the conversation left are not this one's: the comparison
    // that locks the latest form starts clean.
    self->m_sessionMessages.clear();
    self->m_lastRowId.clear();
    self->m_standBy.reset();
    self->m_sessions.insert(created->conversationId(), created);
    self->m_currentSession = created;
    Q_EMIT self->currentSessionChanged();
    self->setSelectedAgent(agentWithId(self->m_agents, agentId));
    created->setSelectedAgentInfo(self->m_selectedAgent);
    setCurrentAgent(agentId, self->m_selectedAgent ? self->m_selectedAgent->agentType : std::nullopt);
    if (self->m_delegate)
        self->m_delegate->userDidSwitchAgents(created);
    self->subscribeToSession();
    self->subscribeToServiceEvents();
    report(nullptr);
}

void ConversationUIContainerViewModel::releaseDroppedConversation(const OrivexConversationPtr& dropped) {
    QPointer<ConversationUIContainerViewModel> self(this);
    OrivexConversation* conversation = dropped.get();
    // One manager serves every conversation of an agent: a conversation of
    // the same agent on screen or on its way keeps the session.
    closeWhenSettled(conversation, [self, conversation] {
        if (!self)
            return false;
        const std::optional<QString> agent = conversation->agentId();
        if (self->m_pendingAgentId && agent == self->m_pendingAgentId)
            return true;
        const auto manager = conversation->conversationManager();
        for (const OrivexConversationPtr& session : std::as_const(self->m_sessions)) {
            if (session.get() != conversation && manager && session->conversationManager() == manager)
                return true;
        }
        return false;
    });
}

} // namespace Orivex
