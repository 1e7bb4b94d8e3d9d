#pragma once

#include "client/OrivexClient.h"
#include "client/OrivexViewFactoryRegistry.h"
#include "container/ConversationUIContainerViewModel.h"
#include "container/OrivexUIDelegate.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSharedPointer>
#include <functional>
#include <memory>

namespace Orivex {

class OrivexResponseCardManaging;

// Installs these factories as the client's view-factory registry, so the
// OrivexClient members of the same names reach them. Idempotent; a host that
// links the view layer calls it once before asking its client for a view.
void registerOrivexViews();

// The client's view factories. They look the conversation up in the client
// (a conversation the client does not hold fails with
// OrivexSDKError::invalidConversation) and build their view with `engine`,
// which must have the kit's QML modules imported (qrc:/ in its import path).

// The chat screen for `conversation`. `onContainerClose` runs when the user
// closes it from the top bar. Throws OrivexSDKError (invalidConversation) or,
// when the QML cannot be built, OrivexSDKError (missingSessionOrViewModel).
OrivexChatView createOrivexChatView(OrivexClient& client, const AgentConversation& conversation,
                                    QQmlEngine& engine, OrivexUIDelegatePtr delegate = {},
                                    bool showTopBar = true, std::function<void()> onContainerClose = {});

// Shows `session` in the chat of `chatView` instead of its conversation:
// its messages replace the chat's, and the chat follows it from then on.
// Only a conversation the kit made can be shown; any other implementation of
// AgentConversation throws OrivexSDKError (invalidConversation) and the chat
// keeps its conversation. A chat view whose view model is gone throws
// OrivexSDKError (missingSessionOrViewModel).
void updateSession(const OrivexChatView& chatView, AgentConversation& session);

// A small card that follows the chat of `chatView` (the same view model) and
// asks the host to open the chat through `launchChatView`.
QQuickItem* createOrivexCard(const OrivexChatView& chatView, QQmlEngine& engine,
                             std::function<void()> launchChatView = {});

// A response-card manager with a chat view model of its own (no delegate, no
// top bar) for `conversation`, held by the caller (the last holder hands it
// to deleteLater()). The kit's OrivexResponseCardManager stands behind the
// returned face.
QSharedPointer<OrivexResponseCardManaging> createResponseCardManager(OrivexClient& client,
                                                                     const AgentConversation& conversation);

// The launcher bar of the message-row module over the chat's view model,
// and the voice view of the voice module; a view whose module is not linked
// fails with OrivexSDKError (featureDisabled).
QQuickItem* createOrivexLauncher(const OrivexChatView& chatView, QQmlEngine& engine,
                                 std::function<void()> launchChatView = {});
QQuickItem* createOrivexVoiceView(OrivexClient& client, const AgentConversation& conversation,
                                  QQmlEngine& engine, std::function<void()> onContainerClose = {},
                                  const QUrl& voiceIcon = {}, double circleSizeRatio = 0.5);

// The view model the chat-view factory makes, without a view (tests, hosts
// with views of their own). `engine` builds the form views of form links;
// none: the engine the view model is first handed to QML with.
ConversationUIContainerViewModel*
createChatViewModel(OrivexClient& client, const AgentConversation& conversation, OrivexUIDelegatePtr delegate,
                    bool showTopBar, QObject* parent = nullptr, QQmlEngine* engine = nullptr);

} // namespace Orivex
