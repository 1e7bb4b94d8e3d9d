// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "input/SpeechSynthesizer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

using Orivex::SpeechSynthesizer;

class TestSpeechSynthesizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        qInfo() << "speech engines:" << engines;
        const QString engine = engines.contains("flite") ? QStringLiteral("flite") : QString();
        SpeechSynthesizer synth(engine, nullptr);
        if (!synth.available())
            QSKIP(qPrintable(QStringLiteral("no speech engine could be created (engines: %1, error: %2)")
                                 .arg(engines.join(", "), synth.synthesizer()->errorString())));
        QObject::connect(synth.synthesizer(), &QTextToSpeech::stateChanged, &synth,
                         [](QTextToSpeech::State s) { qInfo() << "state" << s; });
        QObject::connect(
            synth.synthesizer(), &QTextToSpeech::errorOccurred, &synth,
            [](QTextToSpeech::ErrorReason r, const QString& e) { qInfo() << "error" << int(r) << e; });
        qInfo() << "state before" << synth.synthesizer()->state();
        synth.speak(QStringLiteral("Hello."));
        QTRY_VERIFY_WITH_TIMEOUT(synth.doneSpeaking() || synth.synthesizer()->state() == QTextToSpeech::Error,
                                 30000);
        if (synth.synthesizer()->state() == QTextToSpeech::Error)
            QSKIP(qPrintable(QStringLiteral("the speech engine cannot play here: ") +
                             synth.synthesizer()->errorString()));
        QVERIFY(synth.doneSpeaking());
    }
};

QTEST_MAIN(TestSpeechSynthesizer)
#include "tst_speechsynthesizer.moc"
