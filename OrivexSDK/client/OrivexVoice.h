#pragma once

#include "agentservice/OrivexServiceDelegates.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <memory>

namespace Orivex {

// The bridge between the agent service's voice callbacks and the voice view
// model. The service may call the delegate methods on any thread; each is
// re-emitted as a signal of this object on the thread the bridge lives on
// (the event-loop thread), so the view model connects to the signals and
// never sees a foreign thread. One bridge per client, shared by every voice
// view model.
//
// Ownership: the client and the voice view models share the bridge through
// a QSharedPointer made by create(), and the service reaches it through
// serviceHandle() from any thread. Whoever lets go last, on whatever thread,
// only hands it to deleteLater(), so it is deleted on its own thread and
// never under a callback that is running.
class OrivexVoice : public QObject, public OrivexService::OrivexVoiceDelegate {
    Q_OBJECT
public:
    explicit OrivexVoice(QObject* parent = nullptr);

    static QSharedPointer<OrivexVoice> create();
    // The delegate as the agent service holds it: each copy keeps `voice`
    // alive, and dropping the last one (on any thread) defers its deletion.
    static std::shared_ptr<OrivexService::OrivexVoiceDelegate>
    serviceHandle(QSharedPointer<OrivexVoice> voice);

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
