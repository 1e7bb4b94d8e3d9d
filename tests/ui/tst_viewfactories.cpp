// The client's view factories: the chat view around a registered
// conversation, the card sharing its view model, the response-card manager
// with a view model of its own, and the failures for conversations the
// client does not hold and for views whose modules are not linked.

#include "client/ClientTestKit.h"
#include "container/OrivexResponseCardManager.h"
#include "ui/OrivexViewFactories.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)

using namespace ClientTestKit;
using namespace Orivex;

class TestViewFactories : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chatViewOwnsItsViewModel();
    void closeButtonReachesTheHost();
    void unknownConversationsAreRefused();
    void cardSharesTheChatsViewModel();
    void responseCardManagerHasItsOwnViewModel();
    void launcherFollowsTheChatAndOpensIt();
    void viewsOfMissingModulesAreDisabled();
};

namespace {

struct Fixture {
    ClientHarness h;
    QQmlEngine engine;
    std::shared_ptr<OrivexConversation> conversation = h.start();
    Fixture() { engine.addImportPath(u"qrc:/"_s); }
};

} // namespace

void TestViewFactories::chatViewOwnsItsViewModel() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine, nullptr, false);
    QVERIFY(chat.item);
    QVERIFY(chat.viewModel);
    QCOMPARE(chat.viewModel->parent(), chat.item.data());
    QCOMPARE(chat.viewModel->currentSession(), f.conversation);
    QVERIFY(!chat.viewModel->showTopBar());
    QCOMPARE(chat.item->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QTRY_COMPARE(chat.viewModel->containerState(), ContainerState::Starting);
    // The view tells the view model it is on screen.
    QVERIFY(chat.viewModel->containerOpen());
    delete chat.item.data();
    QVERIFY(!chat.viewModel);
}

void TestViewFactories::closeButtonReachesTheHost() {
    Fixture f;
    int closed = 0;
    OrivexChatView chat =
        createOrivexChatView(*f.h.client, *f.conversation, f.engine, nullptr, true, [&closed] { ++closed; });
    QVERIFY(QMetaObject::invokeMethod(chat.item, "closeRequested"));
    QCOMPARE(closed, 1);
    delete chat.item.data();
}

void TestViewFactories::unknownConversationsAreRefused() {
    Fixture f;
    ClientHarness other;
    auto foreign = other.start();
    try {
        createOrivexChatView(*f.h.client, *foreign, f.engine);
        QFAIL("a conversation of another client was accepted");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::invalidConversation);
    }
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createResponseCardManager(*f.h.client, *foreign));
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createOrivexVoiceView(*f.h.client, *foreign, f.engine));
}

void TestViewFactories::cardSharesTheChatsViewModel() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    int launched = 0;
    QQuickItem* card = createOrivexCard(chat, f.engine, [&launched] { ++launched; });
    QVERIFY(card);
    QCOMPARE(card->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QVERIFY(QMetaObject::invokeMethod(card, "launchChatView"));
    QCOMPARE(launched, 1);
    delete card;
    delete chat.item.data();
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createOrivexCard(OrivexChatView{}, f.engine));
}

void TestViewFactories::responseCardManagerHasItsOwnViewModel() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::active));
    auto manager = createResponseCardManager(*f.h.client, *f.conversation);
    QVERIFY(manager->viewModel());
    QVERIFY(!manager->viewModel()->showTopBar());
    QVERIFY(!manager->viewModel()->delegate());
    QCOMPARE(manager->viewModel()->currentSession(), f.conversation);
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Forty-two"_s));
    OrivexResponseCard* card =
        awaitTask(manager->sendQueryAndCreateCard(u"The answer?"_s, CardDisplayMode::Fixed));
    QVERIFY(card);
    QTRY_VERIFY(!card->isLoading());
    QTRY_COMPARE(card->responseText(), u"Forty-two"_s);
    QCOMPARE(f.h.service()->utterances().constLast().utterance, u"The answer?"_s);
}

void TestViewFactories::launcherFollowsTheChatAndOpensIt() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    int launched = 0;
    QQuickItem* launcher = createOrivexLauncher(chat, f.engine, [&launched] { ++launched; });
    QVERIFY(launcher);
    QCOMPARE(launcher->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QVERIFY(QMetaObject::invokeMethod(launcher, "launchChatView"));
    QCOMPARE(launched, 1);
    auto* bar = launcher->findChild<QQuickItem*>();
    QVERIFY(bar);
    chat.viewModel->setResponseState(OrivexResponseState::loading(u"Thinking"_s));
    QCOMPARE(bar->property("face").toInt(), int(OrivexContainer::ResponseKind::Loading));
    QCOMPARE(bar->property("responseText").toString(), u"Thinking"_s);
    delete launcher;
    delete chat.item.data();
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createOrivexLauncher(OrivexChatView{}, f.engine));
}

void TestViewFactories::viewsOfMissingModulesAreDisabled() {
    Fixture f;
    try {
        createOrivexVoiceView(*f.h.client, *f.conversation, f.engine);
        QFAIL("a voice view was made without its module");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::featureDisabled);
    }
}

QTEST_MAIN(TestViewFactories)
#include "tst_viewfactories.moc"
