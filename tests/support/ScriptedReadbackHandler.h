#pragma once

#include "voice/OrivexReadback.h"

#include <QStringList>

namespace TestSupport {

// A read-back handler that records every call ("start:<id>:<text>",
// "stop:<id>", "pause:<id>", "resume:<id>") and hands out a state publisher
// the test drives.
class ScriptedReadbackHandler : public Orivex::OrivexReadbackHandler {
public:
    QStringList calls;
    Orivex::OrivexReadbackStatePublisherPtr last;
    Orivex::OrivexReadbackStatePublisherPtr startSpeaking(const QString& message,
                                                          const QString& messageId) override {
        calls << QStringLiteral("start:") + messageId + QStringLiteral(":") + message;
        last = Orivex::makeReadbackStatePublisher();
        return last;
    }
    void stopSpeaking(const QString& messageId) override { calls << QStringLiteral("stop:") + messageId; }
    void pauseSpeaking(const QString& messageId) override { calls << QStringLiteral("pause:") + messageId; }
    void resumeSpeaking(const QString& messageId) override { calls << QStringLiteral("resume:") + messageId; }
};

} // namespace TestSupport
