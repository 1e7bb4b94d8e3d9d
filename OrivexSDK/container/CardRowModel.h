#pragma once

#include "messages/MessageListModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class ConversationUIContainerViewModel;

// The one row a card shows: the row of one id in a chat list
// (MessageListModel), with that list's roles, so the card draws it with the
// chat list's own delegate. The row follows the list: a change of it there
// (a streamed chunk) is a dataChanged here with the same roles; the row
// leaves when the list drops it and comes back when the list has it again.
// Showing another id or list replaces the row. Every read goes to the list
// by id, so a read between a change of the list and this model's notice
// never reaches a row that is gone. UI thread only.
class CardRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cards")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CardRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows the row of `id` in `list`; a null list or an empty id shows
    // nothing. A list deleted while shown leaves the model empty.
    void show(MessageListModel* list, const QString& id);
    // Shows the card's own stand-by row: an agent response at work without
    // status text, named after the chat's selected (else default) agent. It
    // stands apart from the chat's list (a chat may have none yet) and is
    // made once, with the first chat given; until then nothing is shown.
    void showStandBy(const ConversationUIContainerViewModel* chat);
    MessageListModel* list() const { return m_list; }
    const QString& rowId() const { return m_id; }
    int count() const { return m_shown ? 1 : 0; }
    // The view model of the row shown; null without a row.
    ConversationUIMessageViewModel* viewModel() const;

Q_SIGNALS:
    void countChanged();

private:
    // The row's place in the list; -1 when it is not there.
    int sourceRow() const;
    // Matches the one row to the list: inserted or removed as it comes or goes.
    void sync();
    void onSourceDataChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);

    QPointer<MessageListModel> m_list;
    QList<QMetaObject::Connection> m_subscriptions;
    QString m_id;
    bool m_shown = false;
    MessageListModel* m_standBy = nullptr;
};

} // namespace Orivex
