/*
 * Holds the component values of one row and brings them up to a new list with few model signals.
 * setComponents() works by position: it cuts a surplus tail, replaces the rows whose value
 * differs, then appends what is new. sameValue() decides what differs, so an unchanged component
 * causes no signal. data() answers its three roles from the map stored at the row.
 */
#include "messages/MessageComponentsModel.h"

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// The type must match exactly and nothing is converted. The pointer leads into the variant's own
// storage, so it holds only while that variant lives unchanged.
template <typename T> const T* valueOf(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(value.constData()) : nullptr;
}

// `a == b` for component values, without walking what is shared: maps and
// lists that share their data are equal at once, and lists are compared from
// their ends, where a streamed list changes. Nesting deeper than `depth`
// falls back to QVariant's own comparison.
bool sameValue(const QVariant& a, const QVariant& b, int depth) {
    if (depth > 0) {
        if (const QVariantMap* map = valueOf<QVariantMap>(a)) {
            const QVariantMap* other = valueOf<QVariantMap>(b);
            // A map against another type is left to QVariant's comparison; the list branch below
            // does the same.
            if (!other)
                return a == b;
            if (map->isSharedWith(*other))
                return true;
            if (map->size() != other->size())
                return false;
            // Both maps are sorted by key and equal in size, so two iterators in step are enough
            // and `at` cannot run past its end.
            for (auto it = map->cbegin(), at = other->cbegin(); it != map->cend(); ++it, ++at) {
                // Each nesting step takes one off `depth`. A component's map and its list use two,
                // so 32 levels use 64 of the 80.
                if (it.key() != at.key() || !sameValue(it.value(), at.value(), depth - 1))
                    return false;
            }
            return true;
        }
        if (const QVariantList* list = valueOf<QVariantList>(a)) {
            const QVariantList* other = valueOf<QVariantList>(b);
            if (!other)
                return a == b;
            if (list->isSharedWith(*other))
                return true;
            if (list->size() != other->size())
                return false;
            for (qsizetype i = list->size() - 1; i >= 0; --i) {
                if (!sameValue(list->at(i), other->at(i), depth - 1))
                    return false;
            }
            return true;
        }
    }
    return a == b;
}

// Deeper than any component value the row makes (32 levels of components,
// each a map holding a list).
constexpr int kCompareDepth = 80;

} // namespace

MessageComponentsModel::MessageComponentsModel(QObject* parent)
    : QAbstractListModel(parent) {}

int MessageComponentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_components.size());
}

QVariant MessageComponentsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A value that is not a map becomes an empty map here, and the definition and id roles then
    // give invalid variants.
    const QVariantMap component = m_components.at(index.row()).toMap();
    switch (role) {
    case ComponentRole:
        return component;
    case DefinitionRole:
        return component.value(u"definition"_s);
    case ComponentIdRole:
        return component.value(u"id"_s);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageComponentsModel::roleNames() const {
    return {{ComponentRole, "component"}, {DefinitionRole, "definition"}, {ComponentIdRole, "componentId"}};
}

// Returns whether a row was removed, replaced or added. Going from 5 components to 3 removes rows
// 3 to 4 and compares rows 0 to 2; going from 3 to 5 compares rows 0 to 2 and inserts rows 3 to 4.
bool MessageComponentsModel::setComponents(const QVariantList& components) {
    const int oldCount = int(m_components.size());
    const int newCount = int(components.size());
    const int common = std::min(oldCount, newCount);
    bool changed = false;
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_components.resize(newCount);
        endRemoveRows();
        changed = true;
    }
    for (int row = 0; row < common; ++row) {
        if (sameValue(m_components.at(row), components.at(row), kCompareDepth))
            continue;
        m_components[row] = components.at(row);
        const QModelIndex at = index(row);
        // The three roles are read from the same map, so a replaced value can change each of them.
        Q_EMIT dataChanged(at, at, {ComponentRole, DefinitionRole, ComponentIdRole});
        changed = true;
    }
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        for (int row = oldCount; row < newCount; ++row)
            m_components.append(components.at(row));
        endInsertRows();
        changed = true;
    }
    if (oldCount != newCount)
        Q_EMIT countChanged();
    return changed;
}

} // namespace Orivex
