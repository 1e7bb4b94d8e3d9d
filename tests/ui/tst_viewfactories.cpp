// The client's view factories: the chat view around a registered
// conversation, the card sharing its view model, the response-card manager
// with a view model of its own, and the failures for conversations the
// client does not hold and for views whose modules are not linked.

#include "client/ClientTestKit.h"
#include "components/ComponentViewProvider.h"
#include "components/OrivexViewProviding.h"
#include "container/OrivexOnboardingViewModel.h"
#include "container/OrivexResponseCardManager.h"
#include "core/OriVexLocalization.h"
#include "forms/ChatMessageFormData.h"
#include "forms/OrivexFormsFactory.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageTransformer.h"
#include "messages/ReadbackAppender.h"
#include "support/QuickItems.h"
#include "theme/OrivexQmlTheme.h"
#include "ui/OrivexViewFactories.h"
#include "voice/OrivexVoiceViewModel.h"
#include "voice/SpeechRecognizer.h"

#include "agentservice/EventCoding.h"

#include <QFile>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs the client's view factories against an in-process service and checks the items, view models
// and errors they give back. Most tests take a client, a QML engine and a started conversation
// from a fixture or build them by hand, make a chat view, and then drive it through properties,
// invoked signals or real mouse and key events. What a user does travels from the QML item through
// the chat's view model to the service, where the test reads the recorded utterances and replies;
// queued answers and replayed events travel back the same way. Both directions need the event
// loop, hence the many QTRY waits. The view factory registry, the theme and the onboarding storage
// file are shared by the whole process, so a test that changes one puts it back before it ends.
Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_InputPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_VoicePlugin)

using namespace ClientTestKit;
using namespace Orivex;
using TestSupport::findItem;

// Qt Test runs these slots in the order they are declared. A slot ending in _data is no test of
// its own: it fills the table for the slot of the same name, which then runs once per row.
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
    void voiceIsRefusedBeforeTheConversationIsLookedUp_data();
    void voiceIsRefusedBeforeTheConversationIsLookedUp();
    void voiceViewShowsTheConversation();
    void clientMembersReachTheInstalledFactories();
    void clientMembersWithoutAViewLayerAreDisabled();
    void kitInputBarSendsThroughTheChat();
    void chatWithoutWelcomeAcceptsTheFirstMessage();
    void dictationUsesTheHostsTranscriberElseTheKits();
    void submittedPreChatFormOpensFromTheOptions();
    void rowsGetTheHostsViewProviderAndReadback();
    void attachedPdfIsSentWithTheUtterance();
    void refusedDictationShowsTheAlert_data();
    void refusedDictationShowsTheAlert();
    void onboardingComesFirstWhenDue_data();
    void onboardingComesFirstWhenDue();
    void cardKeepsItsLightColoursInTheDark();
    void activeFormSheetShowsTheFormContent();
    void formSheetContentBelongsToTheFormData();
    void formLinkOpensItsFormAndSendsTheAnswer();
    void preChatFormOpensAtOnceAndMovesToTheOptions();
    void sentPreChatFormLeavesTheListWithoutFurtherMessages();
};

namespace {

// Gives a test a client, a QML engine and a started conversation. Members are built from top to
// bottom and destroyed in reverse, so the harness exists before start() is called on it and
// outlives both the engine and the conversation.
struct Fixture {
    ClientHarness h;
    QQmlEngine engine;
    // start() does not wait for the conversation to become active, so tests that send messages
    // first call waitForState() for the Active state.
    QSharedPointer<OrivexConversation> conversation = h.start();
    // The QML modules are linked in as resources, so the engine needs the resource root as an
    // import path before the first view is made with it.
    Fixture() { engine.addImportPath(u"qrc:/"_s); }
};

// A client over `provider` with `configuration` and the echoing type mapper.
std::unique_ptr<OrivexClient> clientWith(const OrivexConfiguration& configuration,
                                         std::shared_ptr<InProcessServiceProvider> provider) {
    // The options carry what replaces the real back end. The provider is taken by value, so a test
    // can keep its own shared pointer to the in-process service and still hand one to the client.
    OrivexClient::Options options;
    options.serviceProvider = std::move(provider);
    options.typeMapperFactory = echoMapperFactory();
    // The third argument is the place of a host view provider, which
    // rowsGetTheHostsViewProviderAndReadback() fills; clients made here go without one.
    return std::make_unique<OrivexClient>(credentials(), OrivexMode::fullConfig(configuration), nullptr,
                                          nullptr, std::move(options));
}

// The chat view of a fixture's conversation, shown in a phone-sized window.
struct ChatOnScreen {
    // Held by reference, so the fixture must be declared before the screen and outlive it: the
    // chat item is built with the fixture's engine, client and conversation.
    Fixture& fixture;
    QQuickWindow window;
    OrivexChatView chat;
    // The window is declared before the chat and so exists first. The constructor only asks for
    // the window to be shown; it may not be exposed yet when this returns, which is why tests call
    // live() or wait for the state they need.
    explicit ChatOnScreen(Fixture& f)
        : fixture(f)
        , chat(createOrivexChatView(*f.h.client, *f.conversation, f.engine)) {
        window.resize(390, 720);
        chat.item->setParentItem(window.contentItem());
        chat.item->setSize({390, 720});
        window.show();
    }
    // The conversation is active, the window on screen and the chat
    // listens to the conversation.
    bool live() {
        // Uses the plain wait functions instead of the QTRY macros, because those return without a
        // value on failure and this function has to return a bool. The three waits run in order,
        // and the first that times out ends the chain with false.
        return waitForState(fixture.conversation, OrivexConversationState::Active) &&
               QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([this] {
                   // The binding subscribes some time after the view is made. An answer sent
                   // before that could pass the chat by, so a subscription count above zero is the
                   // sign that messages will arrive.
                   return chat.viewModel && chat.viewModel->sessionBinding()->subscriptionCount() > 0;
               });
    }
    // Takes the item out of the window and deletes it while the window, a member, is still alive.
    // A test may have deleted the item already, in which case the pointer is null and nothing is
    // left to do but delete null.
    ~ChatOnScreen() {
        if (chat.item)
            chat.item->setParentItem(nullptr);
        delete chat.item.data();
    }
};

} // namespace

// Follows the ownership from start to end: the view model is a QObject child of the item, reports
// open only while the item is visible in a window, and goes when the item is deleted.
void TestViewFactories::chatViewOwnsItsViewModel() {
    Fixture f;
    // The last argument turns the top bar off, which is read back below through showTopBar().
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine, nullptr, false);
    QVERIFY(chat.item);
    QVERIFY(chat.viewModel);
    QCOMPARE(chat.viewModel->parent(), chat.item.data());
    QCOMPARE(chat.viewModel->currentSession(), f.conversation);
    QVERIFY(!chat.viewModel->showTopBar());
    QCOMPARE(chat.item->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QTRY_COMPARE(chat.viewModel->containerState(), ContainerState::Starting);
    // The view tells the view model when it is on screen: shown in a window.
    QVERIFY(!chat.viewModel->containerOpen());
    QQuickWindow window;
    // Setting the parent item to a window's content item is enough to open the container; the
    // window itself is not shown here. Hiding the item then closes it again, without the item
    // leaving the window.
    chat.item->setParentItem(window.contentItem());
    QVERIFY(chat.viewModel->containerOpen());
    chat.item->setVisible(false);
    QVERIFY(!chat.viewModel->containerOpen());
    delete chat.item.data();
    // The guarded pointer reads null once its object is gone, which proves that deleting the item
    // took the view model with it.
    QVERIFY(!chat.viewModel);
}

void TestViewFactories::closeButtonReachesTheHost() {
    Fixture f;
    int closed = 0;
    OrivexChatView chat =
        createOrivexChatView(*f.h.client, *f.conversation, f.engine, nullptr, true, [&closed] { ++closed; });
    // Invoking a signal by name emits it, as the close button's handler would, so the host's
    // closure can be counted without finding and clicking the button.
    QVERIFY(QMetaObject::invokeMethod(chat.item, "closeRequested"));
    QCOMPARE(closed, 1);
    delete chat.item.data();
}

