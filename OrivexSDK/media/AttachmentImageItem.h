#pragma once

#include "ImageFrame.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Paints an in-memory image (a pending photo, a video frame) filling its bounds, cropped
// to keep the aspect ratio, clipped to rounded corners.
class AttachmentImageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The picture to paint; follows the frame's changes. None paints nothing.
    Q_PROPERTY(Orivex::ImageFrame* frame READ frame WRITE setFrame NOTIFY frameChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit AttachmentImageItem(QQuickItem* parent = nullptr);

    ImageFrame* frame() const { return m_frame; }
    void setFrame(ImageFrame* frame);
    QImage image() const { return m_image; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void frameChanged();
    void radiusChanged();

private:
    void setImage(const QImage& image);

    QPointer<ImageFrame> m_frame;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_frameDestroyed;
    QImage m_image;
    QImage m_scaled;
    qreal m_radius = 0;
};

} // namespace Orivex
