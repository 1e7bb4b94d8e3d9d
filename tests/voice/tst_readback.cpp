#include "voice/OrivexReadback.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {
class ScriptedHandler : public OrivexReadbackHandler {
public:
    QStringList calls;
    OrivexReadbackStatePublisherPtr last;
    OrivexReadbackStatePublisherPtr startSpeaking(const QString& message, const QString& messageId) override {
        calls << u"start:"_s + messageId + u":"_s + message;
        last = std::make_shared<OrivexReadbackStatePublisher>();
        return last;
    }
    void stopSpeaking(const QString& messageId) override { calls << u"stop:"_s + messageId; }
    void pauseSpeaking(const QString& messageId) override { calls << u"pause:"_s + messageId; }
    void resumeSpeaking(const QString& messageId) override { calls << u"resume:"_s + messageId; }
};
} // namespace

class TestReadback : public QObject {
    Q_OBJECT
private Q_SLOTS:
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

    // Read-back through a real engine: flite speaks and finishes.
    void textToSpeechEngineSpeaks() {
        if (!QTextToSpeech::availableEngines().contains(u"flite"_s))
            QSKIP("the flite text-to-speech plugin is not installed");
        auto handler = std::make_shared<TextToSpeechReadbackHandler>(u"flite"_s);
        if (handler->speech()->state() == QTextToSpeech::Error)
            QSKIP("the speech engine has no audio output here");
        OrivexReadbackContainerViewModel container(handler);
        OrivexReadbackViewModel* model = container.readbackViewModel(u"m"_s);
        model->appendText(u"Hi."_s, true);
        QList<OrivexReadbackViewModel::State> states;
        connect(model, &OrivexReadbackViewModel::changed, this, [&] {
            if (states.isEmpty() || states.last() != model->state())
                states << model->state();
        });
        model->toggleReadback();
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(OrivexReadbackViewModel::State::speaking) ||
                                     handler->speech()->state() == QTextToSpeech::Error,
                                 10000);
        if (handler->speech()->state() == QTextToSpeech::Error)
            QSKIP("the speech engine could not open an audio output");
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), OrivexReadbackViewModel::State::idle, 20000);
    }
};

QTEST_MAIN(TestReadback)
#include "tst_readback.moc"
