#include "support/NullAudioSink.h"
#include "support/ScriptedReadbackHandler.h"
#include "voice/OrivexReadback.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {
using ScriptedHandler = TestSupport::ScriptedReadbackHandler;
} // namespace

class TestReadback : public QObject {
    Q_OBJECT

    NullAudioSink m_audio;
    bool m_audioReady = false;

    // The real engine (flite on Debian) speaks to a private null sink. A
    // missing engine is the only reason to skip; a missing audio output is a
    // failure of the test machine's setup.
    std::shared_ptr<TextToSpeechReadbackHandler> realHandler() {
        const QStringList engines = QTextToSpeech::availableEngines();
        const QString engine = engines.contains(u"flite"_s) ? u"flite"_s : QString();
        auto handler = std::make_shared<TextToSpeechReadbackHandler>(engine);
        QTextToSpeech* speech = handler->speech();
        if (speech->engine().isEmpty() || speech->state() == QTextToSpeech::Error) {
            qWarning().noquote() << "no speech engine could be created; engines:" << engines.join(u", "_s)
                                 << "error:" << speech->errorString();
            return nullptr;
        }
        return handler;
    }

    // Every state the handler publishes for one utterance, and the engine's own.
    struct Recording {
        QList<OrivexReadbackHandlerState> published;
        QList<QTextToSpeech::State> engine;
    };
    static void record(TextToSpeechReadbackHandler* handler, const OrivexReadbackStatePublisherPtr& publisher,
                       Recording* out) {
        connect(publisher.get(), &OrivexReadbackStatePublisher::stateChanged, handler,
                [out](OrivexReadbackHandlerState state) { out->published << state; });
        connect(handler->speech(), &QTextToSpeech::stateChanged, handler,
                [out](QTextToSpeech::State state) { out->engine << state; });
    }

private Q_SLOTS:
    // The private audio server starts before any audio object exists.
    void initTestCase() {
        m_audioReady = m_audio.start();
        if (!m_audioReady)
            qWarning().noquote() << "no audio output for the speech engine:" << m_audio.error();
    }

    void appendsOnceAndCompletesLater() {
        auto handler = std::make_shared<ScriptedHandler>();
        OrivexReadbackContainerViewModel container(handler);
        OrivexReadbackViewModel* model = container.readbackViewModel(u"m1"_s);
        QCOMPARE(container.readbackViewModel(u"m1"_s), model);
        model->appendText(u"Hello "_s, false);
        model->appendText(u"Hello "_s, true); // seen before: flag ignored too
        QVERIFY(model->isPartial());
        model->appendText(u"world"_s, true);
        QCOMPARE(model->text(), u"Hello world"_s);
        QVERIFY(!model->isReadbackActive()); // deferred to the next turn
        QTRY_VERIFY(model->isReadbackActive());
        QVERIFY(!model->isPartial());
    }

    void recordsAreOrderedByIndex() {
        OrivexReadbackViewModel model(u"r"_s, nullptr);
        model.appendRecordText(u"B"_s, 2, 3);
        model.appendRecordText(u"A"_s, 1, 3);
        QCOMPARE(model.text(), QString());
        model.appendRecordText(u"C"_s, 3, 3);
        QCOMPARE(model.text(), u"ABC"_s);
        model.appendRecordText(u"C"_s, 3, 3);
        QCOMPARE(model.text(), u"ABC"_s);
        model.appendRecordText(u"D"_s, 4, 3); // more than announced: nothing
        QCOMPARE(model.text(), u"ABC"_s);
        QTRY_VERIFY(!model.isPartial());
        QVERIFY(!model.isReadbackActive()); // no speech engine
    }

    void emptyKeyHasNoEngine() {
        OrivexReadbackContainerViewModel container(std::make_shared<ScriptedHandler>());
        OrivexReadbackViewModel* model = container.readbackViewModel(QString());
        model->appendText(u"x"_s, true);
        QTest::qWait(0);
        QVERIFY(!model->isReadbackActive());
    }

    void startStopsThePreviousMessage() {
        auto handler = std::make_shared<ScriptedHandler>();
        OrivexReadbackContainerViewModel container(handler);
        OrivexReadbackViewModel* first = container.readbackViewModel(u"a"_s);
        OrivexReadbackViewModel* second = container.readbackViewModel(u"b"_s);
        first->setMessageText(u"one"_s);
        second->setMessageText(u"two"_s);
        first->toggleReadback();
        QCOMPARE(handler->calls, (QStringList{u"stop:"_s, u"start:a:one"_s}));
        handler->last->publish(OrivexReadbackHandlerState::Speaking);
        QTRY_COMPARE(first->state(), OrivexReadbackViewModel::State::speaking);
        QVERIFY(first->showPauseIcon());
        QVERIFY(first->showShadowEffect());
        first->toggleReadback();
        QCOMPARE(handler->calls.last(), u"pause:a"_s);
        handler->last->publish(OrivexReadbackHandlerState::Paused);
        QTRY_COMPARE(first->state(), OrivexReadbackViewModel::State::paused);
        QVERIFY(!first->showPauseIcon());
        QVERIFY(first->showShadowEffect()); // highlight stays while paused
        first->toggleReadback();
        QCOMPARE(handler->calls.last(), u"resume:a"_s);
        second->toggleReadback();
        QCOMPARE(handler->calls.mid(handler->calls.size() - 2), (QStringList{u"stop:a"_s, u"start:b:two"_s}));
        handler->last->publish(OrivexReadbackHandlerState::Speaking);
        QTRY_COMPARE(second->state(), OrivexReadbackViewModel::State::speaking);
        handler->last->publish(OrivexReadbackHandlerState::Finished);
        QTRY_COMPARE(second->state(), OrivexReadbackViewModel::State::idle);
        QVERIFY(!second->showShadowEffect());
        QVERIFY(!second->showPauseIcon());
    }

