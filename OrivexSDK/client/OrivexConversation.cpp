/*
 * Holds the messages and published state of one conversation and turns the signals of its attached
 * manager into changes to them. Signals may arrive on another thread, so their handlers go through
 * onOwnThread before they touch anything. A message is then matched by response id and replaces a
 * row or is appended, and Qt signals announce the result. The list, the id-to-row index and the id
 * counts must change together, which is the job of appendMessage, replaceMessage and
 * clearMessages. A finished message also makes the state Active, which can schedule the drain of
 * waiting utterances.
 */
#include "client/OrivexConversation.h"

#include "core/QmlOwnership.h"
#include "core/SharedQObject.h"
#include "engine/ConversationManager.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <cmath>

namespace Orivex {

using OrivexService::OrivexEvent;

AgentConversation::~AgentConversation() = default;
OrivexConversationInternal::~OrivexConversationInternal() = default;

// The object has to live in a shared pointer from the start: setSessionState and attachManager
// call sharedFromThis, which yields null for an object that no QSharedPointer owns.
QSharedPointer<OrivexConversation> OrivexConversation::create(Creation creation) {
    return shareQObject(new OrivexConversation(std::move(creation)));
}

OrivexConversation::OrivexConversation(Creation creation)
    : m_agentId(std::move(creation.agentId))
    , m_agentName(std::move(creation.agentName))
    , m_agentType(std::move(creation.agentType))
    , m_esDeveloperName(std::move(creation.esDeveloperName))
    , m_conversationService(std::move(creation.conversationService))
    , m_orivexSessionId(std::move(creation.orivexSessionId))
    , m_instrumentationHandler(std::move(creation.instrumentationHandler))
    , m_logger(std::move(creation.logger))
    , m_conversationMode(creation.conversationMode) {
    // The shared pointer from create decides the lifetime, so the QML engine must not delete the
    // object as well.
    keepCppOwnership(this);
}

OrivexConversation::~OrivexConversation() = default;

void OrivexConversation::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, lcOrivexClient());
}

template <typename Work>
void OrivexConversation::onOwnThread(const QWeakPointer<OrivexConversation>& weak, Work work) {
    // A conversation that is already gone turns the call into a no-op, so late manager signals
    // need no check of their own.
    const QSharedPointer<OrivexConversation> self = weak.lock();
    if (!self)
        return;
    // On the conversation's own thread the work runs at once, before the emitting call returns.
    // From another thread it waits for the event loop, so work called directly can overtake work
    // that was posted earlier.
    if (QThread::currentThread() == self->thread()) {
        work(*self);
        return;
    }
    // Posted while the conversation is held, so it cannot go away during the
    // post; if it is gone when the event runs, the work is dropped.
    QMetaObject::invokeMethod(
        self.get(),
        [weak, work = std::move(work)]() mutable {
            if (const auto target = weak.lock())
                work(*target);
        },
        Qt::QueuedConnection);
}

// The parameters are taken by value so that they live in the coroutine frame: self keeps the
// conversation alive until the task ends. Exceptions end here as an error log entry, so a caller
// that awaits the result sees a normal finish.
QCoro::Task<> OrivexConversation::runDetached(QSharedPointer<OrivexConversation> self, QCoro::Task<> task,
                                              QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        self->log(Kestrin::LogLevel::error,
                  what + QStringLiteral(" failed: ") + Kestrin::describeException(std::current_exception()));
    }
}

// ---- published state

void OrivexConversation::setSessionState(OrivexConversationState state) {
    // Compared before the write and announced after it, so a slot that reads the state sees the
    // new value. The check for Active below uses the argument, so a slot that changes the state
    // again does not affect it.
    const bool changed = m_sessionState != state;
    m_sessionState = state;
    if (changed)
        Q_EMIT conversationStateChanged(state);
    // Every write of `active` (a repeated one included) lets a waiting
    // utterance go; the drain runs as a task of its own, after the writer.
    if (state == OrivexConversationState::Active && m_drainsOnActive) {
        // With this as the context object, Qt discards the queued call if the conversation is
        // destroyed first. The lambda holds only a weak reference, so a pending drain does not
        // prolong its life.
        QMetaObject::invokeMethod(
            this, [weak = sharedFromThis().toWeakRef()] { drainDetached(weak); }, Qt::QueuedConnection);
    }
}

