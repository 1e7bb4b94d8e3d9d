#pragma once

#include "container/CardRowModel.h"
#include "container/ConversationUIContainerViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// What the embeddable card shows of the chat it follows: the chat's latest
// row, or the card's stand-by row while that row is no answer (an empty chat,
// a welcome message, the user's own message waiting for its answer). `row`
// holds that one row of the chat list, with the list's roles, so the card
// draws it with the chat list's own delegate; a streamed answer is a
// dataChanged of that row.
class OrivexCardMessage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::ConversationUIContainerViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY
                   viewModelChanged)
    Q_PROPERTY(bool showsLatestMessage READ showsLatestMessage NOTIFY rowChanged)
    Q_PROPERTY(Orivex::CardRowModel* row READ row CONSTANT)

public:
    explicit OrivexCardMessage(QObject* parent = nullptr);

    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    // The stand-by row is made once, with the first view model set.
    void setViewModel(ConversationUIContainerViewModel* viewModel);
    bool showsLatestMessage() const { return m_showsLatestMessage; }
    CardRowModel* row() const { return m_row; }

    // Whether the chat's latest row is shown (true) or the stand-by row
    // stands in for it (false). `hasRow` is false for an empty chat;
    // `message` is the row's message, none for a row without one (a
    // participant notice).
    static bool showsLatestMessage(bool hasRow, const std::optional<OrivexMessage>& message);

Q_SIGNALS:
    void viewModelChanged();
    void rowChanged();

private:
    // Follows the rows that come and go in `list` (the chat's list now).
    void follow(MessageListModel* list);
    void refresh();

    QPointer<ConversationUIContainerViewModel> m_viewModel;
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<MessageListModel> m_list;
    QList<QMetaObject::Connection> m_listSubscriptions;
    CardRowModel* m_row;
    bool m_showsLatestMessage = false;
};

} // namespace Orivex
