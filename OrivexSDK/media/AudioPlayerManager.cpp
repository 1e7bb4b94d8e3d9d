/*
 * Plays one clip at a time through QMediaPlayer and downloads clips into a bounded memory cache.
 * play writes the bytes to a private file and lets the player load it; the clip is announced once
 * onMediaStatus sees it loaded, and stop drops the player, its file and the announced clip.
 * downloadAudio starts one runDownload per URL, waits for its end and reads the outcome from the
 * cache. Downloading does not start playback: callers hand the bytes to play themselves.
 */
#include "AudioPlayerManager.h"

#include "MediaFiles.h"
#include "core/QmlOwnership.h"

#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QMediaPlayer>
#include <QQmlEngine>
#include <utility>

namespace Orivex {

AudioPlayerManager* AudioPlayerManager::shared() {
    static AudioPlayerManager* instance = [] {
        auto* made = new AudioPlayerManager();
        keepCppOwnership(made);
        return made;
    }();
    return instance;
}

// The factory that QML calls for the singleton. It hands out the shared C++ instance, and C++
// ownership keeps the engine from deleting it.
AudioPlayerManager* AudioPlayerManager::create(QQmlEngine*, QJSEngine*) {
    AudioPlayerManager* instance = shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

AudioPlayerManager::AudioPlayerManager(QObject* parent)
    : QObject(parent) {
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_player && m_isPlaying)
            setCurrentTime(double(m_player->position()) / 1000.0);
    });
}

void AudioPlayerManager::setPlaying(bool playing) {
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void AudioPlayerManager::setCurrentTime(double seconds) {
    // qFuzzyCompare does not work when one of the values is 0; adding 1 to both makes the
    // comparison with 0 usable.
    if (qFuzzyCompare(m_currentTime + 1, seconds + 1))
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged();
}

void AudioPlayerManager::setDuration(double seconds) {
    if (qFuzzyCompare(m_duration + 1, seconds + 1))
        return;
    m_duration = seconds;
    Q_EMIT durationChanged();
}

void AudioPlayerManager::setDidFinish(bool finished) {
    if (m_didFinishPlaying == finished)
        return;
    m_didFinishPlaying = finished;
    Q_EMIT didFinishPlayingChanged();
}

void AudioPlayerManager::setCurrentAudioId(std::optional<QString> id) {
    if (m_currentAudioId == id)
        return;
    m_currentAudioId = std::move(id);
    Q_EMIT currentAudioIdChanged();
}

void AudioPlayerManager::play(const QByteArray& audioData, const QString& audioId) {
    // A paused or ended clip still has its player, so it goes on without a new file. If the player
    // does not enter the playing state, the clip is loaded afresh below.
    if (m_currentAudioId == audioId && m_player && !m_isPlaying) {
        m_player->play();
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            setPlaying(true);
            m_progressTimer.start();
            return;
        }
    }
    startPlayback(audioData, audioId);
}

void AudioPlayerManager::startPlayback(const QByteArray& audioData, const QString& audioId) {
    stop();
    const std::optional<QString> path =
        MediaFiles::writePrivateFile(audioData, std::nullopt, QStringLiteral("clip"));
    if (!path)
        return;
    m_clipPath = *path;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(m_player);
    m_output->setVolume(1.0f);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onMediaStatus(int(status)); });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (m_currentAudioId)
            setDuration(double(ms) / 1000.0);
    });
    // Undecodable bytes: back to the empty state, nothing reported.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { stop(); });
    // Nothing is announced until the backend has decoded the clip: bytes
    // that are no audio never show as the current, playing clip.
    m_pendingAudioId = audioId;
    m_player->setSource(QUrl::fromLocalFile(m_clipPath));
}

void AudioPlayerManager::announceLoadedClip() {
    // Taking the pending id out makes the announcement happen once, though the loaded, buffering
    // and buffered states can follow one another.
    const std::optional<QString> id = std::exchange(m_pendingAudioId, std::nullopt);
    if (!id || !m_player)
        return;
    setCurrentAudioId(*id);
    setDuration(double(m_player->duration()) / 1000.0);
    setCurrentTime(0);
    setDidFinish(false);
    m_player->play();
    // An error reported during play() runs stop(), which clears m_player, hence the second null
    // check.
    if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState) {
        setPlaying(true);
        m_progressTimer.start();
    }
}

void AudioPlayerManager::onMediaStatus(int status) {
    switch (QMediaPlayer::MediaStatus(status)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (m_pendingAudioId)
            announceLoadedClip();
        break;
    case QMediaPlayer::EndOfMedia:
        // The end came before any loaded state, so nothing was announced and the clip is dropped
        // like an undecodable one.
        if (m_pendingAudioId) {
            stop();
            break;
        }
        setPlaying(false);
        setCurrentTime(0);
        setDidFinish(true);
        m_progressTimer.stop();
        break;
    case QMediaPlayer::InvalidMedia:
        stop();
        break;
    default:
        break;
    }
}

void AudioPlayerManager::pause() {
    if (m_player)
        m_player->pause();
    setPlaying(false);
    m_progressTimer.stop();
}