// This setter and the three after it work alike: an equal value is ignored without a signal, and a
// new one is stored before the signal goes out.
void OrivexConversation::setHasEnded(bool value) {
    if (m_hasEnded == value)
        return;
    m_hasEnded = value;
    Q_EMIT hasEndedChanged(value);
}

void OrivexConversation::setHumanAgentMode(bool value) {
    if (m_isHumanAgentMode == value)
        return;
    m_isHumanAgentMode = value;
    Q_EMIT isHumanAgentModeChanged(value);
}

void OrivexConversation::setProcessingQueue(bool value) {
    if (m_isProcessingQueue == value)
        return;
    m_isProcessingQueue = value;
    Q_EMIT isProcessingQueueChanged(value);
}

void OrivexConversation::setAgentId(std::optional<QString> agentId) {
    if (m_agentId == agentId)
        return;
    m_agentId = std::move(agentId);
    Q_EMIT agentIdChanged();
}

// Answers from the index without a scan. It gives -1 for an unknown id and the lowest row when
// several rows share one.
qsizetype OrivexConversation::rowOfMessage(const QString& responseId) const {
    return m_rowOfId.value(responseId, -1);
}

// Call this once the message is in its row, since the id is read from there. The index keeps the
// lowest row per id: if rows 2 and 5 share an id, indexing 5 and then 2 leaves the entry at 2 with
// a count of 2.
void OrivexConversation::indexRow(qsizetype row) {
    const QString& id = m_messages.at(row).responseId;
    ++m_idCount[id];
    auto found = m_rowOfId.find(id);
    if (found == m_rowOfId.end())
        m_rowOfId.insert(id, row);
    else if (row < *found)
        *found = row;
}

// Call this while the row still holds the old id. With one id in rows 1 and 4, unindexing row 1
// lowers the count to 1 and moves the entry to 4, while unindexing row 4 leaves the entry at 1.
void OrivexConversation::unindexRow(qsizetype row) {
    const QString& id = m_messages.at(row).responseId;
    auto count = m_idCount.find(id);
    if (count == m_idCount.end())
        return;
    if (--*count > 0) {
        if (m_rowOfId.value(id) != row)
            return;
        // Another row holds the same id: the first of them is now the
        // indexed one. Ids are unique in practice, so this scan is rare.
        for (qsizetype other = 0; other < m_messages.size(); ++other) {
            // The row being unindexed still carries the id at this point, so it has to be left out
            // of the search.
            if (other != row && m_messages.at(other).responseId == id) {
                m_rowOfId.insert(id, other);
                return;
            }
        }
    }
    // Reached when the last holder of the id goes, or when the scan finds no other row. Both
    // entries are dropped, so rowOfMessage answers -1 again.
    m_idCount.erase(count);
    m_rowOfId.remove(id);
}

void OrivexConversation::appendMessage(OrivexMessage message) {
    m_messages.append(std::move(message));
    const qsizetype row = m_messages.size() - 1;
    // Indexed before the signals, so a slot can already find the message by id. Appending leaves
    // the earlier row numbers as they were.
    indexRow(row);
    Q_EMIT messageInserted(int(row));
    Q_EMIT messageAppended(int(row));
    Q_EMIT messagesChanged();
}

