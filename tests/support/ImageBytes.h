#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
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