    // How the handler reads the engine's states, driven through the engine
    // object's own signal so every order is reproducible: an error after
    // speaking started (Qt 6.4's flite at the end of every utterance) is the
    // finish, reported once; an error before anything was spoken is no
    // finish; a stopped message hears nothing of the engine afterwards.
    void textToSpeechHandlerReadsEngineStates_data() {
        using S = QTextToSpeech::State;
        using H = OrivexReadbackHandlerState;
        QTest::addColumn<QList<S>>("engine");
        QTest::addColumn<bool>("stopAfterFirst");
        QTest::addColumn<QList<H>>("published");
        QTest::newRow("spoken to the end")
            << QList<S>{S::Speaking, S::Ready, S::Ready} << false << QList<H>{H::Speaking, H::Finished};
        QTest::newRow("error while the stream drains")
            << QList<S>{S::Speaking, S::Error, S::Ready} << false << QList<H>{H::Speaking, H::Finished};
        QTest::newRow("paused and resumed")
            << QList<S>{S::Speaking, S::Paused, S::Speaking, S::Ready} << false
            << QList<H>{H::Speaking, H::Paused, H::Speaking, H::Finished};
        QTest::newRow("error before speaking") << QList<S>{S::Error} << false << QList<H>{H::Ready};
        QTest::newRow("late error of a stopped message, then speaking")
            << QList<S>{S::Error, S::Speaking, S::Error, S::Ready} << false
            << QList<H>{H::Ready, H::Speaking, H::Finished};
        QTest::newRow("stopped") << QList<S>{S::Speaking, S::Ready, S::Error} << true
                                 << QList<H>{H::Speaking, H::Ready};
    }
    void textToSpeechHandlerReadsEngineStates() {
        QFETCH(QList<QTextToSpeech::State>, engine);
        QFETCH(bool, stopAfterFirst);
        QFETCH(QList<OrivexReadbackHandlerState>, published);
        TextToSpeechReadbackHandler handler(u"none-such-engine"_s);
        QList<OrivexReadbackHandlerState> seen;
        const OrivexReadbackStatePublisherPtr publisher = handler.startSpeaking(u"x"_s, u"m"_s);
        connect(publisher.get(), &OrivexReadbackStatePublisher::stateChanged, this,
                [&seen](OrivexReadbackHandlerState state) { seen << state; });
        for (qsizetype i = 0; i < engine.size(); ++i) {
            Q_EMIT handler.speech()->stateChanged(engine[i]);
            if (i == 0 && stopAfterFirst)
                handler.stopSpeaking(u"m"_s);
        }
        QCOMPARE(seen, published);
    }

    // A message started while another speaks cuts that one off: the first
    // returns to Ready at once; the engine's late end of it is no finish of
    // the second.
    void textToSpeechHandlerStartCutsOffThePrevious() {
        TextToSpeechReadbackHandler handler(u"none-such-engine"_s);
        QList<OrivexReadbackHandlerState> first, second;
        connect(handler.startSpeaking(u"one"_s, u"a"_s).get(), &OrivexReadbackStatePublisher::stateChanged,
                this, [&first](OrivexReadbackHandlerState state) { first << state; });
        Q_EMIT handler.speech()->stateChanged(QTextToSpeech::Speaking);
        const OrivexReadbackStatePublisherPtr next = handler.startSpeaking(u"two"_s, u"b"_s);
        connect(next.get(), &OrivexReadbackStatePublisher::stateChanged, this,
                [&second](OrivexReadbackHandlerState state) { second << state; });
        for (QTextToSpeech::State state :
             {QTextToSpeech::Ready, QTextToSpeech::Speaking, QTextToSpeech::Ready})
            Q_EMIT handler.speech()->stateChanged(state);
        using H = OrivexReadbackHandlerState;
        QCOMPARE(first, (QList<H>{H::Speaking, H::Ready}));
        QCOMPARE(second, (QList<H>{H::Ready, H::Speaking, H::Finished}));
    }

