// The message module's rows under the chat list: the container's list
// decides which rows show and in which order; a message row is drawn by the
// message module's row view with its own row view model.

#include "container/ConversationUIContainerViewModel.h"

#include <QQmlEngine>

#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
#include "messages/MessageListModel.h"
#include "messages/ReadbackAppender.h"
#endif

namespace Orivex {

void ConversationUIContainerViewModel::rebuildMessageRows() {
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    if (m_messageRowsSession == m_currentSession.get() && m_messageRows)
        return;
    delete m_messageRows.data();
    MessageRowEnvironment environment;
    environment.session = m_currentSession;
    environment.user = m_user;
    environment.imageProvider = m_imageProvider;
    environment.dataProvider = m_dataProvider;
    environment.flagProvider = m_flagProvider;
    environment.navigation = m_navigation;
    environment.instrumentationHandler = m_instrumentationHandler;
    environment.logger = m_logger;
    environment.copier = m_copier;
    environment.viewProvider = m_viewProvider;
    environment.readbackTextAppenderFactory =
        std::make_shared<OrivexReadbackAppenderFactory>(m_readbackContainer);
    m_messageRows = new MessageListModel(m_currentSession, std::move(environment), nullptr, this);
    m_messageRowsSession = m_currentSession.get();
    Q_EMIT messageRowsChanged();
#endif
}

QObject* ConversationUIContainerViewModel::rowViewModel(const QString& id) const {
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    if (auto* rows = qobject_cast<MessageListModel*>(m_messageRows.data())) {
        QObject* viewModel = rows->viewModelForId(id);
        if (viewModel)
            QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
        return viewModel;
    }
#else
    Q_UNUSED(id);
#endif
    return nullptr;
}

int ConversationUIContainerViewModel::rowKind(const QString& id) const {
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    if (auto* rows = qobject_cast<MessageListModel*>(m_messageRows.data())) {
        const int row = rows->rowOf(id);
        if (row >= 0)
            return rows->data(rows->index(row), MessageListModel::KindRole).toInt();
    }
#else
    Q_UNUSED(id);
#endif
    return -1;
}

} // namespace Orivex
