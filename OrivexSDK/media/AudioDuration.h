#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex::AudioDuration {

// "%d:%02d" of whole minutes and seconds, the value truncated towards zero;
// negative, infinite and NaN values give "0:00".
QString formatTime(double seconds);

// The length of a RIFF/WAVE clip read from its header; nothing for other data.
std::optional<double> wavDuration(const QByteArray& bytes);

// Measures the clip: at once for WAVE, otherwise by loading it into a media
// player that never plays. `done` runs on the UI thread, with 0 for bytes that
// are no playable audio, unless `context` is gone by then.
void measure(const QByteArray& bytes, QObject* context, std::function<void(double)> done);

} // namespace Orivex::AudioDuration
