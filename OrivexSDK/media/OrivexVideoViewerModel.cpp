/*
 * Turns video bytes or a URL into a local file that a player can open. The setters only record the
 * source; appear() starts the load, and both kinds of source meet in setUpPlayer(), which writes
 * the file and reports Ready. m_generation numbers the loads: appear() and disappear() raise it,
 * so a download that ends late finds a different number and is ignored.
 */
#include "OrivexVideoViewerModel.h"

#include "MediaFiles.h"
#include "core/OriVexLocalization.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace Orivex {

OrivexVideoViewerModel::OrivexVideoViewerModel(QObject* parent)
    : QObject(parent) {}

OrivexVideoViewerModel::~OrivexVideoViewerModel() {
    // Covers a model destroyed without disappear(), whose file would otherwise stay until the
    // process ends.
    if (!m_temporaryFile.isEmpty())
        MediaFiles::removePrivateFile(m_temporaryFile);
}

void OrivexVideoViewerModel::setVideoData(const QByteArray& bytes) {
    m_data = bytes;
    // Bytes and URL exclude each other; the source set last wins.
    m_url.reset();
    Q_EMIT sourceChanged();
}

void OrivexVideoViewerModel::setVideoURL(const QUrl& url) {
    m_url = url;
    m_data.reset();
    Q_EMIT sourceChanged();
}

void OrivexVideoViewerModel::setFileName(const QString& name) {
    m_fileName = name;
    Q_EMIT sourceChanged();
}

void OrivexVideoViewerModel::setState(VideoLoadingState state, QString error) {
    m_state = state;
    m_errorText = std::move(error);
    Q_EMIT stateChanged();
}

namespace {
// The model may be destroyed during the download. `done` captures it as a raw pointer, so it may
// run only while the QPointer is still set.
QCoro::Task<> loadFromURL(QPointer<OrivexVideoViewerModel> model, QUrl url, int generation,
                          std::function<void(int, std::optional<QByteArray>)> done) {
    std::optional<QByteArray> bytes = co_await MediaFiles::download(url, MediaFiles::kVideoLimits);
    if (model)
        done(generation, std::move(bytes));
}
} // namespace

void OrivexVideoViewerModel::appear() {
    const int generation = ++m_generation;
    if (!m_data && (!m_url || !m_url->isValid() || m_url->isEmpty())) {
        setState(VideoLoadingState::Error,
                 OriVexLocalization::localized(QStringLiteral("QX_VIDEO_NO_SOURCE")));
        return;
    }
    setState(VideoLoadingState::Loading);
    if (m_data) {
        setUpPlayer(*m_data);
        return;
    }
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    loadFromURL(this, *m_url, generation, [this](int started, std::optional<QByteArray> bytes) {
        // The screen went (or loaded again) meanwhile: nothing is written.
        if (started != m_generation)
            return;
        if (!bytes) {
            setState(VideoLoadingState::Error,
                     OriVexLocalization::localized(QStringLiteral("QX_VIDEO_LOAD_FAILED")));
            return;
        }
        setUpPlayer(*bytes);
    });
}

void OrivexVideoViewerModel::setUpPlayer(const QByteArray& bytes) {
    // A repeated appear() without disappear() gets here with the previous file still recorded.
    if (!m_temporaryFile.isEmpty()) {
        MediaFiles::removePrivateFile(m_temporaryFile);
        m_temporaryFile.clear();
    }
    // The file name lends only its extension: "clip.MOV" gives a generated name ending in ".mov",
    // and no usable extension gives ".mp4".
    const std::optional<QString> path =
        MediaFiles::writePrivateFile(bytes, m_fileName, QStringLiteral("mp4"));
    if (!path) {
        setState(VideoLoadingState::Error,
                 OriVexLocalization::localized(QStringLiteral("QX_VIDEO_SETUP_FAILED")));
        return;
    }
    m_temporaryFile = *path;
    // Set before setState(), whose stateChanged is also the notify signal of playerSource.
    m_playerSource = QUrl::fromLocalFile(*path);
    setState(VideoLoadingState::Ready);
}

void OrivexVideoViewerModel::disappear() {
    // If appear() made the number 1, it is now 2, and the pending download returns with 1 and is
    // dropped.
    ++m_generation;
    m_playerSource = QUrl();
    if (!m_temporaryFile.isEmpty()) {
        MediaFiles::removePrivateFile(m_temporaryFile);
        m_temporaryFile.clear();
    }
    Q_EMIT stateChanged();
}

} // namespace Orivex