// A conversation is accepted only by the client that started it. The second harness makes a valid
// conversation that the first client does not hold, and the chat, response-card and voice
// factories each have to throw for it.
void TestViewFactories::unknownConversationsAreRefused() {
    Fixture f;
    ClientHarness other;
    auto foreign = other.start();
    try {
        createOrivexChatView(*f.h.client, *foreign, f.engine);
        // Reached only when the factory did not throw. Without this line a factory that accepted
        // the foreign conversation would let the test pass.
        QFAIL("a conversation of another client was accepted");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::invalidConversation);
    }
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createResponseCardManager(*f.h.client, *foreign));
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createOrivexVoiceView(*f.h.client, *foreign, f.engine));
}

// The card has no view model of its own: it takes the one in the chat view it is given, so both
// show the same conversation state. An empty OrivexChatView has nothing to share and is refused
// with an exception.
void TestViewFactories::cardSharesTheChatsViewModel() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    int launched = 0;
    QQuickItem* card = createOrivexCard(chat, f.engine, [&launched] { ++launched; });
    QVERIFY(card);
    QCOMPARE(card->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QVERIFY(QMetaObject::invokeMethod(card, "launchChatView"));
    QCOMPARE(launched, 1);
    // The card goes before the chat item, because deleting the chat item also deletes the view
    // model the card is bound to.
    delete card;
    delete chat.item.data();
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, createOrivexCard(OrivexChatView{}, f.engine));
}

// Follows one card from query to clean-up on a manager that stands without a chat view: its view
// model has no top bar and no delegate, yet is bound to the same conversation.
void TestViewFactories::responseCardManagerHasItsOwnViewModel() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    QSharedPointer<OrivexResponseCardManaging> managing =
        createResponseCardManager(*f.h.client, *f.conversation);
    // The kit's manager stands behind the face the factory returns.
    auto* manager = qobject_cast<OrivexResponseCardManager*>(managing.get());
    QVERIFY(manager);
    QVERIFY(manager->viewModel());
    QVERIFY(!manager->viewModel()->showTopBar());
    QVERIFY(!manager->viewModel()->delegate());
    QCOMPARE(manager->viewModel()->currentSession(), f.conversation);
    // The spy is set up before the query so that the first change is counted. Creating the card
    // makes the count 1 and cleanup() makes it 2, so each step announces itself exactly once.
    QSignalSpy changed(managing.get(), &OrivexResponseCardManaging::cardsChanged);
    // The answer is queued before the query is sent, so the service has it ready when the
    // utterance arrives.
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Forty-two"_s));
    OrivexResponseCard* card =
        awaitTask(managing->sendQueryAndCreateCard(u"The answer?"_s, CardDisplayMode::Fixed));
    QVERIFY(card);
    QCOMPARE(managing->cards(), QList<OrivexResponseCard*>{card});
    QCOMPARE(managing->count(), 1);
    QCOMPARE(changed.size(), 1);
    // The card is handed out before its answer has necessarily arrived, so loading and text are
    // polled instead of compared at once.
    QTRY_VERIFY(!card->isLoading());
    QTRY_COMPARE(card->responseText(), u"Forty-two"_s);
    QCOMPARE(f.h.service()->utterances().constLast().utterance, u"The answer?"_s);
    managing->cleanup();
    QVERIFY(managing->cards().isEmpty());
    QCOMPARE(changed.size(), 2);
}

// The launcher shares the chat's view model like the card does. The test changes the response
// state on the chat's side and reads the result on the launcher's side, which shows that the two
// are bound and not just set up alike.
void TestViewFactories::launcherFollowsTheChatAndOpensIt() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    int launched = 0;
    QQuickItem* launcher = createOrivexLauncher(chat, f.engine, [&launched] { ++launched; });
    QVERIFY(launcher);
    QCOMPARE(launcher->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QVERIFY(QMetaObject::invokeMethod(launcher, "launchChatView"));
    QCOMPARE(launched, 1);
    // With no name given, findChild() returns the first QQuickItem it meets below the launcher.
    // The checks on face and responseText therefore rely on the bar being that item; another item
    // placed before it would be picked instead.
    auto* bar = launcher->findChild<QQuickItem*>();
    QVERIFY(bar);
    // The bindings update within this call, so the bar can be compared straight away: the face
    // becomes Loading and the text "Thinking", with no wait in between.
    chat.viewModel->setResponseState(OrivexResponseState::loading(u"Thinking"_s));
    QCOMPARE(bar->property("face").toInt(), int(ResponseKind::Loading));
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

// The rows tell the order of the checks apart. A foreign conversation with voice off fails both
// tests, and expecting featureDisabled there shows that the feature is checked first; the last
// row, with voice on, lets the call get as far as invalidConversation.
void TestViewFactories::voiceIsRefusedBeforeTheConversationIsLookedUp_data() {
    QTest::addColumn<bool>("enableVoice");
    QTest::addColumn<bool>("blockMicrophone");
    QTest::addColumn<bool>("foreign");
    // The error case is stored as an int, so that the table needs no metatype for the enum and a
    // mismatch prints as two numbers.
    QTest::addColumn<int>("expected");
    const int disabled = int(OrivexSDKError::Case::featureDisabled);
    const int invalid = int(OrivexSDKError::Case::invalidConversation);
    QTest::newRow("voice off, own") << false << false << false << disabled;
    QTest::newRow("voice off, foreign") << false << false << true << disabled;
    QTest::newRow("microphone blocked, foreign") << true << true << true << disabled;
    QTest::newRow("voice on, foreign") << true << false << true << invalid;
}

// Makes a voice view with voice switched on and follows it until it is deleted: the host's
// settings arrive, the view model belongs to the item, and the close closure runs once.
void TestViewFactories::voiceViewShowsTheConversation() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
    // The flags are positional. Compared with the other tests here, the fourth blocks the
    // microphone, the fifth enables voice and the sixth enables onboarding; only voice is on in
    // this test.
    configuration.orivexFeatureFlagSettings =
        OrivexFeatureFlagSettings(false, false, false, false, true, false, {});
    auto provider = std::make_shared<InProcessServiceProvider>();
    const std::unique_ptr<OrivexClient> owned = clientWith(configuration, provider);
    OrivexClient& client = *owned;
    // The client returns a more general conversation type, while the factory needs an
    // OrivexConversation, hence the cast.
    auto conversation = qSharedPointerDynamicCast<OrivexConversation>(client.startOrivexConversation());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    int closed = 0;
    const QUrl icon(u"qrc:/host/voice-icon.png"_s);
    QPointer<QQuickItem> item = createOrivexVoiceView(
        client, *conversation, engine, [&closed] { ++closed; }, icon, 0.7);
    QVERIFY(item);
    // QML adds a suffix to the class name of a type it generates, such as
    // OrivexVoiceView_QMLTYPE_12. Taking the part before the first underscore leaves
    // OrivexVoiceView, whatever number the engine gave it.
    QCOMPARE(QString::fromUtf8(item->metaObject()->className()).section(u'_', 0, 0), u"OrivexVoiceView"_s);
    // The host's icon and aura size reach the view.
    QCOMPARE(item->property("icon").toUrl(), icon);
    QCOMPARE(item->property("circleSizeRatio").toDouble(), 0.7);
    // Guarded, so that the last check can tell that the view model went together with the item.
    QPointer<OrivexVoiceViewModel> viewModel = item->property("viewModel").value<OrivexVoiceViewModel*>();
    QVERIFY(viewModel);
    QCOMPARE(viewModel->parent(), item.data());
    // The view told its view model it is on screen.
    QVERIFY(viewModel->viewIsOpen());
    QCOMPARE(closed, 0);
    // Leaving the voice screen reaches the host once; the view model goes with the view.
    delete item.data();
    QCOMPARE(closed, 1);
    QVERIFY(!viewModel);
}

