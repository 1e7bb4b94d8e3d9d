/*
 * Keeps a list of component values as rows and turns each new list into the smallest set of model
 * signals it can. setComponents() drops surplus rows, compares the common ones by value, appends
 * the new ones and last announces rows whose count follows the number of rows. Revisions, kept
 * routes and sub-models live in lists parallel to the values and must always have the same length.
 * Sub-models are made on demand and fed through the same setComponents(), so a change travels down
 * the tree level by level.
 */
#include "components/ComponentListModel.h"
#include "components/ComponentVariant.h"

#include <QQmlEngine>
#include <utility>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Walks maps and lists itself so that shared data is recognised at every level, not just the top
// one. `depth` bounds the recursion; at 0, and for any other type, QVariant's own comparison
// decides.
bool sameValue(const QVariant& a, const QVariant& b, int depth) {
    if (depth > 0) {
        if (const QVariantMap* map = storedValue<QVariantMap>(a)) {
            const QVariantMap* other = storedValue<QVariantMap>(b);
            if (!other)
                return a == b;
            if (map->isSharedWith(*other))
                return true;
            if (map->size() != other->size())
                return false;
            // QVariantMap iterates in key order, so equal maps meet the same key at each step; the
            // size check above keeps `at` from running past its end.
            for (auto it = map->cbegin(), at = other->cbegin(); it != map->cend(); ++it, ++at) {
                if (it.key() != at.key() || !sameValue(it.value(), at.value(), depth - 1))
                    return false;
            }
            return true;
        }
        if (const QVariantList* list = storedValue<QVariantList>(a)) {
            const QVariantList* other = storedValue<QVariantList>(b);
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
// each a map holding a list); deeper nesting falls back to QVariant's own
// comparison.
constexpr int kCompareDepth = 80;

const QString& listCountKey() {
    static const QString key = u"listCount"_s;
    return key;
}

// Whether `after` is the component `before` with another "listCount" in
// its properties (both counts the role can carry) and nothing else changed:
// what a record joining a list does to every record before it.
bool onlyCountDiffers(const QVariant& before, const QVariant& after) {
    const QVariantMap* a = storedValue<QVariantMap>(before);
    const QVariantMap* b = storedValue<QVariantMap>(after);
    if (!a || !b || a->size() != b->size())
        return false;
    bool countDiffers = false;
    for (auto it = a->cbegin(), at = b->cbegin(); it != a->cend(); ++it, ++at) {
        if (it.key() != at.key())
            return false;
        if (it.key() != u"properties"_s) {
            if (!sameValue(it.value(), at.value(), kCompareDepth))
                return false;
            continue;
        }
        const QVariantMap* p = storedValue<QVariantMap>(it.value());
        const QVariantMap* q = storedValue<QVariantMap>(at.value());
        if (!p || !q || p->size() != q->size())
            return false;
        for (auto pt = p->cbegin(), qt = q->cbegin(); pt != p->cend(); ++pt, ++qt) {
            if (pt.key() != qt.key())
                return false;
            if (pt.key() == listCountKey()) {
                const std::optional<int> was = listCountOf(pt.value());
                const std::optional<int> now = listCountOf(qt.value());
                if (!was || !now)
                    return false;
                // Keys are unique, so this is set at most once per properties map; equal counts
                // leave it false.
                countDiffers = *was != *now;
            } else if (!sameValue(pt.value(), qt.value(), kCompareDepth)) {
                return false;
            }
        }
    }
    return countDiffers;
}

} // namespace

bool sameComponentValue(const QVariant& a, const QVariant& b) {
    return sameValue(a, b, kCompareDepth);
}

ComponentListModel::ComponentListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ComponentListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children in this model.
    return parent.isValid() ? 0 : int(m_components.size());
}

QVariant ComponentListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Null when the row's value is not a map; the roles below then answer -1, an invalid variant
    // or an empty item.
    const QVariantMap* component = storedValue<QVariantMap>(m_components.at(index.row()));
    switch (role) {
    case ComponentRole:
        return QVariant::fromValue(itemAt(index.row()));
    case RevisionRole:
        return m_revisions.at(index.row());
    case ListCountRole: {
        // Same choice as in itemAt(), so this role and the item's own listCount agree.
        if (countedByRows(index.row()))
            return count();
        if (!component)
            return -1;
        const auto found = component->constFind(u"properties"_s);
        const QVariantMap* properties =
            found != component->cend() ? storedValue<QVariantMap>(*found) : nullptr;
        const std::optional<int> count =
            properties ? listCountOf(properties->value(listCountKey())) : std::nullopt;
        return count.value_or(-1);
    }
    case DefinitionRole:
        return component ? component->value(u"definition"_s) : QVariant();
    case ComponentIdRole:
        return component ? component->value(u"id"_s) : QVariant();
    default:
        return {};
    }
}

