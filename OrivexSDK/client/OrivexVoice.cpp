/*
 * Carries voice callbacks over to the bridge's own thread: each override wraps its signal in a
 * lambda and gives it to post(), which emits at once or queues it.
 */
#include "client/OrivexVoice.h"

#include "core/QmlOwnership.h"
#include "core/SharedQObject.h"

#include <QMetaObject>
#include <QThread>

namespace Orivex {

OrivexVoice::OrivexVoice(QObject* parent)
    : QObject(parent) {
    keepCppOwnership(this);
}

QSharedPointer<OrivexVoice> OrivexVoice::create() {
    return shareQObject(new OrivexVoice());
}

std::shared_ptr<OrivexService::OrivexVoiceDelegate>
OrivexVoice::serviceHandle(QSharedPointer<OrivexVoice> voice) {
    // Read before the move into the deleter empties voice. The deleter owns that reference, so
    // releasing the handle drops it and deletes nothing directly.
    OrivexVoice* raw = voice.get();
    return std::shared_ptr<OrivexService::OrivexVoiceDelegate>(
        raw, [keep = std::move(voice)](OrivexService::OrivexVoiceDelegate*) mutable { keep.reset(); });
}

template <typename Emit> void OrivexVoice::post(Emit emitSignal) {
    // On the bridge's own thread the signal goes out before the callback returns.
    if (QThread::currentThread() == thread()) {
        emitSignal();
        return;
    }
    // Queued on this object: dropped if the bridge is gone before it runs.
    QMetaObject::invokeMethod(this, std::move(emitSignal), Qt::QueuedConnection);
}

void OrivexVoice::voiceConnected() {
    post([this] { Q_EMIT connected(); });
}

void OrivexVoice::voiceDisconnected() {
    post([this] { Q_EMIT disconnected(); });
}

void OrivexVoice::voiceReconnecting() {
    post([this] { Q_EMIT reconnecting(); });
}

void OrivexVoice::voiceError() {
    post([this] { Q_EMIT errorOccurred(); });
}

void OrivexVoice::isSpeaking(float level) {
    // Captured by value, since a queued emission runs after this call has returned.
    post([this, level] { Q_EMIT speakingLevelChanged(level); });
}

void OrivexVoice::microphoneStateChanged(bool isMuted) {
    post([this, isMuted] { Q_EMIT microphoneMutedChanged(isMuted); });
}

} // namespace Orivex
