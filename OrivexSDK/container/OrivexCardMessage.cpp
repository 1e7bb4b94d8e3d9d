#include "container/OrivexCardMessage.h"

namespace Orivex {

OrivexCardMessage::OrivexCardMessage(QObject* parent)
    : QObject(parent)
    , m_row(new ChatRowListModel(this)) {}

bool OrivexCardMessage::showsLatestMessage(const QList<ChatRow>& messages) {
    if (messages.isEmpty())
        return false;
    const ChatRow& last = messages.constLast();
    // A row without a message (a participant notice) is shown as it is.
    if (!last.message)
        return true;
    return !last.message->isWelcomeMessage && !last.message->isUserMessage;
}

void OrivexCardMessage::setViewModel(ConversationUIContainerViewModel* viewModel) {
    if (m_viewModel == viewModel)
        return;
    disconnect(m_subscription);
    m_viewModel = viewModel;
    if (m_viewModel) {
        if (!m_loadingView)
            m_loadingView = m_viewModel->makeLoadingMessage();
        m_subscription = connect(m_viewModel, &ConversationUIContainerViewModel::displayMessagesUpdated, this,
                                 &OrivexCardMessage::refresh);
    }
    refresh();
    Q_EMIT viewModelChanged();
}

void OrivexCardMessage::refresh() {
    // Only the newest row counts: it alone is made into a value.
    QList<ChatRow> messages;
    if (m_viewModel) {
        if (auto last = m_viewModel->lastConvertedMessage())
            messages.append(*last);
    }
    const bool latest = showsLatestMessage(messages);
    if (latest)
        m_row->setRow(messages.constLast());
    else
        m_row->setRow(m_loadingView);
    if (latest != m_showsLatestMessage) {
        m_showsLatestMessage = latest;
        Q_EMIT rowChanged();
    }
}

} // namespace Orivex
