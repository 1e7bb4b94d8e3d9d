/*
 * Filters a MessageListModel through isShown() and translates between source rows and shown rows.
 * Lookups by id ask the source first and map its row into the proxy; lookups by row go the other
 * way through mapToSource(). The proxy's own model signals are forwarded as countChanged, so the
 * count follows what is shown and not what the source holds.
 */
#include "container/DisplayMessageList.h"

#include "forms/ChatMessageFormData.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"

namespace Orivex {

DisplayMessageList::DisplayMessageList(MessageListModel* rows)
    : QSortFilterProxyModel(rows) {
    setSourceModel(rows);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &DisplayMessageList::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &DisplayMessageList::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &DisplayMessageList::countChanged);
}

// The cast is unchecked, so the source must stay the MessageListModel set in the constructor.
MessageListModel* DisplayMessageList::rows() const {
    return static_cast<MessageListModel*>(sourceModel());
}

// A row without a view model or without form data counts as shown.
bool DisplayMessageList::isShown(const ConversationUIMessageViewModel* row) {
    const ChatMessageFormData* form = row ? row->formData() : nullptr;
    return !(row && form && row->isPreChatForm() && form->isPreChatFormSubmitted());
}

bool DisplayMessageList::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid())
        return false;
    const MessageListModel* source = rows();
    return !source || isShown(source->viewModelAt(sourceRow));
}

int DisplayMessageList::rowOf(const QString& id) const {
    const MessageListModel* source = rows();
    const int sourceRow = source ? source->rowOf(id) : -1;
    if (sourceRow < 0)
        return -1;
    // A filtered-out row maps to an invalid index, whose row() is -1, the same answer as for an
    // unknown id.
    return mapFromSource(source->index(sourceRow, 0)).row();
}

QString DisplayMessageList::idAt(int row) const {
    const MessageListModel* source = rows();
    if (!source || row < 0 || row >= rowCount())
        return {};
    return source->idAt(mapToSource(index(row, 0)).row());
}

ConversationUIMessageViewModel* DisplayMessageList::viewModelAt(int row) const {
    const MessageListModel* source = rows();
    if (!source || row < 0 || row >= rowCount())
        return nullptr;
    return source->viewModelAt(mapToSource(index(row, 0)).row());
}

void DisplayMessageList::refilter() {
    // Rows whose answer flipped are inserted or removed one range at a time, so countChanged
    // follows without a model reset.
    invalidateRowsFilter();
}

} // namespace Orivex
