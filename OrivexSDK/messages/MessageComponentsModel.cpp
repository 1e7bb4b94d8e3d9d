#include "messages/MessageComponentsModel.h"

namespace Orivex {

using namespace Qt::StringLiterals;

MessageComponentsModel::MessageComponentsModel(QObject* parent)
    : QAbstractListModel(parent) {}

int MessageComponentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_components.size());
}

QVariant MessageComponentsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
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
        if (m_components.at(row) == components.at(row))
            continue;
        m_components[row] = components.at(row);
        const QModelIndex at = index(row);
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
