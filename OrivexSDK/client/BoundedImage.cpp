/*
 * Works out from an image's header how large it may be decoded, then decodes it. decode() and
 * read() differ only in where the bytes come from: both pass a fresh QImageReader to prepare(),
 * which either refuses the image or sets a reduced size on the reader, and only then read the
 * pixels. That order matters, because a scaled size set after reading could not affect the result.
 */
#include "client/BoundedImage.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace Orivex::BoundedImage {

bool fits(QSize size, qint64 maximumPixels) {
    if (!size.isValid() || size.isEmpty())
        return false;
    // Widened before multiplying, because int would overflow: 65536 x 65536 is 4294967296.
    return qint64(size.width()) * qint64(size.height()) <= maximumPixels;
}

bool prepare(QImageReader& reader, qint64 maximumPixels, QSize fitInto) {
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    QSize target = size;
    if (fitInto.isValid() && !fitInto.isEmpty() &&
        (size.width() > fitInto.width() || size.height() > fitInto.height()))
        target = size.scaled(fitInto, Qt::KeepAspectRatio);
    if (!fits(target, maximumPixels)) {
        // The square root spreads the reduction over both sides: 8000 x 8000 against 33554432
        // gives a scale of about 0.724, rounded down to 5792 x 5792.
        const double scale = std::sqrt(double(maximumPixels) / (double(target.width()) * target.height()));
        target = QSize(std::max(1, int(target.width() * scale)), std::max(1, int(target.height() * scale)));
    }
    // Only the JPEG reader decodes at a lower scale; every other reader
    // decodes the whole canvas before scaling, so that canvas must fit.
    if (!fits(size, maximumPixels) && reader.format() != QByteArrayLiteral("jpeg"))
        return false;
    if (target != size)
        reader.setScaledSize(target);
    return true;
}

QImage decode(const QByteArray& bytes, qint64 maximumPixels, QSize fitInto) {
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes; // shares the data; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    if (!prepare(reader, maximumPixels, fitInto))
        return {};
    return reader.read();
}

QImage read(const QString& path, qint64 maximumPixels, QSize fitInto) {
    QImageReader reader(path);
    if (!prepare(reader, maximumPixels, fitInto))
        return {};
    return reader.read();
}

} // namespace Orivex::BoundedImage
