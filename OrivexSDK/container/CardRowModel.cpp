/*
 * Mirrors at most one row of a MessageListModel, picked by id, as a model of zero or one rows.
 * show() sets the list and the id and subscribes to the list; its signals then lead to sync(),
 * which inserts or removes the row, or to onSourceDataChanged(), which forwards a change. m_shown
 * is what views have been told, sourceRow() is what the list holds now, and sync() brings the
 * first in line with the second.
 */
#include "container/CardRowModel.h"

#include "container/ConversationUIContainerViewModel.h"

#include <QDateTime>
#include <QUuid>

namespace Orivex {

CardRowModel::CardRowModel(QObject* parent)
    : QAbstractListModel(parent) {}

int CardRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CardRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = sourceRow();
    return row >= 0 ? m_list->data(m_list->index(row), role) : QVariant();
}

QHash<int, QByteArray> CardRowModel::roleNames() const {
    // The chat list's roles, with or without a list.
    static const QHash<int, QByteArray> names =
        MessageListModel({}, std::shared_ptr<MessageTransformer>()).roleNames();
    return names;
}

int CardRowModel::sourceRow() const {
    return m_list && !m_id.isEmpty() ? m_list->rowOf(m_id) : -1;
}

void CardRowModel::show(MessageListModel* list, const QString& id) {
    if (list == m_list && id == m_id)
        return;
    // The old row is withdrawn before m_list and m_id change, so views get a removal and an
    // insertion for a switch. m_shown flips between begin and end because rowCount() is read from
    // it.
    if (m_shown) {
        beginRemoveRows({}, 0, 0);
        m_shown = false;
        endRemoveRows();
        Q_EMIT countChanged();
    }
    if (list != m_list) {
        for (const auto& connection : std::as_const(m_subscriptions))
            disconnect(connection);
        m_subscriptions.clear();
        m_list = list;
        if (list) {
            m_subscriptions = {
                connect(list, &QAbstractItemModel::dataChanged, this, &CardRowModel::onSourceDataChanged),
                connect(list, &QAbstractItemModel::rowsInserted, this, &CardRowModel::sync),
                connect(list, &QAbstractItemModel::rowsRemoved, this, &CardRowModel::sync),
                connect(list, &QAbstractItemModel::rowsMoved, this, &CardRowModel::sync),
                connect(list, &QAbstractItemModel::modelReset, this, &CardRowModel::sync),
                connect(list, &QAbstractItemModel::layoutChanged, this, &CardRowModel::sync),
                connect(list, &QObject::destroyed, this, [this] { show(nullptr, {}); }),
            };
        }
    }
    m_id = id;
    sync();
}

void CardRowModel::showStandBy(const ConversationUIContainerViewModel* chat) {
    // Later calls reuse the row, agent label included, even with another chat. While no chat has
    // been given, show() below gets a null list and an empty id, which empties the model.
    if (!m_standBy && chat) {
        OrivexMessage message;
        message.responseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        message.message = QString();
        message.state = OrivexMessageState::progressIndicator(QString());
        message.timestamp = QDateTime::currentMSecsSinceEpoch();
        // The row needs none of the chat's services: it has no text, no
        // components and no buttons.
        auto transformer = std::make_shared<MessageTransformer>(MessageRowEnvironment());
        ConversationUIMessage row = transformer->rowFor(message, nullptr, std::nullopt);
        const OrivexAgentSelectionViewModel* agents = chat->agentSelection();
        if (const auto& selected = agents->selectedAgent())
            row.selectedAgentName = selected->label;
        else if (const auto agent = agents->defaultAgent())
            row.selectedAgentName = agent->label;
        m_standBy = new MessageListModel({}, std::move(transformer), this);
        m_standBy->setTrailingRows({row});
    }
    show(m_standBy, m_standBy ? m_standBy->idAt(0) : QString());
}

ConversationUIMessageViewModel* CardRowModel::viewModel() const {
    return m_shown && m_list ? m_list->viewModelAt(sourceRow()) : nullptr;
}

void CardRowModel::sync() {
    const bool there = sourceRow() >= 0;
    if (there == m_shown)
        return;
    if (there) {
        beginInsertRows({}, 0, 0);
        m_shown = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        m_shown = false;
        endRemoveRows();
    }
    Q_EMIT countChanged();
}

void CardRowModel::onSourceDataChanged(const QModelIndex& first, const QModelIndex& last,
                                       const QList<int>& roles) {
    const int row = sourceRow();
    // A row that took another id leaves; one that took this id comes.
    if (row < 0 || !m_shown) {
        sync();
        return;
    }
    // With the row at 3 in the list, a change of rows 2 to 5 is passed on as row 0, and one of
    // rows 4 to 5 is dropped.
    if (row >= first.row() && row <= last.row())
        Q_EMIT dataChanged(index(0), index(0), roles);
}

} // namespace Orivex