void OrivexConversation::replaceMessage(qsizetype row, OrivexMessage message,
                                        std::optional<OrivexMessageChanges> changes) {
    // The row must exist. A new id and an unchanged id take different paths, because only the
    // first touches the index.
    OrivexMessage& slot = m_messages[row];
    if (slot.responseId != message.responseId) {
        const QString oldId = slot.responseId;
        // The order matters: the old id is copied before the slot is overwritten, unindexRow needs
        // the old message in place and indexRow needs the new one. The change mask is not used on
        // this path; messageIdReplaced is sent instead of messageChanged.
        unindexRow(row);
        slot = std::move(message);
        indexRow(row);
        Q_EMIT messageIdReplaced(int(row), oldId, m_messages.at(row).responseId);
    } else {
        // Worked out before the slot is overwritten, since the comparison needs the old content. A
        // mask given by the caller is used as it is.
        const OrivexMessageChanges parts = changes ? *changes : changedParts(slot, message);
        slot = std::move(message);
        if (parts)
            Q_EMIT messageChanged(int(row), parts);
    }
    // Sent on both paths, even when the new message equals the old one and messageChanged was left
    // out.
    Q_EMIT messageReplaced(int(row));
    Q_EMIT messagesChanged();
}

void OrivexConversation::clearMessages() {
    // The index and counts go with the list. A leftover entry would make applyAgentMessage replace
    // a row that no longer exists.
    m_messages.clear();
    m_rowOfId.clear();
    m_idCount.clear();
    Q_EMIT messagesReset();
    Q_EMIT messagesChanged();
}

std::optional<QString> OrivexConversation::sessionId() const {
    if (!m_conversationManager)
        return std::nullopt;
    return m_conversationManager->sessionId();
}

std::optional<QList<OrivexService::OrivexVariable>> OrivexConversation::contextVariables() const {
    if (!m_conversationManager)
        return std::nullopt;
    return m_conversationManager->variables;
}

// ---- internal protocol

// A callback is set for the manager attached at the time: it listens to that
// manager's signal (replacing whatever listened there before) and is no
// longer reported once another manager is attached.
template <typename Callback, typename Signal>
void OrivexConversation::installManagerCallback(ManagerCallback<Callback>& slot, Signal signal,
                                                Callback callback) {
    // Without a manager the callback is dropped, not kept for one attached later.
    if (!m_conversationManager)
        return;
    ConversationManagerEvents* const events = m_conversationManager->events();
    QObject::disconnect(events, signal, nullptr, nullptr);
    slot.manager = m_conversationManager;
    slot.callback = std::move(callback);
    // An empty callback therefore just removes the listener. A set one runs directly on the
    // emitting thread, without the hop that attachManager's handlers make.
    if (slot.callback)
        connect(events, signal, this, slot.callback, Qt::DirectConnection);
}

template <typename Callback>
Callback OrivexConversation::managerCallback(const ManagerCallback<Callback>& slot) const {
    // An expired manager locks to null, which never equals the current one, so a stale slot reads
    // as unset without being cleared.
    if (!m_conversationManager || slot.manager.lock() != m_conversationManager)
        return {};
    return slot.callback;
}

std::function<void(QStringList)> OrivexConversation::onUtterancesReceived() const {
    return managerCallback(m_onUtterancesReceived);
}

void OrivexConversation::setOnUtterancesReceived(std::function<void(QStringList)> callback) {
    installManagerCallback(m_onUtterancesReceived, &ConversationManagerEvents::utterancesReceived,
                           std::move(callback));
}

std::function<void(bool)> OrivexConversation::utterancesLoading() const {
    return managerCallback(m_utterancesLoading);
}

void OrivexConversation::setUtterancesLoading(std::function<void(bool)> callback) {
    installManagerCallback(m_utterancesLoading, &ConversationManagerEvents::utterancesLoadingChanged,
                           std::move(callback));
}

std::optional<OrivexService::AgentInfo> OrivexConversation::selectedAgentInfo() const {
    return m_conversationManager ? m_conversationManager->selectedAgentInfo : std::nullopt;
}

void OrivexConversation::setSelectedAgentInfo(std::optional<OrivexService::AgentInfo> agentInfo) {
    // With no manager attached the value is dropped, and the getter keeps answering nullopt.
    if (m_conversationManager)
        m_conversationManager->selectedAgentInfo = std::move(agentInfo);
}

