#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;

namespace Orivex {

class AgentConversation;
class ConversationUIContainerViewModel;
class OrivexClient;
class OrivexResponseCardManaging;
class OrivexUIDelegate;
using OrivexUIDelegatePtr = std::shared_ptr<OrivexUIDelegate>;

// A chat screen: the root item (ConversationUIContainer) and the view model
// it owns. The item is parented to nothing; the host places it in a window
// or item of its own. Both pointers clear when the item is destroyed.
struct OrivexChatView {
    QPointer<QQuickItem> item;
    QPointer<ConversationUIContainerViewModel> viewModel;
};

// The view layer as the client sees it. The client library declares it and
// links no view library; the view layer implements it and installs one
// process-wide through its registration function (registerOrivexViews()).
// OrivexClient's factory members forward to the installed registry and
// throw OrivexSDKError::featureDisabled while none is installed.
//
// Every member throws OrivexSDKError like the client member of the same name.
class OrivexViewFactoryRegistry {
public:
    virtual ~OrivexViewFactoryRegistry();

    virtual OrivexChatView createOrivexChatView(OrivexClient& client, const AgentConversation& conversation,
                                                QQmlEngine& engine, OrivexUIDelegatePtr delegate,
                                                bool showTopBar, std::function<void()> onContainerClose) = 0;
    virtual QQuickItem* createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                                         std::function<void()> launchChatView) = 0;
    virtual QSharedPointer<OrivexResponseCardManaging>
    createResponseCardManager(OrivexClient& client, const AgentConversation& conversation) = 0;
    virtual QQuickItem* createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                             std::function<void()> launchChatView) = 0;
    virtual QQuickItem* createOrivexVoiceView(OrivexClient& client, const AgentConversation& conversation,
                                              QQmlEngine& engine, std::function<void()> onContainerClose,
                                              const QUrl& voiceIcon, double circleSizeRatio) = 0;
};

using OrivexViewFactoryRegistryPtr = std::shared_ptr<OrivexViewFactoryRegistry>;

} // namespace Orivex
