// A host logger configured on the client receives the lines of every
// subsystem the chat screen drives, at the level and in the category of the
// subsystem that wrote them, and nothing of them goes around it.

#include "client/ClientTestKit.h"
#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"
#include "components/LinkModel.h"
#include "forms/ChatMessageFormData.h"
#include "forms/OrivexFormsFactory.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "ui/OrivexViewFactories.h"
#include "voice/SpeechRecognizer.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

// Each data row names a driver, an action that makes one subsystem write a line, together with the
// text, level and category expected of it. The fixture gives a client a memory logger and opens a
// chat view on it; the test waits for the chat to settle, empties the logger, runs the driver and
// then searches the logger's lines. Meanwhile QtLines stands in for Qt's message handler and
// counts lines in the kit's categories that arrive there instead. Some drivers work through the
// chat, others build a single object and hand it the same logger.
Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_FormsPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ComponentsPlugin)

using namespace ClientTestKit;
using namespace Orivex;

namespace {

// Fails every dictation start as a machine without a microphone does.
class DeviceLessTranscriber : public OrivexSpeechTranscriber {
public:
    // The completion is called before this returns, so a caller sees the failure at once; the
    // dictation driver relies on that when it checks for the alert straight after starting.
    void startTranscribing(Completion completion) override {
        completion(
            std::make_exception_ptr(SpeechRecognizerError(SpeechRecognizerError::Case::micUnavailable)));
    }
    void stopTranscribing() override {}
    // The delegate is held weakly, so the pointer is null once its owner has gone, and it is valid
    // just as long as someone else keeps the delegate alive.
    OrivexSpeechTranscriberDelegate* delegate() const override { return m_delegate.lock().get(); }
    void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }

private:
    std::weak_ptr<OrivexSpeechTranscriberDelegate> m_delegate;
};

// Counts what reaches Qt's message handler from the kit's categories while
// it is installed.
class QtLines {
public:
    QtLines() {
        // The count is static, so each new object starts it again from zero; two objects alive at
        // once would share it.
        s_count = 0;
        m_previous = qInstallMessageHandler(&QtLines::handle);
    }
    // Puts back the handler that was there before, which has to happen even when a check leaves
    // the test early.
    ~QtLines() { qInstallMessageHandler(m_previous); }
    static int count() { return s_count; }

private:
    // Qt takes a plain function pointer as handler, so this is a static function and its count a
    // static member. Messages are not passed on to the previous handler, so Qt's output is silent
    // while a QtLines exists.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString&) {
        // The category can be null, so it is tested first. A line in "orivex.forms" is counted,
        // one in "qml" is not.
        if (context.category && QByteArray(context.category).startsWith("orivex"))
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

struct Fixture {
    // Shared between the client's configuration and the test, which reads the lines back from it.
    // Some drivers also pass it to objects they build themselves.
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();
    std::unique_ptr<OrivexClient> client;
    QSharedPointer<OrivexConversation> conversation;
    QQmlEngine engine;
    OrivexChatView chat;

    Fixture() {
        OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
        // Replaces the speech recogniser before the configuration goes to the client, so dictation
        // fails the same way on machines with and without a microphone.
        configuration.speechRecognizer = std::make_shared<DeviceLessTranscriber>();
        OrivexClient::Options options;
        options.serviceProvider = std::make_shared<InProcessServiceProvider>();
        options.typeMapperFactory = echoMapperFactory();
        client = std::make_unique<OrivexClient>(credentials(), OrivexMode::fullConfig(configuration), nullptr,
                                                nullptr, std::move(options));
        conversation = qSharedPointerDynamicCast<OrivexConversation>(client->startOrivexConversation());
        // Needed before the chat view is created and also for runQml(), whose sources import the
        // kit's modules on this same engine.
        engine.addImportPath(u"qrc:/"_s);
        chat = createOrivexChatView(*client, *conversation, engine);
    }
    // Deletes the item while the engine and client, which are destroyed after this body, still
    // exist.
    ~Fixture() { delete chat.item.data(); }

