#include "media/VideoThumbnailLoader.h"

#include "client/BoundedImage.h"
#include "media/VideoFrameGrabber.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

// A download's body as it arrives, against a byte limit.
struct BoundedBody {
    QByteArray data;
    qint64 limit = 0;
    bool failed = false;
    void drain(QNetworkReply* reply) {
        if (failed)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (available > limit - data.size()) {
            failed = true;
            data.clear();
            reply->abort();
            return;
        }
        data.append(reply->read(available));
    }
};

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
    : QObject(parent)
    , m_extractor(&VideoThumbnailLoader::defaultFrameExtractor) {}

VideoThumbnailLoader::~VideoThumbnailLoader() = default;

QImage VideoThumbnailLoader::defaultFrameExtractor(const QUrl& location, QSize maxSize) {
    if (!location.isLocalFile())
        return {};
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
    return grabVideoFrame(location, maxSize);
}

QCoro::Task<QImage> VideoThumbnailLoader::extract(QUrl location, QSize maxSize) {
    ++m_extractions;
    const FrameExtractor extractor = m_extractor;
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
        if (!m_network || (scheme != u"http"_s && scheme != u"https"_s))
            co_return QImage();
        QNetworkRequest request(*url);
        request.setTransferTimeout(60'000);
        ++m_downloads;
        std::unique_ptr<QNetworkReply> reply(m_network->get(request));
        // Without a bound the session's reading thread takes the body as
        // fast as it comes, however busy this thread is.
        reply->setReadBufferSize(256 * 1024);
        // The body is counted while it arrives and the whole download has a
        // deadline: an endless or oversized body, or one that trickles in,
        // ends the transfer and counts as no video.
        auto body = std::make_shared<BoundedBody>();
        body->limit = m_maximumDownloadBytes;
        QNetworkReply* raw = reply.get();
        connect(raw, &QNetworkReply::readyRead, raw, [raw, body] { body->drain(raw); });
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, raw, [raw, body] {
            body->failed = true;
            raw->abort();
        });
        deadline.start(m_downloadDeadlineMs);
        co_await raw;
        deadline.stop();
        if (!self)
            co_return QImage();
        body->drain(raw);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->failed)
            co_return QImage();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            image = co_await extractFromBytes(std::move(body->data), url->fileName(), twice(thumbnailSize));
        else
            image = co_await extract(*url, twice(thumbnailSize));
    }
    if (self && !image.isNull())
        self->m_cache.insert(key, image);
    co_return image;
}

} // namespace Orivex
