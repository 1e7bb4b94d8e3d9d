#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class ConversationUIMessageViewModel;
class MessageListModel;

// The rows the chat list draws: the rows of a MessageListModel less every
// pre-chat form that was submitted (the conversation options still reach
// it through the model's rows). Rows keep their order and their roles.
// refilter() takes a form out once it is submitted. UI thread only.
class DisplayMessageList : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat view model for its rows")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // A child of `rows`, which it shows.
    explicit DisplayMessageList(MessageListModel* rows);

    int count() const { return rowCount(); }
    MessageListModel* rows() const;
    // The row of a message or status row id; -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString& id) const;
    // The id of `row`; empty outside the list.
    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE Orivex::ConversationUIMessageViewModel* viewModelAt(int row) const;
    // Reads again which rows are shown.
    void refilter();

    static bool isShown(const ConversationUIMessageViewModel* row);

Q_SIGNALS:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace Orivex
