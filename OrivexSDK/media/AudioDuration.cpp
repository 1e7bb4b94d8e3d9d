/*
 * Finds the length of an audio clip and formats lengths for display. measure first tries the WAVE
 * header, which needs no decoding; other data goes through a private temporary file into a muted
 * media player, and both are dropped once the length or an error is known. Results are in seconds,
 * while QMediaPlayer counts in milliseconds.
 */
#include "AudioDuration.h"

#include "MediaFiles.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace Orivex::AudioDuration {

QString formatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    if (seconds >= double(std::numeric_limits<qint64>::max()))
        return QStringLiteral("0:00");
    const qint64 whole = qint64(seconds);
    // 75.9 seconds become 75 whole ones and give 1:15; 3600 gives 60:00, as there is no hours
    // part.
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> wavDuration(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    qsizetype pos = 12;
    quint32 byteRate = 0;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            byteRate = qFromLittleEndian<quint32>(bytes.constData() + body + 8);
        } else if (id == "data") {
            if (byteRate == 0)
                return std::nullopt;
            // The declared size may exceed the bytes present, as in a clip cut short, so the
            // smaller one counts: 352800 bytes at 176400 per second give 2.0.
            const qsizetype available = std::min<qsizetype>(qsizetype(size), bytes.size() - body);
            return double(available) / double(byteRate);
        }
        // RIFF chunks are padded to an even length: a 5 byte chunk is followed by one pad byte
        // that its size leaves out.
        pos = body + qsizetype(size) + (size & 1u);
    }
    return std::nullopt;
}

void measure(const QByteArray& bytes, QObject* context, std::function<void(double)> done) {
    if (const std::optional<double> wav = wavDuration(bytes)) {
        // Posted to the event loop, so done does not run inside measure, nor at all if context is
        // destroyed first.
        QTimer::singleShot(0, context, [done, value = *wav] { done(value); });
        return;
    }
    const std::optional<QString> path =
        MediaFiles::writePrivateFile(bytes, std::nullopt, QStringLiteral("clip"));
    if (!path) {
        QTimer::singleShot(0, context, [done] { done(0); });
        return;
    }
    auto* player = new QMediaPlayer(context);
    // Without an audio output the backend has nowhere to send the sound of a
    // compressed clip: it reports it loaded with no length, then fails. A
    // muted output lets it read the length; the clip never plays.
    auto* output = new QAudioOutput(player);
    output->setMuted(true);
    player->setAudioOutput(output);
    auto finish = [player, path = *path, done](double value) {
        // Disconnecting first keeps a later status or error from calling done a second time.
        // deleteLater is needed because this runs inside one of the player's own signals.
        player->disconnect();
        player->deleteLater();
        MediaFiles::removePrivateFile(path);
        done(value);
    };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [player, finish](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::LoadedMedia)
                             finish(double(player->duration()) / 1000.0);
                         else if (status == QMediaPlayer::InvalidMedia)
                             finish(0);
                     });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [finish] { finish(0); });
    player->setSource(QUrl::fromLocalFile(*path));
}

} // namespace Orivex::AudioDuration
