/*
 * Places child items in rows that wrap at the available width and reports the size of the rows as
 * the item's implicit size. WrapRows does the arithmetic on plain sizes: compute breaks the rows,
 * then positions and size read the result with the same spacings. WrapLayout gathers the sizes
 * from its children, applies the points and listens for changes that call for another pass.
 * Changes request a polish, so several in one frame lead to one layout, and a flag ignores the
 * changes that the pass itself causes.
 */
#include "theme/WrapLayout.h"

namespace Orivex {

QList<WrapRows::Row> WrapRows::compute(const QList<QSizeF>& sizes, std::optional<qreal> width,
                                       qreal horizontalSpacing) {
    QList<Row> rows;
    Row current;
    qreal x = 0;
    qreal height = 0;
    const auto closeRow = [&] {
        // x already includes the spacing after the last item, which is taken off again here.
        current.size = QSizeF(x - horizontalSpacing, height);
        rows.append(current);
        current = Row{};
        x = 0;
        height = 0;
    };
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF& size = sizes.at(i);
        // With width 100, spacing 10 and items 40, 50 and 30 wide, the second ends exactly at 100
        // and stays; x is then 110, so the third opens a new row. The first row is 100 wide.
        if (x > 0 && width && x + size.width() > *width)
            closeRow();
        current.items.append(Item{i, size});
        x += size.width() + horizontalSpacing;
        height = qMax(height, size.height());
    }
    if (!current.items.isEmpty())
        closeRow();
    return rows;
}

QSizeF WrapRows::size(const QList<Row>& rows, qreal verticalSpacing) {
    // Without this return, the row count less one would give an empty layout a negative spacing.
    if (rows.isEmpty())
        return QSizeF(0, 0);
    qreal width = 0;
    qreal height = 0;
    for (const Row& row : rows) {
        width = qMax(width, row.size.width());
        height += row.size.height();
    }
    height += verticalSpacing * static_cast<qreal>(rows.size() - 1);
    return QSizeF(width, height);
}

QList<QPointF> WrapRows::positions(const QList<Row>& rows, int count, QPointF origin, qreal horizontalSpacing,
                                   qreal verticalSpacing) {
    QList<QPointF> result(count);
    qreal y = origin.y();
    for (const Row& row : rows) {
        qreal x = origin.x();
        for (const Item& item : row.items) {
            // Places are stored by the item's index in the input list. In a row 20 high, an item
            // 12 high is moved down by 8 so that the bottoms line up.
            if (item.index >= 0 && item.index < count)
                result[item.index] = QPointF(x, y + row.size.height() - item.size.height());
            x += item.size.width() + horizontalSpacing;
        }
        y += row.size.height() + verticalSpacing;
    }
    return result;
}

WrapLayout::WrapLayout(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

WrapLayout::~WrapLayout() {
    // The base destructor frees the children, which may change their
    // visibility as they go; by then this is no WrapLayout any more.
    for (QQuickItem* child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void WrapLayout::setHorizontalSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, m_horizontalSpacing))
        return;
    m_horizontalSpacing = spacing;
    Q_EMIT horizontalSpacingChanged();
    scheduleLayout();
}

void WrapLayout::setVerticalSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, m_verticalSpacing))
        return;
    m_verticalSpacing = spacing;
    Q_EMIT verticalSpacingChanged();
    scheduleLayout();
}

// Resizing a child during a pass can change its implicit size, as with wrapped text, and that
// signal ends up here. Without the flag each pass could request the next one.
void WrapLayout::scheduleLayout() {
    if (!m_laying)
        polish();
}

void WrapLayout::watch(QQuickItem* child) {
    connect(child, &QQuickItem::implicitWidthChanged, this, &WrapLayout::scheduleLayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, &WrapLayout::scheduleLayout);
    connect(child, &QQuickItem::visibleChanged, this, &WrapLayout::scheduleLayout);
}

void WrapLayout::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        watch(data.item);
        scheduleLayout();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent, where its changes must no longer
        // trigger a layout here.
        disconnect(data.item, nullptr, this, nullptr);
        scheduleLayout();
    }
    QQuickItem::itemChange(change, data);
}

void WrapLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Rows depend on the width alone; the height follows from them, so a change of height needs no
    // new pass.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        scheduleLayout();
}

void WrapLayout::forceLayout() {
    updatePolish();
}

void WrapLayout::updatePolish() {
    m_laying = true;
    QList<QQuickItem*> children;
    QList<QSizeF> sizes;
    for (QQuickItem* child : childItems()) {
        // A Repeater places its items beside itself and takes no room.
        if (!child->isVisible() || child->inherits("QQuickRepeater"))
            continue;
        children.append(child);
        // A positive implicit size wins over a set one, and the child is resized to it below:
        // implicit 80 and width 200 gives 80. A child without an implicit size keeps the size it
        // was given.
        const qreal w = child->implicitWidth() > 0 ? child->implicitWidth() : child->width();
        const qreal h = child->implicitHeight() > 0 ? child->implicitHeight() : child->height();
        sizes.append(QSizeF(w, h));
    }
    // The parent's width is the proposal only when something set it.
    const std::optional<qreal> proposal = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    const auto rows = WrapRows::compute(sizes, proposal, m_horizontalSpacing);
    const auto points = WrapRows::positions(rows, static_cast<int>(children.size()), QPointF(0, 0),
                                            m_horizontalSpacing, m_verticalSpacing);
    // Indexes count the children gathered above, not childItems(), since skipped ones have no size
    // or point.
    for (int i = 0; i < children.size(); ++i) {
        children[i]->setPosition(points.at(i));
        children[i]->setSize(sizes.at(i));
    }
    const QSizeF total = WrapRows::size(rows, m_verticalSpacing);
    setImplicitSize(total.width(), total.height());
    m_rowCount = static_cast<int>(rows.size());
    // Cleared before the signal, so a handler of layoutDone that changes a child or a spacing can
    // request a new pass.
    m_laying = false;
    Q_EMIT layoutDone();
}

} // namespace Orivex
