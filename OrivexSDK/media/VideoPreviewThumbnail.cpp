#include "messages/VideoPreviewThumbnail.h"

#include "messages/MessageRowSupport.h"
#include "messages/VideoThumbnailLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>

namespace Orivex {

using namespace Qt::StringLiterals;

VideoPreviewThumbnail::VideoPreviewThumbnail(QObject* parent)
    : QObject(parent) {}

VideoPreviewThumbnail::~VideoPreviewThumbnail() = default;

VideoThumbnailLoader& VideoPreviewThumbnail::sharedLoader() {
    // Owned by the application, so it goes before the application does.
    static QPointer<VideoThumbnailLoader> loader;
    if (!loader)
        loader = new VideoThumbnailLoader(QCoreApplication::instance());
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

void VideoPreviewThumbnail::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void VideoPreviewThumbnail::load() {
    if (!m_complete)
        return;
    const int generation = ++m_generation;
    if (!m_source.isEmpty()) {
        m_source.clear();
        Q_EMIT sourceChanged();
    }
    if (m_videoData.isEmpty()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    const std::optional<QString> name =
        m_fileName.isEmpty() ? std::nullopt : std::optional<QString>(m_fileName);
    QCoro::connect(sharedLoader().thumbnailForData(m_videoData, name, m_thumbnailSize), this,
                   [this, generation](const QImage& frame) {
                       if (generation != m_generation)
                           return;
                       m_source = MessageRowSupport::imageUrl(frame);
                       setLoading(false);
                       if (!m_source.isEmpty())
                           Q_EMIT sourceChanged();
                   });
}

} // namespace Orivex
