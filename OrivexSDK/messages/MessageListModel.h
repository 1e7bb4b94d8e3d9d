#pragma once

#include "core/OrivexEnums.h"
#include "messages/MessageTransformer.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace Orivex {

class OrivexConversation;

// The chat list: one row per displayed conversation message plus the status
// rows the chat screen adds. Fed by the conversation's change notices, it
// keeps its own row list in step with them:
//  - a message added is one beginInsertRows at its place in time;
//  - a message changed in place (a streamed chunk) is one dataChanged of its
//    row with the roles that changed; the row's view model is updated in
//    place, no other row is touched;
//  - a message whose row changes kind (user message, agent response, custom
//    view) replaces that one row;
//  - a message that takes another id keeps its row;
//  - a reset of the conversation resets the model.
// Each row's "viewModel" is the same ConversationUIMessageViewModel for as
// long as its message is in the list. UI thread only.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat screen for its conversation")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        ViewModelRole,
        IsResponseRole,
        TextRole,
        MessageStateRole,
        IsStreamingRole,
        IsFinishedRole,
        TimestampRole,
        ComponentCountRole,
        ActionCountRole,
        SelectedAgentNameRole,
        ButtonAlignmentRole,
        ButtonStyleRole,
        CanShowCopyActionRole,
        HasAttachmentRole,
        ShouldShowChatStatusRole,
        PropertiesRole,
        // Whether the row has a selected agent (its name may be empty).
        HasSelectedAgentRole,
        // Participant notices: the participant (a StatusRows value) and
        // whether they joined or left (StatusRow::ParticipantAction).
        ParticipantRole,
        ParticipantActionRole,
    };
    Q_ENUM(Role)

    // Builds its own transformer over `environment` (whose session should be
    // `conversation`) and fills itself from the conversation's messages.
    MessageListModel(QSharedPointer<OrivexConversation> conversation, MessageRowEnvironment environment,
                     std::shared_ptr<SavedFormDataStore> savedFormData = nullptr, QObject* parent = nullptr);
    // Uses the given transformer (shared with the chat screen).
    MessageListModel(QSharedPointer<OrivexConversation> conversation,
                     std::shared_ptr<MessageTransformer> transformer, QObject* parent = nullptr);
    ~MessageListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size() + m_trailingRows.size()); }
    // The conversation's rows (with the status rows placed among them), then
    // the trailing rows.
    const QList<ConversationUIMessage>& rows() const { return m_rows; }
    const QList<ConversationUIMessage>& trailingRows() const { return m_trailingRows; }
    // The row at `row` of the whole list (conversation rows, then trailing).
    const ConversationUIMessage& rowAt(int row) const;
    const std::shared_ptr<MessageTransformer>& transformer() const { return m_transformer; }
    const QSharedPointer<OrivexConversation>& conversation() const { return m_conversation; }
    // The row of a message or status row id; -1 when there is none.
    Q_INVOKABLE int rowOf(const QString& id) const;
    // The id of `row`; empty outside the list.
    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE ConversationUIMessageViewModel* viewModelAt(int row) const;
    ConversationUIMessageViewModel* viewModelForId(const QString& id) const;

    // The participant name given to new agent rows.
    void setParticipantName(std::optional<QString> name) { m_participantName = std::move(name); }
    // A status row of the chat screen (a view of its own, no text, not a
    // response), placed by its "participantData" "timestamp"; kept across
    // republishes. Replaces a row with the same id.
    void insertStatusRow(const QString& id, QSharedPointer<ConversationUIMessageViewModel> viewModel);
    void insertStatusRow(ConversationUIMessage row);
    void removeRow(const QString& id);
    // Rows after the conversation's own, in order (the chat screen's
    // stand-by and conversation-ended rows). Matched by id: a kept row is
    // announced only when its view model changed; rows that go or come are
    // removed or inserted. No other row is touched.
    void setTrailingRows(QList<ConversationUIMessage> rows);
    // Runs the full list operation over all messages and applies the result
    // as the smallest change it can name (in-place changes, appended or
    // removed rows; a reset only when rows moved).
    void republish();
    // Forgets saved pre-chat input (the conversation was reset, ended or closed).
    Q_INVOKABLE void clearSavedFormData();

    // The change notices, public so that a host (or a test) can feed a model
    // from another source of the same notices.
    void onMessageInserted(int index);
    void onMessageChanged(int index, OrivexMessageChanges parts);
    void onMessageIdReplaced(int index, const QString& oldId, const QString& newId);
    void onMessagesReset();

    // Work counters, for measurements.
    struct Counters {
        qint64 inserts = 0;
        qint64 removes = 0;
        qint64 dataChanged = 0;
        qint64 resets = 0;
        qint64 moves = 0;
    };
    const Counters& counters() const { return m_counters; }

Q_SIGNALS:
    void countChanged();

private:
    void connectConversation();
    QList<OrivexMessage> messages() const;
    const OrivexMessage* messageAt(int index) const;
    // The message at `index` when it is placed as a row of its own. Nothing
    // when there is none, when voice mode republishes the whole list instead,
    // or when it is a form update: that is applied to the rows it updates
    // (and its own row removed when `removeFormUpdateRow`).
    std::optional<OrivexMessage> messageForRow(int index, bool removeFormUpdateRow);
    void insertRow(const ConversationUIMessage& row);
    void replaceRow(int row, const ConversationUIMessage& replacement);
    int insertPosition(qint64 key) const;
    // The row of `id` among the conversation's rows; -1 when none.
    int conversationRowOf(const QString& id) const;
    void reindex() const;
    static QList<int> changedRoles(OrivexMessageChanges parts);
    void setRows(QList<ConversationUIMessage> rows);

    QSharedPointer<OrivexConversation> m_conversation;
    std::shared_ptr<MessageTransformer> m_transformer;
    QList<ConversationUIMessage> m_rows;
    QList<ConversationUIMessage> m_trailingRows;
    mutable QHash<QString, int> m_rowOf;
    mutable bool m_indexDirty = true;
    std::optional<QString> m_participantName;
    Counters m_counters;
};

} // namespace Orivex
