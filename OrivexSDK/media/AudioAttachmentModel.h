/*
 * Declares the QML element behind an audio tile. All its properties share the changed signal, so
 * one emit makes QML read each bound value again, and derived values such as statusText need no
 * stored copy. Playback state belongs to the shared manager; the tile itself keeps its source, the
 * downloaded bytes, the measured length, its download flags and its last position.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

class AudioPlayerManager;

// State of one audio tile over the shared AudioPlayerManager. Built either
// from bytes (setAudioData) or from a URL (setAudioURL); the view calls
// appear() / disappear() and handlePlayPause(). Tiles of equal bytes (or URL)
// and file name share one audio id and therefore one playback state.
class AudioAttachmentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY changed)
    Q_PROPERTY(QByteArray audioData READ audioData WRITE setAudioData NOTIFY changed)
    Q_PROPERTY(QUrl audioURL READ audioURL WRITE setAudioURL NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString audioId READ audioId NOTIFY changed)
    Q_PROPERTY(double audioDuration READ audioDuration NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasDownloadFailed READ hasDownloadFailed NOTIFY changed)
    Q_PROPERTY(bool showErrorAlert READ showErrorAlert WRITE setShowErrorAlert NOTIFY changed)
    Q_PROPERTY(bool isCurrentlyPlaying READ isCurrentlyPlaying NOTIFY changed)
    Q_PROPERTY(bool hasPlayedOnce READ hasPlayedOnce NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(double playbackProgress READ playbackProgress NOTIFY changed)
    Q_PROPERTY(bool showsProgressBar READ showsProgressBar NOTIFY changed)
    Q_PROPERTY(QString buttonAccessibilityLabel READ buttonAccessibilityLabel NOTIFY changed)

public:
    explicit AudioAttachmentModel(QObject* parent = nullptr);

    QString fileName() const { return m_fileName.value_or(QString()); }
    void setFileName(const QString& name);
    QByteArray audioData() const { return m_audioData.value_or(QByteArray()); }
    void setAudioData(const QByteArray& bytes);
    QUrl audioURL() const { return m_audioURL.value_or(QUrl()); }
    void setAudioURL(const QUrl& url);

    // The given name; for a URL tile without one, the URL's last path component.
    QString displayName() const;
    // Not a fixed identity: a change of source or file name gives a new id, and the tile then no
    // longer matches a clip already playing under the old one.
    QString audioId() const;
    double audioDuration() const { return m_audioDuration; }
    bool loading() const;
    bool hasDownloadFailed() const { return m_hasDownloadFailed; }
    bool showErrorAlert() const { return m_showErrorAlert; }
    void setShowErrorAlert(bool shown);
    bool isCurrentlyPlaying() const;
    bool hasPlayedOnce() const { return m_hasPlayedOnce; }
    double currentDisplayTime() const;
    QString statusText() const;
    double playbackProgress() const;
    // The bar stays hidden until the clip has played, and also during a download or after a failed
    // one.
    bool showsProgressBar() const {
        return !loading() && !m_hasDownloadFailed && (m_hasPlayedOnce || isCurrentlyPlaying());
    }
    QString buttonAccessibilityLabel() const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void handlePlayPause();
    Q_INVOKABLE static QString formatTime(double seconds);

Q_SIGNALS:
    void changed();

private:
    bool isDataURL() const;
    void startDownload();
    void measure(const QByteArray& bytes);
    void onCurrentTime();
    void onDidFinish();

    // The shared player, not owned by the tile.
    AudioPlayerManager* m_manager;
    std::optional<QString> m_fileName;
    // At most one of m_audioData and m_audioURL is set, because each setter resets the other.
    std::optional<QByteArray> m_audioData;
    std::optional<QUrl> m_audioURL;
    // Bytes fetched for the URL or found in the manager's cache. Holding them here lets
    // handlePlayPause play them even after the cache has dropped the clip.
    std::optional<QByteArray> m_downloadedData;
    // In seconds; 0 until measured, and also for bytes that are no playable audio.
    double m_audioDuration = 0;
    bool m_isLoading = false;
    bool m_hasDownloadFailed = false;
    bool m_showErrorAlert = false;
    // Position in seconds at the last time change while this clip played; it is used only when
    // m_hasPlayedOnce is set.
    double m_lastPlaybackTime = 0;
    bool m_hasPlayedOnce = false;
    int m_measureGeneration = 0;
};

} // namespace Orivex
