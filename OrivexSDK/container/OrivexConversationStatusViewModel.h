#pragma once

#include "agentservice/OrivexService.h"
#include "container/ContainerTypes.h"
#include "logging/Logger.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// What the agent service says about the conversation on screen besides its
// messages: who is typing, the participant that joined last, the position in
// the routing queue or the estimated wait, the latest escalation status and
// the temporary system messages. None of it carries over to another
// conversation (clearConversationEvents()).
//
// Every timer (typing time-outs, the wait text, system messages) is a child,
// so none outlives this object.
class OrivexConversationStatusViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    // The shown conversation talks to a human agent.
    Q_PROPERTY(bool isHumanAgentMode READ isHumanAgentMode NOTIFY humanAgentModeChanged)
    // Typing rows and participant rows name the participant.
    Q_PROPERTY(bool showParticipantNames READ showParticipantNames CONSTANT)
    Q_PROPERTY(QStringList typingParticipants READ typingParticipants NOTIFY activeTypingIndicatorsChanged)
    // The typists as the message module's typing row takes them (plain maps
    // of the service records), ordered by participant id.
    Q_PROPERTY(
        QVariantList typingIndicatorValues READ typingIndicatorValues NOTIFY activeTypingIndicatorsChanged)
    Q_PROPERTY(bool showsTypingRow READ showsTypingRow NOTIFY activeTypingIndicatorsChanged)
    Q_PROPERTY(QStringList temporarySystemMessageTexts READ temporarySystemMessageTexts NOTIFY
                   temporarySystemMessagesChanged)
    Q_PROPERTY(QStringList temporarySystemMessageIds READ temporarySystemMessages NOTIFY
                   temporarySystemMessagesChanged)
    // The queue text with its emphasised part in <b>…</b> (the rest escaped).
    Q_PROPERTY(QString queueStatusMessage READ queueStatusMessageText NOTIFY queueStatusMessageChanged)
    Q_PROPERTY(bool showsQueueStatus READ showsQueueStatus NOTIFY queueStatusMessageChanged)
    Q_PROPERTY(QString escalationText READ escalationText NOTIFY currentEscalationStatusChanged)
    // The latest escalation as the message module's escalation row takes it;
    // undefined while there is none.
    Q_PROPERTY(QVariant escalationValue READ escalationValue NOTIFY currentEscalationStatusChanged)
    Q_PROPERTY(bool showsEscalation READ showsEscalation NOTIFY currentEscalationStatusChanged)
    Q_PROPERTY(
        QString currentParticipantName READ currentParticipantNameText NOTIFY currentParticipantNameChanged)

