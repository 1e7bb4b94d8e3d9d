/*
 * Turns side events of a conversation into state that QML can bind to. Each handle method updates
 * a hash, a list or an optional and emits the matching change signal, and the getters build texts
 * and maps from that state on every read. Typists, wait texts and system messages also expire
 * through one-shot timers parented to this object. A timer's callback has to undo just what its
 * own event put up, so the code either replaces the old timer first or compares before clearing.
 */
#include "container/OrivexConversationStatusViewModel.h"

#include "container/ContainerTypes.h"

#include "core/OriVexLocalization.h"
#include "messages/StatusRows.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

// No source for isHumanAgentMode() is set yet, so it answers false and typing events are ignored
// until setHumanAgentModeSource() is called.
OrivexConversationStatusViewModel::OrivexConversationStatusViewModel(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {}

// The base class deletes the child timers only after the members here are destroyed, so the typing
// timers are stopped while the hash that lists them still exists.
OrivexConversationStatusViewModel::~OrivexConversationStatusViewModel() {
    for (QTimer* timer : std::as_const(m_typingIndicatorTimers))
        timer->stop();
}

void OrivexConversationStatusViewModel::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_settings.logger, level, text, "orivex.container");
}

// ---------------------------------------------------------------- typing

void OrivexConversationStatusViewModel::handleTypingIndicator(const TypingIndicatorMessage& message) {
    // This check also covers not-typing events. A typist already shown when human-agent mode ends
    // therefore goes through its time-out or clearConversationEvents(), not through a later event.
    if (!m_settings.events.renderTypingIndicators || !isHumanAgentMode())
        return;
    const QString id = message.participantId;
    if (!message.isTyping) {
        removeTypingIndicator(id);
        return;
    }
    // A repeated event of the same participant replaces the record, so one person never takes two
    // rows.
    m_activeTypingIndicators.insert(id, message);
    // The old timer must go before a new one starts, or it would remove the typist too early. With
    // a time-out of 5000 ms and events at 0 and 3000 ms, the typist stays until 8000 ms rather
    // than 5000 ms.
    if (QTimer* old = m_typingIndicatorTimers.take(id)) {
        old->stop();
        old->deleteLater();
    }
    QPointer<OrivexConversationStatusViewModel> weak(this);
    QTimer* timer = startOneShotTimer(this, m_settings.events.typingIndicatorTimeout, [weak, id] {
        if (weak)
            weak->removeTypingIndicator(id);
    });
    m_typingIndicatorTimers.insert(id, timer);
    // Emitted for a renewal too, because the stored record may differ although the set of typists
    // is the same.
    Q_EMIT activeTypingIndicatorsChanged();
}

// Common exit for a not-typing event, the time-out and clearConversationEvents(). The record and
// the timer are dropped together, so neither hash keeps an entry for a typist who has gone.
void OrivexConversationStatusViewModel::removeTypingIndicator(const QString& participantId) {
    const bool removed = m_activeTypingIndicators.remove(participantId) > 0;
    if (QTimer* timer = m_typingIndicatorTimers.take(participantId)) {
        timer->stop();
        // When the time-out calls this method, the timer is still in the middle of emitting its
        // signal. Deleting it directly would destroy the sender under its own callback, so the
        // deletion waits for the event loop.
        timer->deleteLater();
    }
    // An unknown id changes nothing that is shown, so it stays silent.
    if (removed)
        Q_EMIT activeTypingIndicatorsChanged();
}

QStringList OrivexConversationStatusViewModel::typingParticipants() const {
    QStringList names;
    // A participant without a name is listed by its id.
    for (auto it = m_activeTypingIndicators.cbegin(); it != m_activeTypingIndicators.cend(); ++it)
        names.append(it->participantName.value_or(it.key()));
    // A QHash has no defined order, so sorting keeps the list steady between reads. This order is
    // by name, while typingIndicatorValues() goes by id, so positions in the two lists need not
    // match.
    names.sort();
    return names;
}

QVariantList OrivexConversationStatusViewModel::typingIndicatorValues() const {
    QVariantList values;
    // A stable order (by participant id) so a line does not jump when another
    // typist comes or goes.
    QStringList ids = m_activeTypingIndicators.keys();
    std::sort(ids.begin(), ids.end());
    for (const QString& id : std::as_const(ids))
        values.append(StatusRows::typingValue(m_activeTypingIndicators.value(id)));
    return values;
}

bool OrivexConversationStatusViewModel::hasTypingTimer(const QString& participantId) const {
    return m_typingIndicatorTimers.contains(participantId);
}

