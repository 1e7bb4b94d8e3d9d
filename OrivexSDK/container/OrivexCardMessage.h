#pragma once

#include "container/ChatRowListModel.h"
#include "container/ConversationUIContainerViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// What the embeddable card shows of the chat it follows: the chat's latest
// converted message, or the loading row while that message is no answer (an
// empty chat, a welcome message, the user's own message waiting for its
// answer). `row` holds that one row, with the roles of the chat list, so the
// card draws it with the chat list's own row view; a streamed answer is a
// dataChanged of that row.
class OrivexCardMessage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::ConversationUIContainerViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY
                   viewModelChanged)
    Q_PROPERTY(bool showsLatestMessage READ showsLatestMessage NOTIFY rowChanged)
    Q_PROPERTY(Orivex::ChatRowListModel* row READ row CONSTANT)

public:
    explicit OrivexCardMessage(QObject* parent = nullptr);

    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    // The loading row is made once, from the first view model set.
    void setViewModel(ConversationUIContainerViewModel* viewModel);
    bool showsLatestMessage() const { return m_showsLatestMessage; }
    ChatRowListModel* row() const { return m_row; }

    // Whether the last of `messages` is shown (true) or the loading row
    // stands in for it (false).
    static bool showsLatestMessage(const QList<ChatRow>& messages);

Q_SIGNALS:
    void viewModelChanged();
    void rowChanged();

private:
    void refresh();

    QPointer<ConversationUIContainerViewModel> m_viewModel;
    QMetaObject::Connection m_subscription;
    ChatRowListModel* m_row;
    std::optional<ChatRow> m_loadingView;
    bool m_showsLatestMessage = false;
};

} // namespace Orivex