public:
    struct Settings {
        ContainerEventSettings events;
        // Milliseconds until an estimated-wait text is cleared.
        int queueStatusDuration = 5000;
        Kestrin::LoggerPtr logger;
    };

    explicit OrivexConversationStatusViewModel(Settings settings, QObject* parent = nullptr);
    ~OrivexConversationStatusViewModel() override;

    // Where isHumanAgentMode() is read (the conversation on screen); the
    // owner announces changes through notifyHumanAgentModeChanged().
    void setHumanAgentModeSource(std::function<bool()> source) { m_humanAgentMode = std::move(source); }
    void notifyHumanAgentModeChanged() { Q_EMIT humanAgentModeChanged(); }
    bool isHumanAgentMode() const { return m_humanAgentMode && m_humanAgentMode(); }
    bool showParticipantNames() const { return m_settings.events.showParticipantNames; }
    const ContainerEventSettings& eventSettings() const { return m_settings.events; }

    // ---- typing

    // Shows a typist for `typingIndicatorTimeout` (renewed by every event)
    // in a human-agent conversation while typing rows are rendered; a
    // not-typing event removes the typist at once.
    void handleTypingIndicator(const OrivexService::TypingIndicatorMessage& message);
    void removeTypingIndicator(const QString& participantId);
    const QHash<QString, OrivexService::TypingIndicatorMessage>& activeTypingIndicators() const {
        return m_activeTypingIndicators;
    }
    QStringList typingParticipants() const;
    QVariantList typingIndicatorValues() const;
    bool showsTypingRow() const { return !m_activeTypingIndicators.isEmpty(); }
    bool hasTypingTimer(const QString& participantId) const;
    int typingTimerInterval(const QString& participantId) const;

    // ---- system messages

    // Shows the message for `temporaryMessageDuration` while system messages
    // show inline; nothing otherwise.
    void handleSystemStatus(const OrivexService::SystemStatusMessage& message);
    const QStringList& temporarySystemMessages() const { return m_temporarySystemMessages; }
    QStringList temporarySystemMessageTexts() const;
    // Removes every occurrence of the id from the shown system messages (the
    // stored message goes with its own timer).
    Q_INVOKABLE void dismissSystemMessage(const QString& id);
    Q_INVOKABLE QString systemMessageText(const QString& id) const;
    // The stored system message of `id` as a status row value; empty when
    // it is gone.
    Q_INVOKABLE QVariantMap systemMessageValue(const QString& id) const;

    // ---- queue

    void handleQueuePosition(std::optional<int> position);
    // The wait rounded up to whole minutes, cleared after
    // `queueStatusDuration` unless another text replaced it meanwhile.
    void handleEstimatedWaitTime(std::optional<qint32> seconds);
    static std::optional<QString> makeQueueStatusMessage(std::optional<int> position,
                                                         std::optional<int> minutes);
    static QString makeAttributedStatusText(const QString& text, const std::optional<QString>& bold);
    const std::optional<QString>& queueStatusMessage() const { return m_queueStatusMessage; }
    QString queueStatusMessageText() const { return m_queueStatusMessage.value_or(QString()); }
    bool showsQueueStatus() const {
        return m_queueStatusMessage.has_value() && !m_queueStatusMessage->isEmpty();
    }
    bool queueStatusTimerActive() const;
    void setQueueStatusMessage(std::optional<QString> message);

    // ---- escalation and participants

    void setEscalationStatus(const OrivexService::EscalationStatusMessage& status);
    const std::optional<OrivexService::EscalationStatusMessage>& currentEscalationStatus() const {
        return m_currentEscalationStatus;
    }
    QString escalationText() const {
        return m_currentEscalationStatus ? m_currentEscalationStatus->message.value_or(QString()) : QString();
    }
    QVariant escalationValue() const;
    bool showsEscalation() const { return m_currentEscalationStatus.has_value(); }
    // A participant joined or left: kept among the recent changes; an agent
    // that joins becomes the current participant with its name, another role
    // without a name; a leave clears both.
    void handleParticipantChange(const OrivexService::ParticipantMessage& message, bool joined);
    const QHash<QString, OrivexService::ParticipantMessage>& recentParticipantChanges() const {
        return m_recentParticipantChanges;
    }
    void setCurrentParticipant(std::optional<OrivexService::ParticipantRole> role,
                               std::optional<QString> name);
    const std::optional<OrivexService::ParticipantRole>& currentParticipantRole() const {
        return m_currentParticipantRole;
    }
    const std::optional<QString>& currentParticipantName() const { return m_currentParticipantName; }
    QString currentParticipantNameText() const { return m_currentParticipantName.value_or(QString()); }

    // Typists, the queue text and its timer, and the escalation go.
    void clearConversationEvents();

    void setQueueStatusDuration(int milliseconds) { m_settings.queueStatusDuration = milliseconds; }

Q_SIGNALS:
    void humanAgentModeChanged();
    void activeTypingIndicatorsChanged();
    void temporarySystemMessagesChanged();
    void currentEscalationStatusChanged();
    void recentParticipantChangesChanged();
    void currentParticipantRoleChanged();
    void currentParticipantNameChanged();
    void queueStatusMessageChanged();

private:
    void log(Kestrin::LogLevel level, const QString& text) const;

    Settings m_settings;
    std::function<bool()> m_humanAgentMode;
    QHash<QString, OrivexService::TypingIndicatorMessage> m_activeTypingIndicators;
    QHash<QString, QTimer*> m_typingIndicatorTimers;
    QPointer<QTimer> m_queueStatusTimer;
    QStringList m_temporarySystemMessages;
    QHash<QString, OrivexService::SystemStatusMessage> m_storedSystemMessages;
    std::optional<OrivexService::EscalationStatusMessage> m_currentEscalationStatus;
    QHash<QString, OrivexService::ParticipantMessage> m_recentParticipantChanges;
    std::optional<OrivexService::ParticipantRole> m_currentParticipantRole;
    std::optional<QString> m_currentParticipantName;
    std::optional<QString> m_queueStatusMessage;
};

} // namespace Orivex
