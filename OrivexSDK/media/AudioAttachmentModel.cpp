/*
 * Works out what an audio tile shows and does from its own source and the state of the shared
 * player. appear measures bytes that are at hand or starts a download, whose result is kept for
 * handlePlayPause to play; a finished download does not start playback by itself. The manager's
 * signals reach every tile, so isCurrentlyPlaying compares the current audio id with the tile's
 * own before the playback counts as this tile's.
 */
#include "AudioAttachmentModel.h"

#include "AudioDuration.h"
#include "AudioPlayerManager.h"
#include "MediaUtils.h"
#include "core/OriVexLocalization.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QPointer>
#include <cmath>

namespace Orivex {

AudioAttachmentModel::AudioAttachmentModel(QObject* parent)
    : QObject(parent)
    , m_manager(AudioPlayerManager::shared()) {
    connect(m_manager, &AudioPlayerManager::isPlayingChanged, this, &AudioAttachmentModel::changed);
    connect(m_manager, &AudioPlayerManager::currentAudioIdChanged, this, &AudioAttachmentModel::changed);
    connect(m_manager, &AudioPlayerManager::downloadsChanged, this, &AudioAttachmentModel::changed);
    connect(m_manager, &AudioPlayerManager::currentTimeChanged, this, &AudioAttachmentModel::onCurrentTime);
    connect(m_manager, &AudioPlayerManager::didFinishPlayingChanged, this,
            &AudioAttachmentModel::onDidFinish);
}

void AudioAttachmentModel::setFileName(const QString& name) {
    m_fileName = name;
    Q_EMIT changed();
}

void AudioAttachmentModel::setAudioData(const QByteArray& bytes) {
    m_audioData = bytes;
    m_audioURL.reset();
    Q_EMIT changed();
}

void AudioAttachmentModel::setAudioURL(const QUrl& url) {
    m_audioURL = url;
    m_audioData.reset();
    Q_EMIT changed();
}

QString AudioAttachmentModel::displayName() const {
    if (m_fileName && !m_fileName->isEmpty())
        return MediaUtils::displayFileName(*m_fileName);
    if (m_audioURL)
        return MediaUtils::lastPathComponent(*m_audioURL);
    return m_fileName.value_or(QString());
}

QString AudioAttachmentModel::audioId() const {
    // The id is built again on each call by hashing the whole clip or the URL's text. With neither
    // source set the hash stays 0.
    size_t hash = 0;
    if (m_audioData)
        hash = qHash(*m_audioData);
    else if (m_audioURL)
        hash = qHash(m_audioURL->toString(QUrl::FullyEncoded));
    return QString::number(qint64(hash)) + QLatin1Char('-') + displayName();
}

bool AudioAttachmentModel::loading() const {
    // The manager is asked too, so a tile also shows as loading while another tile with the same
    // id downloads.
    return m_isLoading || m_manager->isDownloading(audioId());
}

void AudioAttachmentModel::setShowErrorAlert(bool shown) {
    if (m_showErrorAlert == shown)
        return;
    m_showErrorAlert = shown;
    Q_EMIT changed();
}

bool AudioAttachmentModel::isCurrentlyPlaying() const {
    return m_manager->isPlaying() && m_manager->hasLoadedClip() && m_manager->currentAudioId() == audioId();
}

double AudioAttachmentModel::currentDisplayTime() const {
    // A 90 second clip that has not been started shows 90; paused at 12.4 seconds it shows 12.4,
    // the last time that onCurrentTime recorded.
    if (isCurrentlyPlaying())
        return m_manager->currentTime();
    if (m_hasPlayedOnce)
        return m_lastPlaybackTime;
    return m_audioDuration;
}

QString AudioAttachmentModel::statusText() const {
    if (loading())
        return OriVexLocalization::localized(QStringLiteral("QX_LOADING"));
    if (m_hasDownloadFailed)
        return OriVexLocalization::localized(QStringLiteral("QX_DOWNLOAD_FAILED"));
    if (m_audioDuration > 0 && std::isfinite(m_audioDuration))
        return formatTime(currentDisplayTime());
    return OriVexLocalization::localized(QStringLiteral("QX_AUDIO"));
}

double AudioAttachmentModel::playbackProgress() const {
    // Written as !(x > 0) so that NaN is refused along with zero and negative lengths.
    if (!(m_audioDuration > 0) || !std::isfinite(m_audioDuration))
        return 0;
    // Before the first play currentDisplayTime returns the full length, which would draw a full
    // bar.
    if (!m_hasPlayedOnce && !isCurrentlyPlaying())
        return 0;
    return std::min(1.0, std::max(0.0, currentDisplayTime() / m_audioDuration));
}

QString AudioAttachmentModel::buttonAccessibilityLabel() const {
    if (m_hasDownloadFailed)
        return OriVexLocalization::localized(QStringLiteral("QX_ACCESSIBILITY_RETRY_DOWNLOAD"));
    if (isCurrentlyPlaying())
        return OriVexLocalization::localized(QStringLiteral("QX_ACCESSIBILITY_PAUSE_AUDIO"));
    return OriVexLocalization::localized(QStringLiteral("QX_ACCESSIBILITY_PLAY_AUDIO"));
}

QString AudioAttachmentModel::formatTime(double seconds) {
    return AudioDuration::formatTime(seconds);
}

bool AudioAttachmentModel::isDataURL() const {
    return m_audioURL && m_audioURL->scheme() == QLatin1String("data");
}

void AudioAttachmentModel::measure(const QByteArray& bytes) {
    // Each measurement takes a new number, so a slow result from an earlier one cannot overwrite a
    // later one.
    const int generation = ++m_measureGeneration;
    AudioDuration::measure(bytes, this, [this, generation](double seconds) {
        if (generation != m_measureGeneration)
            return;
        m_audioDuration = seconds;
        Q_EMIT changed();
    });
}

void AudioAttachmentModel::appear() {
    if (m_audioData) {
        measure(*m_audioData);
        return;
    }
    if (!m_audioURL || isDataURL())
        return;
    if (const std::optional<QByteArray> cached = m_manager->cachedAudioData(*m_audioURL)) {
        m_downloadedData = cached;
        measure(*cached);
        return;
    }
    startDownload();
}

void AudioAttachmentModel::disappear() {
    if (isCurrentlyPlaying())
        m_manager->pause();
}

namespace {
// A free coroutine with by-value parameters, which live in its frame across the wait. done
// captures the model as a bare pointer, so it may run only while the QPointer still holds.
QCoro::Task<> downloadFor(QPointer<AudioAttachmentModel> model, AudioPlayerManager* manager, QUrl url,
                          QString audioId, std::function<void(std::optional<QByteArray>)> done) {
    std::optional<QByteArray> bytes = co_await manager->downloadAudio(url, audioId);
    if (model)
        done(std::move(bytes));
}
} // namespace

void AudioAttachmentModel::startDownload() {
    if (!m_audioURL || isDataURL())
        return;
    // Set before the request starts, so handlePlayPause returns early until the result is in.
    m_isLoading = true;
    m_hasDownloadFailed = false;
    Q_EMIT changed();
    downloadFor(this, m_manager, *m_audioURL, audioId(), [this](std::optional<QByteArray> bytes) {
        if (bytes) {
            m_downloadedData = bytes;
            measure(*bytes);
            m_isLoading = false;
            m_hasDownloadFailed = false;
        } else {
            m_isLoading = false;
            m_hasDownloadFailed = true;
            m_showErrorAlert = true;
        }
        Q_EMIT changed();
    });
}

void AudioAttachmentModel::handlePlayPause() {
    if (loading())
        return;
    if (m_hasDownloadFailed) {
        startDownload();
        return;
    }
    if (isCurrentlyPlaying()) {
        m_manager->pause();
        return;
    }
    if (m_audioData) {
        m_manager->play(*m_audioData, audioId());
        return;
    }
    if (m_downloadedData) {
        m_manager->play(*m_downloadedData, audioId());
        return;
    }
    if (!m_audioURL || isDataURL())
        return;
    // Reached when the URL's bytes are not here yet: this press only fetches them, and a later
    // press plays them.
    startDownload();
}

void AudioAttachmentModel::onCurrentTime() {
    // The manager clears its playing flag before it sets the time back to 0, so that 0 is not
    // recorded here and a stopped tile keeps its last position.
    if (isCurrentlyPlaying()) {
        m_lastPlaybackTime = m_manager->currentTime();
        m_hasPlayedOnce = true;
    }
    Q_EMIT changed();
}

void AudioAttachmentModel::onDidFinish() {
    // The signal also fires when the flag returns to false for a newly loaded clip, hence the
    // first check. A reset tile shows its full length again, with no progress.
    if (m_manager->didFinishPlaying() && !isCurrentlyPlaying() && m_hasPlayedOnce) {
        m_lastPlaybackTime = 0;
        m_hasPlayedOnce = false;
    }
    Q_EMIT changed();
}

} // namespace Orivex
