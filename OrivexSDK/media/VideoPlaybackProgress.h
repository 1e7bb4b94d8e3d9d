#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// A player's duration and position in milliseconds as real numbers, for the
// position slider of the video controls, and seeking from it. Follows the
// player it is given; without one both are 0 and seeking does nothing.
class VideoPlaybackProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QMediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)

public:
    explicit VideoPlaybackProgress(QObject* parent = nullptr)
        : QObject(parent) {}

    QMediaPlayer* player() const { return m_player; }
    void setPlayer(QMediaPlayer* player);
    double duration() const { return m_player ? double(m_player->duration()) : 0.0; }
    double position() const { return m_player ? double(m_player->position()) : 0.0; }

    // Moves the player to `milliseconds`, rounded to a whole millisecond.
    Q_INVOKABLE void seek(double milliseconds);

Q_SIGNALS:
    void playerChanged();
    void durationChanged();
    void positionChanged();

private:
    QPointer<QMediaPlayer> m_player;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Orivex
