#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace Orivex {

// Every image the kit decodes from outside bytes goes through these: the
// reader's header is checked before any pixel is decoded, so a small file
// whose header claims a huge canvas costs nothing.
namespace BoundedImage {

// The most pixels one decoded image may have (about 128 MB as 32-bit pixels).
inline constexpr qint64 kMaximumPixels = 32LL * 1024 * 1024;

// Whether a canvas of `size` may be decoded whole: valid, non-empty and
// within `maximumPixels`.
bool fits(QSize size, qint64 maximumPixels = kMaximumPixels);

// Prepares `reader` for a bounded read: with `fitInto` valid, the image is
// decoded scaled down to fit it; a canvas over `maximumPixels` is decoded
// scaled down to the bound when the reader decodes at a lower scale (JPEG),
// else refused. Returns false when the image must not be read (no
// readable header, unknown size, or a canvas that cannot be bounded).
bool prepare(QImageReader& reader, qint64 maximumPixels = kMaximumPixels, QSize fitInto = QSize());

// Decodes `bytes` as prepared above; a null image when they are no image or
// the image is refused.
QImage decode(const QByteArray& bytes, qint64 maximumPixels = kMaximumPixels, QSize fitInto = QSize());

// The same for a file.
QImage read(const QString& path, qint64 maximumPixels = kMaximumPixels, QSize fitInto = QSize());

} // namespace BoundedImage
} // namespace Orivex
