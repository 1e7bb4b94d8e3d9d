#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

namespace VideoLoadingStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(VideoLoadingState)
enum class VideoLoadingState { Idle, Loading, Ready, Error };
Q_ENUM_NS(VideoLoadingState)
} // namespace VideoLoadingStates
using VideoLoadingState = VideoLoadingStates::VideoLoadingState;

// Loads one video for the video viewer: bytes are written, or a URL is
// downloaded and written, to a file with a generated name in the kit's
// private media directory, which the player then plays. disappear() drops
// the player source and removes the file; a download that ends after that
// writes nothing. Each appear() starts a fresh load with a new file.
class OrivexVideoViewerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray videoData READ videoData WRITE setVideoData NOTIFY sourceChanged)
    Q_PROPERTY(QUrl videoURL READ videoURL WRITE setVideoURL NOTIFY sourceChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY sourceChanged)
    Q_PROPERTY(
        Orivex::VideoLoadingStates::VideoLoadingState loadingState READ loadingState NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QUrl playerSource READ playerSource NOTIFY stateChanged)

public:
    explicit OrivexVideoViewerModel(QObject* parent = nullptr);
    ~OrivexVideoViewerModel() override;

    QByteArray videoData() const { return m_data.value_or(QByteArray()); }
    void setVideoData(const QByteArray& bytes);
    QUrl videoURL() const { return m_url.value_or(QUrl()); }
    void setVideoURL(const QUrl& url);
    QString fileName() const { return m_fileName.value_or(QString()); }
    void setFileName(const QString& name);

    VideoLoadingState loadingState() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QUrl playerSource() const { return m_playerSource; }
    // The file written for playback; empty before the first write.
    QString temporaryFilePath() const { return m_temporaryFile; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

Q_SIGNALS:
    void sourceChanged();
    void stateChanged();

private:
    void setState(VideoLoadingState state, QString error = {});
    void setUpPlayer(const QByteArray& bytes);

    std::optional<QByteArray> m_data;
    std::optional<QUrl> m_url;
    std::optional<QString> m_fileName;
    VideoLoadingState m_state = VideoLoadingState::Idle;
    QString m_errorText;
    QUrl m_playerSource;
    QString m_temporaryFile;
    int m_generation = 0;
};

} // namespace Orivex
