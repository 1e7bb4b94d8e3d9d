// Service events (typing, participants, system status, queue, delivery) in
// the chat view model.

#include "container/ConversationUIContainerViewModel.h"
#include "core/OriVexLocalization.h"

#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

// Follows the conversation that is current at the time of the call. When the conversation changes,
// cancelSubscriptions() has to run first and this method again afterwards; a second call without
// the cancel would handle each event twice. The settings are read here, so one switched on later
// adds no connection until the next call.
void ConversationUIContainerViewModel::subscribeToServiceEvents() {
    OrivexConversation* session = m_currentSession.get();
    // One connection serves all three settings and passes on every kind of system event. With only
    // forwardEscalationEvents on, status messages arrive too, which is why handleSystemStatus()
    // and handleTypingIndicator() test their own setting again.
    if (m_eventSettings.forwardParticipantEvents || m_eventSettings.forwardEscalationEvents ||
        m_eventSettings.showSystemMessagesInline) {
        m_cancellableSubscriptions.append(
            connect(session, &AgentConversation::systemEventReceived, this,
                    [this](const OrivexEvent& event) { handleServiceEvent(event); }));
    }
    if (m_eventSettings.renderTypingIndicators) {
        m_cancellableSubscriptions.append(
            connect(session, &AgentConversation::statusEventReceived, this, [this](const OrivexEvent& event) {
                if (const auto* typing = event.message.asTypingIndicator())
                    handleTypingIndicator(*typing);
            }));
    }
    m_cancellableSubscriptions.append(
        connect(session, &OrivexConversation::deliveryStatusEventReceived, this,
                [this](const MessageDeliveryStatusEvent& event) { handleDeliveryStatus(event); }));
}

void ConversationUIContainerViewModel::handleServiceEvent(const OrivexEvent& event) {
    const AbstractResponseMessage& message = event.message;
    if (const auto* typing = message.asTypingIndicator()) {
        handleTypingIndicator(*typing);
    } else if (const auto* joined = message.asParticipantJoined()) {
        handleParticipantChange(*joined, true);
        // A human agent has taken the chat, so the waiting is over and a queue position or wait
        // time would be out of date. Participants with other roles leave the text as it is.
        if (joined->participantRole == ParticipantRole::agent && m_queueStatusMessage)
            setQueueStatusMessage(std::nullopt);
    } else if (const auto* left = message.asParticipantLeft()) {
        handleParticipantChange(*left, false);
    } else if (const auto* status = message.asSystemStatus()) {
        handleSystemStatus(*status);
    } else if (const auto* escalation = message.asAgentEscalation()) {
        m_currentEscalationStatus = *escalation;
        Q_EMIT currentEscalationStatusChanged();
    } else if (const auto* queue = message.asQueuePosition()) {
        handleQueuePosition(queue->position);
    } else if (const auto* routing = message.asRoutingResult()) {
        // Without an available estimate the text on display stays. An estimate marked available
        // but without seconds clears it, in handleEstimatedWaitTime().
        if (routing->isEWTAvailable)
            handleEstimatedWaitTime(routing->estimatedWaitTimeInSeconds);
    }
}

// Keeps one entry and one timer per participant. The timer covers a "stopped typing" message that
// never comes: each new typing message restarts the timeout, and when it runs out the entry is
// removed.
void ConversationUIContainerViewModel::handleTypingIndicator(const TypingIndicatorMessage& message) {
    if (!m_eventSettings.renderTypingIndicators || !m_currentSession->isHumanAgentMode())
        return;
    const QString id = message.participantId;
    if (!message.isTyping) {
        removeTypingIndicator(id);
        return;
    }
    m_activeTypingIndicators.insert(id, message);
    // The old timer has to go before the new one is stored. Left running, it would remove the
    // indicator at the end of the first timeout although the participant is still typing.
    if (QTimer* old = m_typingIndicatorTimers.take(id)) {
        old->stop();
        old->deleteLater();
    }
    QPointer<ConversationUIContainerViewModel> weak(this);
    QTimer* timer = startOneShot(m_eventSettings.typingIndicatorTimeout, [weak, id] {
        if (weak)
            weak->removeTypingIndicator(id);
    });
    m_typingIndicatorTimers.insert(id, timer);
    Q_EMIT activeTypingIndicatorsChanged();
}

