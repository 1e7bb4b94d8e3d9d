#pragma once

#include "agentservice/AbstractResponseMessage.h"
#include "agentservice/EventPublisher.h"
#include "agentservice/OrivexError.h"
#include "agentservice/OrivexEvent.h"
#include "agentservice/OrivexServiceDelegates.h"
#include "agentservice/RequestMessages.h"
#include "agentservice/ServiceRecords.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace OrivexService {

// The agent service of one agent, held by std::shared_ptr. Every
// asynchronous call may throw (an OrivexError, or the error of the layer
// below). Lives on the thread of the event loop.
//
// The requirements are declared in the framework's order. Those with a body
// here are the framework's defaults; an implementation may replace them.
class OrivexServicing {
public:
    virtual ~OrivexServicing();

    // Opens a session, or resumes `sessionId`. A resumed session answers with
    // the same id and its history in `messages`.
    virtual QCoro::Task<StartSessionResponse>
    startSession(std::optional<QString> sessionId, QString instanceURL,
                 QList<StreamingCapability> streamingCapabilities) = 0;
    // Stops the answer in progress.
    virtual QCoro::Task<> cancel() = 0;
    virtual QCoro::Task<> sendMessage(OrivexUtterance utterance) = 0;
    virtual QCoro::Task<> sendReply(QList<SourceTypeMessage> reply, QString replyToId) = 0;
    virtual QCoro::Task<> sendReply(QList<SourceTypeMessage> reply) = 0;
    virtual QCoro::Task<> sendCancel(OrivexCancelMessage cancel) = 0;
    virtual QCoro::Task<> sendFeedback(OrivexFeedback feedback) = 0;
    // The variables apply to the next request.
    virtual QCoro::Task<> setAdditionalContext(QList<OrivexVariable> context) = 0;
    // Uploads one attachment and answers its id at the service.
    virtual QCoro::Task<QString> uploadAttachment(OrivexAttachment attachment) = 0;
    virtual std::optional<QString> agentId() const = 0;

    // The events of the current session, in the order sent; ends with an
    // OrivexError on failure. Owned by the service.
    virtual EventPublisher* eventPublisher() = 0;
    // Views of `eventPublisher()`: message events, system events
    // (participants, system status, escalation, delivery status, queue,
    // routing) and status events (typing). Owned by the service.
    virtual EventPublisher* messageEvents();
    virtual EventPublisher* systemEvents();
    virtual EventPublisher* statusEvents();

    virtual QCoro::Task<> startOrivexVoice() = 0;
    virtual QCoro::Task<> endOrivexVoice() = 0;
    virtual QCoro::Task<> muteMicrophone(bool muted) = 0;
    virtual VoiceLevelPublisher* voiceLevelPublisher() = 0;

    virtual QCoro::Task<> endSession() = 0;
    virtual QCoro::Task<> closeSession() = 0;
    virtual QCoro::Task<QList<RecentConversation>> recentConversations(int limit) = 0;
    virtual QCoro::Task<> sendTypingEvent() = 0;
    // Does not fail.
    virtual QCoro::Task<QList<BotOption>> getBotOptions() = 0;
    virtual QCoro::Task<> sendBotOptionReply(BotOption option) = 0;

    // Defaults: the typing indicator and read marks go nowhere, an agent is
    // always available, there is no queue status.
    virtual QCoro::Task<> sendTypingIndicator(bool isTyping);
    virtual QCoro::Task<> markMessagesAsRead(QStringList messageIds);
    virtual QCoro::Task<bool> checkAgentAvailability();
    virtual QCoro::Task<std::optional<QueuePositionMessage>> getQueueStatus();

    // The conversation's transcript as the bytes of a PDF document.
    virtual QCoro::Task<QByteArray> getConversationTranscript() = 0;

    // Default: no remote configuration.
    virtual QCoro::Task<std::optional<OlvoRemoteConfiguration>> getRemoteConfiguration();
    // Default: validates and uploads the attachments one after the other
    // through `uploadAttachment`, reporting the finished fraction (0..1) after
    // each; answers their ids in order.
    virtual QCoro::Task<QStringList> uploadAttachments(QList<OrivexAttachment> attachments,
                                                       std::function<void(double)> progressHandler);
    // Default: an attachment without bytes, name or MIME type is refused
    // with OrivexError::Kind::InvalidAttachment.
    virtual QCoro::Task<> validateAttachment(OrivexAttachment attachment);
    // Defaults: nothing known.
    virtual std::optional<QString> getCurrentSessionId() const;
    virtual std::optional<OrivexSessionInfo> getCurrentSessionInfo() const;

    virtual QCoro::Task<> registerForPushNotifications(QString deviceToken) = 0;
    virtual QCoro::Task<> deregisterPushNotifications() = 0;

    // Weak references to the host's pre-chat field suppliers.
    virtual std::weak_ptr<OrivexHiddenPreChatFieldDelegate> hiddenPreChatFieldDelegate() const;
    virtual void setHiddenPreChatFieldDelegate(std::weak_ptr<OrivexHiddenPreChatFieldDelegate> delegate);
    virtual std::weak_ptr<OrivexTemplatedFieldDelegate> templatedFieldDelegate() const;
    virtual void setTemplatedFieldDelegate(std::weak_ptr<OrivexTemplatedFieldDelegate> delegate);

private:
    EventPublisher* filteredView(std::unique_ptr<FilteredEventPublisher>& slot,
                                 std::function<bool(const OrivexEvent&)> accepts);

    std::unique_ptr<FilteredEventPublisher> m_messageEvents;
    std::unique_ptr<FilteredEventPublisher> m_systemEvents;
    std::unique_ptr<FilteredEventPublisher> m_statusEvents;
    std::weak_ptr<OrivexHiddenPreChatFieldDelegate> m_hiddenPreChatFieldDelegate;
    std::weak_ptr<OrivexTemplatedFieldDelegate> m_templatedFieldDelegate;
};

using OrivexServicingPtr = std::shared_ptr<OrivexServicing>;

} // namespace OrivexService
