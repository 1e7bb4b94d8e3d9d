#include "media/VideoThumbnailLoader.h"

#include "client/BoundedImage.h"
#include "media/VideoFrameGrabber.h"
#include "network/Network.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QPromise>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

QString dataKey(const QByteArray& data) {
    return u"data:"_s +
           QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QSize twice(QSize size) {
    return QSize(size.width() * 2, size.height() * 2);
}

// The extension of a given file name, letters and digits only.
QString safeSuffix(const std::optional<QString>& fileName) {
    if (!fileName || fileName->isEmpty())
        return u"mp4"_s;
    QString suffix = QFileInfo(*fileName).suffix();
    suffix.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return suffix.isEmpty() ? u"mp4"_s : suffix.left(8);
}

} // namespace

VideoThumbnailLoader::VideoThumbnailLoader(QObject* parent)
    : QObject(parent) {}

VideoThumbnailLoader::~VideoThumbnailLoader() = default;

QImage VideoThumbnailLoader::defaultFrameExtractor(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (!location.isLocalFile()) {
        // The media backend reads the clip at the URL itself, until the read
        // has gone past its first frame (a later frame, or the stream's end)
        // with no error reported before: a video over the download bound
        // still gets one, a read cut short of its Content-Length or inside a
        // chunk before that gets none. No credentials go with it. It does not
        // see every cut: a chunked body ended at a chunk boundary, or a gzip
        // body ended by a close, is decoded as far as it goes and taken as
        // whole (thumbnailForUrl never hands on a URL whose download it saw
        // cut).
        const QString scheme = location.scheme().toLower();
        if ((scheme != u"http"_s && scheme != u"https"_s) || !location.userInfo().isEmpty())
            return {};
        return grabVideoFrame(location, maxSize, timeoutMs);
    }
    QImageReader reader(location.toLocalFile());
    if (reader.canRead()) {
        // A still image is decoded here, its header checked first, and never
        // handed to the media backend, which would decode the whole canvas
        // whatever it claims.
        if (!BoundedImage::prepare(reader, BoundedImage::kMaximumPixels, maxSize))
            return {};
        return reader.read();
    }
    // A video: the first frame the media backend decodes (blocks this pool
    // thread until it arrives or the grab gives up).
    return grabVideoFrame(location, maxSize, timeoutMs);
}

QCoro::Task<QImage> VideoThumbnailLoader::extract(QUrl location, QSize maxSize) {
    ++m_extractions;
    FrameExtractor extractor = m_extractor;
    if (!extractor) {
        extractor = [timeoutMs = m_frameTimeoutMs](const QUrl& at, QSize fitInto) {
            return defaultFrameExtractor(at, fitInto, timeoutMs);
        };
    }
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    QThreadPool::globalInstance()->start([promise, extractor, location, maxSize] {
        promise->start();
        promise->addResult(extractor(location, maxSize));
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<QImage> VideoThumbnailLoader::extractFromBytes(QByteArray data, std::optional<QString> fileName,
                                                           QSize maxSize) {
    // A name of our own in the temporary directory, owner-only; the given
    // name never becomes a path.
    QTemporaryFile file(QDir::tempPath() + u"/orivex-video-XXXXXX."_s + safeSuffix(fileName));
    file.setAutoRemove(true);
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        co_return QImage();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString path = file.fileName();
    file.close();
    QPointer<VideoThumbnailLoader> self(this);
    m_pendingFiles.append(path);
    const QImage image = co_await extract(QUrl::fromLocalFile(path), maxSize);
    if (self)
        self->m_pendingFiles.removeOne(path);
    co_return image;
}

QCoro::Task<QImage> VideoThumbnailLoader::thumbnailForData(QByteArray data, std::optional<QString> fileName,
                                                           QSize thumbnailSize) {
    const QString key = dataKey(data);
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return *it;
    QPointer<VideoThumbnailLoader> self(this);
    const QImage image =
        co_await extractFromBytes(std::move(data), std::move(fileName), twice(thumbnailSize));
    if (self && !image.isNull())
        self->m_cache.insert(key, image);
    co_return image;
}

QCoro::Task<QImage> VideoThumbnailLoader::thumbnailForUrl(std::optional<QUrl> url, QSize thumbnailSize) {
    if (!url || !url->isValid())
        co_return QImage();
    const QString key = url->toString();
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return *it;
    QPointer<VideoThumbnailLoader> self(this);
    QImage image;
    if (url->isLocalFile()) {
        image = co_await extract(*url, twice(thumbnailSize));
    } else {
        const QString scheme = url->scheme().toLower();
        if (!m_networkAllowed || (scheme != u"http"_s && scheme != u"https"_s))
            co_return QImage();
        // The platform session counts the body while it arrives and holds
        // the whole download to a deadline; a transfer that breaks off, or
        // ends short of its framing, throws, and its bytes are never used.
        // After a failed download the extractor is given the URL itself, but
        // never after a cut body, in whatever framing: another read of the
        // same answer may not see the cut (the media backend takes a chunked
        // body ended at a chunk boundary, or a gzip body ended by a close, as
        // whole) and would make a frame of a part of it. A connection closed
        // or reset before any answer began cut no body: the URL is read.
        // User information in the URL is dropped: no credentials go with a
        // video, neither to the session nor to the extractor.
        QUrl remote = *url;
        remote.setUserInfo(QString());
        Kestrin::URLRequest request(remote);
        request.timeoutInterval = 60.0;
        request.resourceTimeoutInterval = m_downloadDeadlineMs / 1000.0;
        request.maximumBodyBytes = m_maximumDownloadBytes;
        ++m_downloads;
        std::optional<Kestrin::NetworkResult> result;
        bool cut = false;
        try {
            result = co_await Kestrin::sendOnSharedSession(std::move(request));
        } catch (const Kestrin::NetworkError& error) {
            result.reset();
            cut = error.kind() == Kestrin::NetworkError::Kind::networkConnectionLost && error.answerBegan();
        }
        if (!self)
            co_return QImage();
        const int status = result ? result->response.statusCode : 0;
        if (status >= 200 && status < 300)
            image =
                co_await extractFromBytes(std::move(result->data), remote.fileName(), twice(thumbnailSize));
        else if (!cut)
            image = co_await extract(remote, twice(thumbnailSize));
    }
    if (self && !image.isNull())
        self->m_cache.insert(key, image);
    co_return image;
}

} // namespace Orivex
