// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "input/SpeechSynthesizer.h"
#include "support/NullAudioSink.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>
#include <thread>

using Orivex::SpeechSynthesizer;

class TestSpeechSynthesizer : public QObject {
    Q_OBJECT

    NullAudioSink m_audio;

private Q_SLOTS:
    // The audio goes to a private PulseAudio server with a null sink, started
    // before any synthesizer exists, so no sound card is needed.
    void initTestCase() {
        if (!m_audio.start())
            qWarning() << "no private PulseAudio server:" << m_audio.error();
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
