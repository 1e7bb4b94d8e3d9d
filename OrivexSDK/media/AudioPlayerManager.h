#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QMediaPlayer;
class QAudioOutput;
class QQmlEngine;
class QJSEngine;

namespace Orivex {

// The one audio player behind every audio tile, with the in-memory cache of
// downloaded clips (keyed by the URL's full text; bounded in total bytes,
// oldest clips leave first, and a single clip larger than the bound is the
// only one kept; each download is bounded by the clip limit).
// A clip is announced (current id, duration, playing) only once the media
// backend has loaded it; bytes that are no audio announce nothing.
// One clip sounds at a time; a tile recognises its clip by comparing
// `currentAudioId` with its own id. Downloads are tracked per clip: one
// network request per URL however many tiles ask, each asking id reported
// by isDownloading(audioId) until that URL's request ends. A failed request
// (a clip cut short in transfer among them), a non-2xx status or an empty
// body is a failure and is never cached.
// UI thread only.
class AudioPlayerManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isDownloading READ isDownloadingAny NOTIFY downloadsChanged)
    Q_PROPERTY(QString downloadingAudioId READ downloadingAudioId NOTIFY downloadsChanged)
    Q_PROPERTY(bool didFinishPlaying READ didFinishPlaying NOTIFY didFinishPlayingChanged)
    Q_PROPERTY(QString currentAudioId READ currentAudioId NOTIFY currentAudioIdChanged)

public:
    static AudioPlayerManager* shared();
    static AudioPlayerManager* create(QQmlEngine*, QJSEngine*);

    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isDownloadingAny() const { return !m_downloads.isEmpty(); }
    QString downloadingAudioId() const { return m_lastDownloadId; }
    bool didFinishPlaying() const { return m_didFinishPlaying; }
    QString currentAudioId() const { return m_currentAudioId.value_or(QString()); }
    bool hasLoadedClip() const { return m_currentAudioId.has_value(); }

    // Plays the clip; resumes the loaded, paused clip of the same id.
    Q_INVOKABLE void play(const QByteArray& audioData, const QString& audioId);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE bool isDownloading(const QString& audioId) const;

    std::optional<QByteArray> cachedAudioData(const QUrl& url) const;
    Q_INVOKABLE bool hasCachedAudio(const QUrl& url) const { return cachedAudioData(url).has_value(); }
    Q_INVOKABLE QByteArray cachedAudio(const QUrl& url) const {
        return cachedAudioData(url).value_or(QByteArray());
    }

    // The clip from the cache or the network; nothing on failure. Never throws.
    QCoro::Task<std::optional<QByteArray>> downloadAudio(QUrl url, QString audioId);
    // Fire-and-forget form for QML: downloadFinished reports the outcome.
    Q_INVOKABLE void requestDownload(const QUrl& url, const QString& audioId);

    // Number of network requests started since creation (diagnostics and tests).
    int networkRequestCount() const { return m_networkRequests; }
    // Tests: forget every cached clip.
    void clearCache() {
        m_cache.clear();
        m_cacheOrder.clear();
        m_cacheBytes = 0;
    }
    static constexpr qint64 kDefaultCacheLimitBytes = 64LL * 1024 * 1024;
    qint64 cacheLimit() const { return m_cacheLimitBytes; }
    void setCacheLimit(qint64 bytes);
    qint64 cachedBytes() const { return m_cacheBytes; }
    // A clip handed to play() that the backend is still loading.
    bool isLoadingClip() const { return m_pendingAudioId.has_value(); }

    int progressIntervalMs() const { return m_progressTimer.interval(); }
    bool isProgressTimerActive() const { return m_progressTimer.isActive(); }

Q_SIGNALS:
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void downloadsChanged();
    void didFinishPlayingChanged();
    void currentAudioIdChanged();
    void downloadFinished(const QString& audioId, const QUrl& url, bool succeeded);
    void downloadEnded(const QString& key);

private:
    explicit AudioPlayerManager(QObject* parent = nullptr);
    void startPlayback(const QByteArray& audioData, const QString& audioId);
    void setPlaying(bool playing);
    void setCurrentTime(double seconds);
    void setDuration(double seconds);
    void setDidFinish(bool finished);
    void setCurrentAudioId(std::optional<QString> id);
    void onMediaStatus(int status);
    void announceLoadedClip();
    void storeInCache(const QString& key, const QByteArray& clip);
    QCoro::Task<> runDownload(QUrl url, QString key, QString audioId);

    struct Download {
        QStringList audioIds;
    };

    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_didFinishPlaying = false;
    std::optional<QString> m_currentAudioId;
    std::optional<QString> m_pendingAudioId;
    QString m_lastDownloadId;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    QString m_clipPath;
    QTimer m_progressTimer;
    QHash<QString, QByteArray> m_cache;
    QStringList m_cacheOrder;
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimitBytes = kDefaultCacheLimitBytes;
    QHash<QString, Download> m_downloads;
    int m_networkRequests = 0;
};

} // namespace Orivex
