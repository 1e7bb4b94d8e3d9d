// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "input/SpeechSynthesizer.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>
#include <thread>

using Orivex::SpeechSynthesizer;

class TestSpeechSynthesizer : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    QProcess m_pulse;

private Q_SLOTS:
    // The audio goes to a private PulseAudio server with a null sink, started
    // before any synthesizer exists (the audio backend connects once per
    // process), so no sound card is needed.
    void initTestCase() {
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return;
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (exe.isEmpty()) {
            qWarning() << "pulseaudio not installed; the engine plays to the default device";
            return;
        }
        const QString socket = m_runtime.filePath("pulse.sock");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("HOME", m_runtime.path());
        m_pulse.setProcessEnvironment(env);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pulse.start(exe, {"--daemonize=no", "--exit-idle-time=-1", "-n", "--log-target=stderr",
                            "--log-level=0", "--load=module-null-sink sink_name=orivex_null",
                            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (m_pulse.waitForStarted() && QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000))
            qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toUtf8());
        else
            qWarning() << "no private PulseAudio server:" << m_pulse.errorString();
    }

    void cleanupTestCase() {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.terminate();
            m_pulse.waitForFinished(5000);
        }
    }

    void startsNotDone() {
        SpeechSynthesizer synth;
        QVERIFY(!synth.doneSpeaking());
    }

    // The finish callback publishes on a later turn, even from the UI thread.
    void finishPublishesLater() {
        SpeechSynthesizer synth;
        QSignalSpy spy(&synth, &SpeechSynthesizer::doneSpeakingChanged);
        synth.didFinishSpeechUtterance();
        QVERIFY(!synth.doneSpeaking());
        QTRY_VERIFY(synth.doneSpeaking());
        synth.didFinishSpeechUtterance();
        QTest::qWait(0);
        QCOMPARE(spy.count(), 1);
    }

    void finishFromAnotherThread() {
        SpeechSynthesizer synth;
        std::thread worker([&synth] { synth.didFinishSpeechUtterance(); });
        worker.join();
        QVERIFY(!synth.doneSpeaking());
        QTRY_VERIFY(synth.doneSpeaking());
    }

    // The real engine (flite on Debian) speaks an utterance to its end.
    void realEngineReportsFinish() {
        const QStringList engines = QTextToSpeech::availableEngines();
        const QString engine = engines.contains("flite") ? QStringLiteral("flite") : QString();
        SpeechSynthesizer synth(engine, nullptr);
        if (!synth.available())
            QSKIP(qPrintable(QStringLiteral("no speech engine could be created (engines: %1, error: %2)")
                                 .arg(engines.join(", "), synth.synthesizer()->errorString())));
        bool spoke = false;
        QObject::connect(synth.synthesizer(), &QTextToSpeech::stateChanged, &synth,
                         [&spoke](QTextToSpeech::State s) { spoke = spoke || s == QTextToSpeech::Speaking; });
        synth.speak(QStringLiteral("Hello. This is the speech synthesizer of the kit."));
        QVERIFY(!synth.doneSpeaking());
        QTRY_VERIFY_WITH_TIMEOUT(
            synth.doneSpeaking() || (!spoke && synth.synthesizer()->state() == QTextToSpeech::Error), 30000);
        if (!spoke)
            QSKIP(qPrintable(QStringLiteral("the speech engine cannot play here: ") +
                             synth.synthesizer()->errorString()));
        QVERIFY(synth.doneSpeaking());
    }
};

QTEST_MAIN(TestSpeechSynthesizer)
#include "tst_speechsynthesizer.moc"
