#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PulseAudio server with one null sink, for a test that needs an
// audio device (Qt's audio output, which the speech engine plays through,
// has no other backend here): never the user's server or sound card. Start
// it before any audio object exists: the audio backend connects once per
// process, through PULSE_SERVER, which a successful start sets for this
// process, over the address the test run gives (one that names no server).
// Each instance has its own runtime directory and socket, so tests running
// in parallel never share a server; the server is stopped and the directory
// removed on destruction, and the server also dies with the test process if
// that is killed.
class NullAudioSink {
public:
    NullAudioSink() = default;
    ~NullAudioSink();
    NullAudioSink(const NullAudioSink&) = delete;
    NullAudioSink& operator=(const NullAudioSink&) = delete;

    // Starts the server and waits (on the event loop) until it accepts
    // clients. True when the private server runs; otherwise error() says
    // why.
    bool start(int timeoutMs = 30000);
    bool running() const { return m_process.state() == QProcess::Running; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
    QString m_error;
};
