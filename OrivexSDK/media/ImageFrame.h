#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// An in-memory picture (a pending photo, a video's first frame) handed from
// the object that makes it to the items that paint it (AttachmentImageItem).
// Its maker owns it and replaces the picture in place; painters follow
// `changed`. UI thread only.
class ImageFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An ImageFrame comes from the object that makes the picture.")
    Q_PROPERTY(bool isNull READ isNull NOTIFY changed)

public:
    explicit ImageFrame(QObject* parent = nullptr)
        : QObject(parent) {}

    const QImage& image() const { return m_image; }
    // Emits `changed` unless both the old and the new picture are null.
    void setImage(const QImage& image);
    bool isNull() const { return m_image.isNull(); }

Q_SIGNALS:
    void changed();

private:
    QImage m_image;
};

} // namespace Orivex
