/*
 * Forwards a row's text and completion calls to one read-back view model, and keeps a cache by
 * message id so that repeated requests for a message get the same forwarder.
 */
#include "messages/ReadbackAppender.h"

#include "voice/OrivexReadback.h"

namespace Orivex {

OrivexReadbackTextAppender::OrivexReadbackTextAppender(OrivexReadbackViewModel* model)
    : OrivexReadbackSink(model)
    , m_model(model) {}

OrivexReadbackViewModel* OrivexReadbackTextAppender::readbackViewModel() const {
    return m_model;
}

void OrivexReadbackTextAppender::setMessageText(const QString& text) {
    m_model->setMessageText(text);
}

void OrivexReadbackTextAppender::completeMessage() {
    m_model->completeMessage();
}

void OrivexReadbackTextAppender::appendText(const QString& text, bool isComplete) {
    m_model->appendText(text, isComplete);
}

void OrivexReadbackTextAppender::appendRecordText(const QString& text, int recordIndex, int totalRecords) {
    m_model->appendRecordText(text, recordIndex, totalRecords);
}

OrivexReadbackAppenderFactory::OrivexReadbackAppenderFactory(OrivexReadbackContainerViewModel* container)
    : m_container(container) {}

ReadbackTextAppendable* OrivexReadbackAppenderFactory::readbackViewModel(const QString& messageId) {
    if (!m_container)
        return nullptr;
    // The hash holds weak pointers, so an appender that has been deleted reads as null here, just
    // like an id never seen, and the insert below replaces the stale entry.
    if (OrivexReadbackTextAppender* existing = m_appenders.value(messageId))
        return existing;
    OrivexReadbackViewModel* model = m_container->readbackViewModel(messageId);
    // Nothing is cached without a model, so a later call for the same id asks the container again.
    if (!model)
        return nullptr;
    auto* appender = new OrivexReadbackTextAppender(model);
    m_appenders.insert(messageId, appender);
    return appender;
}

} // namespace Orivex
