// The demo as a host of the kit: its navigation opens web, mail and phone
// links with the desktop (and nothing else), the chat's links and copy
// button reach its hooks, and every agent of its switcher answers from the
// recordings, also after switching back.

#include "host/DemoHooks.h"
#include "host/DemoServices.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "client/OrivexClient.h"
#include "client/OrivexConversation.h"
#include "container/ConversationUIContainerViewModel.h"
#include "core/OrivexDebugSettingsModel.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"
#include "ui/OrivexViewFactories.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Orivex;
using namespace OrivexDemo;
using namespace Qt::StringLiterals;

namespace {

// The chat row of the newest finished agent answer whose text starts with
// `start`; null while there is none.
ConversationUIMessageViewModel* answerStartingWith(ConversationUIContainerViewModel* viewModel,
                                                   const QString& start) {
    MessageListModel* rows = viewModel->displayMessages();
    for (int i = rows->count() - 1; i >= 0; --i) {
        ConversationUIMessageViewModel* row = rows->viewModelAt(i);
        if (!row || !row->message() || row->message()->isUserMessage)
            continue;
        if (row->message()->state.kind == OrivexMessageState::Kind::Finished &&
            row->message()->message.value_or(QString()).startsWith(start))
            return row;
    }
    return nullptr;
}

} // namespace

class TestDemoHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SimulatedOrivexService::setDefaultPauseScale(0); }

    void navigationOpensWebMailAndPhoneLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://example.com/dashboards/pipeline"_s << true;
        QTest::newRow("http") << u"http://example.com"_s << true;
        QTest::newRow("mailto") << u"mailto:ada@example.com"_s << true;
        QTest::newRow("tel") << u"tel:+15551234"_s << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom app") << u"myapp://open"_s << false;
    }

    void navigationOpensWebMailAndPhoneLinks() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QList<QUrl> desktop;
        DemoNavigation navigation([&desktop](const QUrl& url) {
            desktop.append(url);
            return true;
        });
        navigation.go(std::make_shared<Kestrin::Link>(QUrl(link)));
        QCOMPARE(desktop, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }

    // The demo's chat window as the demo builds it: a link in an answer goes
    // to the demo's navigation, the copy button copies the answer to the
    // clipboard, and each agent of the switcher answers from the recording
    // that fits the question, the first one again after switching back.
    void chatUsesTheDemosHooksAndEveryAgentAnswers() {
        QList<QUrl> desktop;
        auto provider = std::make_shared<DemoServiceProvider>();
        provider->setAgents(demoAgents());
        auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(
            QMap<QString, QString>{{u"Authorization"_s, u"Bearer demo-token"_s}});
        OrivexConfiguration configuration =
            demoConfiguration(demoMode(false, u"http://127.0.0.1:9"_s), credentials);
        installHostHooks(configuration, [&desktop](const QUrl& url) {
            desktop.append(url);
            return true;
        });
        OrivexClient::Options options;
        options.serviceProvider = provider;
        auto client = std::make_unique<OrivexClient>(credentials, OrivexMode::fullConfig(configuration),
                                                     nullptr, nullptr, options);
        const QSharedPointer<AgentConversation> started =
            client->startOrivexConversationForESDeveloperName(u"Orivex_Demo_Service"_s, std::nullopt);

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        registerOrivexViews();
        QQuickWindow window;
        window.resize(420, 780);
        OrivexChatView chat =
            client->createOrivexChatView(*started, engine, std::make_shared<DemoUIDelegate>(true), true);
        QVERIFY(chat.item && chat.viewModel);
        chat.item->setParentItem(window.contentItem());
        chat.item->setSize(window.size());
        window.show();
        ConversationUIContainerViewModel* viewModel = chat.viewModel;
        const auto activeWith = [&](const QString& agentId) {
            const auto session = viewModel->currentSession();
            return session && viewModel->agentSelection()->selectedAgentId() == agentId &&
                   session->conversationState() == OrivexConversationState::Active;
        };
        const auto ask = [&](const QString& question, const QString& answerStart) {
            viewModel->submitUtterance(question);
            return QTest::qWaitFor([&] { return answerStartingWith(viewModel, answerStart) != nullptr; },
                                   30000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(viewModel->currentSession() &&
                                     viewModel->currentSession()->conversationState() ==
                                         OrivexConversationState::Active,
                                 20000);
        // A service agent's conversation has no agent id of its own; the
        // switcher shows it as the default agent.
        const OrivexConversationPtr firstSession = viewModel->currentSession();
        const QString firstAgent = viewModel->agentSelection()->selectedAgentId();
        QCOMPARE(firstAgent, u"orivex-agent"_s);

        QVERIFY(ask(u"Summarize my pipeline for this quarter."_s, u"## Quarterly pipeline"_s));
        ConversationUIMessageViewModel* summary = answerStartingWith(viewModel, u"## Quarterly pipeline"_s);
        const QString summaryText = summary->message()->message.value_or(QString());
        const QRegularExpressionMatch link =
            QRegularExpression(u"\\((https://[^)\\s]+)\\)"_s).match(summaryText);
        QVERIFY2(link.hasMatch(), qPrintable(summaryText));
        QVERIFY(summary->openLink(link.captured(1)));
        QCOMPARE(desktop, QList<QUrl>{QUrl(link.captured(1))});
        QVERIFY(!summary->openLink(u"javascript:alert(1)"_s));
        QCOMPARE(desktop.size(), 1);

        QTRY_VERIFY(summary->presentation()->showsCopyButton());
        QGuiApplication::clipboard()->setText(u"before"_s);
        summary->copyResponse();
        QCOMPARE(QGuiApplication::clipboard()->text(), summaryText);

        // Another agent answers from the recordings too, and so does the
        // first one after switching back.
        viewModel->sessionBinding()->switchAgentTo(u"sales-coach"_s);
        QTRY_VERIFY_WITH_TIMEOUT(activeWith(u"sales-coach"_s), 20000);
        QVERIFY(ask(u"Please draft an agenda for it."_s, u"Here is a draft agenda"_s));
        QVERIFY(viewModel->currentSession() != firstSession);
        viewModel->sessionBinding()->switchAgentTo(firstAgent);
        QTRY_VERIFY_WITH_TIMEOUT(activeWith(firstAgent), 20000);
        // Back in the first conversation, not in the one switched to.
        QCOMPARE(viewModel->currentSession(), firstSession);
        QVERIFY(ask(u"Which accounts in Seattle do I own?"_s, u"Here are the accounts"_s));

        delete chat.item.data();
    }
};

QTEST_MAIN(TestDemoHost)
#include "tst_demohost.moc"
