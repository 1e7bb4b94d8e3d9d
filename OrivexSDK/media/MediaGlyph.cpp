/*
 * Paints a play triangle or two pause bars, scaled from a single size value. The setters store a
 * changed value, request a repaint and then signal; an equal value does nothing, which also stops
 * binding loops.
 */
#include "MediaGlyph.h"

#include <QPainter>

namespace Orivex {

MediaGlyph::MediaGlyph(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Applies the default size here, because setSize() would ignore a value equal to it.
    setImplicitSize(m_size, m_size);
}

void MediaGlyph::setGlyph(Glyph glyph) {
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
    Q_EMIT glyphChanged();
}

void MediaGlyph::setColor(const QColor& color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void MediaGlyph::setSize(qreal size) {
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void MediaGlyph::paint(QPainter* painter) {
    if (m_size <= 0)
        return;
    const qreal s = m_size;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    if (m_glyph == Play) {
        // Corners are fractions of the size: at 100 they lie at (18, 8), (92, 50) and (18, 92).
        const QPointF triangle[] = {{s * 0.18, s * 0.08}, {s * 0.92, s * 0.5}, {s * 0.18, s * 0.92}};
        painter->drawPolygon(triangle, 3);
        return;
    }
    // Two bars 0.28 wide and 0.86 high with 0.2 between them, centred, corners rounded by a
    // quarter of a bar's width.
    const qreal barWidth = s * 0.28;
    const qreal barHeight = s * 0.86;
    const qreal gap = s * 0.2;
    // At size 100 the bars are 28 wide with a gap of 20, so left is (100 - 56 - 20) / 2 = 12 and
    // the second bar starts at 60.
    const qreal left = (s - 2 * barWidth - gap) / 2;
    const qreal top = (s - barHeight) / 2;
    const qreal radius = barWidth / 4;
    painter->drawRoundedRect(QRectF(left, top, barWidth, barHeight), radius, radius);
    painter->drawRoundedRect(QRectF(left + barWidth + gap, top, barWidth, barHeight), radius, radius);
}

} // namespace Orivex
