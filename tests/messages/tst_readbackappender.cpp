// The rows' read-back: each row writes its text into the read-back view model
// of its message key, through the chat view's read-back container, and the
// host's handler speaks what was collected.

#include "messages/ConversationUIMessageViewModel.h"
#include "messages/ReadbackAppender.h"
#include "support/ScriptedReadbackHandler.h"
#include "voice/OrivexReadback.h"

#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

using ScriptedHandler = TestSupport::ScriptedReadbackHandler;

// Builds a finished, non-welcome response by default. The tests steer a row through properties:
// "originEventId" picks the read-back model, and "isPartialMessage" set to true keeps that model
// open.
ConversationMessage response(const QString& text, QVariantMap properties = {}) {
    ConversationMessage content;
    content.message = text;
    content.isResponse = true;
    content.isWelcome = false;
    content.properties = std::move(properties);
    return content;
}

// Member order matters: the container is built from the handler, and the environment's factory
// holds a raw pointer to the container. Destruction runs in reverse, so the environment is
// destroyed before the container. Tests declare their rows after the fixture, so the rows go first
// of all.
struct Fixture {
    std::shared_ptr<ScriptedHandler> handler = std::make_shared<ScriptedHandler>();
    std::unique_ptr<OrivexReadbackContainerViewModel> container =
        std::make_unique<OrivexReadbackContainerViewModel>(handler);
    MessageRowEnvironment environment;
    Fixture() {
        // The factory gets a plain pointer and the fixture keeps ownership, which lets a test
        // destroy the container while the factory is still in use.
        environment.readbackTextAppenderFactory =
            std::make_shared<OrivexReadbackAppenderFactory>(container.get());
    }
    std::unique_ptr<ConversationUIMessageViewModel> row(const ConversationMessage& content) {
        return std::make_unique<ConversationUIMessageViewModel>(content, environment,
                                                                ConversationUIMessageViewModel::Flags{});
    }
    // Gives null both when the row has no appender and when the appender is of another type, since
    // qobject_cast passes null through. The returned model is borrowed and must not be used after
    // the container is reset.
    OrivexReadbackViewModel* model(ConversationUIMessageViewModel& row) {
        auto* appender = qobject_cast<OrivexReadbackTextAppender*>(row.formData()->readbackTextAppender());
        return appender ? appender->readbackViewModel() : nullptr;
    }
};

} // namespace

// QtTest runs each private slot as a test of its own. Every slot builds a fresh Fixture, so models
// and recorded calls don't carry over between them. Q_OBJECT in a .cpp file needs the .moc include
// at the end.
class TestReadbackAppender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completeRowIsSpokenByTheHostHandler();
    void partialRowCompletesWithItsFinalText();
    void rowsOfOneEventShareTheirModel();
    void rowsWithoutEventOrWelcome();
    void componentViewsAppendThroughTheRow();
    void containerGoneLeavesTheRowWithoutReadback();
};

void TestReadbackAppender::completeRowIsSpokenByTheHostHandler() {
    Fixture f;
    const auto row = f.row(response(u"Your order shipped."_s, {{u"originEventId"_s, u"e1"_s}}));
    OrivexReadbackViewModel* model = f.model(*row);
    QVERIFY(model);
    // Asking the container for the same key must find the row's model, not create a second one.
    QCOMPARE(model, f.container->readbackViewModel(u"e1"_s));
    QCOMPARE(model->text(), u"Your order shipped."_s);
    // Completion lands on the next turn of the event loop.
    QTRY_VERIFY(model->isReadbackActive());
    QVERIFY(!model->isPartial());

    model->toggleReadback();
    // Starting from idle still records a stop first, with nothing after its colon, and then the
    // start with key and text.
    QCOMPARE(f.handler->calls, (QStringList{u"stop:"_s, u"start:e1:Your order shipped."_s}));
    f.handler->last->publish(OrivexReadbackHandlerState::Speaking);
    QTRY_COMPARE(model->state(), OrivexReadbackViewModel::State::speaking);
    QVERIFY(model->showPauseIcon());
}

void TestReadbackAppender::partialRowCompletesWithItsFinalText() {
    Fixture f;
    const auto row =
        f.row(response(u"Looking"_s, {{u"originEventId"_s, u"e2"_s}, {u"isPartialMessage"_s, true}}));
    OrivexReadbackViewModel* model = f.model(*row);
    QVERIFY(model);
    QCOMPARE(model->text(), u"Looking"_s);
    // Nothing else completes it: after a full turn of the loop it is open.
    QCoreApplication::processEvents();
    QVERIFY(model->isPartial());
    QVERIFY(!model->isReadbackActive());

    // The update carries the whole text, which replaces "Looking" instead of being added to it.
    // Leaving out "isPartialMessage" is what lets the model complete. The key is still e2, so the
    // earlier model pointer stays the right one.
    row->update(response(u"Looking it up: found it."_s, {{u"originEventId"_s, u"e2"_s}}), std::nullopt, {});
    QCOMPARE(f.model(*row), model);
    QCOMPARE(model->text(), u"Looking it up: found it."_s);
    QTRY_VERIFY(!model->isPartial());
    QVERIFY(model->isReadbackActive());
}

