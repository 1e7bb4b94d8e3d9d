/*
 * Draws a frame's picture into a Qt Quick item with rounded corners. A new frame, or a change in
 * the current one, passes its image to setImage, which drops the scaled copy and asks for a
 * repaint. paint then rebuilds that copy if it is missing or no longer matches the item's size.
 */
#include "AttachmentImageItem.h"

#include <QPainter>
#include <QPainterPath>

namespace Orivex {

AttachmentImageItem::AttachmentImageItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void AttachmentImageItem::setFrame(ImageFrame* frame) {
    if (m_frame == frame)
        return;
    // The old frame's connections go first, or its later changes would replace the new frame's
    // picture.
    disconnect(m_frameConnection);
    disconnect(m_frameDestroyed);
    m_frame = frame;
    if (frame) {
        m_frameConnection = connect(frame, &ImageFrame::changed, this, [this] {
            if (m_frame)
                setImage(m_frame->image());
        });
        // A frame that goes takes its picture along.
        m_frameDestroyed = connect(frame, &QObject::destroyed, this, [this] {
            setImage(QImage());
            Q_EMIT frameChanged();
        });
    }
    setImage(frame ? frame->image() : QImage());
    Q_EMIT frameChanged();
}

void AttachmentImageItem::setImage(const QImage& image) {
    m_image = image;
    m_scaled = QImage();
    update();
}

void AttachmentImageItem::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void AttachmentImageItem::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSize target(qCeil(width()), qCeil(height()));
    // Scaled once per size: the pending photo can be 12 megapixels.
    if (m_scaled.isNull() || m_scaled.size() != target) {
        // A 400x200 image in a 100x100 item is scaled to 200x100, then copied from x = 50, so 50
        // pixels are cut from each side.
        const QImage filled =
            m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaled = filled.copy((filled.width() - target.width()) / 2, (filled.height() - target.height()) / 2,
                               target.width(), target.height());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(QRectF(0, 0, width(), height()), m_scaled);
}

} // namespace Orivex
