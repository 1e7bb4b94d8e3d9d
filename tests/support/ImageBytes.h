#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace TestSupport {

// The PNG file of an image of one colour.
inline QByteArray pngBytes(QColor color, QSize size = QSize(40, 20)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG file of a patterned picture: a JPEG cut short still decodes at its
// full size, so a reader must not take one for whole by its dimensions.
inline QByteArray patternJpegBytes(QSize size = QSize(64, 64)) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 7) % 256, (y * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return bytes;
}

// A picture red (200, 40, 40) on its left half and blue (40, 60, 200) on its
// right half, written by Qt's image writer of `format` ("png", "jpeg",
// "webp", ...); empty when there is no writer of that format.
inline QByteArray twoColourPicture(const QByteArray& format, QSize size = QSize(40, 20)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(40, 60, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    if (!writer.write(picture))
        return {};
    return bytes;
}

// Whether `image` shows that picture, within what a lossy encoding changes.
inline bool isTwoColourPicture(const QImage& image) {
    if (image.isNull())
        return false;
    const QColor left = image.pixelColor(image.width() / 4, image.height() / 2);
    const QColor right = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    const auto near = [](const QColor& c, int r, int g, int b) {
        return qAbs(c.red() - r) < 40 && qAbs(c.green() - g) < 40 && qAbs(c.blue() - b) < 40;
    };
    return near(left, 200, 40, 40) && near(right, 40, 60, 200);
}

// The CRC-32 that PNG chunks carry.
inline quint32 pngCrc(const char* data, qsizetype size) {
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims a canvas of `claimed` pixels (an image
// bomb: a few hundred bytes that would decode to gigabytes). The header's
// checksum is correct, so readers believe it.
inline QByteArray pngClaimingSize(QSize claimed) {
    QByteArray bytes = pngBytes(Qt::blue, QSize(4, 4));
    // Signature (8), then the IHDR chunk: length (4), type (4), width, height.
    const qsizetype ihdr = 8 + 4;
    qToBigEndian<quint32>(quint32(claimed.width()), bytes.data() + ihdr + 4);
    qToBigEndian<quint32>(quint32(claimed.height()), bytes.data() + ihdr + 8);
    const quint32 crc = pngCrc(bytes.constData() + ihdr, 4 + 13); // type + data
    qToBigEndian<quint32>(crc, bytes.data() + ihdr + 4 + 13);
    return bytes;
}

} // namespace TestSupport
