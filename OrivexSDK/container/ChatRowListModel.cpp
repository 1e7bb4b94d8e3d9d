/*
 * Holds at most one ChatRow and serves it to views through named roles, with the comparisons that
 * decide whether an update is announced. Rows come in through setRow(): one with the id already
 * held is checked by sameContent() and replaced in place, while another id goes through a removal
 * and an insertion. data() derives the roles from the held row on request, turning components into
 * nested maps and using defaults where a row has no message.
 */
#include "container/ChatRowListModel.h"

#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

// Turns a component and its children into maps that QML can read. The root has depth 0, so maps
// down to depth 15 carry a "subComponents" list, empty for a leaf; those at depth 16 lack the key,
// and anything deeper is left out.
QVariantMap componentMap(const OrivexComponent& component, int depth) {
    QVariantMap map{{u"id"_s, component.id.toString(QUuid::WithoutBraces)},
                    {u"definition"_s, component.definition},
                    {u"properties"_s, component.properties}};
    // Component trees come from the service; the bound keeps a hostile
    // nesting from recursing without end.
    if (depth < 16) {
        QVariantList children;
        for (const OrivexComponent& child : component.subComponents)
            children.append(componentMap(child, depth + 1));
        map.insert(u"subComponents"_s, children);
    }
    return map;
}

// Order counts: the same components in another order compare as different. The size check comes
// first, so b.at(i) stays in range.
bool sameComponents(const QList<OrivexComponent>& a, const QList<OrivexComponent>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const OrivexComponent& x = a.at(i);
        const OrivexComponent& y = b.at(i);
        if (x.id != y.id || x.definition != y.definition || x.properties != y.properties ||
            !sameComponents(x.subComponents, y.subComponents))
            return false;
    }
    return true;
}

// Two absent messages are equal, and an absent one differs from a present one; past these checks
// both can be dereferenced.
bool sameMessage(const std::optional<OrivexMessage>& a, const std::optional<OrivexMessage>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->responseId == b->responseId && a->message == b->message && a->state == b->state &&
           a->isUserMessage == b->isUserMessage && a->isWelcomeMessage == b->isWelcomeMessage &&
           a->shouldShowChatStatus == b->shouldShowChatStatus && a->timestamp == b->timestamp &&
           a->properties == b->properties && a->actions.size() == b->actions.size() &&
           sameComponents(a->components, b->components);
}

} // namespace

QString shownAnswerText(const OrivexMessage& message) {
    const QString text = message.message.value_or(QString());
    if (!text.isEmpty())
        return text;
    // Only top-level components are read, and only values that hold a non-empty string: "A", the
    // number 5, "" and "B" give "A" and "B" with a blank line between.
    QStringList parts;
    for (const OrivexComponent& component : message.components) {
        const QVariant value = component.properties.value(u"value"_s);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            parts.append(value.toString());
    }
    return parts.join(u"\n\n"_s);
}

QString ChatRow::shownText() const {
    return message ? shownAnswerText(*message) : QString();
}

// Besides agent answers, a row without a message counts as a response unless it is a participant
// row.
bool ChatRow::isResponse() const {
    if (kind == OrivexContainer::RowKind::Participant)
        return false;
    return !(message && message->isUserMessage);
}

QString ChatRow::text() const {
    if (message)
        return message->message.value_or(QString());
    return {};
}

// The view model is compared by identity, not by content. A deleted one reads as null through the
// QPointer, so the row then differs from one with a live view model.
bool ChatRow::sameContent(const ChatRow& other) const {
    return id == other.id && kind == other.kind && sameMessage(message, other.message) &&
           participant == other.participant && joined == other.joined && agentLabel == other.agentLabel &&
           chatStatusTitle == other.chatStatusTitle && deliveryStatus == other.deliveryStatus &&
           formReadOnly == other.formReadOnly && viewModel == other.viewModel;
}

int ChatRowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatRowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatRow& row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole:
        return row.id;
    case KindRole:
        return int(row.kind);
    // Qt::DisplayRole shares the text but has no entry in roleNames(), so it can be asked for by
    // number but not by a QML role name.
    case Qt::DisplayRole:
    case TextRole:
        return row.text();
    case IsUserRole:
        return row.message ? row.message->isUserMessage : false;
    case IsResponseRole:
        return row.isResponse();
    case IsWelcomeRole:
        return row.message ? row.message->isWelcomeMessage : false;
    case IsStreamingRole:
        return row.message ? row.message->state.isStreaming() : false;
    // A row without a message has no state to wait for, so it reads as finished and not streaming.
    case IsFinishedRole:
        return row.message ? row.message->state.kind == OrivexMessageState::Kind::Finished : true;
    case ProgressTextRole:
        return row.message && row.message->state.kind == OrivexMessageState::Kind::ProgressIndicator
                   ? row.message->state.text
                   : QString();
    case ComponentsRole: {
        QVariantList list;
        if (row.message) {
            for (const OrivexComponent& component : row.message->components)
                list.append(componentMap(component, 0));
        }
        return list;
    }
    case AgentLabelRole:
        return row.agentLabel.value_or(QString());
    case ParticipantNameRole:
        return row.participant ? row.participant->participantName.value_or(QString()) : QString();
    case ParticipantJoinedRole:
        return row.joined;
    case ChatStatusTitleRole:
        return row.chatStatusTitle;
    case DeliveryStatusRole:
        return row.deliveryStatus;
    // A row without a message falls back to createdAt, which is 0 unless it was set.
    case TimestampRole:
        return row.message ? row.message->timestamp : row.createdAt;
    case FormReadOnlyRole:
        return row.formReadOnly;
    case ViewModelRole:
        // The QML engine may claim and garbage-collect a parentless QObject handed to it by a
        // call; marking the view model as C++-owned rules that out. It may already be deleted, in
        // which case the role holds a null pointer.
        if (row.viewModel)
            QQmlEngine::setObjectOwnership(row.viewModel.data(), QQmlEngine::CppOwnership);
        return QVariant::fromValue(row.viewModel.data());
    case RowKindRole:
        return row.rowKind;
    case ShownTextRole:
        return row.shownText();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatRowListModel::roleNames() const {
    return {{RowIdRole, "rowId"},
            {KindRole, "kind"},
            {TextRole, "text"},
            {IsUserRole, "isUser"},
            {IsResponseRole, "isResponse"},
            {IsWelcomeRole, "isWelcome"},
            {IsStreamingRole, "isStreaming"},
            {IsFinishedRole, "isFinished"},
            {ProgressTextRole, "progressText"},
            {ComponentsRole, "components"},
            {AgentLabelRole, "agentLabel"},
            {ParticipantNameRole, "participantName"},
            {ParticipantJoinedRole, "participantJoined"},
            {ChatStatusTitleRole, "chatStatusTitle"},
            {DeliveryStatusRole, "deliveryStatus"},
            {TimestampRole, "timestamp"},
            {FormReadOnlyRole, "formReadOnly"},
            {ViewModelRole, "viewModel"},
            {RowKindRole, "rowKind"},
            {ShownTextRole, "shownText"}};
}

int ChatRowListModel::indexOfId(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

QString ChatRowListModel::idAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QString();
}

void ChatRowListModel::setRow(std::optional<ChatRow> row) {
    const bool hadRow = !m_rows.isEmpty();
    // hadRow is tested first because constFirst() must not be called on an empty list.
    if (hadRow && row && m_rows.constFirst().id == row->id) {
        // The same row: an update in place, announced only when it changed.
        if (!m_rows.constFirst().sameContent(*row)) {
            m_rows[0] = std::move(*row);
            const QModelIndex at = index(0);
            // No roles are named, which tells views to read all of them again.
            Q_EMIT dataChanged(at, at);
        }
        return;
    }
    // Another id, or no row at all, ends the old row first. The list changes between begin and end
    // so that rowCount() agrees with the notices.
    if (hadRow) {
        beginRemoveRows({}, 0, 0);
        m_rows.clear();
        endRemoveRows();
    }
    if (row) {
        beginInsertRows({}, 0, 0);
        m_rows.append(std::move(*row));
        endInsertRows();
    }
    // Replacing one row by another keeps the count at 1 and emits nothing here; going from 0 to 1
    // or from 1 to 0 does.
    if (hadRow != !m_rows.isEmpty())
        Q_EMIT countChanged();
}

} // namespace Orivex