// ---- receiving

void OrivexConversation::attachManager(const std::shared_ptr<ConversationManaging>& manager,
                                       bool deliveryStatus) {
    // The handlers capture a weak reference, so a manager's connections do not keep the
    // conversation alive.
    const QWeakPointer<OrivexConversation> weak = sharedFromThis().toWeakRef();
    ConversationManagerEvents* const events = manager->events();
    // A manager reports to one conversation: the one attached last. The
    // signals may come from another thread; the handlers hop to this one.
    const auto listen = [this, events](auto signal, auto handler) {
        // A null receiver removes every listener of this signal, including those of a conversation
        // attached earlier.
        QObject::disconnect(events, signal, nullptr, nullptr);
        connect(events, signal, this, std::move(handler), Qt::DirectConnection);
    };
    listen(&ConversationManagerEvents::messageReceived, [weak](std::optional<OrivexMessage> message, bool) {
        if (!message)
            return;
        onOwnThread(weak, [message = std::move(*message)](OrivexConversation& self) {
            // No mask comes with a received message, so replaceMessage compares old and new
            // itself. The update handler below passes on the mask it was given.
            self.onManagerMessage(message, std::nullopt);
        });
    });
    listen(&ConversationManagerEvents::messageUpdated,
           [weak](OrivexMessage message, OrivexMessageChanges changes) {
               onOwnThread(weak, [message = std::move(message), changes](OrivexConversation& self) {
                   self.onManagerMessage(message, changes);
               });
           });
    listen(&ConversationManagerEvents::systemEventReceived, [weak](OrivexEvent event) {
        onOwnThread(weak, [event = std::move(event)](OrivexConversation& self) {
            // The human-agent mode is updated before the event is passed on, so listeners already
            // see the new mode.
            self.handleParticipantEvent(event);
            Q_EMIT self.systemEventReceived(event);
        });
    });
    listen(&ConversationManagerEvents::statusEventReceived, [weak](OrivexEvent event) {
        onOwnThread(weak, [event = std::move(event)](OrivexConversation& self) {
            Q_EMIT self.statusEventReceived(event);
        });
    });
    // When this is false, the delivery signal is not touched at all, and listeners it already had
    // stay connected.
    if (deliveryStatus) {
        listen(&ConversationManagerEvents::deliveryStatusEventReceived, [weak](OrivexEvent event) {
            onOwnThread(weak, [event = std::move(event)](OrivexConversation& self) {
                self.handleDeliveryStatusEvent(event);
            });
        });
    }
}

void OrivexConversation::onManagerMessage(const OrivexMessage& message,
                                          std::optional<OrivexMessageChanges> changes) {
    // The message is stored before the state changes, so a slot that reacts to Active finds the
    // finished text in the list.
    applyAgentMessage(message, changes);
    if (message.state.kind == OrivexMessageState::Kind::Finished)
        setSessionState(OrivexConversationState::Active);
}

void OrivexConversation::applyAgentMessage(const OrivexMessage& message,
                                           std::optional<OrivexMessageChanges> changes) {
    // Messages without an id would all share one index entry and overwrite each other's row.
    if (message.responseId.isEmpty()) {
        log(Kestrin::LogLevel::warning,
            QStringLiteral("Warning: Message has empty responseId, skipping update"));
        return;
    }
    if (const qsizetype row = rowOfMessage(message.responseId); row >= 0) {
        // Must come before the replacement, because the second argument refers to the stored row
        // that is about to be overwritten.
        trackValidationFailureTiming(message, m_messages.at(row));
        replaceMessage(row, message, changes);
        return;
    }
    // Set by the first message with a new id, in milliseconds since the epoch, and kept for later
    // ones until a finished update resets it.
    if (!m_chunkStartTime)
        m_chunkStartTime = std::round(static_cast<double>(QDateTime::currentMSecsSinceEpoch()));
    // A progress indicator in the last row gives up its place. With rows u1, p1 and a new message
    // m1, the list becomes u1, m1 and messageIdReplaced reports row 1 changing from p1 to m1. An
    // indicator further up is left alone.
    if (!m_messages.isEmpty() && m_messages.last().state.kind == OrivexMessageState::Kind::ProgressIndicator)
        replaceMessage(m_messages.size() - 1, message);
    else
        appendMessage(message);
}

