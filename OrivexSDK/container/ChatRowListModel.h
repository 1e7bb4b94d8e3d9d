#pragma once

#include "agentservice/OrivexService.h"
#include "container/ContainerTypes.h"
#include "core/OrivexMessage.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The text an answer shows: its own text, else the text values of its
// components, a blank line apart.
QString shownAnswerText(const OrivexMessage& message);

// One row of the chat list: a conversation message or a row the container
// makes itself (stand-by, participant, conversation ended).
struct ChatRow {
    QString id;
    OrivexContainer::RowKind kind = OrivexContainer::RowKind::Message;
    // Message and stand-by rows.
    std::optional<OrivexMessage> message;
    // Participant rows.
    std::optional<OrivexService::ParticipantMessage> participant;
    bool joined = false;
    // The agent label shown beside answers.
    std::optional<QString> agentLabel;
    // Chat-status rows.
    QString chatStatusTitle;
    // Delivery line of the user's own messages ("Delivered 10:42").
    QString deliveryStatus;
    // Forms in older rows are locked once a newer row arrives.
    bool formReadOnly = false;
    // Time the row was made (participant rows), milliseconds since 1970.
    qint64 createdAt = 0;
    // The row's view model in the chat list (none for rows made for a card).
    QPointer<ConversationUIMessageViewModel> viewModel;
    // How the message module draws it (MessageRow::Kind).
    int rowKind = 0;

    bool isResponse() const;
    QString text() const;
    // shownAnswerText() of the message; empty without one.
    QString shownText() const;
    bool sameContent(const ChatRow& other) const;
};

// The one row a card shows (its latest answer, or its stand-by row), kept by
// id: an update of the same row is a dataChanged, another row replaces it.
class ChatRowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows come from the chat view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        TextRole,
        IsUserRole,
        IsResponseRole,
        IsWelcomeRole,
        IsStreamingRole,
        IsFinishedRole,
        ProgressTextRole,
        ComponentsRole,
        AgentLabelRole,
        ParticipantNameRole,
        ParticipantJoinedRole,
        ChatStatusTitleRole,
        DeliveryStatusRole,
        TimestampRole,
        FormReadOnlyRole,
        ViewModelRole,
        RowKindRole,
        ShownTextRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<ChatRow>& rows() const { return m_rows; }
    Q_INVOKABLE int indexOfId(const QString& id) const;
    Q_INVOKABLE QString idAt(int row) const;

    // Shows `row` (none: nothing). A row with the id of the one shown
    // replaces it in place; another id replaces the row.
    void setRow(std::optional<ChatRow> row);

Q_SIGNALS:
    void countChanged();

private:
    QList<ChatRow> m_rows;
};

} // namespace Orivex
