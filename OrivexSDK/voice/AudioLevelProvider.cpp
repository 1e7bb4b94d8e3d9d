/*
 * Stores the latest loudness, announces each write and maps levels to a drawing scale.
 */
#include "AudioLevelProvider.h"

#include <algorithm>
#include <cmath>

namespace Orivex {

AudioLevelProvider::AudioLevelProvider(float audioLevel, QObject* parent)
    : QObject(parent)
    , m_audioLevel(audioLevel) {}

void AudioLevelProvider::setAudioLevel(float level) {
    m_audioLevel = level;
    Q_EMIT audioLevelChanged(level);
}

double AudioLevelProvider::scaleForLevel(double level) {
    // NaN is caught first because std::clamp would pass it through. Level 0.25 gives 1.25.
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    return minAudioScale + (maxAudioScale - minAudioScale) * std::sqrt(clamped);
}

} // namespace Orivex
