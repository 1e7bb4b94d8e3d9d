// Swapping the conversation a chat view shows: the kit's own conversations
// are taken, a host's own implementation is refused without a change; and
// the host-side protocol for injected messages.

#include "client/ClientTestKit.h"
#include "container/ConversationUIManaging.h"
#include "ui/OrivexViewFactories.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <type_traits>

// Each test builds its own conversation and view through the client harness, calls updateSession
// on the view, and reads currentSession from the view model to see which conversation it holds. A
// kit conversation is swapped in place. A conversation that implements just the public interface,
// or a view with no view model, makes updateSession throw an OrivexSDKError whose case tells the
// two apart. The injection test needs no chat: it checks the protocol's type relations at compile
// time and then calls it through a base reference.
Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_InputPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_VoicePlugin)

using namespace ClientTestKit;
using namespace Orivex;

namespace {

// A host's own conversation: the public face only.
class HostConversation final : public AgentConversation {
public:
    void setAdditionalContext(QList<OrivexService::OrivexVariable>) override {}
    std::optional<QList<OrivexService::OrivexVariable>> contextVariables() const override { return {}; }
    // The bare co_return makes the body a coroutine, so a Task is returned although the stub has
    // nothing to await.
    QCoro::Task<> sendUtterance(QString, std::optional<OrivexService::OrivexAttachment>) override {
        co_return;
    }
    QCoro::Task<> endConversation() override { co_return; }
    QCoro::Task<> closeConversation() override { co_return; }
    QCoro::Task<TranscriptResponse> downloadTranscript() override { co_return TranscriptResponse(); }
    QCoro::Task<bool> isTranscriptDownloadAllowed() override { co_return false; }
    QCoro::Task<> registerForPushNotifications(QString) override { co_return; }
    QCoro::Task<> deregisterPushNotifications() override { co_return; }
    OrivexConversationState conversationState() const override { return OrivexConversationState::Active; }
    QCoro::Task<> reset() override { co_return; }
    QUuid conversationId() const override { return m_id; }
    std::optional<QString> agentId() const override { return u"host-agent"_s; }
    void updateRecommendedUtterances(QStringList) override {}
    std::optional<QString> sessionId() const override { return {}; }
    QCoro::Task<QStringList> recommendedUtterances() override { co_return QStringList(); }
    QCoro::Task<QList<OrivexQuickAction>>
    welcomeRecommendedUtterances(QList<OrivexService::OrivexVariable>) override {
        co_return QList<OrivexQuickAction>();
    }
    bool hasEnded() const override { return false; }

private:
    // Made once per object, so conversationId() gives the same answer on each call.
    QUuid m_id = QUuid::createUuid();
};

// A host screen that takes injected messages.
class HostChatScreen final : public ConversationUIManaging {
public:
    QList<QVariantMap> injected;
    void injectMessage(const QVariantMap& message) override { injected.append(message); }
};

struct Chat {
    ClientHarness h;
    QQmlEngine engine;
    // Member order matters here: the harness has to exist before start() runs in this initialiser,
    // and the engine before the constructor body creates the view with it.
    QSharedPointer<OrivexConversation> first = h.start();
    OrivexChatView view;
    Chat() {
        // The view's QML modules are linked in and live in resources, so this path has to be set
        // before the view is created.
        engine.addImportPath(u"qrc:/"_s);
        view = createOrivexChatView(*h.client, *first, engine);
    }
    // Runs before the members are destroyed, so the item goes while its engine, conversation and
    // client still exist. Deleting a null item does nothing.
    ~Chat() { delete view.item.data(); }
};

} // namespace

class TestChatSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kitConversationReplacesTheShownOne() {
        Chat chat;
        QVERIFY(chat.view.viewModel);
        QVERIFY(waitForState(chat.first, OrivexConversationState::Active));
        QCOMPARE(chat.view.viewModel->currentSession(), chat.first);
        auto second = chat.h.start(u"second-agent"_s);
        // If both were the same conversation, the comparisons after each swap would hold even when
        // updateSession did nothing.
        QVERIFY(second && second != chat.first);
        updateSession(chat.view, *second);
        QCOMPARE(chat.view.viewModel->currentSession(), second);
        // And back again.
        updateSession(chat.view, *chat.first);
        QCOMPARE(chat.view.viewModel->currentSession(), chat.first);
    }

    void hostConversationIsRefusedAndChangesNothing() {
        Chat chat;
        QVERIFY(chat.view.viewModel);
        HostConversation host;
        try {
            updateSession(chat.view, host);
            // QFAIL records the failure and leaves the test, so it is reached when updateSession
            // returns without throwing.
            QFAIL("a host conversation was taken");
        } catch (const OrivexSDKError& error) {
            QCOMPARE(error.errorCase(), OrivexSDKError::Case::invalidConversation);
        }
        // Compared after the throw: the refusal must come before the view model lets go of its
        // conversation.
        QCOMPARE(chat.view.viewModel->currentSession(), chat.first);
    }

    void chatWithoutViewModelIsRefused() {
        Chat chat;
        // Default-constructed, so it has no view model. The conversation passed with it is a valid
        // one, which leaves the view as the reason for the refusal.
        OrivexChatView gone;
        try {
            updateSession(gone, *chat.first);
            QFAIL("a chat without its view model took a conversation");
        } catch (const OrivexSDKError& error) {
            QCOMPARE(error.errorCase(), OrivexSDKError::Case::missingSessionOrViewModel);
        }
    }

    void hostScreensAdoptTheInjectionProtocol() {
        static_assert(std::is_abstract_v<ConversationUIManaging>);
        // The kit's own container view model is not an implementation of this protocol; a host's
        // screen has to provide one.
        static_assert(!std::is_base_of_v<ConversationUIManaging, ConversationUIContainerViewModel>);
        HostChatScreen screen;
        ConversationUIManaging& managing = screen;
        const QVariantMap message{{u"text"_s, u"From a notification"_s}, {u"priority"_s, 2}};
        managing.injectMessage(message);
        // An empty message is delivered like any other: the list grows to two, with the full map
        // first and the empty one last.
        managing.injectMessage({});
        QCOMPARE(screen.injected.size(), 2);
        QCOMPARE(screen.injected.first(), message);
        QVERIFY(screen.injected.last().isEmpty());
    }
};

QTEST_MAIN(TestChatSession)
#include "tst_chatsession.moc"
