#pragma once

#include "client/OrivexViewProvider.h"
#include "core/Action.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexDataProviding.h"
#include "engine/ConversationManagerTypes.h"
#include "logging/Logger.h"
#include "navigation/Navigation.h"
#include "user/User.h"

#include <QCoro/QCoroTask>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QObject;

namespace Orivex {

class OrivexConversation;
class OrivexImageProviding;
class ConversationManaging;
class ComponentViewProvider;

// The host's clipboard hook.
class OrivexCopying {
public:
    virtual ~OrivexCopying();
    virtual void copyToClipboard(const QString& text) = 0;
};

// The kit's own clipboard: the application's clipboard when there is a GUI
// application; nothing otherwise.
class DefaultOrivexCopier : public OrivexCopying {
public:
    void copyToClipboard(const QString& text) override;
};

using OrivexCopyingPtr = std::shared_ptr<OrivexCopying>;

// The per-message read-back model as a row sees it.
class ReadbackTextAppendable {
public:
    virtual ~ReadbackTextAppendable();
    // Replaces the text held for the message.
    virtual void setMessageText(const QString& text) = 0;
    // Marks the message as complete, ready to be read back.
    virtual void completeMessage() = 0;
    // The object the row's form data hands to the views; may be null.
    virtual QObject* appenderObject() { return nullptr; }
};

// Hands out the read-back model of a message id, the same one for the same id.
class ReadbackTextAppenderFactory {
public:
    virtual ~ReadbackTextAppenderFactory();
    virtual ReadbackTextAppendable* readbackViewModel(const QString& messageId) = 0;
};

using ReadbackTextAppenderFactoryPtr = std::shared_ptr<ReadbackTextAppenderFactory>;

// What a row does with a tapped action button or a submitted form: sending a
// reply or a cancellation, copying, opening the list sheet, navigating.
// Installed on the row view models by their creator; a row without one only
// copies (see ConversationUIMessageViewModel::handleButtonAction).
class ConversationUIMessageViewModel;
class ConversationButtonHandling {
public:
    virtual ~ConversationButtonHandling();
    // Carries out one tapped action for the row. Runs on the UI thread; only
    // the send itself may suspend. Answers whether the action succeeded.
    virtual QCoro::Task<bool> handleButtonAction(ConversationUIMessageViewModel* row, Action action) = 0;
    // Builds and sends the reply of the row's form (action type submit).
    virtual QCoro::Task<bool> handleFormSubmission(ConversationUIMessageViewModel* row,
                                                   QVariantMap properties, OrivexActionType actionType) = 0;
};

using ConversationButtonHandlingPtr = std::shared_ptr<ConversationButtonHandling>;

// Everything a row view model shares with its siblings: the conversation and
// the host's hooks. One per chat view, held by the message transformer.
struct MessageRowEnvironment {
    QSharedPointer<OrivexConversation> session; // may be null (previews, tests)
    std::optional<Kestrin::User> user;
    std::shared_ptr<OrivexImageProviding> imageProvider;
    OrivexDataProvidingPtr dataProvider;
    OrivexFeatureFlagSettings flagProvider{false, false, false, false, false, false, {}};
    Kestrin::NavigationPtr navigation;
    OrivexInstrumentationHandlerPtr instrumentationHandler;
    Kestrin::LoggerPtr logger;
    OrivexCopyingPtr copier;
    ReadbackTextAppenderFactoryPtr readbackTextAppenderFactory;
    ConversationButtonHandlingPtr buttonHandler;
    // Sends one rating and answers whether the service accepted it; without
    // one, the conversation manager of `session` sends it.
    std::function<QCoro::Task<bool>(OrivexFeedbackProperties)> feedbackSender;
    // The client's view provider: the host's view hook and the configured
    // providers the component views are built from. Without one the rows
    // build their components from this environment's own providers.
    std::optional<OrivexViewProvider> viewProvider;
    // The view provider as the component views hold it (with the image
    // source of its image provider), shared by every row of the chat view.
    // Made from `viewProvider` by prepareComponentViewProvider when absent.
    // Every copy of the environment (each row keeps one) shares it, and rows
    // outlive each other in any order, so it is shared through shareQObject.
    QSharedPointer<ComponentViewProvider> componentViewProvider;
};

// Gives `environment` its componentViewProvider when it has none: one over
// `viewProvider`, whose missing providers are filled from the environment's
// own (image, data, instrumentation, feature flags, navigation, logger).
// Call it once where a chat view's environment is made so that its rows
// share one provider. UI thread only.
void prepareComponentViewProvider(MessageRowEnvironment& environment);

// Hands this module's status, processing and error row views to `provider`
// for their component ids (done for every provider that
// prepareComponentViewProvider makes; a provider made elsewhere needs it to
// draw those components).
void registerRowComponentViews(ComponentViewProvider& provider);

} // namespace Orivex
