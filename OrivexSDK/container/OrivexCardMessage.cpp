#include "container/OrivexCardMessage.h"

namespace Orivex {

OrivexCardMessage::OrivexCardMessage(QObject* parent)
    : QObject(parent)
    , m_row(new CardRowModel(this)) {}

bool OrivexCardMessage::showsLatestMessage(bool hasRow, const std::optional<OrivexMessage>& message) {
    if (!hasRow)
        return false;
    // A row without a message (a participant notice) is shown as it is.
    if (!message)
        return true;
    return !message->isWelcomeMessage && !message->isUserMessage;
}

void OrivexCardMessage::setViewModel(ConversationUIContainerViewModel* viewModel) {
    if (m_viewModel == viewModel)
        return;
    for (const auto& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    m_viewModel = viewModel;
    if (m_viewModel) {
        m_subscriptions = {
            connect(m_viewModel, &ConversationUIContainerViewModel::displayMessagesUpdated, this,
                    &OrivexCardMessage::refresh),
            // Another conversation brings its own list.
            connect(m_viewModel, &ConversationUIContainerViewModel::displayMessagesChanged, this,
                    &OrivexCardMessage::refresh),
        };
    }
    refresh();
    Q_EMIT viewModelChanged();
}

void OrivexCardMessage::follow(MessageListModel* list) {
    if (m_list == list)
        return;
    for (const auto& connection : std::as_const(m_listSubscriptions))
        disconnect(connection);
    m_list = list;
    if (!list) {
        m_listSubscriptions.clear();
        return;
    }
    // The row model reads the list by id, so it may be told of the new
    // latest row before it has seen the list's own notice.
    m_listSubscriptions = {
        connect(list, &QAbstractItemModel::rowsInserted, this, &OrivexCardMessage::refresh),
        connect(list, &QAbstractItemModel::rowsRemoved, this, &OrivexCardMessage::refresh),
        connect(list, &QAbstractItemModel::modelReset, this, &OrivexCardMessage::refresh),
    };
}

void OrivexCardMessage::refresh() {
    MessageListModel* list = m_viewModel ? m_viewModel->displayMessages() : nullptr;
    follow(list);
    // The latest row: the last one but the conversation-ended notice.
    int latest = list ? list->count() - 1 : -1;
    while (latest >= 0 && list->rowAt(latest).kind() == MessageRow::Kind::ConversationEnded)
        --latest;
    std::optional<OrivexMessage> message;
    if (latest >= 0) {
        if (const ConversationUIMessageViewModel* vm = list->rowAt(latest).viewModel.get())
            message = vm->message();
    }
    const bool shown = showsLatestMessage(latest >= 0, message);
    if (shown)
        m_row->show(list, list->idAt(latest));
    else
        m_row->showStandBy(m_viewModel);
    if (shown != m_showsLatestMessage) {
        m_showsLatestMessage = shown;
        Q_EMIT rowChanged();
    }
}

} // namespace Orivex