// Runs once for each row of the table above. The conversation comes either from a second harness
// or from the client under test, and the thrown case is compared with the row's number.
void TestViewFactories::voiceIsRefusedBeforeTheConversationIsLookedUp() {
    QFETCH(bool, enableVoice);
    QFETCH(bool, blockMicrophone);
    QFETCH(bool, foreign);
    QFETCH(int, expected);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
    // Here the row decides the fourth flag, which blocks the microphone, and the fifth, which
    // enables voice. With both set, as in the row "microphone blocked, foreign", the block wins
    // and the feature counts as disabled.
    configuration.orivexFeatureFlagSettings =
        OrivexFeatureFlagSettings(false, false, false, blockMicrophone, enableVoice, false, {});
    auto provider = std::make_shared<InProcessServiceProvider>();
    const std::unique_ptr<OrivexClient> owned = clientWith(configuration, provider);
    OrivexClient& client = *owned;
    ClientHarness other;
    auto conversation = foreign
                            ? other.start()
                            : qSharedPointerDynamicCast<OrivexConversation>(client.startOrivexConversation());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    try {
        createOrivexVoiceView(client, *conversation, engine);
        QFAIL("a voice view was made");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(int(error.errorCase()), expected);
    }
}

// The same factories, reached through the client's member functions. These pass on to a registry
// that registerOrivexViews() installs, so the call has to come before the first view is asked for.
void TestViewFactories::clientMembersReachTheInstalledFactories() {
    registerOrivexViews();
    // The registry is static and belongs to the class, not to one client, so it serves clients
    // made later too, such as the one in the fixture below.
    const OrivexViewFactoryRegistryPtr installed = OrivexClient::viewFactoryRegistry();
    QVERIFY(installed);
    // Registering again keeps the installed registry.
    registerOrivexViews();
    QCOMPARE(OrivexClient::viewFactoryRegistry(), installed);

    Fixture f;
    int closed = 0;
    OrivexChatView chat =
        f.h.client->createOrivexChatView(*f.conversation, f.engine, nullptr, false, [&closed] { ++closed; });
    QVERIFY(chat.item);
    QCOMPARE(chat.viewModel->currentSession(), f.conversation);
    QVERIFY(!chat.viewModel->showTopBar());
    QVERIFY(QMetaObject::invokeMethod(chat.item, "closeRequested"));
    QCOMPARE(closed, 1);

    QQuickItem* card = f.h.client->createOrivexCard(chat, f.engine);
    QCOMPARE(card->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QQuickItem* launcher = f.h.client->createOrivexLauncher(chat, f.engine);
    QCOMPARE(launcher->property("viewModel").value<QObject*>(), chat.viewModel.data());
    QSharedPointer<OrivexResponseCardManaging> managing =
        f.h.client->createResponseCardManager(*f.conversation);
    auto* manager = qobject_cast<OrivexResponseCardManager*>(managing.get());
    QVERIFY(manager);
    QCOMPARE(manager->viewModel()->currentSession(), f.conversation);
    // The response-card manager works on the same conversation as the chat but through a separate
    // view model, whereas the card and the launcher above use the chat's own.
    QVERIFY(manager->viewModel() != chat.viewModel.data());

    ClientHarness other;
    auto foreign = other.start();
    // Turns a call into the number of the SDK error it throws, or -1 when it throws none, so that
    // one comparison covers both a wrong error and a missing one. Other exception types are not
    // caught and would end the test.
    const auto caseOf = [](auto&& call) {
        try {
            call();
        } catch (const OrivexSDKError& error) {
            return int(error.errorCase());
        }
        return -1;
    };
    const int invalid = int(OrivexSDKError::Case::invalidConversation);
    QCOMPARE(caseOf([&] { f.h.client->createOrivexChatView(*foreign, f.engine); }), invalid);
    QCOMPARE(caseOf([&] { f.h.client->createResponseCardManager(*foreign); }), invalid);
    // The launcher and the card use the chat's view model, so they are deleted before the chat
    // item that owns it.
    delete launcher;
    delete card;
    delete chat.item.data();
}

// Takes the registry away and expects the client's view members to throw. The free functions used
// by other tests are called directly, without going through a client member.
void TestViewFactories::clientMembersWithoutAViewLayerAreDisabled() {
    // Kept so that the last line can put it back. The registry is static, and without that step
    // the tests that follow would run with no view layer installed.
    const OrivexViewFactoryRegistryPtr installed = OrivexClient::viewFactoryRegistry();
    OrivexClient::setViewFactoryRegistry(nullptr);
    Fixture f;
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, f.h.client->createOrivexChatView(*f.conversation, f.engine));
    try {
        f.h.client->createResponseCardManager(*f.conversation);
        QFAIL("a response-card manager was made without a view layer");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::featureDisabled);
    }
    // The empty chat view is enough here, as there is no registry to hand it to. The exact error
    // case is compared for the response-card manager above; for these calls the exception type is
    // what is checked.
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, f.h.client->createOrivexCard(OrivexChatView{}, f.engine));
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, f.h.client->createOrivexLauncher(OrivexChatView{}, f.engine));
    QVERIFY_THROWS_EXCEPTION(OrivexSDKError, f.h.client->createOrivexVoiceView(*f.conversation, f.engine));
    OrivexClient::setViewFactoryRegistry(installed);
}

// Checks the link between the input bar and the chat in both directions: the focus record first,
// then a message with an image that has to arrive at the service as an utterance with an
// attachment.
void TestViewFactories::kitInputBarSendsThroughTheChat() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    chat.item->setSize({390, 720});
    // Found by object name, the loader can exist before the bar it loads. The test therefore waits
    // twice, first for the loader and then for its item, before it touches the bar.
    QTRY_VERIFY(chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s));
    auto* loader = chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* bar = loader->property("item").value<QObject*>();
    // The placeholder field is not there when the kit's bar is linked.
    QVERIFY(!chat.item->findChild<QQuickItem*>(u"orivex_input_field"_s));
    // The bar follows the chat's focus record and reports its own into it.
    chat.viewModel->setFocused(true);
    QCOMPARE(bar->property("chatFocused").toBool(), true);
    QVERIFY(QMetaObject::invokeMethod(bar, "fieldFocusReported", Q_ARG(bool, false)));
    QCOMPARE(chat.viewModel->isFocused(), false);
    QCOMPARE(bar->property("chatFocused").toBool(), false);
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Noted."_s));
    // The map is the form in which the bar reports input: the text under textSubmit and the
    // picture's bytes under image. The four bytes used here are no real picture, and the
    // attachment is still expected to be sent as image/jpeg.
    const QVariantMap input{{u"textSubmit"_s, u"Book a room"_s}, {u"image"_s, QByteArray("jpeg")}};
    QVERIFY(QMetaObject::invokeMethod(bar, "userInput", Q_ARG(QVariant, QVariant(input))));
    QTRY_COMPARE(f.h.service()->utterances().size(), 1);
    // Copied out of the service's list, so that the checks below do not depend on the temporary
    // list the call returned.
    const OrivexUtterance sent = f.h.service()->utterances().constFirst();
    QCOMPARE(sent.utterance, u"Book a room"_s);
    QVERIFY(sent.attachment);
    QCOMPARE(sent.attachment->mimeType, u"image/jpeg"_s);
    delete chat.item.data();
}

void TestViewFactories::chatWithoutWelcomeAcceptsTheFirstMessage() {
    // The in-process service sends no welcome message: the chat opens empty.
    Fixture f;
    ChatOnScreen screen(f);
    QVERIFY(screen.live());
    ConversationUIContainerViewModel* vm = screen.chat.viewModel;
    QQuickItem* item = screen.chat.item;
    QTRY_VERIFY(findItem(item, u"orivex_kit_input_bar"_s));
    auto* loader = findItem(item, u"orivex_kit_input_bar"_s);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* bar = loader->property("item").value<QObject*>();
    QQuickItem* mic = findItem(item, u"marvane_mic"_s);
    QQuickItem* options = findItem(item, u"conversation_options_button"_s);
    QVERIFY(mic);
    QVERIFY(options);

    // Nothing is loading in an empty running chat: no stand-by row, the
    // send, the microphone and the options are usable.
    QTRY_VERIFY(vm->response()->responseKind() != ResponseKind::Loading);
    QCOMPARE(vm->sessionMessages().size(), 0);
    QVERIFY(!bar->property("isAwaitingResponse").toBool());
    QVERIFY(mic->isEnabled());
    QVERIFY(options->isEnabled());

    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello there."_s));
    // setProperty() returns false when the item declares no such property, so the check also
    // notices a renamed inputText instead of quietly adding a dynamic property.
    QVERIFY(bar->setProperty("inputText", u"Hi"_s));
    QVERIFY(QMetaObject::invokeMethod(bar, "submitInput"));
    QTRY_COMPARE(f.h.service()->utterances().size(), 1);
    QCOMPARE(f.h.service()->utterances().constFirst().utterance, u"Hi"_s);
    // The answer arrives and the chat is ready for the next message.
    QTRY_COMPARE(vm->response()->responseKind(), ResponseKind::NewMessage);
    QTRY_VERIFY(!vm->response()->responseStreaming());
    QVERIFY(!bar->property("isAwaitingResponse").toBool());
    QVERIFY(options->isEnabled());
}