void OrivexConversation::trackValidationFailureTiming(const OrivexMessage& updated,
                                                      const OrivexMessage& previous) {
    if (updated.state.kind == OrivexMessageState::Kind::Finished) {
        m_chunkStartTime.reset();
        m_validationFailureChunkTime.reset();
    }
    // Only the step from hidden to shown counts, and the next check lets it through once until a
    // finished update resets the time. With a start of 1000 and the step at 1450, the event
    // carries 1000 and 1450.
    if (!updated.shouldShowChatStatus || previous.shouldShowChatStatus)
        return;
    if (m_validationFailureChunkTime)
        return;
    m_validationFailureChunkTime = std::round(static_cast<double>(QDateTime::currentMSecsSinceEpoch()));

    EventInfo info;
    info.name = QStringLiteral("TimeToFirstValidationChunk");
    const QString reasonKey = QStringLiteral("validationFailureChunkReason");
    if (updated.properties.contains(reasonKey))
        info.properties.insert(QString(EventInfoProperty::validationFailureReason),
                               updated.properties.value(reasonKey));
    info.startTime = m_chunkStartTime;
    info.endTime = m_validationFailureChunkTime;
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::perfEvent(std::move(info)));
}

void OrivexConversation::handleParticipantEvent(const OrivexEvent& event) {
    if (const OrivexService::ParticipantMessage* joined = event.message.asParticipantJoined()) {
        // A participant who joins with another role switches the mode off, and a participant who
        // leaves does so whatever the role was.
        setHumanAgentMode(joined->participantRole == OrivexService::ParticipantRole::agent);
        return;
    }
    if (event.message.asParticipantLeft())
        setHumanAgentMode(false);
}

void OrivexConversation::handleDeliveryStatusEvent(const OrivexEvent& event) {
    using Status = OrivexService::MessageDeliveryStatus::DeliveryStatus;
    const OrivexService::MessageDeliveryStatus* status = event.message.asMessageDeliveryStatus();
    if (!status)
        return;
    log(Kestrin::LogLevel::info, QStringLiteral("## Received Delivery Status Event: ") +
                                     OrivexService::deliveryStatusRawValue(status->deliveryStatus) +
                                     QStringLiteral(" for message: ") + status->id);
    // There is no default branch, so compilers that warn about unhandled enumerators can point
    // here when a status is added.
    switch (status->deliveryStatus) {
    case Status::sending:
        // This status gives the user's message its id and is not published as a delivery event;
        // views learn of it through messageIdReplaced.
        updateLatestUserMessageResponseId(status->id);
        break;
    case Status::sent:
    case Status::delivered:
    case Status::read:
    case Status::failed:
        // A failed delivery is published like the others, so a view never
        // shows an undelivered message as delivered.
        Q_EMIT deliveryStatusEventReceived(
            OrivexService::MessageDeliveryStatusEvent(status->id, status->deliveryStatus, status->timestamp));
        break;
    }
}

void OrivexConversation::updateLatestUserMessageResponseId(const QString& responseId) {
    // Searched from the end because agent rows may follow the user's message. With rows user u1,
    // user u2, agent a1 and the id s9, row 1 becomes s9 and u1 keeps its id.
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        if (m_messages.at(i).isUserMessage) {
            // Changed on a copy: writing the id straight into the list would leave the index
            // pointing at the old one.
            OrivexMessage updated = m_messages.at(i);
            updated.responseId = responseId;
            replaceMessage(i, std::move(updated));
            return;
        }
    }
    log(Kestrin::LogLevel::warning, QStringLiteral("No user message found to update responseId"));
}

} // namespace Orivex