int OrivexConversationStatusViewModel::typingTimerInterval(const QString& participantId) const {
    QTimer* timer = m_typingIndicatorTimers.value(participantId);
    // The lookup gives a null pointer for an unknown id, which becomes -1 because 0 is a valid
    // interval.
    return timer ? timer->interval() : -1;
}

// ---------------------------------------------------------------- system messages

void OrivexConversationStatusViewModel::handleSystemStatus(const SystemStatusMessage& message) {
    if (!m_settings.events.showSystemMessagesInline)
        return;
    // The record is stored before the signal goes out, because handlers that read the texts look
    // up each shown id in this hash. The list decides what is shown, and the hash only supplies
    // the content.
    m_storedSystemMessages.insert(message.id, message);
    m_temporarySystemMessages.append(message.id);
    Q_EMIT temporarySystemMessagesChanged();
    // A child timer: it ends with this object and never outlives it.
    const QString id = message.id;
    startOneShotTimer(this, m_settings.events.temporaryMessageDuration, [this, id] {
        // After a dismissal the id is no longer in the list and this does nothing, but the stored
        // record still has to be removed.
        m_temporarySystemMessages.removeAll(id);
        m_storedSystemMessages.remove(id);
        Q_EMIT temporarySystemMessagesChanged();
    });
}

QStringList OrivexConversationStatusViewModel::temporarySystemMessageTexts() const {
    QStringList texts;
    // The list gives the order of arrival, which the hash could not.
    for (const QString& id : m_temporarySystemMessages) {
        auto it = m_storedSystemMessages.constFind(id);
        if (it != m_storedSystemMessages.cend())
            texts.append(it->message);
    }
    return texts;
}

void OrivexConversationStatusViewModel::dismissSystemMessage(const QString& id) {
    // Only the list changes, so systemMessageText() still finds the message until its timer ends.
    if (m_temporarySystemMessages.removeAll(id) > 0)
        Q_EMIT temporarySystemMessagesChanged();
}

QString OrivexConversationStatusViewModel::systemMessageText(const QString& id) const {
    const auto it = m_storedSystemMessages.constFind(id);
    return it != m_storedSystemMessages.cend() ? it->message : QString();
}

QVariantMap OrivexConversationStatusViewModel::systemMessageValue(const QString& id) const {
    const auto it = m_storedSystemMessages.constFind(id);
    if (it != m_storedSystemMessages.cend())
        return StatusRows::systemMessageValue(*it);
    return {};
}

// ---------------------------------------------------------------- queue

void OrivexConversationStatusViewModel::setQueueStatusMessage(std::optional<QString> message) {
    // The optionals are compared, so no text and an empty text count as different, although
    // showsQueueStatus() is false for both.
    if (m_queueStatusMessage == message)
        return;
    m_queueStatusMessage = std::move(message);
    Q_EMIT queueStatusMessageChanged();
}

bool OrivexConversationStatusViewModel::queueStatusTimerActive() const {
    // The pointer is null before the first wait time, and a timer that was stopped but not yet
    // deleted reports false.
    return m_queueStatusTimer && m_queueStatusTimer->isActive();
}

void OrivexConversationStatusViewModel::handleQueuePosition(std::optional<int> position) {
    // A missing position clears whatever text is shown, a wait text included.
    if (!position) {
        setQueueStatusMessage(std::nullopt);
        return;
    }
    // A wait timer may still be running here. It compares texts before clearing, so it leaves the
    // position alone.
    setQueueStatusMessage(makeQueueStatusMessage(position, std::nullopt));
}

void OrivexConversationStatusViewModel::handleEstimatedWaitTime(std::optional<qint32> seconds) {
    if (!seconds) {
        setQueueStatusMessage(std::nullopt);
        return;
    }
    // Comparing texts is not enough between two waits. If the same wait is reported twice, both
    // texts are equal and the older timer would clear the renewed one early.
    if (m_queueStatusTimer) {
        m_queueStatusTimer->stop();
        m_queueStatusTimer->deleteLater();
    }
    // The division is done in double so that a started minute counts: 60 seconds give 1, 61 give 2
    // and 120 give 2. Integer division would turn 61 into 1 before the rounding.
    const int minutes = int(std::ceil(double(*seconds) / 60.0));
    const std::optional<QString> text = makeQueueStatusMessage(std::nullopt, minutes);
    // The timer clears the wait text it belongs to, never a queue position or
    // another text that replaced it meanwhile.
    QPointer<OrivexConversationStatusViewModel> weak(this);
    m_queueStatusTimer = startOneShotTimer(this, m_settings.queueStatusDuration, [weak, text] {
        if (weak && weak->m_queueStatusMessage == text)
            weak->setQueueStatusMessage(std::nullopt);
    });
    // Set after the timer has started, so a handler of the change signal already sees
    // queueStatusTimerActive() as true.
    setQueueStatusMessage(text);
}

