#pragma once

#include <QQuickItem>
#include <QString>
#include <QVariant>

namespace TestSupport {

// The first item named `name` in the visual tree below `root`, depth first.
// Rows of repeaters and list views are visual children only, so
// QObject::findChild does not reach them.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The first object below `root` (QObject children) named `name` whose
// `property` holds `value`: for items that share one name, such as the
// entries of a menu told apart by their titles.
inline QObject* findNamedWith(QObject* root, const QString& name, const char* property,
                              const QVariant& value) {
    if (!root)
        return nullptr;
    const QList<QObject*> named = root->findChildren<QObject*>(name);
    for (QObject* object : named) {
        if (object->property(property) == value)
            return object;
    }
    return nullptr;
}

} // namespace TestSupport
