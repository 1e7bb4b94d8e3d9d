/*
 * Runs a pulseaudio child process apart from the user's session and points this process at it.
 * start() checks for the program and the runtime directory, launches the server with an
 * environment of its own, then polls the socket until a client can connect. PULSE_SERVER is set as
 * the last step, so a failed start leaves it as it was and puts the reason in m_error. The
 * destructor stops a child that still runs, also after a start that timed out.
 */
#include "NullAudioSink.h"

#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>

NullAudioSink::~NullAudioSink() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

// timeoutMs applies in full to each of the two waits, so with 30000 a failing start can take about
// 60 seconds.
bool NullAudioSink::start(int timeoutMs) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (exe.isEmpty()) {
        m_error = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    if (!m_runtime.isValid()) {
        m_error = QStringLiteral("no runtime directory: ") + m_runtime.errorString();
        return false;
    }
    const QString socket = m_runtime.filePath(QStringLiteral("pulse.sock"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("HOME"), m_runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec; the setting outlasts the exec, so pulseaudio itself
    // gets the SIGTERM.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -n skips the default startup script, so the modules come from the --load options here.
    m_process.start(
        exe,
        {QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"), QStringLiteral("--log-target=stderr"),
         QStringLiteral("--log-level=0"), QStringLiteral("--load=module-null-sink sink_name=orivex_null"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_process.errorString();
        return false;
    }
    // The socket file appears once the server listens; a connection proves it.
    const bool listening = QTest::qWaitFor(
        [&] {
            // A server that has exited also ends the wait with true, so a failure shows at once;
            // the check after the wait tells the two cases apart.
            if (m_process.state() == QProcess::NotRunning || !QFile::exists(socket))
                return m_process.state() == QProcess::NotRunning;
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(1000);
        },
        timeoutMs);
    if (!listening || m_process.state() == QProcess::NotRunning) {
        m_error = m_process.state() == QProcess::NotRunning
                      ? QStringLiteral("pulseaudio exited with code %1").arg(m_process.exitCode())
                      : QStringLiteral("pulseaudio did not open its socket in time");
        return false;
    }
    qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toUtf8());
    return true;
}