namespace {

// A host's speech transcriber that hears nothing and answers at once. It counts the calls it gets,
// and either delivers a fixed transcript to its delegate or, when failure is set, reports that
// error.
class HostTranscriber : public OrivexSpeechTranscriber {
public:
    int starts = 0;
    int stops = 0;
    // Null means that a start succeeds. refusedDictationShowsTheAlert() fills it from its table
    // before the client is made.
    std::exception_ptr failure;
    void startTranscribing(Completion completion) override {
        ++starts;
        // On failure the delegate hears nothing: no transcribing state and no text are set, and
        // the error reaches the caller through the completion alone.
        if (failure) {
            completion(failure);
            return;
        }
        // The delegate is told the state and the text before the completion runs, so a caller
        // finds both in place when it learns that the start succeeded. Without a delegate the
        // start still completes.
        if (auto* d = delegate()) {
            d->setIsTranscribing(true);
            d->setTranscript(u"table for two"_s);
        }
        completion(nullptr);
    }
    void stopTranscribing() override {
        ++stops;
        if (auto* d = delegate())
            d->setIsTranscribing(false);
    }
    // The delegate is held weakly, so this returns null once it is gone. The pointer does not keep
    // the delegate alive; its owner has to do that for as long as the pointer is used.
    OrivexSpeechTranscriberDelegate* delegate() const override { return m_delegate.lock().get(); }
    void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }

private:
    std::weak_ptr<OrivexSpeechTranscriberDelegate> m_delegate;
};

} // namespace

// Covers both sources of dictation: two view models without a host transcriber get two separate
// recognisers of the kit, and a configured host transcriber is used itself, as the same object.
void TestViewFactories::dictationUsesTheHostsTranscriberElseTheKits() {
    // Without a host transcriber every chat gets its own kit recogniser.
    {
        Fixture f;
        // Made without a parent, so this test owns both view models and deletes them by hand.
        ConversationUIContainerViewModel* first =
            createChatViewModel(*f.h.client, *f.conversation, nullptr, true);
        ConversationUIContainerViewModel* second =
            createChatViewModel(*f.h.client, *f.conversation, nullptr, true);
        QVERIFY(std::dynamic_pointer_cast<SpeechRecognizer>(first->dictation()->speechRecognizer()));
        QVERIFY(first->dictation()->speechRecognizer() != second->dictation()->speechRecognizer());
        // A recogniser without a delegate would have nowhere to send its transcript, so the
        // factory has to connect the two when it makes the view model.
        QVERIFY(first->dictation()->speechRecognizer()->delegate());
        delete first;
        delete second;
    }
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
    auto transcriber = std::make_shared<HostTranscriber>();
    // Set before the client is built from the configuration. The test keeps its own shared
    // pointer, which lets it read the call counts later.
    configuration.speechRecognizer = transcriber;
    auto provider = std::make_shared<InProcessServiceProvider>();
    const std::unique_ptr<OrivexClient> owned = clientWith(configuration, provider);
    OrivexClient& client = *owned;
    auto conversation = qSharedPointerDynamicCast<OrivexConversation>(client.startOrivexConversation());
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    OrivexChatView chat = createOrivexChatView(client, *conversation, engine);
    // A transcript is dropped while an answer loads (the welcome here): settle it.
    QTRY_VERIFY(chat.viewModel->containerState() != ContainerState::Stopped);
    chat.viewModel->setResponseState(OrivexResponseState::neutral());
    QCOMPARE(chat.viewModel->dictation()->speechRecognizer(), OrivexSpeechTranscriberPtr(transcriber));
    chat.item->setSize({390, 720});
    QTRY_VERIFY(chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s));
    auto* loader = chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* bar = loader->property("item").value<QObject*>();
    QCOMPARE(bar->property("shouldBlockMicrophone").toBool(), false);
    // The bar's microphone starts the host's dictation; its text and state
    // come back to the bar through the view model.
    QVERIFY(QMetaObject::invokeMethod(bar, "toggleDictation"));
    QCOMPARE(transcriber->starts, 1);
    QTRY_VERIFY(bar->property("isTranscribing").toBool());
    QCOMPARE(bar->property("transcript").toString(), u"table for two"_s);
    QCOMPARE(bar->property("isVoiceInputInProgress").toBool(), false);
    // The same call starts or stops depending on the present state. The wait for isTranscribing
    // above therefore matters: called before the state has come back, the toggle could not be
    // relied on to mean stop.
    QVERIFY(QMetaObject::invokeMethod(bar, "toggleDictation"));
    QCOMPARE(transcriber->stops, 1);
    QTRY_VERIFY(!bar->property("isTranscribing").toBool());
    delete chat.item.data();
}

