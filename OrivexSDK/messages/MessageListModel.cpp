/*
 * Keeps a list of chat rows in step with a conversation. Its signals name a message by index; the
 * transformer builds or updates the row, and this model places it by its timestamp key and
 * announces the change. Conversation rows in m_rows come first and the trailing rows follow, so a
 * model row is an index into the two joined. Lookups by id use a map that is rebuilt on demand, so
 * code that moves, adds, removes or renames a conversation row must set m_indexDirty. A reset of
 * the conversation, or a message arriving in voice mode, rebuilds the whole list.
 */
#include "messages/MessageListModel.h"

#include "client/OrivexConversation.h"
#include "messages/StatusRows.h"

#include <QQmlEngine>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Used where the caller cannot tell which parts differ: a message inserted under an id that
// already has a row, and a replaced id.
OrivexMessageChanges allParts() {
    return OrivexMessagePart::Text | OrivexMessagePart::State | OrivexMessagePart::Components |
           OrivexMessagePart::Actions | OrivexMessagePart::Properties | OrivexMessagePart::StatusFlags;
}

} // namespace

MessageListModel::MessageListModel(QSharedPointer<OrivexConversation> conversation,
                                   MessageRowEnvironment environment,
                                   std::shared_ptr<SavedFormDataStore> savedFormData, QObject* parent)
    : MessageListModel(conversation,
                       std::make_shared<MessageTransformer>(environment, std::move(savedFormData), 50,
                                                            environment.flagProvider.enableVoice),
                       parent) {}

MessageListModel::MessageListModel(QSharedPointer<OrivexConversation> conversation,
                                   std::shared_ptr<MessageTransformer> transformer, QObject* parent)
    : QAbstractListModel(parent)
    , m_conversation(std::move(conversation))
    , m_transformer(std::move(transformer)) {
    if (!m_conversation)
        return;
    connectConversation();
    // No view can be attached during construction, so the first rows are set without reset
    // signals.
    m_rows = m_transformer->transformApplyingFormUpdate(messages(), {}, m_participantName);
    m_indexDirty = true;
}

MessageListModel::~MessageListModel() = default;

void MessageListModel::connectConversation() {
    OrivexConversation* source = m_conversation.get();
    connect(source, &OrivexConversation::messageInserted, this, &MessageListModel::onMessageInserted);
    connect(source, &OrivexConversation::messageChanged, this, &MessageListModel::onMessageChanged);
    connect(source, &OrivexConversation::messageIdReplaced, this, &MessageListModel::onMessageIdReplaced);
    connect(source, &OrivexConversation::messagesReset, this, &MessageListModel::onMessagesReset);
    // The end of a conversation can be reported by this signal or by the state change below, and
    // either one drops the saved form data.
    connect(source, &AgentConversation::hasEndedChanged, this, [this](bool ended) {
        if (ended)
            clearSavedFormData();
    });
    connect(source, &AgentConversation::conversationStateChanged, this,
            [this](OrivexConversationState state) {
                if (state == OrivexConversationState::Ended)
                    clearSavedFormData();
            });
}

QList<OrivexMessage> MessageListModel::messages() const {
    return m_conversation ? m_conversation->messages() : QList<OrivexMessage>();
}

