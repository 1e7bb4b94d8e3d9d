#pragma once

#include "ImageFrame.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class VideoThumbnailLoader;

// The still frame of a video for a QML Image: give the video's bytes
// (optionally with its file name, for the extension) or its URL, and the
// thumbnail size in points; `source` becomes a PNG data URL once the frame
// is taken (taken at twice the size), and stays empty when there is no
// decodable video. Bytes win over a URL. Every instance shares one loader on
// the UI thread, so a frame is taken once per video. A new input starts a
// new load; an older load that finishes later is dropped. UI thread only.
class VideoPreviewThumbnail : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QByteArray videoData READ videoData WRITE setVideoData NOTIFY videoDataChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString fileName MEMBER m_fileName NOTIFY fileNameChanged)
    // In points, rounded to whole points.
    Q_PROPERTY(QSizeF thumbnailSize READ thumbnailSize WRITE setThumbnailSize NOTIFY thumbnailSizeChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // The same frame as a picture to paint (null while there is none).
    Q_PROPERTY(Orivex::ImageFrame* frame READ frame CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit VideoPreviewThumbnail(QObject* parent = nullptr);
    ~VideoPreviewThumbnail() override;

    void classBegin() override {}
    void componentComplete() override;

    const QByteArray& videoData() const { return m_videoData; }
    void setVideoData(const QByteArray& data);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QUrl source() const { return m_source; }
    QSizeF thumbnailSize() const { return m_thumbnailSize; }
    void setThumbnailSize(const QSizeF& size);
    QImage image() const { return m_frame->image(); }
    ImageFrame* frame() const { return m_frame; }
    bool loading() const { return m_loading; }

    // The loader every preview uses (tests set its extractor).
    static VideoThumbnailLoader& sharedLoader();

Q_SIGNALS:
    void videoDataChanged();
    void urlChanged();
    void fileNameChanged();
    void thumbnailSizeChanged();
    void sourceChanged();
    void loadingChanged();

private:
    void load();
    void setLoading(bool loading);

    QByteArray m_videoData;
    QUrl m_url;
    QString m_fileName;
    QSize m_thumbnailSize{265, 180};
    QUrl m_source;
    ImageFrame* m_frame; // child
    bool m_loading = false;
    bool m_complete = false;
    int m_generation = 0;
};

} // namespace Orivex
