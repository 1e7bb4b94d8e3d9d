/*
 * Turns a video's bytes or URL into a still picture, offered both as a PNG data URL and as a
 * paintable frame. New bytes or a new URL lead to one load step, which clears the old result, asks
 * the shared loader for a frame and publishes the answer. A generation number ties each answer to
 * its load.
 */
#include "media/VideoPreviewThumbnail.h"

#include "media/VideoThumbnailLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>

namespace Orivex {

using namespace Qt::StringLiterals;

VideoPreviewThumbnail::VideoPreviewThumbnail(QObject* parent)
    : QObject(parent)
    , m_frame(new ImageFrame(this)) {}

VideoPreviewThumbnail::~VideoPreviewThumbnail() = default;

VideoThumbnailLoader& VideoPreviewThumbnail::sharedLoader() {
    // Owned by the application, so it goes before the application does.
    // Remote videos (attachment tiles) are fetched without credentials: none
    // go to a URL that came in a message.
    static QPointer<VideoThumbnailLoader> loader;
    // The pointer clears itself when the application deletes the loader, so a later call makes a
    // new one instead of following a dangling pointer.
    if (!loader) {
        loader = new VideoThumbnailLoader(QCoreApplication::instance());
        loader->setNetworkAllowed(true);
    }
    return *loader;
}

void VideoPreviewThumbnail::componentComplete() {
    m_complete = true;
    load();
}

void VideoPreviewThumbnail::setVideoData(const QByteArray& data) {
    if (m_videoData == data)
        return;
    m_videoData = data;
    Q_EMIT videoDataChanged();
    load();
}

void VideoPreviewThumbnail::setThumbnailSize(const QSizeF& size) {
    const QSize rounded = size.toSize();
    if (m_thumbnailSize == rounded)
        return;
    // Only stored here; the next load asks for this size.
    m_thumbnailSize = rounded;
    Q_EMIT thumbnailSizeChanged();
}

void VideoPreviewThumbnail::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    load();
}

namespace {

QUrl pngDataUrl(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QUrl(u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64()));
}

} // namespace

void VideoPreviewThumbnail::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void VideoPreviewThumbnail::load() {
    // Nothing loads until QML has set the initial properties, so bytes and a URL given together
    // cause one load, not two.
    if (!m_complete)
        return;
    // Raised even when the input is now empty, so that an answer still on its way is dropped: load
    // 3 finishing after load 4 began finds 3 != 4.
    const int generation = ++m_generation;
    if (!m_source.isEmpty()) {
        m_source.clear();
        m_frame->setImage(QImage());
        Q_EMIT sourceChanged();
    }
    if (m_videoData.isEmpty() && m_url.isEmpty()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    auto done = [this, generation](const QImage& frame) {
        if (generation != m_generation)
            return;
        m_source = pngDataUrl(frame);
        // Set before sourceChanged goes out, so its handlers find the matching frame.
        m_frame->setImage(m_source.isEmpty() ? QImage() : frame);
        setLoading(false);
        if (!m_source.isEmpty())
            Q_EMIT sourceChanged();
    };
    if (!m_videoData.isEmpty()) {
        const std::optional<QString> name =
            m_fileName.isEmpty() ? std::nullopt : std::optional<QString>(m_fileName);
        QCoro::connect(sharedLoader().thumbnailForData(m_videoData, name, m_thumbnailSize), this,
                       std::move(done));
    } else {
        QCoro::connect(sharedLoader().thumbnailForUrl(m_url, m_thumbnailSize), this, std::move(done));
    }
}

} // namespace Orivex