// Turns an ordinary message row into a submitted pre-chat form by hand and then opens it from the
// options menu. This tests the way from the form data to the sheet without filling in a real form;
// preChatFormOpensAtOnceAndMovesToTheOptions() does that.
void TestViewFactories::submittedPreChatFormOpensFromTheOptions() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    QQuickWindow window;
    window.resize(390, 720);
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    chat.item->setParentItem(window.contentItem());
    chat.item->setSize({390, 720});
    QTRY_VERIFY(chat.viewModel->sessionBinding()->subscriptionCount() > 0);
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Thanks for the details."_s));
    chat.viewModel->submitUtterance(u"hello"_s);
    // At least two messages are expected, the user's "hello" and the answer. Waiting for idle
    // afterwards keeps later events from changing the list while the first row is being prepared.
    QTRY_VERIFY(chat.viewModel->uiConvertedMessages().size() >= 2);
    QVERIFY(waitUntilIdle(f.conversation, f.h.service()));
    const QString firstId = chat.viewModel->uiConvertedMessages().constFirst().id;
    // Row view models are asked for by message id and returned as a general type, so the cast also
    // checks that a message row was built.
    auto* firstRow = qobject_cast<ConversationUIMessageViewModel*>(chat.viewModel->rowViewModel(firstId));
    QVERIFY(firstRow);
    QTRY_VERIFY(firstRow->property("formData").value<QObject*>());
    auto* form = qobject_cast<ChatMessageFormData*>(firstRow->property("formData").value<QObject*>());
    QVERIFY(form);

    // The menu entry is picked by object name and by its label in the current language. It exists
    // from the start and is merely invisible until there is a form to show.
    QObject* entry = TestSupport::findNamedWith(chat.item, u"conversation_options_action_item"_s, "label",
                                                OriVexLocalization::localized(u"QX_VIEW_PRE_CHAT_FORM"_s));
    QObject* sheet = chat.item->findChild<QObject*>(u"orivex_pre_chat_form_sheet"_s);
    QVERIFY(entry && sheet);
    QVERIFY(!entry->property("visible").toBool());

    QQmlComponent content(&f.engine);
    content.setData("import QtQuick\nItem { objectName: \"submitted_form_fields\"; implicitHeight: 200 }",
                    QUrl());
    // The row has to be marked as a pre-chat form, and its data as submitted and with content for
    // a sheet. updateDisplayMessages() then brings the chat up to date at once, so that the next
    // line can compare without waiting.
    firstRow->setIsPreChatForm(true);
    form->setIsPreChatFormSubmitted(true);
    form->setContentForSheet(&content);
    chat.viewModel->updateDisplayMessages();
    QCOMPARE(chat.viewModel->submittedPreChatForm(), form);

    QObject* bar = chat.item->findChild<QObject*>(u"orivex_options_menu"_s);
    QVERIFY(bar);
    QVERIFY(QMetaObject::invokeMethod(bar, "open"));
    QTRY_VERIFY(bar->property("opened").toBool());
    QVERIFY(entry->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(entry, "activated"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTRY_VERIFY(sheet->findChild<QObject*>(u"submitted_form_fields"_s));
    QObject* done = sheet->findChild<QObject*>(u"orivex_pre_chat_form_done"_s);
    QVERIFY(done);
    QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // The component is a local variable and goes at the end of this function. The form is made to
    // let go of it first, so that no pointer to a dead component stays behind.
    form->setContentForSheet(nullptr);
    delete chat.item.data();
}

namespace {

// A host's provider that claims one component type, host/card, and turns down every other. The
// test looks at the route that is chosen and not at the address, so the answer needs no real
// content behind it.
class HostViews : public OrivexViewProviding {
public:
    bool canHandle(const QString& type) const override { return type == u"host/card"_s; }
    QUrl view(const QString&, const QVariantMap&) const override { return QUrl(u"qrc:/host/Card.qml"_s); }
};

} // namespace

// Checks that what the host gives the client comes through to a single message row: the view
// provider, which must be the very same object, and the readback appender on the row's form data.
void TestViewFactories::rowsGetTheHostsViewProviderAndReadback() {
    ClientHarness h;
    auto host = std::make_shared<HostViews>();
    OrivexClient::Options options;
    // The new client uses the harness's own provider, so h.service() still sees its traffic. It is
    // put into the harness before h.start(), because the conversation has to belong to the client
    // that knows the host's provider.
    options.serviceProvider = h.provider;
    options.typeMapperFactory = echoMapperFactory();
    h.client = std::make_unique<OrivexClient>(
        credentials(), OrivexMode::fullConfig(fullConfiguration(h.logger, h.instrumentation, {})), host,
        nullptr, std::move(options));
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    OrivexChatView chat = createOrivexChatView(*h.client, *conversation, engine);
    QTRY_VERIFY(chat.viewModel->sessionBinding()->subscriptionCount() > 0);
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Here is the answer."_s));
    chat.viewModel->submitUtterance(u"hello"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QTRY_VERIFY(chat.viewModel->uiConvertedMessages().size() >= 2);

    // The answer follows the user's message in the list, so the last entry is the one from the
    // agent.
    const QString answerId = chat.viewModel->uiConvertedMessages().constLast().id;
    auto* answer = qobject_cast<ConversationUIMessageViewModel*>(chat.viewModel->rowViewModel(answerId));
    QVERIFY(answer);
    auto* provider = answer->property("viewProvider").value<ComponentViewProvider*>();
    QVERIFY(provider);
    QCOMPARE(provider->provider().hostViewProvider, OrivexViewProvidingPtr(host));
    // The type host/card is the one that HostViews claims, so the resolver must choose the Host
    // route for it.
    QCOMPARE(provider->resolve(ComponentItem::fromMap({{u"definition"_s, u"host/card"_s}})).kind,
             ComponentRoute::Host);

    auto* form = qobject_cast<ChatMessageFormData*>(answer->property("formData").value<QObject*>());
    QVERIFY(form);
    auto* appender = qobject_cast<OrivexReadbackTextAppender*>(form->readbackTextAppender());
    QVERIFY(appender);
    QVERIFY(appender->readbackViewModel());
    delete chat.item.data();
}

// Follows a PDF from a file on disk through the chat's attachments and the input bar to the
// service, and compares the name, the type and the bytes that arrive.
void TestViewFactories::attachedPdfIsSentWithTheUtterance() {
    ClientHarness h;
    OrivexConfiguration configuration = fullConfiguration(h.logger, h.instrumentation, {});
    // Both flags are set before the client is made from the configuration. The first concerns
    // input with attachments in general, the second PDF files in particular.
    configuration.orivexFeatureFlagSettings.enableMultiModalInput = true;
    configuration.orivexFeatureFlagSettings.enablePDFFileUpload = true;
    h.client = clientWith(configuration, h.provider);
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    OrivexChatView chat = createOrivexChatView(*h.client, *conversation, engine);
    chat.item->setSize({390, 720});
    QTRY_VERIFY(chat.viewModel->sessionBinding()->subscriptionCount() > 0);
    QTRY_VERIFY(chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s));
    auto* loader = chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* bar = loader->property("item").value<QObject*>();

    // The bar works on the chat's own attachments and picker sheets.
    OrivexMultiModalViewModel* attachments = chat.viewModel->multiModalViewModel();
    QVERIFY(attachments);
    // The bar, the chat and the picker sheets have to share these objects. With an attachment
    // model of its own, the bar would not see what was picked in the chat and would send the text
    // alone.
    QCOMPARE(bar->property("multiModalViewModel").value<QObject*>(), attachments);
    QCOMPARE(bar->property("controller").value<QObject*>(), chat.viewModel->interactionController());
    QCOMPARE(bar->property("multiModalSheetDelegate").value<QObject*>(),
             chat.item->findChild<QObject*>(u"orivex_multimodal_sheets"_s));
    QTRY_VERIFY(attachments->isPDFFileUploadEnabled());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Set before the document is picked, so that copies land in the temporary directory and are
    // removed with it.
    attachments->setAttachmentDirectory(dir.filePath(u"copies"_s));
    const QByteArray pdf("%PDF-1.4 quarterly figures");
    QFile file(dir.filePath(u"Report.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out what is still buffered. Without it the attachment could be read from a
    // file that is empty or cut short.
    file.close();
    attachments->pickDocument(QUrl::fromLocalFile(file.fileName()));
    // Picking starts work that ends later: an attachment can be listed while it is still being
    // prepared. Both conditions must hold before the message is sent.
    QTRY_VERIFY(attachments->hasAttachments() && !attachments->isPreparingAttachment());

    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Got it."_s));
    // Setting the text counts as typing and leads to one typing event, not to an utterance. The
    // message goes out only with submitInput below.
    QVERIFY(bar->setProperty("inputText", u"Here is the report"_s));
    // Typing reaches the session's service through the chat's controller.
    QTRY_COMPARE(h.service()->callCount(u"sendTypingEvent"_s), 1);
    QVERIFY(!bar->property("isAwaitingResponse").toBool());
    QVERIFY(QMetaObject::invokeMethod(bar, "submitInput"));
    QTRY_COMPARE(h.service()->utterances().size(), 1);
    const OrivexUtterance sent = h.service()->utterances().constFirst();
    QCOMPARE(sent.utterance, u"Here is the report"_s);
    QVERIFY(sent.attachment);
    QCOMPARE(sent.attachment->name, u"Report.pdf"_s);
    QCOMPARE(sent.attachment->mimeType, u"application/pdf"_s);
    // Compares the attachment's kind together with its content, so the bytes that were sent must
    // equal those written to the file.
    QCOMPARE(sent.attachment->attachmentType, OrivexAttachmentType::PDF(pdf));
    // The bar lets go of what it sent.
    QTRY_VERIFY(!attachments->hasAttachments());
    delete chat.item.data();
}

// Each row pairs an error of the transcriber with the title, the message and the buttons the alert
// must show. The two refused permissions offer the way to the settings; the other three cannot be
// offered it and get a single button.
void TestViewFactories::refusedDictationShowsTheAlert_data() {
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("offersSettings");
    // The expected texts go through the same lookup as the alert's, so the table holds in whatever
    // language the test runs.
    const auto text = [](const char* key) { return OriVexLocalization::localized(QString::fromLatin1(key)); };
    QTest::newRow("microphone refused")
        << std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
               OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess))
        << text("QX_ALLOW_MICROPHONE") << text("QX_SETTINGS_MICROPHONE") << true;
    QTest::newRow("recognition refused")
        << std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
               OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition))
        << text("QX_ALLOW_SPEECH_RECOGNITION") << text("QX_SETTINGS_SPEECH_RECOGNITION") << true;
    QTest::newRow("platform code 201")
        << std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError::other(201, u"restricted"_s))
        << text("QX_SPEECH_RECOGNITION_DISABLED") << text("QX_SETTINGS_SIRI") << false;
    QTest::newRow("no working microphone")
        << std::make_exception_ptr(SpeechRecognizerError(SpeechRecognizerError::Case::micUnavailable))
        << text("QX_SPEECH_RECOGNITION_DISABLED") << text("QX_MICROPHONE_UNAVAILABLE") << false;
    QTest::newRow("no recogniser") << std::make_exception_ptr(SpeechRecognizerError(
                                          SpeechRecognizerError::Case::noRecognizerAvailable))
                                   << text("QX_SPEECH_RECOGNITION_DISABLED")
                                   << text("QX_SPEECH_RECOGNIZER_UNAVAILABLE") << false;
}