// The pointer leads into the conversation's own storage, so it must not be kept across a change
// there; messageForRow() copies the message for that reason.
const OrivexMessage* MessageListModel::messageAt(int index) const {
    if (!m_conversation || index < 0 || index >= m_conversation->messageCount())
        return nullptr;
    return &m_conversation->messageAt(index);
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConversationUIMessage& row = rowAt(index.row());
    ConversationUIMessageViewModel* vm = row.viewModel.get();
    // The conditional makes a temporary optional, and the const reference keeps it alive to the
    // end of the method. It is empty for rows without a view model or message.
    const auto& message = vm ? vm->message() : std::nullopt;
    switch (role) {
    case RowIdRole:
        return row.id;
    case KindRole:
        return QVariant::fromValue(row.kind());
    case ViewModelRole:
        // The row holds the view model through a shared pointer, so the QML engine must not take
        // ownership and collect it.
        if (vm)
            QQmlEngine::setObjectOwnership(vm, QQmlEngine::CppOwnership);
        return QVariant::fromValue(vm);
    case IsResponseRole:
        return row.isResponse;
    case TextRole:
        return vm ? vm->content()->textValue() : QString();
    case MessageStateRole:
        // -1 stands for a row without a message and is kept apart from the state kinds.
        return message ? int(message->state.kind) : -1;
    case IsStreamingRole:
        return message && message->state.isStreaming();
    case IsFinishedRole:
        return message && message->state.kind == OrivexMessageState::Kind::Finished;
    case TimestampRole:
        return m_transformer->sortTimestamp(row);
    case ComponentCountRole:
        return vm ? vm->content()->components()->count() : 0;
    case ActionCountRole:
        return vm ? int(vm->actionButtons().size()) : 0;
    case SelectedAgentNameRole:
        return row.selectedAgentName.value_or(QString());
    case HasSelectedAgentRole:
        return row.selectedAgentName.has_value();
    case ButtonAlignmentRole:
        return QVariant::fromValue(row.actionButtonConfiguration.alignment);
    case ButtonStyleRole:
        return QVariant::fromValue(row.actionButtonConfiguration.buttonStyle);
    case CanShowCopyActionRole:
        return row.actionButtonConfiguration.canShowCopyAction;
    case HasAttachmentRole:
        return row.attachmentData.has_value();
    case ShouldShowChatStatusRole:
        return vm && vm->presentation()->shouldShowChatStatus();
    case PropertiesRole:
        return message ? message->properties : QVariantMap();
    case ParticipantRole:
        return row.participant ? StatusRows::participantValue(*row.participant) : QVariantMap();
    case ParticipantActionRole:
        // A row that has no participant still gets an answer here, so this role means something
        // only when the participant role is not empty.
        return QVariant::fromValue(row.participantJoined ? StatusRow::ParticipantAction::Joined
                                                         : StatusRow::ParticipantAction::Left);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{RowIdRole, "rowId"},
            {KindRole, "kind"},
            {ViewModelRole, "viewModel"},
            {IsResponseRole, "isResponse"},
            {TextRole, "text"},
            {MessageStateRole, "messageState"},
            {IsStreamingRole, "isStreaming"},
            {IsFinishedRole, "isFinished"},
            {TimestampRole, "timestamp"},
            {ComponentCountRole, "componentCount"},
            {ActionCountRole, "actionCount"},
            {SelectedAgentNameRole, "selectedAgentName"},
            {ButtonAlignmentRole, "buttonAlignment"},
            {ButtonStyleRole, "buttonStyle"},
            {CanShowCopyActionRole, "canShowCopyAction"},
            {HasAttachmentRole, "hasAttachment"},
            {ShouldShowChatStatusRole, "shouldShowChatStatus"},
            {PropertiesRole, "messageProperties"},
            {HasSelectedAgentRole, "hasSelectedAgent"},
            {ParticipantRole, "participant"},
            {ParticipantActionRole, "participantAction"}};
}

// The caller checks the range. With 5 conversation rows and 2 trailing rows, row 4 is the last of
// the first list and row 6 is trailing row 1.
const ConversationUIMessage& MessageListModel::rowAt(int row) const {
    return row < m_rows.size() ? m_rows.at(row) : m_trailingRows.at(row - m_rows.size());
}

void MessageListModel::reindex() const {
    if (!m_indexDirty)
        return;
    m_rowOf.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        // If an id occurs twice, the first row keeps it.
        if (!m_rowOf.contains(m_rows.at(i).id))
            m_rowOf.insert(m_rows.at(i).id, i);
    }
    m_indexDirty = false;
}

// Looks only at conversation rows and gives -1 for an unknown id. Code that changes m_rows by
// position needs this method, because rowOf() can also return a position in the trailing rows.
int MessageListModel::conversationRowOf(const QString& id) const {
    reindex();
    return m_rowOf.value(id, -1);
}

int MessageListModel::rowOf(const QString& id) const {
    const int row = conversationRowOf(id);
    if (row >= 0)
        return row;
    for (int i = 0; i < m_trailingRows.size(); ++i) {
        if (m_trailingRows.at(i).id == id)
            return int(m_rows.size()) + i;
    }
    return -1;
}

QString MessageListModel::idAt(int row) const {
    return row >= 0 && row < count() ? rowAt(row).id : QString();
}

ConversationUIMessageViewModel* MessageListModel::viewModelAt(int row) const {
    if (row < 0 || row >= count())
        return nullptr;
    auto* vm = rowAt(row).viewModel.get();
    if (vm)
        QQmlEngine::setObjectOwnership(vm, QQmlEngine::CppOwnership);
    return vm;
}

