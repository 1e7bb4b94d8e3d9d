#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace Orivex {

// Keeps the chat list's rows in the order of their indexes among their
// siblings. Tab and Shift+Tab walk an item's children in that order, and a
// list view adds its rows as they scroll in, in any order; the stacking of
// rows that do not overlap draws the same either way.
class ChatTabOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Moves `item` right after `sibling` among their parent's children;
    // nothing when they have different parents.
    Q_INVOKABLE static void placeAfter(QQuickItem* item, QQuickItem* sibling);
    // Moves `item` right before `sibling`, likewise.
    Q_INVOKABLE static void placeBefore(QQuickItem* item, QQuickItem* sibling);
};

} // namespace Orivex