// Starts dictation with a transcriber that fails at once and checks the alert that follows: its
// texts, its buttons, and that closing it clears the state in the view model.
void TestViewFactories::refusedDictationShowsTheAlert() {
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, offersSettings);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
    auto transcriber = std::make_shared<HostTranscriber>();
    transcriber->failure = failure;
    configuration.speechRecognizer = transcriber;
    auto provider = std::make_shared<InProcessServiceProvider>();
    const std::unique_ptr<OrivexClient> owned = clientWith(configuration, provider);
    OrivexClient& client = *owned;
    auto conversation = qSharedPointerDynamicCast<OrivexConversation>(client.startOrivexConversation());
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQuickWindow window;
    window.resize(390, 720);
    OrivexChatView chat = createOrivexChatView(client, *conversation, engine);
    chat.item->setParentItem(window.contentItem());
    chat.item->setSize({390, 720});
    QTRY_VERIFY(chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s));
    auto* loader = chat.item->findChild<QQuickItem*>(u"orivex_kit_input_bar"_s);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* bar = loader->property("item").value<QObject*>();
    QObject* alert = chat.item->findChild<QObject*>(u"orivex_dictation_permission_alert"_s);
    QVERIFY(alert);
    QVERIFY(!alert->property("visible").toBool());

    QVERIFY(QMetaObject::invokeMethod(bar, "toggleDictation"));
    QCOMPARE(transcriber->starts, 1);
    // The view model records the alert within the call, since the transcriber completes at once.
    // The item on screen follows a little later and is therefore polled.
    QVERIFY(chat.viewModel->dictation()->isAlertPresenting());
    QTRY_VERIFY(alert->property("visible").toBool());
    // The failed start leaves the bar ready for another try.
    QCOMPARE(bar->property("isVoiceInputInProgress").toBool(), false);
    QCOMPARE(alert->findChild<QObject*>(u"orivex_dictation_alert_title"_s)->property("text").toString(),
             title);
    QCOMPARE(alert->findChild<QObject*>(u"orivex_dictation_alert_message"_s)->property("text").toString(),
             message);
    QObject* settings = alert->findChild<QObject*>(u"orivex_dictation_alert_settings"_s);
    QObject* cancel = alert->findChild<QObject*>(u"orivex_dictation_alert_cancel"_s);
    QObject* gotIt = alert->findChild<QObject*>(u"orivex_dictation_alert_got_it"_s);
    QVERIFY(settings && cancel && gotIt);
    // Every text the alert shows is a looked-up text, never a key or an
    // error's case name.
    static const QRegularExpression rawKey(u"^(QX_[A-Z0-9_]+|[a-z]+([A-Z][a-z0-9]*)+)$"_s);
    for (QObject* shown : alert->findChildren<QObject*>()) {
        const QVariant textProperty = shown->property("text");
        // Objects without a text and those not visible are passed over, which leaves out the
        // labels of the buttons that this row hides.
        if (!textProperty.isValid() || !shown->property("visible").toBool())
            continue;
        const QString shownText = textProperty.toString();
        // An empty text is accepted only from an object without a name. A named one has to show
        // something, and its name is printed if it does not.
        QVERIFY2(!shownText.trimmed().isEmpty() || shown->objectName().isEmpty(),
                 qPrintable(shown->objectName()));
        QVERIFY2(!rawKey.match(shownText.trimmed()).hasMatch(), qPrintable(shownText));
    }
    QCOMPARE(settings->property("visible").toBool(), offersSettings);
    QCOMPARE(cancel->property("visible").toBool(), offersSettings);
    QCOMPARE(gotIt->property("visible").toBool(), !offersSettings);
    // Presses the button that this row shows, Cancel or Got it. Either one has to clear the view
    // model's state, and the alert closes after it.
    QVERIFY(QMetaObject::invokeMethod(offersSettings ? cancel : gotIt, "clicked"));
    QVERIFY(!chat.viewModel->dictation()->isAlertPresenting());
    QTRY_VERIFY(!alert->property("visible").toBool());
    delete chat.item.data();
}

void TestViewFactories::onboardingComesFirstWhenDue_data() {
    QTest::addColumn<bool>("enableOnboarding");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

// With onboarding enabled, the notice stands in place of the chat until its button is clicked;
// disabled, the chat opens at once. A fresh storage file makes sure that no earlier acceptance
// decides the result.
void TestViewFactories::onboardingComesFirstWhenDue() {
    QFETCH(bool, enableOnboarding);
    QTemporaryDir dir;
    // The storage file is shared by the process, so it is set before the chat view is made. Both
    // ways out of the test reset it, since the temporary directory goes when the test ends.
    OrivexOnboardingViewModel::setStorageFile(dir.filePath(u"settings.ini"_s));
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration = fullConfiguration(logger, nullptr);
    configuration.orivexFeatureFlagSettings =
        OrivexFeatureFlagSettings(false, false, false, false, false, enableOnboarding, {});
    auto provider = std::make_shared<InProcessServiceProvider>();
    const std::unique_ptr<OrivexClient> owned = clientWith(configuration, provider);
    OrivexClient& client = *owned;
    auto conversation = client.startOrivexConversation();
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    OrivexChatView chat = createOrivexChatView(client, *conversation, engine);
    chat.item->setSize({390, 720});
    QCOMPARE(chat.item->property("showsOnboarding").toBool(), enableOnboarding);
    auto* notice = chat.item->findChild<QQuickItem*>(u"marvaneOnboarding"_s);
    if (!enableOnboarding) {
        // The chat shows at once even though onboarding would be due.
        QVERIFY(!notice);
        QQuickWindow window;
        chat.item->setParentItem(window.contentItem());
        QVERIFY(chat.viewModel->containerOpen());
        delete chat.item.data();
        OrivexOnboardingViewModel::setStorageFile({});
        return;
    }
    QVERIFY(notice);
    // The chat is not open while the notice shows.
    QVERIFY(!chat.viewModel->containerOpen());
    // The notice's button records the acceptance; the chat replaces it.
    auto* confirm = notice->findChild<QQuickItem*>(u"marvaneOnboardingConfirm"_s);
    QVERIFY(confirm);
    QQuickWindow window;
    window.resize(390, 720);
    chat.item->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The click below needs the button's final place. An exposed window is not enough, because the
    // button may have no height until the layout has run.
    QTRY_VERIFY(confirm->height() > 0);
    // Mouse events take window coordinates, so the button's centre is mapped to the scene. A
    // button of 200 by 40 whose corner lies at 95, 600 is clicked at 195, 620.
    const QPointF centre = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(!chat.item->property("showsOnboarding").toBool());
    QTRY_VERIFY(!chat.item->findChild<QQuickItem*>(u"marvaneOnboarding"_s));
    QVERIFY(chat.viewModel->containerOpen());
    delete chat.item.data();
    OrivexOnboardingViewModel::setStorageFile({});
}

// The card is drawn from the base palette and not from the current one, so dark mode must leave
// its colours alone. The theme is one instance for the whole process, which is why its earlier
// state is saved and put back.
void TestViewFactories::cardKeepsItsLightColoursInTheDark() {
    Fixture f;
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    QQuickItem* card = createOrivexCard(chat, f.engine);
    OrivexQmlTheme* theme = OrivexQmlTheme::instance();
    const bool wasDark = theme->isDark();
    theme->setDark(true);
    // If the dark palette equalled the base palette, the colour checks below would hold whichever
    // of the two the card used. This line rules that out.
    QVERIFY(!(theme->palette() == theme->basePalette()));
    // The card's own controls keep the cards' light base colours.
    auto* toggle = card->findChild<QQuickItem*>(u"orivex_card_toggle"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->property("color").value<QColor>(), theme->basePalette().accent1);
    auto* followUp = card->findChild<QQuickItem*>(u"orivex_card_follow_up"_s);
    QVERIFY(followUp);
    QCOMPARE(followUp->property("backgroundColor").value<QColor>(), theme->basePalette().accent1);
    QCOMPARE(followUp->property("foregroundColor").value<QColor>(), theme->basePalette().onAccent1);
    theme->setDark(wasDark);
    delete card;
    delete chat.item.data();
}

// A form the rows' presenter opens covers the chat with its sheet content;
// the top bar's close button runs the form's close closure, which takes the
// sheet away and leaves the chat open.
void TestViewFactories::activeFormSheetShowsTheFormContent() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    ChatOnScreen screen(f);
    OrivexChatView& chat = screen.chat;
    QQuickWindow& window = screen.window;
    // The presenter is not necessarily there as soon as the chat is made, and it is used directly
    // further down, so the test waits for it here.
    QTRY_VERIFY(chat.viewModel->activeForm()->formSheetPresenter());
    auto* sheet = chat.item->findChild<QQuickItem*>(u"orivex_active_form_sheet"_s);
    QVERIFY(sheet);
    QVERIFY(!sheet->isVisible());

    QQmlComponent content(&f.engine);
    content.setData("import QtQuick\nRectangle { objectName: \"form_fields\"; implicitHeight: 200 }", QUrl());
    // The form and the component are local and declared after the screen, so they are destroyed
    // before the chat is. The form has to be closed by the end of the test, so that the chat no
    // longer shows either of them.
    ChatMessageFormData form;
    form.setContentForSheet(&content);
    const auto presenter = chat.viewModel->activeForm()->formSheetPresenter();
    presenter->presentForm(&form, {}, u"Before we start"_s, false, false);
    // The close button does not close the form itself but runs this closure. Clearing the active
    // form here is what hides the sheet and unloads its content.
    presenter->setOnCloseActiveForm([presenter] { presenter->clearActiveForm(); });
    QTRY_VERIFY(sheet->isVisible());
    QTRY_VERIFY(chat.item->findChild<QQuickItem*>(u"form_fields"_s));

    // An answer that went unread while the form covered the chat settles
    // when the chat shows again.
    chat.viewModel->setResponseState(OrivexResponseState::unreadMessage());
    // The signal is declared in QML and has no C++ member to point to, so the spy needs the text
    // form of the signal.
    QSignalSpy chatClosed(chat.item.data(), SIGNAL(closeRequested()));
    auto* close = chat.item->findChild<QQuickItem*>(u"marvane_close"_s);
    QVERIFY(close && close->isVisible());
    const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(!chat.viewModel->activeForm()->activeFormOpen());
    // The same button closes the chat when no form is open. An empty spy shows that the click was
    // spent on the form and did not reach the host as well.
    QVERIFY(chatClosed.isEmpty());
    QCOMPARE(chat.viewModel->responseState(), OrivexResponseState::neutral());
    QVERIFY(!sheet->isVisible());
    QTRY_VERIFY(!chat.item->findChild<QQuickItem*>(u"form_fields"_s));
}

