#pragma once

#include <QQuickItem>
#include <QString>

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

} // namespace TestSupport
