/*
 * Builds the chat, card, launcher and voice views from QML and fills the view models behind them
 * from the client's configuration. For a chat, createChatViewModel looks up the conversation and
 * makes the model, createItem makes the item over it, and the item then becomes the model's
 * parent. The card and the launcher borrow the model of an existing chat view, whereas the voice
 * view and the response-card manager get models of their own. Refusals reach the caller as
 * OrivexSDKError. registerOrivexViews installs a registry object that forwards to these same
 * functions.
 */
#include "ui/OrivexViewFactories.h"

#include "container/OrivexResponseCardManager.h"
#include "core/SharedQObject.h"
#include "forms/OrivexFormsFactory.h"
#include "ui/CallbackRelay.h"
#include "voice/OrivexDevicePermissionChecker.h"
#include "voice/OrivexVoiceViewModel.h"
#include "voice/SpeechRecognizer.h"

#include <QQmlComponent>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

// Runs when the chat switches agents. Both parameters are taken by value, so the coroutine frame
// holds its own copies and does not depend on the caller's variables. The throws below surface
// when the task is awaited, not at the call. The QPointer turns null once the client is destroyed,
// which ends the switch with unableToStartASession.
QCoro::Task<OrivexConversationPtr> startAgentConversation(QPointer<OrivexClient> client, QString agentId) {
    if (!client)
        throw OrivexSDKError::unableToStartASession();
    const auto started = client->startOrivexConversation(agentId);
    OrivexConversationPtr conversation = client->registeredConversation(*started);
    if (!conversation)
        throw OrivexSDKError::invalidConversation();
    co_return conversation;
}

// `logger` is the host's (the engine's when none is given).
QQuickItem* createItem(QQmlEngine& engine, const QString& url, const QVariantMap& properties,
                       Kestrin::LoggerPtr logger = nullptr) {
    if (!logger)
        logger = OrivexFormsFactory::loggerOf(&engine);
    // Captures by reference, which is sound because the lambda is called only inside this
    // function. It serves both the loading errors and the creation errors.
    const auto failed = [&](const QQmlComponent& component) {
        Kestrin::log(logger, Kestrin::LogLevel::error,
                     u"Unable to create %1: %2"_s.arg(url, component.errorString()), lcOrivexUi());
    };
    // A qrc URL loads synchronously by default, so a missing file or a syntax error already shows
    // in isError() here.
    QQmlComponent component(&engine, QUrl(url));
    if (component.isError()) {
        failed(component);
        return nullptr;
    }
    // Initial properties are set before creation completes, so required properties such as a view
    // model are satisfied and bindings do not first run against null.
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    // Null covers two cases: nothing was created, or the root object is not a QQuickItem. Such a
    // root is destroyed here, since no caller would get hold of it; deleting null does nothing.
    if (!item) {
        if (component.isError())
            failed(component);
        delete object;
        return nullptr;
    }
    // Without this the JavaScript garbage collector could claim an item that has no parent yet.
    // The caller has to give it a parent or delete it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

// The offline recogniser, loaded on first use: its model is large and most
// chat screens never dictate.
class LazyRecognizer final : public SpeechRecognizing {
public:
    // Asking for availability already counts as first use and creates the recogniser, unlike
    // supportsOnDeviceRecognition, which answers without it.
    bool isAvailable() const override { return recognizer().isAvailable(); }
    bool supportsOnDeviceRecognition() const override { return true; }
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) override {
        return recognizer().recognitionTask(std::move(handler));
    }

private:
    // The pointer is mutable because the const isAvailable may be the call that fills it. Later
    // calls reuse the same instance.
    PocketSphinxRecognizer& recognizer() const {
        if (!m_recognizer)
            m_recognizer = std::make_unique<PocketSphinxRecognizer>();
        return *m_recognizer;
    }
    mutable std::unique_ptr<PocketSphinxRecognizer> m_recognizer;
};

