/*
 * Works out which agent a chat shows as current, and the title that goes with it, from the agent
 * list, the selected agent and a pending switch. Changes to the list or the selection end in
 * refreshCurrentAgent(), which emits currentAgentChanged only when the id or label differs; the
 * constructor chains that signal on to titleChanged. A switch is only requested here, through
 * switchRequested, and a failed one is reported back through reportSwitchFailure().
 */
#include "container/OrivexAgentSelectionViewModel.h"

#include "core/OriVexLocalization.h"

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

OrivexAgentSelectionViewModel::OrivexAgentSelectionViewModel(bool multiAgent, QObject* parent)
    : QObject(parent)
    , m_multiAgent(multiAgent) {
    connect(this, &OrivexAgentSelectionViewModel::currentAgentChanged, this,
            &OrivexAgentSelectionViewModel::titleChanged);
    connect(this, &OrivexAgentSelectionViewModel::alternateTitleChanged, this,
            &OrivexAgentSelectionViewModel::titleChanged);
    connect(this, &OrivexAgentSelectionViewModel::agentsChanged, this,
            &OrivexAgentSelectionViewModel::canOpenSelectorChanged);
}

void OrivexAgentSelectionViewModel::notifyAlternateTitleChanged() {
    Q_EMIT alternateTitleChanged();
}

void OrivexAgentSelectionViewModel::setAnswerLoading(bool loading) {
    if (m_answerLoading == loading)
        return;
    m_answerLoading = loading;
    Q_EMIT canOpenSelectorChanged();
}

// An absent description is flattened to an empty string, so hasDescription is what tells it from
// one that is present but empty.
QVariantList OrivexAgentSelectionViewModel::agentList() const {
    QVariantList list;
    for (const AgentInfo& agent : m_agents) {
        list.append(QVariantMap{{u"agentId"_s, agent.agentId},
                                {u"label"_s, agent.label},
                                {u"description"_s, agent.description.value_or(QString())},
                                {u"hasDescription"_s, agent.description.has_value()},
                                {u"isDefault"_s, agent.isDefault.value_or(false)}});
    }
    return list;
}

// The selected agent is a separate copy and is not checked against the new list, so without a
// pending switch it stays current even if the list no longer holds it.
void OrivexAgentSelectionViewModel::setAgents(QList<AgentInfo> agents) {
    m_agents = std::move(agents);
    Q_EMIT agentsChanged();
    refreshCurrentAgent();
}

std::optional<AgentInfo> OrivexAgentSelectionViewModel::agentWithId(const std::optional<QString>& id) const {
    if (!id)
        return std::nullopt;
    for (const AgentInfo& agent : m_agents) {
        if (agent.agentId == *id)
            return agent;
    }
    return std::nullopt;
}

// With agents A, B (default) and C, a conversation id of C gives C; an absent or unlisted id gives
// B; if B were not flagged either, A would be returned as the first. Only an empty list gives
// none.
std::optional<AgentInfo> OrivexAgentSelectionViewModel::defaultAgent() const {
    // The conversation's own agent comes first: a chat opened for one agent
    // must not show another one as selected.
    if (m_conversationAgentId) {
        if (auto own = agentWithId(m_conversationAgentId()))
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

// False means nothing changed: either the id is not listed or the agent already has this name.
bool OrivexAgentSelectionViewModel::syncAgentName(const QString& agentId, const QString& name) {
    for (qsizetype i = 0; i < m_agents.size(); ++i) {
        const AgentInfo& agent = m_agents.at(i);
        if (agent.agentId != agentId)
            continue;
        if (agent.label == name)
            return false;
        // Writing through m_agents[i] may detach the list and leave the `agent` reference on old
        // storage, so the code after this reads m_agents.at(i) again.
        m_agents[i] = AgentInfo(agent.agentType, agent.agentId, agent.description, name, true,
                                agent.stopRecPrompts, agent.stopWelcomePrompts);
        Q_EMIT agentsChanged();
        // m_selectedAgent holds its own copy of the label, which would keep the old name without
        // this.
        if (m_selectedAgent && m_selectedAgent->agentId == agentId)
            setSelectedAgent(m_agents.at(i));
        // Covers an agent that is current by default or by a pending switch; after
        // setSelectedAgent() it finds nothing new and emits nothing.
        refreshCurrentAgent();
        return true;
    }
    return false;
}

void OrivexAgentSelectionViewModel::setSelectedAgent(std::optional<AgentInfo> agent) {
    // The first test also guards the others: once it is false and `agent` is set, m_selectedAgent
    // is known to hold a value. Differences in other fields are stored without a signal.
    const bool changed =
        m_selectedAgent.has_value() != agent.has_value() ||
        (agent && (m_selectedAgent->agentId != agent->agentId || m_selectedAgent->label != agent->label));
    m_selectedAgent = std::move(agent);
    if (changed)
        Q_EMIT selectedAgentChanged();
    refreshCurrentAgent();
}

// Only stores the id; the current agent follows at the next refreshCurrentAgent(), for instance
// through setSelectedAgent().
void OrivexAgentSelectionViewModel::setPendingAgentId(std::optional<QString> agentId) {
    m_pendingAgentId = std::move(agentId);
}

void OrivexAgentSelectionViewModel::refreshCurrentAgent() {
    // A pending switch outranks the selection, and the default is used only when the chosen source
    // yields no agent.
    std::optional<AgentInfo> agent = m_pendingAgentId ? agentWithId(m_pendingAgentId) : m_selectedAgent;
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

void OrivexAgentSelectionViewModel::reportSwitchFailure(const QString& agentId, const QString& error) {
    // Stored before the signal so that a handler can already read it.
    m_lastAgentSwitchError = error;
    Q_EMIT agentSwitchFailed(agentId, error);
}

// The alternate title wins even in a multi-agent chat; the localized name is the last resort, and
// the title of a single-agent chat without an alternate.
QString OrivexAgentSelectionViewModel::title() const {
    const QString alternate = alternateTitle();
    if (!alternate.isEmpty())
        return alternate;
    if (m_multiAgent && !m_currentAgentLabel.isEmpty())
        return m_currentAgentLabel;
    return OriVexLocalization::localized(u"QX_ORIVEX"_s);
}

int OrivexAgentSelectionViewModel::indexOfAgent(const QString& agentId) const {
    for (qsizetype i = 0; i < m_agents.size(); ++i) {
        if (m_agents.at(i).agentId == agentId)
            return int(i);
    }
    return -1;
}

void OrivexAgentSelectionViewModel::switchAgentTo(const QString& agentId) {
    Q_EMIT switchRequested(agentId);
}

} // namespace Orivex