ComponentItem ComponentListModel::itemAt(int row) const {
    if (row < 0 || row >= m_components.size())
        return {};
    const QVariantMap* component = storedValue<QVariantMap>(m_components.at(row));
    if (!component)
        return {};
    // A copy: the insertions below detach its properties and never reach the stored value, which
    // later comparisons in setComponents() rely on.
    ComponentItem item = ComponentItem::fromMap(*component);
    item.subComponents.clear();
    if (m_placed) {
        item.properties.insert(u"recordIndex"_s, row);
        if (countedByRows(row))
            item.properties.insert(listCountKey(), count());
    }
    return item;
}

// A text "3" is not a number here and gets replaced by the row count, while an own -5 stays in the
// properties and the count role answers -1 for it.
bool ComponentListModel::countedByRows(int row) const {
    if (!m_placed)
        return false;
    const QVariantMap* component = storedValue<QVariantMap>(m_components.at(row));
    if (!component)
        return false;
    const auto found = component->constFind(u"properties"_s);
    const QVariantMap* properties = found != component->cend() ? storedValue<QVariantMap>(*found) : nullptr;
    if (!properties)
        return true;
    // A number of its own, even one the count role cannot carry, is the
    // component's to give.
    const auto own = properties->constFind(listCountKey());
    if (own == properties->cend())
        return true;
    switch (own->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return false;
    default:
        return true;
    }
}

QHash<int, QByteArray> ComponentListModel::roleNames() const {
    return {{ComponentRole, "component"},
            {DefinitionRole, "definition"},
            {ComponentIdRole, "componentId"},
            {RevisionRole, "revision"},
            {ListCountRole, "listCount"}};
}

// Going from 3 to 5 components, rows 0 to 2 are compared in place and rows 3 and 4 inserted; going
// from 5 to 3, rows 3 and 4 are removed before anything is compared. Matching is by position, so
// an item inserted at the front changes every row whose value thereby differs.
bool ComponentListModel::setComponents(const QVariantList& components) {
    const int oldCount = int(m_components.size());
    const int newCount = int(components.size());
    const int common = std::min(oldCount, newCount);
    bool changed = false;
    // Trimming first leaves `common` rows in every parallel list, so the loop below can index them
    // all alike.
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_components.resize(newCount);
        // A view may still hold a dropped row's model until it goes too.
        for (int row = newCount; row < oldCount; ++row) {
            if (m_subModels.at(row))
                m_subModels.at(row)->deleteLater();
        }
        m_subModels.resize(newCount);
        m_revisions.resize(newCount);
        m_routes.resize(newCount);
        endRemoveRows();
        changed = true;
    }
    // Neighbouring rows changed alike are announced together.
    int firstChanged = -1;
    int firstCounted = -1;
    // Closes the open run, with `end` exclusive: if rows 1 and 2 changed and row 3 is equal,
    // announce(3) emits one dataChanged for rows 1 to 2. At most one of the two runs is open at a
    // time.
    const auto announce = [&](int end) {
        if (firstChanged >= 0) {
            Q_EMIT dataChanged(index(firstChanged), index(end - 1),
                               {ComponentRole, DefinitionRole, ComponentIdRole, RevisionRole, ListCountRole});
            firstChanged = -1;
        }
        if (firstCounted >= 0) {
            Q_EMIT dataChanged(index(firstCounted), index(end - 1), {ComponentRole, ListCountRole});
            firstCounted = -1;
        }
    };
    for (int row = 0; row < common; ++row) {
        if (sameComponentValue(m_components.at(row), components.at(row))) {
            announce(row);
            continue;
        }
        const bool counted = m_countInPlace && onlyCountDiffers(m_components.at(row), components.at(row));
        // A row of the other kind ends the run, because the two kinds are announced with different
        // roles.
        if ((counted && firstChanged >= 0) || (!counted && firstCounted >= 0))
            announce(row);
        m_components[row] = components.at(row);
        changed = true;
        if (counted) {
            if (firstCounted < 0)
                firstCounted = row;
            // Skipping the sub-model is sound because onlyCountDiffers() has found the
            // sub-components equal.
            continue;
        }
        // Revision, route and sub-model are all brought up to date before the row is announced, so
        // a view that reads them from the signal finds the new state. The kept route was resolved
        // for the old value and is dropped.
        ++m_revisions[row];
        m_routes[row] = {};
        updateSubModel(row);
        if (firstChanged < 0)
            firstChanged = row;
    }
    // Ends a run that reaches the last common row.
    announce(common);
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        for (int row = oldCount; row < newCount; ++row)
            m_components.append(components.at(row));
        // New rows start without a sub-model, at revision 0 and with no kept route; the resizes
        // stay inside the insertion so that views reading at endInsertRows() find every list long
        // enough.
        m_subModels.resize(newCount, nullptr);
        m_revisions.resize(newCount, 0);
        m_routes.resize(newCount);
        endInsertRows();
        changed = true;
    }
    if (oldCount != newCount) {
        // The rows that take their count from the number of rows.
        int first = -1;
        // These rows may have compared equal above and so stayed silent, yet their count has
        // changed: growing from 2 to 3 placed rows without own counts announces rows 0 and 1. The
        // extra pass at row == common counts as uncounted and closes the last run.
        for (int row = 0; row <= common; ++row) {
            const bool counted = row < common && countedByRows(row);
            if (counted && first < 0)
                first = row;
            if (!counted && first >= 0) {
                Q_EMIT dataChanged(index(first), index(row - 1), {ComponentRole, ListCountRole});
                first = -1;
            }
        }
        Q_EMIT countChanged();
    }
    return changed;
}

