// Agents and agent switching of the chat view model.

#include "container/ConversationUIContainerViewModel.h"

#include <QDateTime>
#include <cmath>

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

} // namespace

void ConversationUIContainerViewModel::setAgents(QList<AgentInfo> agents) {
    m_agents = std::move(agents);
    Q_EMIT agentsChanged();
}

void ConversationUIContainerViewModel::setSelectedAgent(std::optional<AgentInfo> agent) {
    const bool changed =
        m_selectedAgent.has_value() != agent.has_value() ||
        (agent && (m_selectedAgent->agentId != agent->agentId || m_selectedAgent->label != agent->label));
    m_selectedAgent = std::move(agent);
    if (changed)
        Q_EMIT selectedAgentChanged();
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
        return;
    }
}

void ConversationUIContainerViewModel::activateDefaultAgent() {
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
    const QString from = m_currentSession->agentId().value_or(selectedAgentId());
    if (agentId.isEmpty() || agentId == from)
        return;
    setRecommendedUtterances({});
    switchAgent(agentId, from);
}

void ConversationUIContainerViewModel::switchAgent(const QString& to, const QString& from) {
    const double start = nowMillisecondsRounded();
    m_conversations.insert(from, m_sessionMessages);
    activateSession(to, start);
}

void ConversationUIContainerViewModel::activateSession(const QString& agentId, double startTime) {
    const quint64 generation = ++m_switchGeneration;
    auto finishSelection = [this, agentId] {
        const std::optional<AgentInfo> agent = agentWithId(m_agents, agentId);
        setSelectedAgent(agent);
        m_currentSession->setSelectedAgentInfo(m_selectedAgent);
        setCurrentAgent(agentId, agent ? agent->agentType : std::nullopt);
    };
    auto report = [this, startTime](std::exception_ptr error) {
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        info.error = std::move(error);
        dispatchInstrumentationEvent(m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
    };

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
        m_sessionMessages = *saved;
        m_uiConvertedMessages = transformMessages(m_sessionMessages, false);
        updateDisplayMessages();
        if (found) {
            subscribeToSession();
            subscribeToServiceEvents();
        }
        finishSelection();
        report(nullptr);
        return;
    }

    // A new conversation is made for the agent. The chat keeps showing (and
    // following) the current one until it is there, so a failure leaves a
    // working chat behind; the selector shows the chosen agent at once, but
    // the current conversation keeps its own agent's info.
    // What a failure restores: the agent of the conversation still shown.
    const std::optional<AgentInfo> previousAgent = agentWithId(m_agents, m_currentSession->agentId());
    setSelectedAgent(agentWithId(m_agents, agentId));
    QPointer<ConversationUIContainerViewModel> self(this);
    createAgentConversation(self, agentId, generation, startTime, previousAgent);
    Q_UNUSED(report);
}

QCoro::Task<> ConversationUIContainerViewModel::createAgentConversation(
    QPointer<ConversationUIContainerViewModel> self, QString agentId, quint64 generation, double startTime,
    std::optional<AgentInfo> previousAgent) {
    const OrivexConversationPtr previous = self->m_currentSession;
    const std::optional<QString> previousType = previousAgent ? previousAgent->agentType : std::nullopt;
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
    if (!self)
        co_return;
    auto report = [&](std::exception_ptr failure) {
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        info.error = std::move(failure);
        dispatchInstrumentationEvent(self->m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
    };
    // A newer switch owns the chat now; this result is dropped.
    if (generation != self->m_switchGeneration) {
        report(error);
        co_return;
    }
    if (error) {
        EventInfo described;
        described.error = error;
        const QString text = described.errorDescription();
        self->log(Kestrin::LogLevel::error, u"Agent switch to "_s + agentId + u" failed: "_s + text);
        // Back to the agent that was shown: its conversation still has its
        // subscriptions; its selection is restored.
        self->setSelectedAgent(previousAgent);
        if (previous)
            previous->setSelectedAgentInfo(previousAgent);
        setCurrentAgent(previousAgent ? std::optional<QString>(previousAgent->agentId) : previous->agentId(),
                        previousType);
        self->m_lastAgentSwitchError = text;
        report(error);
        Q_EMIT self->agentSwitchFailed(agentId, text);
        co_return;
    }
    self->cancelSubscriptions();
    self->m_sessionMessages.clear();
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

} // namespace Orivex