std::optional<QString> OrivexConversationStatusViewModel::makeQueueStatusMessage(std::optional<int> position,
                                                                                 std::optional<int> minutes) {
    // Minutes win when both values are given. The result is empty only when both are missing.
    if (minutes) {
        // Values of 1 and below take the other text, so a wait of 45 seconds, rounded up to 1,
        // reads as less than a minute.
        if (*minutes > 1) {
            // The phrase is built first and then placed in the sentence, so that
            // makeAttributedStatusText() can find exactly the same characters again.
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
    // Position 1 is shown as a word in lower case, since it stands inside a sentence. Position 3
    // is shown as "#3".
    const QString bold = *position == 1 ? OriVexLocalization::localized(u"QX_SHOW_NEXT"_s).toLower()
                                        : u"#"_s + QString::number(*position);
    const QString text = OriVexLocalization::localizedStringWithFormat(u"QX_SHOW_QUEUE_POSITION"_s, bold);
    return makeAttributedStatusText(text, bold);
}

QString OrivexConversationStatusViewModel::makeAttributedStatusText(const QString& text,
                                                                    const std::optional<QString>& bold) {
    // Styled text for a QML Text in StyledText mode: everything escaped, the
    // emphasised part (every occurrence) in <b>.
    if (!bold || bold->isEmpty())
        return text.toHtmlEscaped();
    // The split runs on the raw text, because escaping first could change the characters being
    // searched for. "Place #3 now" with "#3" gives "Place " and " now", and the join puts the
    // emphasised part back between them. If the part does not occur, there is one piece and
    // nothing is emphasised.
    const QStringList parts = text.split(*bold);
    QStringList escaped;
    for (const QString& part : parts)
        escaped.append(part.toHtmlEscaped());
    return escaped.join(u"<b>"_s + bold->toHtmlEscaped() + u"</b>"_s);
}

// ---------------------------------------------------------------- escalation and participants

void OrivexConversationStatusViewModel::setEscalationStatus(const EscalationStatusMessage& status) {
    m_currentEscalationStatus = status;
    // There is no comparison with the previous status, so a repeated one notifies again.
    Q_EMIT currentEscalationStatusChanged();
}

QVariant OrivexConversationStatusViewModel::escalationValue() const {
    if (m_currentEscalationStatus)
        return StatusRows::escalationValue(*m_currentEscalationStatus);
    return {};
}

void OrivexConversationStatusViewModel::handleParticipantChange(const ParticipantMessage& message,
                                                                bool joined) {
    // Keyed by the id of the message, not of the participant, so several changes of one person are
    // kept side by side.
    m_recentParticipantChanges.insert(message.id, message);
    Q_EMIT recentParticipantChangesChanged();
    if (joined) {
        if (message.participantRole == ParticipantRole::agent) {
            setCurrentParticipant(message.participantRole, message.participantName);
            log(Kestrin::LogLevel::info,
                u"Human agent joined with name: "_s + message.participantName.value_or(u"nil"_s));
        } else {
            // Passing no name also removes that of an agent who joined earlier.
            setCurrentParticipant(message.participantRole, std::nullopt);
        }
        log(Kestrin::LogLevel::info,
            u"Participant joined with role: "_s + participantRoleRawValue(message.participantRole));
    } else {
        setCurrentParticipant(std::nullopt, std::nullopt);
        log(Kestrin::LogLevel::info, u"Participant left, role and name reset to nil"_s);
    }
}

void OrivexConversationStatusViewModel::setCurrentParticipant(std::optional<ParticipantRole> role,
                                                              std::optional<QString> name) {
    // Role and name are compared separately, so one agent following another emits only the name
    // signal. When both change, a handler of the role signal still reads the old name.
    if (m_currentParticipantRole != role) {
        m_currentParticipantRole = role;
        Q_EMIT currentParticipantRoleChanged();
    }
    if (m_currentParticipantName != name) {
        m_currentParticipantName = std::move(name);
        Q_EMIT currentParticipantNameChanged();
    }
}

void OrivexConversationStatusViewModel::clearConversationEvents() {
    // Works on a copy of the keys, because removeTypingIndicator() changes the hash during the
    // loop.
    const QStringList typing = m_activeTypingIndicators.keys();
    for (const QString& participantId : typing)
        removeTypingIndicator(participantId);
    // The timer is only stopped. The next wait time replaces it and schedules its deletion.
    if (m_queueStatusTimer)
        m_queueStatusTimer->stop();
    setQueueStatusMessage(std::nullopt);
    if (m_currentEscalationStatus) {
        m_currentEscalationStatus.reset();
        Q_EMIT currentEscalationStatusChanged();
    }
}

} // namespace Orivex
