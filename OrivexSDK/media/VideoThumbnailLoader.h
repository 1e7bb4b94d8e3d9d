#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

// The still frame that stands for a video attachment. A source is either the
// video's bytes or a URL. Sound forms of the loader:
//  - a download counts only with an HTTP status of 2xx; any other answer is a
//    failed download, after which the frame is taken from the URL itself
//    (also after a connection closed or reset before any answer), except
//    after a body cut short in whatever framing: another read of the URL
//    might take the same cut body as whole;
//  - the frame is taken on the thread pool, never on the UI thread;
//  - one frame per source is kept (by a digest of the bytes, or by the URL);
//  - bytes are written to a file of the loader's own, with a name it
//    generates, created owner-only in the temporary directory, and removed
//    after the extraction; the given file name only supplies the extension;
//  - the kit's own extractor waits a bounded time for its frame.
// UI thread only (the extraction itself runs elsewhere).
class VideoThumbnailLoader : public QObject {
    Q_OBJECT

public:
    // Takes the first frame of the video at a local path or URL, scaled to
    // fit `maxSize`; a null image when it cannot. Runs on a pool thread.
    using FrameExtractor = std::function<QImage(const QUrl& location, QSize maxSize)>;

    explicit VideoThumbnailLoader(QObject* parent = nullptr);
    ~VideoThumbnailLoader() override;

    // Unless allowed, URL sources other than local files are not loaded at
    // all. Downloads go through the platform session, with no credentials
    // (user information in a URL is dropped).
    void setNetworkAllowed(bool allowed) { m_networkAllowed = allowed; }
    // An empty extractor is the kit's own (defaultFrameExtractor).
    void setFrameExtractor(FrameExtractor extractor) { m_extractor = std::move(extractor); }
    // How long the kit's own extractor waits for a first frame (at a URL, for
    // the backend's read to go past it as well); past it, or on any error of
    // the media backend, there is no frame.
    static constexpr int kDefaultFrameTimeoutMs = 10'000;
    void setFrameTimeout(int milliseconds) { m_frameTimeoutMs = milliseconds; }
    // Bounds on a downloaded video: its size, and the time the whole
    // download may take. A download past either yields no frame.
    void setDownloadLimits(qint64 maximumBytes, int deadlineMs) {
        m_maximumDownloadBytes = maximumBytes;
        m_downloadDeadlineMs = deadlineMs;
    }

    QCoro::Task<QImage> thumbnailForData(QByteArray data, std::optional<QString> fileName,
                                         QSize thumbnailSize);
    QCoro::Task<QImage> thumbnailForUrl(std::optional<QUrl> url, QSize thumbnailSize);

    // Frames kept, and downloads and extractions made (for tests).
    qsizetype cachedCount() const { return m_cache.size(); }
    int downloads() const { return m_downloads; }
    int extractions() const { return m_extractions; }
    // The files written for extraction that still exist (none once every
    // load has finished).
    QStringList pendingFiles() const { return m_pendingFiles; }

    // The kit's own extractor. A local file in a format Qt's image readers
    // know is decoded as it is (its header checked first); any other local
    // file (a QuickTime or MP4 movie with pictures far apart is read without
    // its sound), and an http or https URL, goes to the media backend, which
    // opens it itself (a URL carrying user information is not opened) and
    // gives its first video frame within `timeoutMs`; at a URL, only once
    // the read has gone past that frame with no error (see grabVideoFrame).
    // Other locations give none.
    static QImage defaultFrameExtractor(const QUrl& location, QSize maxSize,
                                        int timeoutMs = kDefaultFrameTimeoutMs);

private:
    QCoro::Task<QImage> extract(QUrl location, QSize maxSize);
    QCoro::Task<QImage> extractFromBytes(QByteArray data, std::optional<QString> fileName, QSize maxSize);

    bool m_networkAllowed = false;
    FrameExtractor m_extractor;
    int m_frameTimeoutMs = kDefaultFrameTimeoutMs;
    qint64 m_maximumDownloadBytes = 100LL * 1024 * 1024;
    int m_downloadDeadlineMs = 600'000;
    QHash<QString, QImage> m_cache;
    QStringList m_pendingFiles;
    int m_downloads = 0;
    int m_extractions = 0;
};

} // namespace Orivex