// Fallback for a configuration that brings no speech recogniser. Each call wires a new
// SpeechRecognizer with its own permission checker and LazyRecognizer, so two chats do not share
// recogniser state through them.
OrivexSpeechTranscriberPtr makeSpeechRecognizer(const Kestrin::LoggerPtr& logger) {
    auto checker =
        std::make_shared<OrivexDevicePermissionChecker>(logger, std::make_shared<DesktopRecordPermission>());
    // The transcriber hook is a plain interface; the recognizer behind it is
    // a QObject, so the last holder hands it to deleteLater().
    return OrivexSpeechTranscriberPtr(
        new SpeechRecognizer(logger, std::move(checker), std::make_shared<LazyRecognizer>()),
        [](OrivexSpeechTranscriber* transcriber) {
            // The downcast is valid because this deleter is only ever paired with the
            // SpeechRecognizer created just above.
            deleteQObjectLater(static_cast<SpeechRecognizer*>(transcriber));
        });
}

// The item `url` makes over the chat view's model, its launchChatView
// signal running `launchChatView`; throws missingSessionOrViewModel without a
// model and `notMade` when the item cannot be made.
QQuickItem* createLaunchingItem(const OrivexChatView& chatView, QQmlEngine& engine, const QString& url,
                                std::function<void()> launchChatView, const OrivexSDKError& notMade) {
    // The model is tested before any QML is loaded, so a chat view that is gone reports the same
    // error whichever item was asked for. The new item only borrows the model: its parent stays as
    // it was, and the item does not keep it alive.
    if (!chatView.viewModel)
        throw OrivexSDKError::missingSessionOrViewModel();
    QQuickItem* item =
        createItem(engine, url, {{u"viewModel"_s, QVariant::fromValue(chatView.viewModel.data())}});
    if (!item)
        throw notMade;
    // The signal is declared in QML and has no C++ member to point to, hence the string-based
    // connect. The relay is a child of the item, so the connection and the host's closure go away
    // with it.
    if (launchChatView)
        QObject::connect(item, SIGNAL(launchChatView()), new CallbackRelay(item, std::move(launchChatView)),
                         SLOT(run()));
    return item;
}

} // namespace

// Gathers the conversation, the host's settings and the client's services in one Creation and
// moves it into the view model. The lookup comes first, so an unknown conversation throws before
// anything is built. With a null parent the caller has to take ownership of the result.
ConversationUIContainerViewModel* createChatViewModel(OrivexClient& client,
                                                      const AgentConversation& conversation,
                                                      OrivexUIDelegatePtr delegate, bool showTopBar,
                                                      QObject* parent, QQmlEngine* engine) {
    OrivexConversationPtr registered = client.registeredConversation(conversation);
    if (!registered)
        throw OrivexSDKError::invalidConversation();
    const OrivexConfiguration& configuration = client.orivexConfiguration();
    ConversationUIContainerViewModel::Creation creation;
    creation.conversation = std::move(registered);
    creation.delegate = std::move(delegate);
    creation.showTopBar = showTopBar;
    creation.flags = configuration.orivexFeatureFlagSettings;
    creation.user = configuration.user;
    creation.navigation = configuration.kestrinNavigation;
    creation.instrumentationHandler = configuration.instrumentationHandler;
    creation.logger = configuration.kestrinLogger;
    creation.copier = configuration.orivexCopier;
    creation.imageProvider = configuration.imageProvider;
    creation.dataProvider = configuration.dataProvider;
    creation.themeManager = configuration.themeManager;
    creation.viewProvider = client.viewProvider();
    creation.readbackVoiceProvider = configuration.ttsVoiceProvider;
    creation.conversationService = client.conversationService();
    // A recogniser supplied by the host wins; the built-in one is made only when there is none.
    creation.speechRecognizer = configuration.speechRecognizer
                                    ? configuration.speechRecognizer
                                    : makeSpeechRecognizer(configuration.kestrinLogger);
    // The view model keeps this closure and may outlive the client, so the closure holds a
    // QPointer instead of a reference. After the client is gone, startAgentConversation sees null
    // and throws.
    QPointer<OrivexClient> weakClient(&client);
    creation.onAgentSwitch = [weakClient](QString agentId) {
        return startAgentConversation(weakClient, std::move(agentId));
    };
    creation.viewEngine = engine;
    // Lines of the views built on this engine (forms, sheets) reach the
    // host's logger too.
    if (engine && configuration.kestrinLogger)
        OrivexFormsFactory::setLogger(*engine, configuration.kestrinLogger);
    return ConversationUIContainerViewModel::create(std::move(creation), parent);
}