    // Runs QML that uses the kit's modules on the chat's engine.
    bool runQml(const QByteArray& source) {
        // The object is destroyed again before this returns, so whatever a source is meant to
        // trigger has to happen during creation, in a property's initial value or in
        // Component.onCompleted. The result tells whether the object was created, not whether a
        // line was logged.
        QQmlComponent component(&engine);
        component.setData(source, QUrl(u"qrc:/hostlogger/Driver.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        // The error is written straight to stderr because QtLines is installed while the drivers
        // run and would swallow a qWarning.
        if (!object)
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return object != nullptr;
    }
};

} // namespace

class TestHostLogger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySubsystemsLineReachesTheHost_data();
    void everySubsystemsLineReachesTheHost();
};

void TestHostLogger::everySubsystemsLineReachesTheHost_data() {
    QTest::addColumn<QString>("driver");
    // A part of the message, not all of it: lines are matched with contains().
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("category");
    // Levels travel as int, matching the column's type, and are compared as int at the end.
    const int error = int(Kestrin::LogLevel::error);
    const int warning = int(Kestrin::LogLevel::warning);
    QTest::newRow("form builder, from QML")
        << u"form from QML"_s << u"Unable to create form: missing form data"_s << error << u"orivex.forms"_s;
    QTest::newRow("form builder, unreadable form")
        << u"unreadable form"_s << u"Unable to create form: "_s << error << u"orivex.forms"_s;
    QTest::newRow("form sheet") << u"form sheet"_s << u"Unable to create form: missing form data"_s << error
                                << u"orivex.forms"_s;
    QTest::newRow("component link") << u"card link"_s << u"Link not opened, scheme not allowed: javascript"_s
                                    << warning << u"orivex.components"_s;
    QTest::newRow("component view") << u"component view"_s
                                    << u"Unable to create the view of marvane/richText"_s << error
                                    << u"orivex.components"_s;
    QTest::newRow("message link") << u"message link"_s << u"Ignoring a link with an unsupported scheme"_s
                                  << warning << u"orivex.messages"_s;
    QTest::newRow("theme button") << u"button action throws"_s << u"Action button: Error: refused"_s
                                  << warning << u"orivex.theme"_s;
    QTest::newRow("dictation") << u"dictation"_s << u"Dictation did not start"_s << error
                               << u"orivex.container"_s;
}

void TestHostLogger::everySubsystemsLineReachesTheHost() {
    QFETCH(QString, driver);
    QFETCH(QString, fragment);
    QFETCH(int, level);
    QFETCH(QString, category);
    Fixture f;
    QVERIFY(f.chat.item);
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    // Opening the chat may log lines of its own. Clearing after the conversation is active, and
    // creating QtLines after that, limits both to what the driver causes.
    f.logger->clear();
    QtLines qtLines;

    if (driver == u"form from QML") {
        QVERIFY(f.runQml("import QtQml\nimport Orivex.Forms\n"
                         "QtObject { property var model: OrivexFormsFactory.formViewModel({}) }"));
    } else if (driver == u"unreadable form") {
        QVERIFY(f.runQml("import QtQml\nimport Orivex.Forms\n"
                         "QtObject { property var model: OrivexFormsFactory.formViewModel("
                         "{ form: { type: 'preChat', fields: 7 }, formId: 'f-1' }) }"));
    } else if (driver == u"form sheet") {
        // A default form data object holds no form, so no sheet content comes back and the same
        // message appears as for the empty object passed from QML.
        ChatMessageFormData formData;
        QVERIFY(!OrivexFormsFactory::formSheetContent(f.engine, {}, &formData));
    } else if (driver == u"card link") {
        // The link model itself is created even with this address; the scheme is checked when the
        // link is opened.
        std::unique_ptr<LinkModel> link(
            LinkModel::fromProperties({{u"title"_s, u"T"_s}, {u"url"_s, u"javascript:alert(1)"_s}}));
        QVERIFY(link);
        // This provider is built here and not taken from the chat, so the logger has to be given
        // to it as the last member.
        ComponentViewProvider provider(OrivexViewProvider{{}, {}, {}, {}, {}, {}, nullptr, f.logger});
        QVERIFY(!link->open(&provider));
    } else if (driver == u"component view") {
        ComponentViewProvider provider(OrivexViewProvider{{}, {}, {}, {}, {}, {}, nullptr, f.logger});
        // Points a known definition at a QML file that does not exist, so creating its view has to
        // fail.
        provider.setBuiltinView(u"marvane/richText"_s, QUrl(u"qrc:/nowhere/Missing.qml"_s));
        // Gives the QML source below a name for the provider, so it has to be set before runQml().
        f.engine.rootContext()->setContextProperty(u"hostProvider"_s, &provider);
        QVERIFY(f.runQml(
            "import QtQuick\nimport Orivex.Components\n"
            "ComponentView { viewProvider: hostProvider;"
            " component: ({ id: 'c1', definition: 'marvane/richText', properties: { value: 'x' } }) }"));
        // The provider lives on this branch's stack, so the engine's context must drop the pointer
        // before the branch ends.
        f.engine.rootContext()->setContextProperty(u"hostProvider"_s, nullptr);
    } else if (driver == u"button action throws") {
        // No window or mouse is involved: once complete, the source looks through the button's
        // children for the mouse area and emits its clicked signal by hand. The action then
        // throws, and the text of new Error('refused') is "Error: refused", which gives the
        // expected "Action button: Error: refused".
        QVERIFY(f.runQml("import QtQuick\nimport Orivex.Theme\n"
                         "OrivexButton { id: button; title: 'Go'; viewModel: OrivexActionButtonState {}"
                         " action: function() { throw new Error('refused') }\n"
                         " Component.onCompleted: { for (let i = 0; i < button.children.length; ++i)"
                         " if (button.children[i].objectName === 'actionButtonMouseArea')"
                         " button.children[i].clicked(null) } }"));
    } else if (driver == u"message link") {
        // The row is built outside the chat's list, so it gets the session and the logger through
        // its own environment.
        MessageRowEnvironment environment;
        environment.session = f.conversation;
        environment.logger = f.logger;
        ConversationMessage content;
        content.message = u"See [this](javascript:alert(1))"_s;
        ConversationUIMessageViewModel row(content, environment, ConversationUIMessageViewModel::Flags{});
        // Opening is asked for directly, without a click on the rendered text; false means the
        // link was refused.
        QVERIFY(!row.openLink(u"javascript:alert(1)"_s));
    } else if (driver == u"dictation") {
        f.chat.viewModel->dictation()->startTranscription({});
        QVERIFY(f.chat.viewModel->dictation()->isAlertPresenting());
    } else {
        // A data row whose driver matches no branch fails here with a clear reason, before the
        // search for its line.
        QFAIL("unknown driver");
    }

    // Lines without the fragment are ignored, so a driver may log other things as well. When
    // several lines match, each one must have the expected level and category.
    QList<Kestrin::MemoryLogger::Line> found;
    for (const auto& line : f.logger->lines()) {
        if (line.message.contains(fragment))
            found.append(line);
    }
    // Without this check a missing line would pass, because the loop below does nothing on an
    // empty list.
    QVERIFY2(!found.isEmpty(), qPrintable(u"no line with \"%1\" reached the host logger"_s.arg(fragment)));
    for (const auto& line : found) {
        QCOMPARE(int(line.level), level);
        QCOMPARE(line.category, category);
    }
    // With a host logger nothing of the kit goes to Qt's handler on its own.
    QCOMPARE(QtLines::count(), 0);
}

QTEST_MAIN(TestHostLogger)
#include "tst_hostlogger.moc"