void TestReadbackAppender::rowsOfOneEventShareTheirModel() {
    Fixture f;
    const auto first = f.row(response(u"first"_s, {{u"originEventId"_s, u"e3"_s}}));
    const auto second = f.row(response(u"second"_s, {{u"originEventId"_s, u"e3"_s}}));
    QCOMPARE(f.model(*first), f.model(*second));
    QCOMPARE(first->formData()->readbackTextAppender(), second->formData()->readbackTextAppender());
    // The later row overwrites the shared text: the result is "second", not "firstsecond".
    QCOMPARE(f.model(*second)->text(), u"second"_s);
}

void TestReadbackAppender::rowsWithoutEventOrWelcome() {
    Fixture f;
    // No "originEventId" (or one that is no text): the empty key, a model
    // without a speech engine, so read-back is never offered.
    const auto none = f.row(response(u"anonymous"_s));
    // The integer 7 is not turned into the key "7"; this row lands on the same model as the row
    // with no key.
    const auto number = f.row(response(u"numbered"_s, {{u"originEventId"_s, 7}}));
    OrivexReadbackViewModel* model = f.model(*none);
    QVERIFY(model);
    QCOMPARE(model, f.model(*number));
    QCOMPARE(model->messageId(), QString());
    QTRY_VERIFY(!model->isPartial());
    QVERIFY(!model->isReadbackActive());
    model->toggleReadback();
    // The toggle gets as far as the stop, but no start follows, even though the model has text and
    // is complete.
    QCOMPARE(f.handler->calls, QStringList{u"stop:"_s});

    // Every welcome row reads into a model of its own.
    ConversationMessage welcome = response(u"Hello"_s);
    // A welcome row needs no "originEventId": it gets a non-empty id of its own, so unlike the
    // rows above it does become active.
    welcome.isWelcome = true;
    const auto w1 = f.row(welcome);
    const auto w2 = f.row(welcome);
    QVERIFY(f.model(*w1) != f.model(*w2));
    QVERIFY(!f.model(*w1)->messageId().isEmpty());
    QTRY_VERIFY(f.model(*w2)->isReadbackActive());
}

void TestReadbackAppender::componentViewsAppendThroughTheRow() {
    Fixture f;
    // The row starts with empty text, so everything in the model comes from the calls below, and
    // the partial flag keeps it open until they finish.
    const auto row =
        f.row(response(QString(), {{u"originEventId"_s, u"e4"_s}, {u"isPartialMessage"_s, true}}));
    QObject* appender = row->formData()->readbackTextAppender();
    QVERIFY(appender);
    OrivexReadbackViewModel* model = f.model(*row);
    // The component views call these by name, as QML does.
    QVERIFY(
        QMetaObject::invokeMethod(appender, "appendText", Q_ARG(QString, u"Intro. "_s), Q_ARG(bool, false)));
    // Sending the same piece again must not double it: the text checked below holds "Intro. "
    // once. invokeMethod returns false when no invokable method matches the name and argument
    // types, hence the check around each call.
    QVERIFY(
        QMetaObject::invokeMethod(appender, "appendText", Q_ARG(QString, u"Intro. "_s), Q_ARG(bool, true)));
    QCoreApplication::processEvents();
    QVERIFY(model->isPartial()); // a repeated piece ignores its completion flag
    // The pieces arrive as 2, 1, 3 but are read in index order, counted from 1, after the plain
    // text: B, A, C becomes "Intro. ABC". Once all three are in, the model completes without a
    // separate flag.
    for (const auto& [text, index] : QList<std::pair<QString, int>>{{u"B"_s, 2}, {u"A"_s, 1}, {u"C"_s, 3}})
        QVERIFY(QMetaObject::invokeMethod(appender, "appendRecordText", Q_ARG(QString, text),
                                          Q_ARG(int, index), Q_ARG(int, 3)));
    QCOMPARE(model->text(), u"Intro. ABC"_s);
    QTRY_VERIFY(!model->isPartial());
    QVERIFY(model->isReadbackActive());
}

void TestReadbackAppender::containerGoneLeavesTheRowWithoutReadback() {
    Fixture f;
    const auto before = f.row(response(u"kept"_s, {{u"originEventId"_s, u"e5"_s}}));
    QVERIFY(before->formData()->readbackTextAppender());
    f.container.reset();
    // The models went with the container; the row's form data lets go.
    QCOMPARE(before->formData()->readbackTextAppender(), nullptr);
    // The same factory now serves a row after its container is gone: it must yield no appender,
    // while the row itself is still built and keeps its text.
    const auto after = f.row(response(u"later"_s, {{u"originEventId"_s, u"e5"_s}}));
    QCOMPARE(after->formData()->readbackTextAppender(), nullptr);
    QCOMPARE(after->content()->textValue(), u"later"_s);
}

// Runs on a QCoreApplication, which gives the QTRY checks and processEvents an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestReadbackAppender)
#include "tst_readbackappender.moc"
