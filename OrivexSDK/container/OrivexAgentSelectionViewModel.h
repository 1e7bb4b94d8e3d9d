#pragma once

#include "agentservice/OrivexService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// The agents a chat screen can talk to and which of them it shows: the
// registry's list, the selected agent (the one of the conversation on
// screen), the agent a switch is still making a conversation for, and the
// current agent the selector and the title name. The switching itself (the
// conversations) belongs to the chat's session binding, which hears a
// choice through switchRequested().
class OrivexAgentSelectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    // One map per agent: agentId, label, description, hasDescription,
    // isDefault.
    Q_PROPERTY(QVariantList agents READ agentList NOTIFY agentsChanged)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId NOTIFY selectedAgentChanged)
    Q_PROPERTY(QString selectedAgentLabel READ selectedAgentLabel NOTIFY selectedAgentChanged)
    // The agent the selector and the title show: the choice whose
    // conversation is still being made, else the selected agent, else the
    // default agent (empty without agents).
    Q_PROPERTY(QString currentAgentId READ currentAgentId NOTIFY currentAgentChanged)
    Q_PROPERTY(QString currentAgentLabel READ currentAgentLabel NOTIFY currentAgentChanged)
    Q_PROPERTY(bool multiAgent READ multiAgent CONSTANT)
    Q_PROPERTY(QString lastAgentSwitchError READ lastAgentSwitchError NOTIFY agentSwitchFailed)
    // The host's own name for a service agent (the theme's custom agent
    // name); empty for employee agents and without one.
    Q_PROPERTY(QString alternateTitle READ alternateTitle NOTIFY alternateTitleChanged)
    // The top bar's name without a fixed title: the alternate title, else
    // (with several agents) the current agent's label, else the kit's name.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // There is a choice: several agents are allowed and listed.
    Q_PROPERTY(bool offersSwitch READ offersSwitch NOTIFY agentsChanged)
    // The selector opens: there is a choice and no answer is loading.
    Q_PROPERTY(bool canOpenSelector READ canOpenSelector NOTIFY canOpenSelectorChanged)

public:
    explicit OrivexAgentSelectionViewModel(bool multiAgent, QObject* parent = nullptr);

    // The agent id of the conversation on screen, read on each use.
    void setConversationAgentIdSource(std::function<std::optional<QString>()> source) {
        m_conversationAgentId = std::move(source);
    }
    // Where alternateTitle() is read; the owner announces changes through
    // notifyAlternateTitleChanged().
    void setAlternateTitleSource(std::function<QString()> source) { m_alternateTitle = std::move(source); }
    void notifyAlternateTitleChanged();
    // An answer is loading: the selector stays shut.
    void setAnswerLoading(bool loading);

    const QList<OrivexService::AgentInfo>& agents() const { return m_agents; }
    QVariantList agentList() const;
    // Stores the list; the current agent follows it.
    void setAgents(QList<OrivexService::AgentInfo> agents);
    std::optional<OrivexService::AgentInfo> agentWithId(const std::optional<QString>& id) const;
    // The listed agent whose id is the conversation's own, else the first
    // agent marked default, else the first agent; none without agents.
    std::optional<OrivexService::AgentInfo> defaultAgent() const;
    // Gives the listed agent `agentId` the label `name` (a conversation's
    // own agent name); false when nothing changed.
    bool syncAgentName(const QString& agentId, const QString& name);

    const std::optional<OrivexService::AgentInfo>& selectedAgent() const { return m_selectedAgent; }
    void setSelectedAgent(std::optional<OrivexService::AgentInfo> agent);
    QString selectedAgentId() const { return m_selectedAgent ? m_selectedAgent->agentId : QString(); }
    QString selectedAgentLabel() const { return m_selectedAgent ? m_selectedAgent->label : QString(); }
    // The agent whose conversation a switch is still making (none when no
    // switch waits); the chat and selectedAgent() stay with the conversation
    // shown until it is there.
    const std::optional<QString>& pendingAgentId() const { return m_pendingAgentId; }
    // Leaves the current agent as it is until refreshCurrentAgent().
    void setPendingAgentId(std::optional<QString> agentId);
    QString currentAgentId() const { return m_currentAgentId; }
    QString currentAgentLabel() const { return m_currentAgentLabel; }
    // Follows the pending, selected or default agent.
    void refreshCurrentAgent();

    bool multiAgent() const { return m_multiAgent; }
    QString lastAgentSwitchError() const { return m_lastAgentSwitchError; }
    // A switch could not make the agent's conversation.
    void reportSwitchFailure(const QString& agentId, const QString& error);
    QString alternateTitle() const { return m_alternateTitle ? m_alternateTitle() : QString(); }
    QString title() const;
    bool offersSwitch() const { return m_multiAgent && m_agents.size() >= 2; }
    bool canOpenSelector() const { return offersSwitch() && !m_answerLoading; }

    // The user chose an agent in the selector.
    Q_INVOKABLE void switchAgentTo(const QString& agentId);
    // Where the agent `agentId` is listed, -1 when it is not. (Each read of
    // `agents` makes every agent's map anew; this reads none.)
    Q_INVOKABLE int indexOfAgent(const QString& agentId) const;

Q_SIGNALS:
    void agentsChanged();
    void selectedAgentChanged();
    void currentAgentChanged();
    // A switch of agents could not make the new agent's conversation; the
    // chat shown before is back.
    void agentSwitchFailed(const QString& agentId, const QString& error);
    void alternateTitleChanged();
    void titleChanged();
    void canOpenSelectorChanged();
    void switchRequested(const QString& agentId);

private:
    const bool m_multiAgent;
    std::function<std::optional<QString>()> m_conversationAgentId;
    std::function<QString()> m_alternateTitle;
    QList<OrivexService::AgentInfo> m_agents;
    std::optional<OrivexService::AgentInfo> m_selectedAgent;
    std::optional<QString> m_pendingAgentId;
    QString m_currentAgentId;
    QString m_currentAgentLabel;
    QString m_lastAgentSwitchError;
    bool m_answerLoading = false;
};

} // namespace Orivex
