#pragma once

#include "agentservice/OrivexService.h"
#include "core/OrivexMessage.h"
#include "data/OrivexQuickAction.h"
#include "engine/ConversationManagerTypes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace Orivex {

// The public face of one conversation with an agent, as the client hands it
// to the host.
//
// Observing: every published value has a getter and a change signal, so a
// new observer reads the current value first and then follows the signal.
// The event signals (system, status) replay nothing: an observer receives
// only events sent after it connected. Signals are emitted on the thread the
// conversation lives on (the client's event-loop thread).
//
// Threading: the operations must be called on the conversation's thread; the
// Q_INVOKABLE helpers of OrivexConversation may be called from any thread.
class AgentConversation : public QObject {
    Q_OBJECT
    Q_PROPERTY(Orivex::OrivexConversationState conversationState READ conversationState NOTIFY
                   conversationStateChanged)
    Q_PROPERTY(QUuid conversationId READ conversationId CONSTANT)
    Q_PROPERTY(bool hasEnded READ hasEnded NOTIFY hasEndedChanged)

public:
    using QObject::QObject;
    ~AgentConversation() override;

    // Appended to the request context: at once when a manager is attached,
    // otherwise when the session starts. Never fails.
    virtual void setAdditionalContext(QList<OrivexService::OrivexVariable> context) = 0;
    // The attached manager's context variables; absent without a manager.
    virtual std::optional<QList<OrivexService::OrivexVariable>> contextVariables() const = 0;
    // Queues the utterance; it is sent when the conversation is active and
    // every earlier utterance has left. Never fails: a failed request shows
    // up as an error message in the conversation.
    virtual QCoro::Task<> sendUtterance(QString utterance,
                                        std::optional<OrivexService::OrivexAttachment> attachment) = 0;
    virtual QCoro::Task<> endConversation() = 0;
    virtual QCoro::Task<> closeConversation() = 0;
    virtual QCoro::Task<TranscriptResponse> downloadTranscript() = 0;
    virtual QCoro::Task<bool> isTranscriptDownloadAllowed() = 0;
    virtual QCoro::Task<> registerForPushNotifications(QString deviceToken) = 0;
    virtual QCoro::Task<> deregisterPushNotifications() = 0;
    virtual OrivexConversationState conversationState() const = 0;
    // Clears the messages and the queue and starts a new session. Never fails:
    // a failure leaves the state `error`.
    virtual QCoro::Task<> reset() = 0;
    virtual QUuid conversationId() const = 0;
    virtual std::optional<QString> agentId() const = 0;
    virtual void updateRecommendedUtterances(QStringList recommendations) = 0;
    virtual std::optional<QString> sessionId() const = 0;
    virtual QCoro::Task<QStringList> recommendedUtterances() = 0;
    virtual QCoro::Task<QList<OrivexQuickAction>>
    welcomeRecommendedUtterances(QList<OrivexService::OrivexVariable> variable) = 0;
    virtual bool hasEnded() const = 0;

Q_SIGNALS:
    void conversationStateChanged(Orivex::OrivexConversationState state);
    void hasEndedChanged(bool hasEnded);
    // Participant, system-status, escalation, queue-position and routing events.
    void systemEventReceived(const OrivexService::OrivexEvent& event);
    // Typing-indicator events.
    void statusEventReceived(const OrivexService::OrivexEvent& event);
};

// What the kit's own views need of a conversation beyond the public face.
// The change signals of these values are those of OrivexConversation.
class OrivexConversationInternal {
public:
    virtual ~OrivexConversationInternal();

    virtual QList<OrivexMessage> messages() const = 0;
    // Forwarded to the attached manager; written without a manager, the value
    // is discarded, and nothing of it reaches a manager attached later.
    virtual std::function<void(QStringList)> onUtterancesReceived() const = 0;
    virtual void setOnUtterancesReceived(std::function<void(QStringList)> callback) = 0;
    virtual std::function<void(bool)> utterancesLoading() const = 0;
    virtual void setUtterancesLoading(std::function<void(bool)> callback) = 0;
    virtual bool isHumanAgentMode() const = 0;
    virtual std::optional<OrivexService::AgentInfo> selectedAgentInfo() const = 0;
    virtual void setSelectedAgentInfo(std::optional<OrivexService::AgentInfo> agentInfo) = 0;

    // Replies, cancellations and texts of the kit's views; true when the
    // manager accepted the request.
    virtual QCoro::Task<bool> sendRequest(OrivexService::AbstractRequestMessage request,
                                          std::optional<OrivexService::OrivexAttachment> attachment) = 0;
    // Voice controls; without a manager they return at once.
    virtual QCoro::Task<> startOrivexVoice() = 0;
    virtual QCoro::Task<> endOrivexVoice() = 0;
    virtual QCoro::Task<> muteMicrophone(bool muted) = 0;
};

} // namespace Orivex