// Reached from a "stopped typing" message, from the timeout and from clearConversationEvents().
// The signal is emitted only if an entry was there, so a repeated stop changes nothing for the
// views.
void ConversationUIContainerViewModel::removeTypingIndicator(const QString& participantId) {
    const bool removed = m_activeTypingIndicators.remove(participantId) > 0;
    if (QTimer* timer = m_typingIndicatorTimers.take(participantId)) {
        timer->stop();
        // This can run inside the timer's own callback, where deleting the timer at once would
        // destroy an object still in use.
        timer->deleteLater();
    }
    if (removed)
        Q_EMIT activeTypingIndicatorsChanged();
}

void ConversationUIContainerViewModel::clearConversationEvents() {
    // The ids are copied first, because removeTypingIndicator() changes the hash that would
    // otherwise be iterated.
    const QStringList typing = m_activeTypingIndicators.keys();
    for (const QString& participantId : typing)
        removeTypingIndicator(participantId);
    if (m_queueStatusTimer)
        m_queueStatusTimer->stop();
    setQueueStatusMessage(std::nullopt);
    if (m_currentEscalationStatus) {
        m_currentEscalationStatus.reset();
        Q_EMIT currentEscalationStatusChanged();
    }
}

void ConversationUIContainerViewModel::handleParticipantChange(const ParticipantMessage& message,
                                                               bool joined) {
    m_recentParticipantChanges.insert(message.id, message);
    Q_EMIT recentParticipantChangesChanged();
    // The status row goes in before updateDisplayMessages(), so that the update already finds it.
    // Without a row model the change is still recorded and announced.
    if (m_messageRows)
        m_messageRows->insertStatusRow(makeParticipantStatusMessage(message, joined));
    updateDisplayMessages();
    if (joined) {
        // Only a human agent's name is kept. For another role the name is set to none, so a name
        // left from an earlier agent does not stay beside the new role.
        if (message.participantRole == ParticipantRole::agent) {
            setCurrentParticipant(message.participantRole, message.participantName);
            log(Kestrin::LogLevel::info,
                u"Human agent joined with name: "_s + message.participantName.value_or(u"nil"_s));
        } else {
            setCurrentParticipant(message.participantRole, std::nullopt);
        }
        log(Kestrin::LogLevel::info,
            u"Participant joined with role: "_s + participantRoleRawValue(message.participantRole));
    } else {
        setCurrentParticipant(std::nullopt, std::nullopt);
        log(Kestrin::LogLevel::info, u"Participant left, role and name reset to nil"_s);
    }
}

void ConversationUIContainerViewModel::handleSystemStatus(const SystemStatusMessage& message) {
    if (!m_eventSettings.showSystemMessagesInline)
        return;
    // The text is stored before the id is announced, so a view that reacts to the signal by
    // calling systemMessageText() finds it.
    m_storedSystemMessages.insert(message.id, message);
    m_temporarySystemMessages.append(message.id);
    Q_EMIT temporarySystemMessagesChanged();
    // The removal runs even when the view model is about to go: it is a
    // child timer, so it ends with the view model and never outlives it.
    const QString id = message.id;
    startOneShot(m_eventSettings.temporaryMessageDuration, [this, id] {
        m_temporarySystemMessages.removeAll(id);
        m_storedSystemMessages.remove(id);
        Q_EMIT temporarySystemMessagesChanged();
    });
}

// Takes the message off the list ahead of its timer. The stored text stays until that timer fires,
// so systemMessageText() still answers for a view that is just letting the message go.
void ConversationUIContainerViewModel::dismissSystemMessage(const QString& id) {
    if (m_temporarySystemMessages.removeAll(id) > 0)
        Q_EMIT temporarySystemMessagesChanged();
}

QString ConversationUIContainerViewModel::systemMessageText(const QString& id) const {
    const auto it = m_storedSystemMessages.constFind(id);
    return it != m_storedSystemMessages.cend() ? it->message : QString();
}

bool ConversationUIContainerViewModel::recommendationsAllowed() const {
    const QHash<QString, bool>& flags = m_flagProvider.internalFlags();
    // Recommendations are allowed unless the flags say otherwise: with no flags at all, or with
    // "recommendedUtterancesAPI" missing or true, the answer is true. Only when that flag is false
    // does "useWelcomeUtterances" decide, and it counts as false when missing.
    if (flags.isEmpty())
        return true;
    const auto api = flags.constFind(u"recommendedUtterancesAPI"_s);
    if (api == flags.cend() || *api)
        return true;
    return flags.value(u"useWelcomeUtterances"_s, false);
}