ConversationUIMessageViewModel* MessageListModel::viewModelForId(const QString& id) const {
    // An unknown id becomes row -1, for which viewModelAt() returns null.
    return viewModelAt(rowOf(id));
}

int MessageListModel::insertPosition(qint64 key) const {
    // Rows are sorted by their keys; a new row goes after every row with an
    // equal or earlier key. The common case, a newest message, is the end.
    if (m_rows.isEmpty() || m_transformer->sortTimestamp(m_rows.constLast()) <= key)
        return int(m_rows.size());
    // The search keeps rows before `low` at or below the key and rows from `high` on above it. For
    // keys 10, 20, 20, 30 and a new 20, mid 2 moves low to 3, then mid 3 moves high to 3, and the
    // row goes in behind both equal ones.
    int low = 0;
    int high = int(m_rows.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        if (m_transformer->sortTimestamp(m_rows.at(mid)) <= key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void MessageListModel::insertRow(const ConversationUIMessage& row) {
    const int at = insertPosition(m_transformer->sortTimestamp(row));
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    // The index is marked stale before endInsertRows(), because a view reacting to that signal may
    // look up rows by id at once.
    m_indexDirty = true;
    endInsertRows();
    ++m_counters.inserts;
    Q_EMIT countChanged();
}

// Views see a removal and an insertion, so the delegate is made anew. The new row is placed by its
// own key and may land elsewhere.
void MessageListModel::replaceRow(int row, const ConversationUIMessage& replacement) {
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_indexDirty = true;
    endRemoveRows();
    ++m_counters.removes;
    insertRow(replacement);
}

void MessageListModel::removeRow(const QString& id) {
    const int row = conversationRowOf(id);
    // An unknown id is no error, so insertStatusRow() can call this without checking first.
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_indexDirty = true;
    endRemoveRows();
    ++m_counters.removes;
    Q_EMIT countChanged();
}

void MessageListModel::setTrailingRows(QList<ConversationUIMessage> rows) {
    const int base = int(m_rows.size());
    // Rows are matched from the front by id. Going from a, b, c to a, d keeps a, removes the two
    // rows behind it and inserts d.
    int same = 0;
    while (same < m_trailingRows.size() && same < rows.size() &&
           m_trailingRows.at(same).id == rows.at(same).id)
        ++same;
    for (int i = 0; i < same; ++i) {
        // Only a different view model object is announced. Changes inside the same object reach
        // the view through that object's own signals.
        const bool changed = m_trailingRows.at(i).viewModel != rows.at(i).viewModel;
        m_trailingRows[i] = rows.at(i);
        if (changed) {
            const QModelIndex at = index(base + i);
            ++m_counters.dataChanged;
            Q_EMIT dataChanged(at, at);
        }
    }
    // This is worked out before the resize below changes the size it compares.
    const bool countChanges = same < m_trailingRows.size() || same < rows.size();
    if (same < m_trailingRows.size()) {
        beginRemoveRows({}, base + same, base + int(m_trailingRows.size()) - 1);
        m_trailingRows.resize(same);
        endRemoveRows();
        ++m_counters.removes;
    }
    if (same < rows.size()) {
        beginInsertRows({}, base + same, base + int(rows.size()) - 1);
        for (int i = same; i < rows.size(); ++i)
            m_trailingRows.append(rows.at(i));
        endInsertRows();
        ++m_counters.inserts;
    }
    if (countChanges)
        Q_EMIT countChanged();
}

void MessageListModel::insertStatusRow(const QString& id,
                                       QSharedPointer<ConversationUIMessageViewModel> viewModel) {
    ConversationUIMessage row;
    row.id = id;
    row.isResponse = false;
    row.viewModel = std::move(viewModel);
    insertStatusRow(std::move(row));
}

void MessageListModel::insertStatusRow(ConversationUIMessage row) {
    // A status row replaces an earlier one with the same id and takes the place its key gives it,
    // so an update may move it.
    removeRow(row.id);
    insertRow(row);
}

QList<int> MessageListModel::changedRoles(OrivexMessageChanges parts) {
    QList<int> roles;
    if (parts.testFlag(OrivexMessagePart::Text))
        roles << TextRole;
    if (parts.testFlag(OrivexMessagePart::State))
        roles << MessageStateRole << IsStreamingRole << IsFinishedRole;
    if (parts.testFlag(OrivexMessagePart::Components))
        roles << ComponentCountRole;
    if (parts.testFlag(OrivexMessagePart::Actions))
        roles << ActionCountRole;
    if (parts.testFlag(OrivexMessagePart::Properties))
        roles << PropertiesRole << TimestampRole;
    if (parts.testFlag(OrivexMessagePart::StatusFlags))
        roles << ShouldShowChatStatusRole << IsResponseRole;
    return roles;
}

// The common gate for inserted and changed messages. It returns the message when the caller still
// has to place a row, and nothing when the index is out of range or the message has been dealt
// with here.
std::optional<OrivexMessage> MessageListModel::messageForRow(int index, bool removeFormUpdateRow) {
    const OrivexMessage* found = messageAt(index);
    if (!found)
        return std::nullopt;
    const OrivexMessage message = *found;
    // With voice enabled a single message is not placed by itself; the whole list is transformed
    // again and compared with the rows shown.
    if (m_transformer->isVoiceEnabled()) {
        republish();
        return std::nullopt;
    }
    // A form update changes rows that already exist and gets no row of its own. When a known
    // message turns into one, the row it had is removed.
    if (MessageTransformer::isFormUpdateMessage(message)) {
        m_transformer->applyFormUpdates({message}, m_rows);
        if (removeFormUpdateRow)
            removeRow(message.responseId);
        return std::nullopt;
    }
    return message;
}

void MessageListModel::onMessageInserted(int index) {
    const std::optional<OrivexMessage> placed = messageForRow(index, false);
    if (!placed)
        return;
    const OrivexMessage& message = *placed;
    // The id may already have a row, and a second one would break lookups by id, so the insertion
    // is handled as a change of every part.
    if (conversationRowOf(message.responseId) >= 0) {
        onMessageChanged(index, allParts());
        return;
    }
    m_transformer->addLiveId(message.responseId);
    insertRow(m_transformer->rowFor(message, nullptr, m_participantName));
}

void MessageListModel::onMessageChanged(int index, OrivexMessageChanges parts) {
    const std::optional<OrivexMessage> placed = messageForRow(index, true);
    if (!placed)
        return;
    const OrivexMessage& message = *placed;
    const int row = conversationRowOf(message.responseId);
    // A change can concern a message that has no row yet; it is then inserted as if it were new.
    if (row < 0) {
        m_transformer->addLiveId(message.responseId);
        insertRow(m_transformer->rowFor(message, nullptr, m_participantName));
        return;
    }
    ConversationUIMessage& current = m_rows[row];
    // Kind, key and revision are taken before rowFor(), which is given the current row and may
    // update its view model in place; afterwards the old values could not be compared.
    const MessageRow::Kind kindBefore = current.kind();
    const qint64 keyBefore = m_transformer->sortTimestamp(current);
    const quint64 revisionBefore = current.viewModel ? current.viewModel->revision() : 0;
    const ConversationUIMessage updated = m_transformer->rowFor(message, &current, m_participantName);
    // A view built for another view model or kind cannot be refreshed by dataChanged, so the row
    // is replaced.
    if (updated.viewModel != current.viewModel || updated.kind() != kindBefore) {
        replaceRow(row, updated);
        return;
    }
    current = updated;
    const qint64 keyAfter = m_transformer->sortTimestamp(current);
    if (keyAfter != keyBefore) {
        // Only the neighbours need checking, since the other rows are sorted already. Equal keys
        // count as in order: between 10 and 30, a change from 20 to 30 leaves the row where it is.
        const bool inOrder =
            (row == 0 || m_transformer->sortTimestamp(m_rows.at(row - 1)) <= keyAfter) &&
            (row + 1 >= m_rows.size() || keyAfter <= m_transformer->sortTimestamp(m_rows.at(row + 1)));
        if (!inOrder) {
            ++m_counters.moves;
            replaceRow(row, current);
            return;
        }
    }
    // A late chunk or a finished row going back is ignored by the transformer:
    // its view model did not change, so nothing is announced.
    if (current.viewModel && current.viewModel->revision() == revisionBefore)
        return;
    const QList<int> roles = changedRoles(parts);
    // Qt reads an empty role list in dataChanged as every role, so a change that maps to no role
    // is not announced.
    if (roles.isEmpty())
        return;
    // The parameter `index` hides the model's method of that name, hence `this->`.
    const QModelIndex at = this->index(row);
    ++m_counters.dataChanged;
    Q_EMIT dataChanged(at, at, roles);
}

void MessageListModel::onMessageIdReplaced(int index, const QString& oldId, const QString& newId) {
    // The row is looked up under the old id first. It must carry the new id before
    // onMessageChanged() runs below, which would otherwise not find it and insert a second row for
    // the same message.
    const int row = conversationRowOf(oldId);
    m_transformer->renameRow(oldId, newId);
    if (row >= 0) {
        m_rows[row].id = newId;
        m_indexDirty = true;
        const QModelIndex at = this->index(row);
        ++m_counters.dataChanged;
        Q_EMIT dataChanged(at, at, {RowIdRole});
    }
    onMessageChanged(index, allParts());
}

void MessageListModel::onMessagesReset() {
    clearSavedFormData();
    const auto all = messages();
    QSet<QString> keep;
    for (const auto& message : all)
        keep.insert(message.responseId);
    // Cached entries are pruned to the ids still in the conversation before the new rows are
    // built.
    m_transformer->pruneCache(keep);
    // Rows that the transformer marks as carried over are collected from the old list and passed
    // on, so they survive the reset.
    QList<ConversationUIMessage> carried;
    for (const auto& row : std::as_const(m_rows)) {
        if (MessageTransformer::isCarriedOverRow(row))
            carried.append(row);
    }
    beginResetModel();
    m_rows = m_transformer->transformApplyingFormUpdate(all, carried, m_participantName);
    m_indexDirty = true;
    endResetModel();
    ++m_counters.resets;
    Q_EMIT countChanged();
}

void MessageListModel::setRows(QList<ConversationUIMessage> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_indexDirty = true;
    endResetModel();
    ++m_counters.resets;
    Q_EMIT countChanged();
}

// Transforms all messages again and turns the difference into removals, insertions and updates, so
// that views keep the delegates of rows that stay.
void MessageListModel::republish() {
    const auto all = messages();
    // Revisions are noted before the transform, which may update view models in place; the same
    // pointer with a new revision then still counts as changed.
    QHash<ConversationUIMessageViewModel*, quint64> revisions;
    for (const auto& row : std::as_const(m_rows)) {
        if (row.viewModel)
            revisions.insert(row.viewModel.get(), row.viewModel->revision());
    }
    QList<ConversationUIMessage> next =
        m_transformer->transformApplyingFormUpdate(all, m_rows, m_participantName);

    // Rows that went away, then rows that arrived, as long as the rows both
    // lists share keep their order; anything else is a reset.
    QSet<QString> nextIds;
    for (const auto& row : next)
        nextIds.insert(row.id);
    // Going backwards keeps the positions still to be visited valid after a removal.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!nextIds.contains(m_rows.at(i).id)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
            ++m_counters.removes;
        }
    }
    m_indexDirty = true;
    // `cursor` is the place in m_rows that the next new row must match. From a, c to a, b, c: a
    // matches, b is unknown and goes in at 1, and c matches at 2.
    int cursor = 0;
    for (int i = 0; i < next.size(); ++i) {
        const ConversationUIMessage& row = next.at(i);
        if (cursor < m_rows.size() && m_rows.at(cursor).id == row.id) {
            const bool sameModel = m_rows.at(cursor).viewModel == row.viewModel;
            const bool changed = !sameModel || (row.viewModel && revisions.value(row.viewModel.get()) !=
                                                                     row.viewModel->revision());
            m_rows[cursor] = row;
            if (changed) {
                const QModelIndex at = index(cursor);
                ++m_counters.dataChanged;
                Q_EMIT dataChanged(at, at);
            }
            ++cursor;
            continue;
        }
        // The row exists but at another position, so the order has changed. From a, b to b, a the
        // first step finds b behind the cursor and resets the list, with setRows() announcing the
        // count itself.
        if (conversationRowOf(row.id) >= 0) {
            setRows(next);
            return;
        }
        beginInsertRows({}, cursor, cursor);
        m_rows.insert(cursor, row);
        // Marked stale on each insertion, because the lookup above runs again for later rows.
        m_indexDirty = true;
        endInsertRows();
        ++m_counters.inserts;
        ++cursor;
    }
    Q_EMIT countChanged();
}

void MessageListModel::clearSavedFormData() {
    // The transformer may have been made without a store for form data.
    if (m_transformer->savedFormData())
        m_transformer->savedFormData()->clear();
}

} // namespace Orivex