OrivexChatView createOrivexChatView(OrivexClient& client, const AgentConversation& conversation,
                                    QQmlEngine& engine, OrivexUIDelegatePtr delegate, bool showTopBar,
                                    std::function<void()> onContainerClose) {
    // Created without a parent, because the item that will own it does not exist yet. Until
    // setParent below, this function is responsible for deleting it.
    ConversationUIContainerViewModel* viewModel =
        createChatViewModel(client, conversation, std::move(delegate), showTopBar, nullptr, &engine);
    // Set before the model is handed to QML, so that the engine does not collect an object that
    // still has no parent.
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    QQuickItem* item =
        createItem(engine, u"qrc:/Orivex/Container/ConversationUIContainer.qml"_s,
                   {{u"viewModel"_s, QVariant::fromValue(viewModel)},
                    {u"enableDebugSettings"_s, client.orivexConfiguration().enableDebugSettings}},
                   client.orivexConfiguration().kestrinLogger);
    // No item took over the model, so it is deleted here before the throw.
    if (!item) {
        delete viewModel;
        throw OrivexSDKError::missingSessionOrViewModel();
    }
    // The view model belongs to the view the host got.
    viewModel->setParent(item);
    if (onContainerClose) {
        // The relay only runs the host's closure; taking the view down is left to the host.
        QObject::connect(item, SIGNAL(closeRequested()), new CallbackRelay(item, std::move(onContainerClose)),
                         SLOT(run()));
    }
    return {item, viewModel};
}

// Both refusals come before the binding is touched, so a throw leaves the chat as it was. The
// session is judged first: a foreign session for a chat view without a model reports
// invalidConversation.
void updateSession(const OrivexChatView& chatView, AgentConversation& session) {
    // Only the kit's own conversations carry what the chat needs beyond the
    // public face, and only one held by a shared pointer can be kept.
    auto* own = dynamic_cast<OrivexConversation*>(&session);
    // A failed cast and an object without a shared holder both end as null, so one check rejects
    // either.
    OrivexConversationPtr shared = own ? own->sharedFromThis() : nullptr;
    if (!shared)
        throw OrivexSDKError::invalidConversation();
    if (!chatView.viewModel)
        throw OrivexSDKError::missingSessionOrViewModel();
    chatView.viewModel->sessionBinding()->updateSession(std::move(shared));
}

QQuickItem* createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                             std::function<void()> launchChatView) {
    return createLaunchingItem(chatView, engine, u"qrc:/Orivex/Container/OrivexCard.qml"_s,
                               std::move(launchChatView), OrivexSDKError::missingSessionOrViewModel());
}

QSharedPointer<OrivexResponseCardManaging> createResponseCardManager(OrivexClient& client,
                                                                     const AgentConversation& conversation) {
    auto* manager = new OrivexResponseCardManager();
    // The manager doubles as the parent, so the model is destroyed along with it. As no engine is
    // passed, the step that sets an engine's logger is skipped.
    manager->setViewModel(createChatViewModel(client, conversation, nullptr, false, manager));
    return shareQObject<OrivexResponseCardManaging>(manager);
}

// The QML belongs to a module that may not be linked, so an item that cannot be made is reported
// as featureDisabled. A missing view model still gives missingSessionOrViewModel.
QQuickItem* createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                 std::function<void()> launchChatView) {
    return createLaunchingItem(chatView, engine, u"qrc:/Orivex/Container/OrivexLauncherHost.qml"_s,
                               std::move(launchChatView), OrivexSDKError::featureDisabled());
}