// A position gets no timer of its own, unlike a wait time. It stays until another queue text
// replaces it or something clears it, such as an agent joining.
void ConversationUIContainerViewModel::handleQueuePosition(std::optional<int> position) {
    if (!position) {
        setQueueStatusMessage(std::nullopt);
        return;
    }
    setQueueStatusMessage(makeQueueStatusMessage(position, std::nullopt));
}

void ConversationUIContainerViewModel::handleEstimatedWaitTime(std::optional<qint32> seconds) {
    if (!seconds) {
        setQueueStatusMessage(std::nullopt);
        return;
    }
    // The timer recognises its text by comparison, so it cannot tell two equal wait texts apart.
    // Left running, the earlier timer would clear a repeated estimate too soon.
    if (m_queueStatusTimer) {
        m_queueStatusTimer->stop();
        m_queueStatusTimer->deleteLater();
    }
    // Rounded up to whole minutes: 61 seconds give 2 and show a number, while 60 seconds give 1
    // and take the text without a number.
    const int minutes = int(std::ceil(double(*seconds) / 60.0));
    const std::optional<QString> text = makeQueueStatusMessage(std::nullopt, minutes);
    // The timer clears the wait text it belongs to, never a queue position or
    // another text that replaced it meanwhile.
    QPointer<ConversationUIContainerViewModel> weak(this);
    m_queueStatusTimer = startOneShot(m_timings.queueStatus, [weak, text] {
        if (weak && weak->m_queueStatusMessage == text)
            weak->setQueueStatusMessage(std::nullopt);
    });
    setQueueStatusMessage(text);
}

std::optional<QString> ConversationUIContainerViewModel::makeQueueStatusMessage(std::optional<int> position,
                                                                                std::optional<int> minutes) {
    // Minutes win over a position when both are given; the callers here pass just one of them.
    // With neither there is no text, which clears the display when it is set.
    if (minutes) {
        if (*minutes > 1) {
            const QString bold = OriVexLocalization::localizedStringWithFormat(u"QX_SHOW_MINUTES"_s,
                                                                               QString::number(*minutes));
            const QString text =
                OriVexLocalization::localizedStringWithFormat(u"QX_SHOW_ESTIMATED_WAIT_TIME"_s, bold);
            return makeAttributedStatusText(text, bold);
        }
        const QString text = OriVexLocalization::localizedStringWithFormat(
            u"QX_SHOW_ESTIMATED_WAIT_TIME_LESS_THAN_MINUTE"_s, QVariantList{});
        return makeAttributedStatusText(text, std::nullopt);
    }
    if (!position)
        return std::nullopt;
    // Position 1 is worded, position 3 becomes "#3". The same string is put into the sentence and
    // passed on as the part to emphasise, so the two have to match exactly.
    const QString bold = *position == 1 ? OriVexLocalization::localized(u"QX_SHOW_NEXT"_s).toLower()
                                        : u"#"_s + QString::number(*position);
    const QString text = OriVexLocalization::localizedStringWithFormat(u"QX_SHOW_QUEUE_POSITION"_s, bold);
    return makeAttributedStatusText(text, bold);
}

QString ConversationUIContainerViewModel::makeAttributedStatusText(const QString& text,
                                                                   const std::optional<QString>& bold) {
    // Styled text for a QML Text in StyledText mode: everything escaped, the
    // emphasised part (every occurrence) in <b>.
    if (!bold || bold->isEmpty())
        return text.toHtmlEscaped();
    // Split before escaping, since the emphasised part is searched for in its unescaped form. "You
    // are #3 in line" with "#3" gives "You are " and " in line", joined again around the bold
    // "#3". split() keeps empty parts, so a match at the start or end of the text is emphasised
    // too; with no match the text is only escaped.
    const QStringList parts = text.split(*bold);
    QStringList escaped;
    for (const QString& part : parts)
        escaped.append(part.toHtmlEscaped());
    return escaped.join(u"<b>"_s + bold->toHtmlEscaped() + u"</b>"_s);
}

void ConversationUIContainerViewModel::handleDeliveryStatus(const MessageDeliveryStatusEvent& event) {
    // forwardDeliveryStatus() returns silently when the row is missing, so the check here is what
    // leaves a trace in the log. The status is not kept for a row that appears later.
    if (!rowViewModel(event.messageId)) {
        log(Kestrin::LogLevel::warning,
            u"No message found for delivery status update, ID: "_s + event.messageId);
        return;
    }
    // The message row draws the delivered or read line under the message.
    forwardDeliveryStatus(event.messageId, event.deliveryStatus, event.timestamp);
}

} // namespace Orivex