    // The handler reports the start and, once, the end of what it speaks; the
    // engine's error while its audio stream drains at the end of an utterance
    // is part of that end, never a failure, and nothing follows the finish.
    void textToSpeechHandlerReportsFinish() {
        const auto handler = realHandler();
        if (!handler)
            QSKIP("no speech engine could be created");
        QVERIFY2(m_audioReady, qPrintable(m_audio.error()));
        Recording rec;
        const OrivexReadbackStatePublisherPtr publisher =
            handler->startSpeaking(u"Hello. This response is read back."_s, u"m1"_s);
        QVERIFY(publisher);
        record(handler.get(), publisher, &rec);
        QTRY_VERIFY_WITH_TIMEOUT(rec.published.contains(OrivexReadbackHandlerState::Finished), 60000);
        QVERIFY2(handler->speech()->state() != QTextToSpeech::Error ||
                     rec.engine.contains(QTextToSpeech::Speaking),
                 qPrintable(handler->speech()->errorString()));
        // The engine settles (back to Ready after a passing error); the
        // handler stays silent through that.
        QTRY_COMPARE_WITH_TIMEOUT(handler->speech()->state(), QTextToSpeech::Ready, 30000);
        QCOMPARE(rec.published, (QList<OrivexReadbackHandlerState>{OrivexReadbackHandlerState::Speaking,
                                                                   OrivexReadbackHandlerState::Finished}));
        if (!rec.engine.contains(QTextToSpeech::Error))
            qInfo() << "the engine ended this utterance without an error:" << rec.engine;

        // A second message on the same handler reports its own sequence.
        Recording again;
        record(handler.get(), handler->startSpeaking(u"Again."_s, u"m2"_s), &again);
        QTRY_VERIFY_WITH_TIMEOUT(again.published.contains(OrivexReadbackHandlerState::Finished), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(handler->speech()->state(), QTextToSpeech::Ready, 30000);
        QCOMPARE(again.published, (QList<OrivexReadbackHandlerState>{OrivexReadbackHandlerState::Speaking,
                                                                     OrivexReadbackHandlerState::Finished}));
    }

    // The read-back model's sequence through the real engine: idle, speaking
    // (pause icon and highlight), back to idle with both cleared.
    void textToSpeechEngineSpeaks() {
        const auto handler = realHandler();
        if (!handler)
            QSKIP("no speech engine could be created");
        QVERIFY2(m_audioReady, qPrintable(m_audio.error()));
        OrivexReadbackContainerViewModel container(handler);
        OrivexReadbackViewModel* model = container.readbackViewModel(u"m"_s);
        model->appendText(u"Hi. This is the answer."_s, true);
        QTRY_VERIFY(model->isReadbackActive());
        struct Seen {
            OrivexReadbackViewModel::State state;
            bool pauseIcon;
            bool shadow;
            bool operator==(const Seen&) const = default;
        };
        QList<Seen> seen;
        connect(model, &OrivexReadbackViewModel::changed, this, [&] {
            const Seen now{model->state(), model->showPauseIcon(), model->showShadowEffect()};
            if (seen.isEmpty() || !(seen.last() == now))
                seen << now;
        });
        model->toggleReadback();
        QCOMPARE(container.activeMessageId(), std::optional<QString>(u"m"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().state == OrivexReadbackViewModel::State::idle,
                                 60000);
        QTRY_COMPARE_WITH_TIMEOUT(handler->speech()->state(), QTextToSpeech::Ready, 30000);
        QTest::qWait(0); // a state published late would reach the model on this turn
        QCOMPARE(seen.size(), 2);
        QVERIFY((seen[0] == Seen{OrivexReadbackViewModel::State::speaking, true, true}));
        QVERIFY((seen[1] == Seen{OrivexReadbackViewModel::State::idle, false, false}));
    }

    // Starting another message while one speaks stops the first: it returns
    // to idle, the second speaks to its end.
    void textToSpeechEngineSwitchesMessages() {
        const auto handler = realHandler();
        if (!handler)
            QSKIP("no speech engine could be created");
        QVERIFY2(m_audioReady, qPrintable(m_audio.error()));
        OrivexReadbackContainerViewModel container(handler);
        OrivexReadbackViewModel* first = container.readbackViewModel(u"a"_s);
        OrivexReadbackViewModel* second = container.readbackViewModel(u"b"_s);
        first->setMessageText(u"This first answer is long enough to be cut off before it ends, "
                              "because it keeps on talking for a good while."_s);
        second->setMessageText(u"Second."_s);
        first->toggleReadback();
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), OrivexReadbackViewModel::State::speaking, 60000);
        QList<OrivexReadbackViewModel::State> secondStates;
        connect(second, &OrivexReadbackViewModel::changed, this, [&] {
            if (secondStates.isEmpty() || secondStates.last() != second->state())
                secondStates << second->state();
        });
        second->toggleReadback();
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), OrivexReadbackViewModel::State::idle, 30000);
        QVERIFY(!first->showShadowEffect());
        QTRY_VERIFY_WITH_TIMEOUT(secondStates.contains(OrivexReadbackViewModel::State::speaking), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), OrivexReadbackViewModel::State::idle, 60000);
        QCOMPARE(first->state(), OrivexReadbackViewModel::State::idle);
    }
};

QTEST_MAIN(TestReadback)
#include "tst_readback.moc"