QQuickItem* createOrivexVoiceView(OrivexClient& client, const AgentConversation& conversation,
                                  QQmlEngine& engine, std::function<void()> onContainerClose,
                                  const QUrl& voiceIcon, double circleSizeRatio) {
    // Voice that is off or a blocked microphone refuses the view before the
    // conversation is looked up.
    const OrivexFeatureFlagSettings& flags = client.orivexConfiguration().orivexFeatureFlagSettings;
    // Either flag alone is enough to refuse: with enableVoice set and the microphone blocked, the
    // view is still denied.
    if (!flags.enableVoice || flags.shouldBlockMicrophone)
        throw OrivexSDKError::featureDisabled();
    OrivexConversationPtr registered = client.registeredConversation(conversation);
    if (!registered)
        throw OrivexSDKError::invalidConversation();
    // The view model ends the voice session and runs the host's closure when
    // the user leaves the voice screen.
    auto* viewModel =
        new OrivexVoiceViewModel(std::move(registered), client.voiceDelegate(), std::move(onContainerClose),
                                 nullptr, client.orivexConfiguration().kestrinLogger);
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    QQuickItem* item = createItem(engine, u"qrc:/Orivex/Voice/OrivexVoiceView.qml"_s,
                                  {{u"viewModel"_s, QVariant::fromValue(viewModel)},
                                   {u"icon"_s, voiceIcon},
                                   {u"circleSizeRatio"_s, circleSizeRatio}},
                                  client.orivexConfiguration().kestrinLogger);
    // Same ownership path as in the chat view: the model has no parent until the item exists, so a
    // failure has to delete it here.
    if (!item) {
        delete viewModel;
        throw OrivexSDKError::featureDisabled();
    }
    // The caller gets only the item, so this parent link is what ties the model's lifetime to the
    // view.
    viewModel->setParent(item);
    return item;
}

namespace {

// Stateless adapter between the client's registry interface and the free functions above. The
// Orivex:: qualifier in the bodies is essential: an unqualified name would find the member itself
// and recurse without end.
class ViewFactoryRegistry final : public OrivexViewFactoryRegistry {
public:
    OrivexChatView createOrivexChatView(OrivexClient& client, const AgentConversation& conversation,
                                        QQmlEngine& engine, OrivexUIDelegatePtr delegate, bool showTopBar,
                                        std::function<void()> onContainerClose) override {
        return Orivex::createOrivexChatView(client, conversation, engine, std::move(delegate), showTopBar,
                                            std::move(onContainerClose));
    }
    QQuickItem* createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                                 std::function<void()> launchChatView) override {
        return Orivex::createOrivexCard(chatView, engine, std::move(launchChatView));
    }
    QSharedPointer<OrivexResponseCardManaging>
    createResponseCardManager(OrivexClient& client, const AgentConversation& conversation) override {
        return Orivex::createResponseCardManager(client, conversation);
    }
    QQuickItem* createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                     std::function<void()> launchChatView) override {
        return Orivex::createOrivexLauncher(chatView, engine, std::move(launchChatView));
    }
    QQuickItem* createOrivexVoiceView(OrivexClient& client, const AgentConversation& conversation,
                                      QQmlEngine& engine, std::function<void()> onContainerClose,
                                      const QUrl& voiceIcon, double circleSizeRatio) override {
        return Orivex::createOrivexVoiceView(client, conversation, engine, std::move(onContainerClose),
                                             voiceIcon, circleSizeRatio);
    }
};

} // namespace

// The cast gives null when no registry is set or when another type is installed; in both cases
// this one takes its place. A repeated call finds its own type and keeps the existing instance.
void registerOrivexViews() {
    if (!std::dynamic_pointer_cast<ViewFactoryRegistry>(OrivexClient::viewFactoryRegistry()))
        OrivexClient::setViewFactoryRegistry(std::make_shared<ViewFactoryRegistry>());
}

} // namespace Orivex
