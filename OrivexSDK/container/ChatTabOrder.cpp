/*
 * Restacks an item next to a sibling, but only when both exist, differ and share a non-null
 * parent; otherwise the call leaves the order as it was.
 */
#include "container/ChatTabOrder.h"

#include <QQuickItem>

namespace Orivex {

void ChatTabOrder::placeAfter(QQuickItem* item, QQuickItem* sibling) {
    if (item && sibling && item != sibling && item->parentItem() &&
        item->parentItem() == sibling->parentItem())
        item->stackAfter(sibling);
}

void ChatTabOrder::placeBefore(QQuickItem* item, QQuickItem* sibling) {
    if (item && sibling && item != sibling && item->parentItem() &&
        item->parentItem() == sibling->parentItem())
        item->stackBefore(sibling);
}

} // namespace Orivex
