#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

namespace Orivex {

// The first video frame of the clip at `location` (a local file or a URL the
// media backend opens), scaled to fit `maxSize` when that is valid; a null
// image when there is no decodable video or nothing arrives within
// `timeoutMs`. Blocks its caller with a local event loop, so it suits a pool
// thread (VideoThumbnailLoader::setFrameExtractor takes it
// as it is); muted, never audible. At a URL, a gzip body ended by a close is
// taken as whole even when it was cut short.
QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs = 5000);

} // namespace Orivex
