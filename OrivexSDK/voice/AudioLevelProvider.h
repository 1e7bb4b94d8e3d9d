#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The loudness of the agent's speech (nominally 0 to 1), written on the UI
// thread by the voice view model and followed by the aura.
class AudioLevelProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(float audioLevel READ audioLevel WRITE setAudioLevel NOTIFY audioLevelChanged)

public:
    explicit AudioLevelProvider(float audioLevel = 0, QObject* parent = nullptr);

    float audioLevel() const { return m_audioLevel; }
    // Every write is announced, also one of an equal value.
    void setAudioLevel(float level);

    static constexpr double minAudioScale = 1.0;
    static constexpr double maxAudioScale = 1.5;
    // The aura's scale for a level: 1 + 0.5 * sqrt(level clamped to 0..1);
    // a level that is not a number counts as silence.
    Q_INVOKABLE static double scaleForLevel(double level);

Q_SIGNALS:
    void audioLevelChanged(float level);

private:
    float m_audioLevel;
};

} // namespace Orivex