ComponentListModel* ComponentListModel::subComponentsAt(int row) const {
    if (row < 0 || row >= m_components.size())
        return nullptr;
    if (!m_subModels.at(row)) {
        // Parented to this model, so it is destroyed with it, and explicitly owned by C++ so that
        // the QML garbage collector does not take an object m_subModels still points to. It keeps
        // the defaults: placed, with countInPlace off, whatever this model is set to.
        auto* model = new ComponentListModel(const_cast<ComponentListModel*>(this));
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        m_subModels[row] = model;
        // Fills the model before it is handed out, so the first reader already sees the row's
        // sub-components.
        const_cast<ComponentListModel*>(this)->updateSubModel(row);
    }
    return m_subModels.at(row);
}

std::optional<ComponentViewRoute> ComponentListModel::takeRoute(int row, const QObject* provider) const {
    if (row < 0 || row >= m_routes.size())
        return std::nullopt;
    // The slot is emptied even when the provider turns out to be another one, so a mismatched
    // route is discarded and cannot be taken later.
    KeptRoute kept = std::exchange(m_routes[row], {});
    // The QPointer becomes null when its provider is destroyed, so a new provider at the same
    // address does not match the old route.
    if (!kept.valid || kept.provider != provider)
        return std::nullopt;
    return kept.route;
}

// Replaces any route still kept for the row; a row out of range is ignored.
void ComponentListModel::keepRoute(int row, const QObject* provider, const ComponentViewRoute& route) const {
    if (row >= 0 && row < m_routes.size())
        m_routes[row] = {provider, route, true};
}

void ComponentListModel::updateSubModel(int row) {
    ComponentListModel* model = m_subModels.at(row);
    // Nobody has asked for this row's sub-components yet; subComponentsAt() will read the current
    // value when someone does.
    if (!model)
        return;
    const QVariantMap* component = storedValue<QVariantMap>(m_components.at(row));
    // The local copy keeps alive the list that `list` points into.
    const QVariant subComponents = component ? component->value(u"subComponents"_s) : QVariant();
    const QVariantList* list = storedValue<QVariantList>(subComponents);
    // A missing or non-list "subComponents" empties the model and leaves no rows of the previous
    // value. The call repeats the whole comparison one level down, which updates the sub-models
    // below in turn.
    model->setComponents(list ? *list : QVariantList());
}

} // namespace Orivex
