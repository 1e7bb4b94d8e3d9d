#pragma once

#include "agentservice/OrivexServiceDelegates.h"

#include <QObject>
#include <QPointer>

namespace Orivex {

// The bridge between the agent service's voice callbacks and the voice view
// model. The service may call the delegate methods on any thread; each is
// re-emitted as a signal of this object on the thread the bridge lives on
// (the event-loop thread), so the view model connects to the signals and
// never sees a foreign thread. One bridge per client, shared by every voice
// view model.
class OrivexVoice : public QObject, public OrivexService::OrivexVoiceDelegate {
    Q_OBJECT
public:
    explicit OrivexVoice(QObject* parent = nullptr);

    // The voice view model currently shown; held weakly, absent at first.
    QPointer<QObject> viewModel;

    void voiceConnected() override;
    void voiceDisconnected() override;
    void voiceReconnecting() override;
    void voiceError() override;
    void isSpeaking(float level) override;
    void microphoneStateChanged(bool isMuted) override;

Q_SIGNALS:
    void connected();
    void disconnected();
    void reconnecting();
    void errorOccurred();
    void speakingLevelChanged(float level);
    void microphoneMutedChanged(bool isMuted);

private:
    template <typename Emit> void post(Emit emitSignal);
};

} // namespace Orivex
