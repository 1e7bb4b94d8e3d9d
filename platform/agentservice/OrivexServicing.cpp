/*
 * Supplies the fallback behaviour of an agent service, so that an implementation writes mainly the
 * calls that reach the agent. The three event views are built on first request from the stream
 * that eventPublisher() returns, and are kept until that stream is replaced. The batch upload goes
 * through the virtual validateAttachment and uploadAttachment, so overriding either one changes
 * the batch as well.
 */
#include "agentservice/OrivexServicing.h"

namespace OrivexService {

OrivexServicing::~OrivexServicing() = default;

EventPublisher* OrivexServicing::filteredView(std::unique_ptr<FilteredEventPublisher>& slot,
                                              std::function<bool(const OrivexEvent&)> accepts) {
    // A service may replace its stream (for example when a new session starts
    // after the old stream ended); the view then follows the new one.
    EventPublisher* source = eventPublisher();
    // While the source is unchanged, repeated calls return the same view and the predicate just
    // passed in is dropped.
    if (!slot || slot->source() != source) {
        // Assigning to the slot directly would destroy the old view at once, possibly while it is
        // still delivering an event; deleteLater() puts that off to the event loop. A view pointer
        // kept from an earlier call must therefore be fetched again after the stream changes.
        if (slot)
            slot.release()->deleteLater();
        slot = std::make_unique<FilteredEventPublisher>(source, std::move(accepts));
    }
    return slot.get();
}

EventPublisher* OrivexServicing::messageEvents() {
    return filteredView(m_messageEvents, [](const OrivexEvent& event) {
        return !event.message.isSystemEvent() && !event.message.isStatusEvent();
    });
}

EventPublisher* OrivexServicing::systemEvents() {
    return filteredView(m_systemEvents,
                        [](const OrivexEvent& event) { return event.message.isSystemEvent(); });
}

EventPublisher* OrivexServicing::statusEvents() {
    return filteredView(m_statusEvents,
                        [](const OrivexEvent& event) { return event.message.isStatusEvent(); });
}

QCoro::Task<> OrivexServicing::sendTypingIndicator(bool) {
    co_return;
}

QCoro::Task<> OrivexServicing::markMessagesAsRead(QStringList) {
    co_return;
}

QCoro::Task<bool> OrivexServicing::checkAgentAvailability() {
    co_return true;
}

QCoro::Task<std::optional<QueuePositionMessage>> OrivexServicing::getQueueStatus() {
    co_return std::optional<QueuePositionMessage>{};
}

QCoro::Task<std::optional<OlvoRemoteConfiguration>> OrivexServicing::getRemoteConfiguration() {
    co_return std::optional<OlvoRemoteConfiguration>{};
}

QCoro::Task<QStringList> OrivexServicing::uploadAttachments(QList<OrivexAttachment> attachments,
                                                            std::function<void(double)> progressHandler) {
    QStringList ids;
    const auto total = attachments.size();
    // Works strictly one at a time: with four attachments the handler hears 0.25, 0.5, 0.75 and 1.
    // An empty list skips the loop, so it gives no ids and no progress.
    for (qsizetype i = 0; i < total; ++i) {
        // An exception here or in the upload leaves the loop: later attachments are not tried, and
        // the caller gets no ids, not even for those already uploaded.
        co_await validateAttachment(attachments[i]);
        ids.append(co_await uploadAttachment(attachments[i]));
        if (progressHandler)
            progressHandler(static_cast<double>(i + 1) / static_cast<double>(total));
    }
    co_return ids;
}

QCoro::Task<> OrivexServicing::validateAttachment(OrivexAttachment attachment) {
    // The first failing check decides the text, so an attachment lacking both bytes and a name is
    // reported as having no content.
    if (attachment.attachmentType.data.isEmpty())
        throw OrivexError(OrivexError::Kind::InvalidAttachment,
                          QStringLiteral("The attachment has no content."));
    if (attachment.name.isEmpty())
        throw OrivexError(OrivexError::Kind::InvalidAttachment,
                          QStringLiteral("The attachment has no name."));
    if (attachment.mimeType.isEmpty())
        throw OrivexError(OrivexError::Kind::InvalidAttachment,
                          QStringLiteral("The attachment has no MIME type."));
    co_return;
}

std::optional<QString> OrivexServicing::getCurrentSessionId() const {
    return std::nullopt;
}

std::optional<OrivexSessionInfo> OrivexServicing::getCurrentSessionInfo() const {
    return std::nullopt;
}

// Callers must lock() the result and expect null, since the service does not keep the host's
// object alive.
std::weak_ptr<OrivexHiddenPreChatFieldDelegate> OrivexServicing::hiddenPreChatFieldDelegate() const {
    return m_hiddenPreChatFieldDelegate;
}

void OrivexServicing::setHiddenPreChatFieldDelegate(
    std::weak_ptr<OrivexHiddenPreChatFieldDelegate> delegate) {
    m_hiddenPreChatFieldDelegate = std::move(delegate);
}

std::weak_ptr<OrivexTemplatedFieldDelegate> OrivexServicing::templatedFieldDelegate() const {
    return m_templatedFieldDelegate;
}

void OrivexServicing::setTemplatedFieldDelegate(std::weak_ptr<OrivexTemplatedFieldDelegate> delegate) {
    m_templatedFieldDelegate = std::move(delegate);
}

} // namespace OrivexService