namespace {

// Clicks the middle of an item through the window, so the event takes the way a real one does and
// something lying on top would receive it. The item needs its final size and place first, so
// callers wait for it to be visible.
void tap(QQuickWindow& window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// Types into the form's e-mail field as a user would: a tap, then keys.
void typeEmail(QQuickWindow& window, QQuickItem* formView, const QString& text) {
    // The form's fields may be built after the form itself, so the field is polled for. The QTRY
    // macros return without a value on failure, which is why this helper has to be void.
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = findItem(formView, u"form_field_input_Email"_s)));
    QTRY_VERIFY(field->isVisible() && field->width() > 0);
    tap(window, field);
    // Keys go to the window and from there to the item with focus. Typing before the tap has given
    // some item the focus would lose the first letters.
    QTRY_VERIFY(window.activeFocusItem());
    for (const QChar c : text)
        QTest::keyClick(&window, c.toLatin1());
}

// Looks for a text anywhere in the replies the service has recorded, by writing each message as
// JSON and searching that. A text with characters that JSON escapes, such as quotes, would not be
// found in its plain form.
bool repliesContain(const InProcessOrivexService& service, const QString& text) {
    for (const InProcessOrivexService::Request& request : service.replies()) {
        for (const OrivexService::SourceTypeMessage& message : request.reply) {
            if (QString::fromUtf8(QJsonDocument(OrivexService::toJson(message)).toJson()).contains(text))
                return true;
        }
    }
    return false;
}

} // namespace

// The form sheet's content is built over the message's form data and goes
// with it; an unreadable form builds nothing.
void TestViewFactories::formSheetContentBelongsToTheFormData() {
    // First gives the factory input it cannot use, then a real form. In the first two calls it
    // must return null and leave no child behind on the form data.
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    auto data = std::make_unique<ChatMessageFormData>();
    QVERIFY(!OrivexFormsFactory::formSheetContent(engine, {{u"formId"_s, u"f"_s}}, data.get()));
    QVERIFY(!OrivexFormsFactory::formSheetContent(engine, {}, nullptr));
    QVERIFY(data->children().isEmpty());

    const OrivexService::FormMessage message = emailFormMessage(u"f"_s);
    // The component becomes a child of the form data passed in last. The guarded pointer shows
    // this at the end, when it turns null with the data.
    QPointer<QQmlComponent> content = OrivexFormsFactory::formSheetContent(
        engine, {{u"form"_s, QVariant::fromValue(message.form)}, {u"formId"_s, message.id}}, data.get());
    QVERIFY(content);
    // Created where a loader creates it: in the component's own context.
    std::unique_ptr<QObject> view(content->create(content->creationContext()));
    QVERIFY2(view, qPrintable(content->errorString()));
    QCOMPARE(view->objectName(), u"marvane_form_content"_s);
    QCOMPARE(view->property("formData").value<QObject*>(), data.get());
    QVERIFY(view->property("viewModel").value<QObject*>());
    // The view goes before the data, because it is built over the form data and reads from it.
    view.reset();
    data.reset();
    QVERIFY(!content);
}

// A secure form link in a real chat: tapping the link shows the form's
// fields on the chat screen, and the typed answer reaches the service.
void TestViewFactories::formLinkOpensItsFormAndSendsTheAnswer() {
    // Walks through a form from the link to the locked result: the link opens the sheet, an empty
    // submit is refused on the spot, a filled one reaches the service, and the confirmation's Done
    // closes the form.
    Fixture f;
    ChatOnScreen screen(f);
    QVERIFY(screen.live());
    OrivexChatView& chat = screen.chat;
    QQuickWindow& window = screen.window;
    f.h.service()->queueAnswer(InProcessOrivexService::messagesAnswer({emailFormMessage(u"form-7"_s)}));
    chat.viewModel->submitUtterance(u"update my e-mail"_s);

    QQuickItem* link = nullptr;
    // A link without height would be clicked beside its content, so the test waits until it is
    // found, visible and laid out.
    QTRY_VERIFY((link = findItem(chat.item, u"marvane_formlink_content"_s)) && link->isVisible() &&
                link->height() > 0);
    auto* sheet = chat.item->findChild<QQuickItem*>(u"orivex_active_form_sheet"_s);
    QVERIFY(sheet);
    QVERIFY(!sheet->isVisible());
    QVERIFY(waitUntilIdle(f.conversation, f.h.service()));
    // Checked again because the list may have changed while the test waited for the conversation
    // to become idle.
    QTRY_VERIFY(link->isVisible());
    tap(window, link);
    QTRY_VERIFY(chat.viewModel->activeForm()->activeFormOpen());
    QVERIFY(chat.viewModel->activeForm()->activeFormIsSecure());
    QTRY_VERIFY(sheet->isVisible());
    QQuickItem* formView = nullptr;
    QTRY_VERIFY((formView = sheet->findChild<QQuickItem*>(u"marvane_form_content"_s)));

    // An empty required field is refused without a word to the service.
    auto* submit = formView->findChild<QQuickItem*>(u"submitButton"_s);
    QVERIFY(submit);
    QTRY_VERIFY(submit->isVisible());
    // Counted before the tap, so that the check below can tell that the refused submit sent
    // nothing.
    const qsizetype repliesBefore = f.h.service()->replies().size();
    tap(window, submit);
    QQuickItem* error = nullptr;
    QTRY_VERIFY((error = findItem(formView, u"form_field_error_Email"_s)) && error->opacity() > 0 &&
                !error->property("text").toString().isEmpty());
    QCOMPARE(f.h.service()->replies().size(), repliesBefore);

    // The service takes the answer and later reports it saved.
    OrivexService::FormResultMessage saved;
    saved.id = u"result-7"_s;
    // The result names the form it belongs to, form-7, the same id the link was sent with. Its own
    // id is a different one. The text of its record is what the confirmation shows below.
    saved.formId = u"form-7"_s;
    saved.success = true;
    saved.records = QList<OrivexService::FormRecord>{{u"rec-1"_s, u"Your e-mail is updated."_s}};
    // Queued before the form is submitted. Two messages answer it: the response that the service
    // has taken the form, then the result that it was saved.
    f.h.service()->queueAnswer(InProcessOrivexService::messagesAnswer(
        {OrivexService::FormResponseMessage{u"response-7"_s, u"form-7"_s}, saved}));
    typeEmail(window, formView, u"ada@example.com"_s);
    tap(window, submit);
    QTRY_VERIFY(repliesContain(*f.h.service(), u"ada@example.com"_s));

    // The form gives way to the server's confirmation; its Done closes the
    // form, which stays locked.
    QQuickItem* confirmation = nullptr;
    QTRY_VERIFY((confirmation = findItem(formView, u"form_submission_message"_s)) &&
                confirmation->isVisible());
    QCOMPARE(confirmation->property("text").toString(), u"Your e-mail is updated."_s);
    QTRY_VERIFY(chat.viewModel->activeForm()->activeFormIsSuccess());
    auto* done = findItem(formView, u"form_submission_done"_s);
    QVERIFY(done);
    QTRY_VERIFY(done->isVisible() && done->height() > 0);
    // Fetched while the form is still open. After Done the chat has no active form to ask, yet the
    // test still needs this object to see that it stays read-only.
    auto* row = qobject_cast<ChatMessageFormData*>(chat.viewModel->activeForm()->activeFormData());
    QVERIFY(row);
    tap(window, done);
    QTRY_VERIFY(!chat.viewModel->activeForm()->activeFormOpen());
    QTRY_VERIFY(!sheet->isVisible());
    QVERIFY(row->readOnly());
}