void AudioPlayerManager::stop() {
    m_progressTimer.stop();
    if (m_player) {
        // The members are cleared and the signals cut before player->stop(), so its status changes
        // cannot re-enter this object. deleteLater is used because this method also runs from the
        // player's own signals.
        QMediaPlayer* player = m_player;
        m_player = nullptr;
        m_output = nullptr;
        player->disconnect(this);
        player->stop();
        player->deleteLater();
    }
    if (!m_clipPath.isEmpty()) {
        MediaFiles::removePrivateFile(m_clipPath);
        m_clipPath.clear();
    }
    m_pendingAudioId.reset();
    setPlaying(false);
    setCurrentTime(0);
    setDuration(0);
    setCurrentAudioId(std::nullopt);
}

bool AudioPlayerManager::isDownloading(const QString& audioId) const {
    for (const Download& download : m_downloads)
        if (download.audioIds.contains(audioId))
            return true;
    return false;
}

std::optional<QByteArray> AudioPlayerManager::cachedAudioData(const QUrl& url) const {
    const auto it = m_cache.constFind(url.toString(QUrl::FullyEncoded));
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

// The first caller for a URL starts the request; later ones add their id to it and wait for the
// same end. The arguments are taken by value because the coroutine can outlive the caller's own
// copies.
QCoro::Task<std::optional<QByteArray>> AudioPlayerManager::downloadAudio(QUrl url, QString audioId) {
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const std::optional<QByteArray> cached = cachedAudioData(url))
        co_return cached;
    QPointer<AudioPlayerManager> self(this);
    auto it = m_downloads.find(key);
    if (it == m_downloads.end()) {
        m_downloads.insert(key, Download{{audioId}});
        m_lastDownloadId = audioId;
        Q_EMIT downloadsChanged();
        // Not awaited: it goes on by itself. Should it be over by the time it returns, the entry
        // is already gone and the loop below does not wait.
        runDownload(url, key, audioId);
    } else {
        if (!it->audioIds.contains(audioId))
            it->audioIds.append(audioId);
        m_lastDownloadId = audioId;
        Q_EMIT downloadsChanged();
    }
    // The shared request ends with downloadEnded(key); its outcome is the cache.
    while (self && m_downloads.contains(key)) {
        // downloadEnded fires for every URL, so the loop checks its own key again. After two
        // minutes without such a signal the caller gives up, while the request goes on and can
        // still fill the cache.
        const std::optional<QString> ended =
            co_await qCoro(this, &AudioPlayerManager::downloadEnded, std::chrono::minutes(2));
        if (!ended)
            break;
    }
    if (!self)
        co_return std::nullopt;
    co_return cachedAudioData(url);
}

QCoro::Task<> AudioPlayerManager::runDownload(QUrl url, QString key, QString audioId) {
    QPointer<AudioPlayerManager> self(this);
    ++m_networkRequests;
    const std::optional<QByteArray> body = co_await MediaFiles::download(url, MediaFiles::kAudioClipLimits);
    if (!self)
        co_return;
    // The order matters: the clip is in the cache and the entry is gone before downloadEnded,
    // since waiters resume on that signal and check both.
    if (body)
        storeInCache(key, *body);
    const Download finished = m_downloads.take(key);
    if (m_downloads.isEmpty())
        m_lastDownloadId.clear();
    Q_EMIT downloadsChanged();
    Q_EMIT downloadEnded(key);
    for (const QString& id : finished.audioIds)
        Q_EMIT downloadFinished(id, url, body.has_value());
    Q_UNUSED(audioId)
}

void AudioPlayerManager::storeInCache(const QString& key, const QByteArray& clip) {
    // A clip stored again is taken out first, so its bytes are not counted twice and it becomes
    // the newest in the order.
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd()) {
        m_cacheBytes -= it->size();
        m_cache.erase(it);
        m_cacheOrder.removeOne(key);
    }
    // Oldest first out: the cache holds at most its limit, or the one clip
    // just downloaded when that alone is larger (its waiters read it here).
    while (m_cacheBytes + clip.size() > m_cacheLimitBytes && !m_cacheOrder.isEmpty()) {
        // With a 64 MiB limit, 60 MiB held and a 10 MiB clip coming in, the oldest leave until at
        // most 54 MiB remain.
        const QString oldest = m_cacheOrder.takeFirst();
        m_cacheBytes -= m_cache.take(oldest).size();
    }
    m_cache.insert(key, clip);
    m_cacheOrder.append(key);
    m_cacheBytes += clip.size();
}

void AudioPlayerManager::setCacheLimit(qint64 bytes) {
    m_cacheLimitBytes = bytes;
    // Unlike storeInCache, this can empty the cache: a single clip above the new limit goes too.
    while (m_cacheBytes > m_cacheLimitBytes && !m_cacheOrder.isEmpty()) {
        const QString oldest = m_cacheOrder.takeFirst();
        m_cacheBytes -= m_cache.take(oldest).size();
    }
}

void AudioPlayerManager::requestDownload(const QUrl& url, const QString& audioId) {
    // A cached clip is reported before this call returns, so a receiver must already be connected.
    if (cachedAudioData(url)) {
        Q_EMIT downloadFinished(audioId, url, true);
        return;
    }
    downloadAudio(url, audioId);
}

} // namespace Orivex
