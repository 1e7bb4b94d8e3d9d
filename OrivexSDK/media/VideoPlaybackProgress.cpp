/*
 * Relays a media player's duration and position signals as its own, so bindings follow whichever
 * player is set, and turns slider values into player positions.
 */
#include "media/VideoPlaybackProgress.h"

#include <cmath>

namespace Orivex {

void VideoPlaybackProgress::setPlayer(QMediaPlayer* player) {
    if (m_player == player)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_player = player;
    if (player) {
        m_connections = {
            connect(player, &QMediaPlayer::durationChanged, this, &VideoPlaybackProgress::durationChanged),
            connect(player, &QMediaPlayer::positionChanged, this, &VideoPlaybackProgress::positionChanged),
            connect(player, &QObject::destroyed, this,
                    [this] {
                        // The QPointer is already null when destroyed is emitted, so both getters
                        // read 0 here.
                        Q_EMIT durationChanged();
                        Q_EMIT positionChanged();
                    }),
        };
    }
    Q_EMIT playerChanged();
    Q_EMIT durationChanged();
    Q_EMIT positionChanged();
}

void VideoPlaybackProgress::seek(double milliseconds) {
    // NaN and infinity cannot be rounded and are ignored; -3.2 goes to 0, and 1499.6 to 1500.
    if (m_player && std::isfinite(milliseconds))
        m_player->setPosition(qint64(std::llround(std::max(0.0, milliseconds))));
}

} // namespace Orivex
