#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

namespace Orivex {

// The first video frame of the clip at `location` (a local file or a URL the
// media backend opens), scaled to fit `maxSize` when that is valid; a null
// image when there is no decodable video, the backend reports an error, or
// nothing counts within `timeoutMs`. Blocks its caller with a local event
// loop, so it suits a pool thread (VideoThumbnailLoader::setFrameExtractor
// takes it as it is); muted, never audible. A local QuickTime or MP4 movie
// whose pictures are far apart is read without its sound (see soundHiding),
// so its first picture comes at once.
// At a URL a frame counts only once the backend's read has gone past it with
// no error reported before: a later frame has arrived (a later start and a
// later end; without times, any second frame), or the clip has played to its
// end. Once the first frame is in and the backend's buffer is full with
// nothing later shown, the clip plays on fast to get there sooner. A read
// that ends short of its framing (its Content-Length not reached, a chunk
// cut off) before that reports an error and gives no frame, also when the
// backend decoded one from the cut bytes. A chunked body ended at a chunk
// boundary, or a gzip body ended by a close, is taken as whole even when it
// was cut short.
QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs = 5000);

} // namespace Orivex