// A pre-chat form that opens the conversation shows at once with its
// fields; once sent it closes, leaves the message list and stays readable
// from the options menu.
void TestViewFactories::preChatFormOpensAtOnceAndMovesToTheOptions() {
    // Plays a pre-chat form into the conversation, fills it in and sends it, then opens it again
    // from the options menu to find the answer still in its field.
    Fixture f;
    ChatOnScreen screen(f);
    QVERIFY(screen.live());
    OrivexChatView& chat = screen.chat;
    QQuickWindow& window = screen.window;
    // replay() sends events without an utterance before them, as when the agent begins the
    // conversation. That is why the converted messages are expected to number one.
    f.h.service()->replay(InProcessOrivexService::messagesAnswer(
                              {emailFormMessage(u"pre-1"_s, OrivexService::ZorbFormType::preChat)})
                              .events);

    auto* sheet = chat.item->findChild<QQuickItem*>(u"orivex_active_form_sheet"_s);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QVERIFY(!chat.viewModel->activeForm()->activeFormIsSecure());
    QQuickItem* formView = nullptr;
    QTRY_VERIFY((formView = sheet->findChild<QQuickItem*>(u"marvane_form_content"_s)));
    QTRY_COMPARE(chat.viewModel->uiConvertedMessages().size(), 1);
    const QString formRowId = chat.viewModel->uiConvertedMessages().constFirst().id;
    // Reads the ids the chat displays at the moment of the call. These can be fewer than the
    // converted messages, so the test looks here to see the form's row leave.
    const auto shownIds = [&chat] {
        QStringList ids;
        for (const ChatRow& row : chat.viewModel->displayRows())
            ids.append(row.id);
        return ids;
    };
    QVERIFY(shownIds().contains(formRowId));

    typeEmail(window, formView, u"grace@example.com"_s);
    auto* submit = formView->findChild<QQuickItem*>(u"submitButton"_s);
    QVERIFY(submit);
    tap(window, submit);
    QTRY_VERIFY(repliesContain(*f.h.service(), u"grace@example.com"_s));
    QTRY_VERIFY(!chat.viewModel->activeForm()->activeFormOpen());
    QTRY_VERIFY(!sheet->isVisible());
    QTRY_VERIFY(!shownIds().contains(formRowId));
    // Set once the form counts as sent. The options menu's entry depends on it, so the test waits
    // for it before opening the menu.
    QTRY_VERIFY(chat.viewModel->submittedPreChatForm());

    QObject* bar = chat.item->findChild<QObject*>(u"orivex_options_menu"_s);
    QObject* entry = TestSupport::findNamedWith(chat.item, u"conversation_options_action_item"_s, "label",
                                                OriVexLocalization::localized(u"QX_VIEW_PRE_CHAT_FORM"_s));
    // A sheet of its own, separate from the one that showed the form for filling in. It builds the
    // form's view anew, so a filled field below shows that the answer was kept in the data.
    QObject* preChatSheet = chat.item->findChild<QObject*>(u"orivex_pre_chat_form_sheet"_s);
    QVERIFY(bar && entry && preChatSheet);
    QVERIFY(QMetaObject::invokeMethod(bar, "open"));
    QTRY_VERIFY(bar->property("opened").toBool());
    QTRY_VERIFY(entry->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(entry, "activated"));
    QTRY_VERIFY(preChatSheet->property("opened").toBool());
    QQuickItem* shownForm = nullptr;
    QTRY_VERIFY((shownForm = preChatSheet->findChild<QQuickItem*>(u"marvane_form_content"_s)));
    // The form shows the answer that was sent.
    QQuickItem* input = nullptr;
    QTRY_VERIFY((input = findItem(shownForm, u"form_field_input_Email"_s)));
    QCOMPARE(input->property("text").toString(), u"grace@example.com"_s);
}

// Marking the pre-chat form sent refreshes the list by itself: the row goes
// and the options offer the form, with no other message arriving.
void TestViewFactories::sentPreChatFormLeavesTheListWithoutFurtherMessages() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    OrivexChatView chat = createOrivexChatView(*f.h.client, *f.conversation, f.engine);
    QTRY_VERIFY(chat.viewModel->sessionBinding()->subscriptionCount() > 0);
    f.h.service()->replay(InProcessOrivexService::messagesAnswer(
                              {emailFormMessage(u"pre-2"_s, OrivexService::ZorbFormType::preChat)})
                              .events);
    QTRY_VERIFY(chat.viewModel->activeForm()->activeFormOpen());
    // With the conversation idle, a later change to the list can come only from the step the test
    // takes itself.
    QVERIFY(waitUntilIdle(f.conversation, f.h.service()));
    QCOMPARE(chat.viewModel->uiConvertedMessages().size(), 1);
    const QString formRowId = chat.viewModel->uiConvertedMessages().constFirst().id;
    auto* row = qobject_cast<ConversationUIMessageViewModel*>(chat.viewModel->rowViewModel(formRowId));
    QVERIFY(row && row->formData()->contentForSheet());
    QCOMPARE(chat.viewModel->displayRows().size(), 1);
    // Set up after the form has arrived and before it is marked, so earlier updates are not
    // counted and the one caused by the marking is not missed.
    QSignalSpy entryOffered(chat.viewModel.data(), &ConversationUIContainerViewModel::displayMessagesUpdated);

    // The one change in this test. No call to updateDisplayMessages() follows, unlike in
    // submittedPreChatFormOpensFromTheOptions(), because the refresh has to come from the form
    // data itself.
    row->formData()->setIsPreChatFormSubmitted(true);
    QTRY_VERIFY(chat.viewModel->displayRows().isEmpty());
    QTRY_VERIFY(!entryOffered.isEmpty());
    QCOMPARE(chat.viewModel->submittedPreChatForm(), row->formData());
    // The message is still among the converted ones, one before and one after. Only the displayed
    // rows went from one to none, which keeps the form within reach of the options.
    QCOMPARE(chat.viewModel->uiConvertedMessages().size(), 1);
    delete chat.item.data();
}

// Supplies main() with an application object and runs the test class. The class is declared in a
// source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestViewFactories)

#include "tst_viewfactories.moc"
