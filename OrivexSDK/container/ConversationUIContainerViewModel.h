#pragma once

#include "client/ConversationService.h"
#include "client/OrivexConversation.h"
#include "client/OrivexHostHooks.h"
#include "client/OrivexViewProvider.h"
#include "container/ChatRow.h"
#include "container/ContainerSessionBinding.h"
#include "container/ContainerTypes.h"
#include "container/DisplayMessageList.h"
#include "container/OrivexActiveFormPresenter.h"
#include "container/OrivexAgentSelectionViewModel.h"
#include "container/OrivexConversationOptionsViewModel.h"
#include "container/OrivexConversationStatusViewModel.h"
#include "container/OrivexDictationViewModel.h"
#include "container/OrivexRecommendationsViewModel.h"
#include "container/OrivexResponseStateViewModel.h"
#include "container/OrivexUIDelegate.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexDataProviding.h"
#include "input/OrivexInteractionController.h"
#include "input/OrivexMultiModalViewModel.h"
#include "logging/Logger.h"
#include "messages/MessageListModel.h"
#include "navigation/Navigation.h"
#include "user/User.h"
#include "voice/OrivexReadback.h"
#include "voice/OrivexSpeechTranscriber.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class SavedFormDataStore;

// The one view model behind a chat screen. It draws the conversation shown:
// its state becomes the screen's phase, its messages the chat rows, its
// service events the status; and it carries the user's actions to that
// conversation.
//
// Each concern lives in a child it owns and exposes as a constant property:
// which conversation is shown, the switches between the agents'
// conversations and the host's binding (`sessionBinding`, which also holds
// the agents, `agentSelection`), the answer indicator (`response`), the form
// over the chat (`activeForm`), dictation (`dictation`), the service's status
// (`status`), the suggestions (`recommendations`), the options, the
// attachments and the input bar's reporting.
//
// Lives on the UI thread; every subscription and timer belongs to it or a
// child and ends with it. The first subscriptions start from the binding's
// activateDefaultAgent(), which create() queues, so a new view model reads
// `Stopped` until the event loop has run once.
class ConversationUIContainerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client's chat-view factory")

    Q_PROPERTY(Orivex::ContainerStates::ContainerState containerState READ containerState WRITE
                   setContainerState NOTIFY containerStateChanged)
    Q_PROPERTY(bool containerOpen READ containerOpen WRITE setContainerOpen NOTIFY containerOpenChanged)
    Q_PROPERTY(bool showTopBar READ showTopBar CONSTANT)
    // The chat list: the conversation's rows (one view model per message,
    // kept across updates) with the participant notices placed among them,
    // then the stand-by and conversation-ended rows. A model per
    // conversation shown; null before the first binding.
    Q_PROPERTY(Orivex::DisplayMessageList* displayMessages READ displayList NOTIFY displayMessagesChanged)
    // Written by the input bar, which empties the suggestions on a send.
    Q_PROPERTY(QStringList recommendedUtterances READ recommendedUtterances WRITE setRecommendedUtterances
                   NOTIFY recommendedUtterancesChanged)
    Q_PROPERTY(bool hideInteractionContent READ hideInteractionContent NOTIFY hideInteractionContentChanged)
    Q_PROPERTY(bool isChatResetting READ isChatResetting NOTIFY isChatResettingChanged)
    // Requests to the chat list: true scrolls it to its newest row (the list
    // lowers it again when an answer arrives); an id scrolls that row to the
    // top (the list empties it once done).
    Q_PROPERTY(bool scrollToBottom READ scrollToBottom WRITE setScrollToBottom NOTIFY scrollToBottomChanged)
    Q_PROPERTY(QString scrollTo READ scrollTo WRITE setScrollTo NOTIFY scrollToChanged)
    // The input field has the focus (written by the input bar and the
    // launcher).
    Q_PROPERTY(bool isFocused READ isFocused WRITE setFocused NOTIFY isFocusedChanged)
    Q_PROPERTY(bool showConversationEndedMessage READ showConversationEndedMessage WRITE
                   setShowConversationEndedMessage NOTIFY showConversationEndedMessageChanged)
    // The chat opens with the onboarding notice when it is due.
    Q_PROPERTY(bool enableOnboarding READ enableOnboarding CONSTANT)
    // The process-wide debug switches the developer settings edit.
    Q_PROPERTY(QObject* debugSettings READ debugSettings CONSTANT)

    Q_PROPERTY(Orivex::ContainerSessionBinding* sessionBinding READ sessionBinding CONSTANT)
    Q_PROPERTY(Orivex::OrivexResponseStateViewModel* response READ response CONSTANT)
    Q_PROPERTY(Orivex::OrivexAgentSelectionViewModel* agentSelection READ agentSelection CONSTANT)
    Q_PROPERTY(Orivex::OrivexActiveFormPresenter* activeForm READ activeForm CONSTANT)
    Q_PROPERTY(Orivex::OrivexDictationViewModel* dictation READ dictation CONSTANT)
    Q_PROPERTY(Orivex::OrivexConversationStatusViewModel* status READ status CONSTANT)
    Q_PROPERTY(Orivex::OrivexRecommendationsViewModel* recommendations READ recommendations CONSTANT)
    Q_PROPERTY(Orivex::OrivexConversationOptionsViewModel* optionsViewModel READ optionsViewModel CONSTANT)
    // The input bar's pending attachments, following the participant role.
    Q_PROPERTY(Orivex::OrivexMultiModalViewModel* multiModalViewModel READ multiModalViewModel CONSTANT)
    // The input bar's typing events (to the current session's service) and
    // send instrumentation.
    Q_PROPERTY(Orivex::OrivexInteractionController* interactionController READ interactionController CONSTANT)

public:
    // Creates the conversation of another agent (the client's agent switch).
    using AgentSwitch = ContainerSessionBinding::AgentSwitch;

    struct Creation {
        OrivexConversationPtr conversation;
        OrivexUIDelegatePtr delegate;
        bool showTopBar = true;
        OrivexFeatureFlagSettings flags{false, false, false, false, false, false, {}};
        Kestrin::User user;
        Kestrin::NavigationPtr navigation;
        OrivexInstrumentationHandlerPtr instrumentationHandler;
        Kestrin::LoggerPtr logger;
        OrivexCopyingPtr copier;
        OrivexImageProvidingPtr imageProvider;
        OrivexDataProvidingPtr dataProvider;
        OrivexThemeManagingPtr themeManager;
        // The client's view provider, handed to every message row (the
        // host's view hook); none: the rows use the providers above.
        std::optional<OrivexViewProvider> viewProvider;
        // The voice that reads answers back; may be null.
        OrivexReadbackHandlerPtr readbackVoiceProvider;
        // The registry whose agent list fills the agents; may be null.
        ConversationServicePtr conversationService;
        AgentSwitch onAgentSwitch;
        // The dictation; its view model becomes the delegate. Null: the
        // microphone refuses like a blocked one.
        OrivexSpeechTranscriberPtr speechRecognizer;
        ContainerEventSettings eventSettings;
        ContainerTimings timings;
        // False keeps the view model unbound (`Stopped`) until the binding's
        // activateDefaultAgent() is called.
        bool activate = true;
        // The engine of the chat view, which builds the form views of form
        // links; none: the engine the view model was handed to QML with.
        QQmlEngine* viewEngine = nullptr;
    };

    // Makes the view model, reads the registry's agent list (or waits for
    // its first publication) and queues activateDefaultAgent(). A null
    // conversation makes nothing.
    static ConversationUIContainerViewModel* create(Creation creation, QObject* parent = nullptr);
    ~ConversationUIContainerViewModel() override;

    // ---- children

    ContainerSessionBinding* sessionBinding() const { return m_sessionBinding; }
    OrivexResponseStateViewModel* response() const { return m_response; }
    OrivexAgentSelectionViewModel* agentSelection() const { return m_sessionBinding->agentSelection(); }
    OrivexActiveFormPresenter* activeForm() const { return m_activeForm; }
    OrivexDictationViewModel* dictation() const { return m_dictation; }
    OrivexConversationStatusViewModel* status() const { return m_status; }
    OrivexRecommendationsViewModel* recommendations() const { return m_recommendations; }
    OrivexConversationOptionsViewModel* optionsViewModel() const { return m_optionsViewModel; }
    OrivexMultiModalViewModel* multiModalViewModel() const { return m_multiModalViewModel; }
    OrivexInteractionController* interactionController() const { return m_interactionController; }
    QObject* debugSettings() const;

    // ---- published state

    ContainerState containerState() const { return m_containerState; }
    // Every assignment runs containerStateDidChange(), also without a change.
    void setContainerState(ContainerState state);
    // The answer indicator (response()); every assignment also ends a
    // pending request to scroll to the bottom when an answer arrives.
    const OrivexResponseState& responseState() const { return m_response->responseState(); }
    void setResponseState(OrivexResponseState state) { m_response->setResponseState(std::move(state)); }
    bool containerOpen() const { return m_containerOpen; }
    void setContainerOpen(bool open);
    bool showTopBar() const { return m_showTopBar; }
    // Every row of the chat: the conversation's rows with the chat's own
    // among them, then the trailing rows (stand-by, conversation ended).
    MessageListModel* displayMessages() const { return m_messageRows; }
    // The rows the chat list draws (QML's displayMessages): those of
    // displayMessages() less a submitted pre-chat form.
    DisplayMessageList* displayList() const;
    // The displayed rows as values (the cards, the preview): everything but
    // the conversation-ended row, or every row. Made on each call.
    QList<ChatRow> uiConvertedMessages() const;
    QList<ChatRow> displayRows() const;
    // The row of the chat list (displayList()) the conversation ends with:
    // the last row, or the one before it while the conversation-ended row is
    // due; -1 without rows.
    Q_INVOKABLE int lastConversationRow() const;
    // A row of the chat list as a value.
    ChatRow chatRowOf(const ConversationUIMessage& row) const;
    const QList<OrivexMessage>& sessionMessages() const { return m_sessionMessages; }
    QStringList recommendedUtterances() const { return m_recommendedUtterances; }
    void setRecommendedUtterances(QStringList list);
    bool hideInteractionContent() const { return m_hideInteractionContent; }
    bool isChatResetting() const { return m_isChatResetting; }
    bool scrollToBottom() const { return m_scrollToBottom; }
    void setScrollToBottom(bool value);
    QString scrollTo() const { return m_scrollTo; }
    void setScrollTo(const QString& id);
    bool isFocused() const { return m_isFocused; }
    void setFocused(bool value);
    bool isHumanAgentMode() const { return currentSession() && currentSession()->isHumanAgentMode(); }
    bool showConversationEndedMessage() const { return m_showConversationEndedMessage; }
    // Every assignment updates the displayed rows (the ended row).
    void setShowConversationEndedMessage(bool value);
    bool enableOnboarding() const { return m_flagProvider.enableOnboarding; }
    // The text of the latest agent answer shown (empty while none is
    // there); published by response().
    QString latestResponseText() const;
    ChatMessageFormData* submittedPreChatForm() const;
    // The user started the voice mode from the input bar: the host's
    // delegate hears of it with the conversation on screen.
    Q_INVOKABLE void userInitiatedVoice();
    // The engine that builds form views: the creation's, else the one this
    // view model was handed to QML with; null before either.
    QQmlEngine* viewEngine() const;
    // The row view model of a message id in the chat list (null without).
    ConversationUIMessageViewModel* rowViewModel(const QString& id) const;
    // Puts `text` on the clipboard (the developer settings' copy button).
    Q_INVOKABLE static void copyToClipboard(const QString& text);
    Q_INVOKABLE static void resetOnboardingContent();

    // The conversation shown (sessionBinding()).
    const OrivexConversationPtr& currentSession() const { return m_sessionBinding->currentSession(); }
    const std::optional<QString>& currentPageContext() const { return m_currentPageContext; }
    bool shouldClearContent() const { return m_shouldClearContent; }
    const OrivexFeatureFlagSettings& flagProvider() const { return m_flagProvider; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const OrivexThemeManagingPtr& themeManager() const { return m_themeManager; }
    const OrivexUIDelegatePtr& delegate() const { return m_delegate; }
    const ContainerEventSettings& eventSettings() const { return m_eventSettings; }
    const ContainerTimings& timings() const { return m_timings; }
    // Hands the intervals on to the answer indicator and the status.
    void setTimings(ContainerTimings timings);
    // Welcome-utterance fetches running now (at most one).
    int welcomeFetchesInFlight() const { return m_welcomeFetchInFlight ? 1 : 0; }

    // ---- display list

    void handleConversationState(OrivexConversationState state);
    // The conversation's message list. An empty list shows the stand-by row
    // (an answer loading) only while the session starts; an empty running
    // chat awaits nothing and lets the user write first.
    void handleSessionMessages(const QList<OrivexMessage>& messages);
    void updateDisplayMessages();
    void pruneMessageCache(const QList<OrivexMessage>& keeping);
    void markLastFormReadOnly();
    bool shouldShowWelcomeUtterances();
    // Starts a welcome-utterance fetch; while one runs, a new request waits
    // for it and then fetches again, so the newest request's result wins.
    void requestWelcomeUtterances();
    void updateResponseState(const QList<OrivexMessage>& messages);
    OrivexMessage makeLoadingPlaceholderMessage();

    // ---- synthesised rows

    ConversationUIMessage makeParticipantStatusMessage(const OrivexService::ParticipantMessage& participant,
                                                       bool joined) const;
    ConversationUIMessage makeConversationEndedMessage() const;

    // ---- service events (the state they change is status())

    void handleServiceEvent(const OrivexService::OrivexEvent& event);
    void handleTypingIndicator(const OrivexService::TypingIndicatorMessage& message) {
        m_status->handleTypingIndicator(message);
    }
    void removeTypingIndicator(const QString& participantId) {
        m_status->removeTypingIndicator(participantId);
    }
    void handleSystemStatus(const OrivexService::SystemStatusMessage& message) {
        m_status->handleSystemStatus(message);
    }
    void handleQueuePosition(std::optional<int> position) { m_status->handleQueuePosition(position); }
    void handleEstimatedWaitTime(std::optional<qint32> seconds) {
        m_status->handleEstimatedWaitTime(seconds);
    }
    // A participant row among the chat rows, and the status's participant.
    void handleParticipantChange(const OrivexService::ParticipantMessage& message, bool joined);
    void handleDeliveryStatus(const OrivexService::MessageDeliveryStatusEvent& event);
    // Hands a delivery status to the message row that draws the line.
    void forwardDeliveryStatus(const QString& rowId,
                               OrivexService::MessageDeliveryStatus::DeliveryStatus status, qint64 timestamp);

    // ---- user actions

    // Dictation through dictation().
    void startTranscription(std::function<void(std::exception_ptr)> onError = {}) {
        m_dictation->startTranscription(std::move(onError));
    }
    Q_INVOKABLE void startTranscriptionForView(const QJSValue& done);
    Q_INVOKABLE void stopTranscription();
    QCoro::Task<> resetChat();
    QCoro::Task<> sendRecommendedUtterance(QString utterance);
    QCoro::Task<> sendUtterance(QString utterance, std::optional<OrivexService::OrivexAttachment> attachment);

    // Fire-and-forget forms for the views.
    Q_INVOKABLE void submitUtterance(const QString& utterance);
    Q_INVOKABLE void submitRecommendedUtterance(const QString& utterance);
    // Empties the suggestions (a chip was tapped).
    Q_INVOKABLE void clearRecommendedUtterances() { setRecommendedUtterances({}); }
    // The system's settings page for this application (dictation()).
    Q_INVOKABLE void openAppSettings();
    static void setAppSettingsUrl(const QUrl& url);
    static QUrl appSettingsUrl();
    Q_INVOKABLE void resetChatLater();
    Q_INVOKABLE void endConversationLater();
    // The retry of the initial-error screen.
    Q_INVOKABLE void retry();
    // The chat came on screen (the view calls it each time it is shown): an
    // answer indicator still fading or unread settles to neutral, and the
    // welcome utterances of the page the host shows now are fetched when
    // they are due.
    Q_INVOKABLE void chatAppeared();
    // Only the answer indicator settles (the chat shows again after a form
    // covered it; the view model does this itself when the form goes).
    Q_INVOKABLE void settleAnswerIndicator();
    // Runs the open form's close closure (activeForm()); false when none.
    Q_INVOKABLE bool closeActiveForm();

Q_SIGNALS:
    void containerStateChanged();
    void containerOpenChanged();
    // updateDisplayMessages() ran: the rows around the conversation's own
    // (stand-by, ended) were derived again; displayMessages is the same model.
    void displayMessagesUpdated();
    void recommendedUtterancesChanged();
    void hideInteractionContentChanged();
    void isChatResettingChanged();
    void scrollToBottomChanged();
    void scrollToChanged();
    void isFocusedChanged();
    void showConversationEndedMessageChanged();
    void currentSessionChanged();
    // displayMessages is another list model (another conversation is shown).
    void displayMessagesChanged();
    // A chat reset finished (with an error text when it failed).
    void chatResetFinished(const QString& error);

private:
    explicit ConversationUIContainerViewModel(Creation& creation, QObject* parent);

    // The chat shows the binding's conversation as it is now.
    void showBoundSession();
    // The binding is about to show another conversation.
    void conversationArriving(const QList<OrivexMessage>& kept, ContainerSessionBinding::Arrival arrival);
    // The chat leaves a conversation: it starts without the suggestions of
    // the one left, and without waiting for them.
    void leaveSuggestions();
    bool awaitsFirstMessage() const;
    void settleEmptyChat();
    void containerStateDidChange();
    void containerOpenDidChange();
    void responseStateAssigned();
    void activeFormChanged();
    void setHideInteractionContent(bool value);
    void setIsChatResetting(bool value);
    // The providers every row view model of this chat gets.
    MessageRowEnvironment rowEnvironment() const;
    QList<ChatRow> rowValues(bool shownOnly) const;
    // The stand-by message while one is shown (kept, with its id, while it
    // stays), else a new one; sets the loading indicator.
    OrivexMessage standByMessage();
    std::optional<QString> rowAgentLabel() const;
    void log(Kestrin::LogLevel level, const QString& text) const;
    // Makes the message module's list for the conversation shown.
    void rebuildMessageRows();

    static QCoro::Task<> loadWelcomeUtterances(QPointer<ConversationUIContainerViewModel> self);
    static QCoro::Task<> runDetached(QPointer<ConversationUIContainerViewModel> self, QCoro::Task<> task,
                                     QString what);

    // Fixed at creation.
    const bool m_showTopBar;
    const OrivexUIDelegatePtr m_delegate;
    const OrivexFeatureFlagSettings m_flagProvider;
    const Kestrin::User m_user;
    const Kestrin::NavigationPtr m_navigation;
    const OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    const Kestrin::LoggerPtr m_logger;
    const OrivexCopyingPtr m_copier;
    const OrivexImageProvidingPtr m_imageProvider;
    const OrivexDataProvidingPtr m_dataProvider;
    const OrivexThemeManagingPtr m_themeManager;
    const std::optional<OrivexViewProvider> m_viewProvider;
    // The read-back models of this chat view's messages (a child).
    OrivexReadbackContainerViewModel* m_readbackContainer = nullptr;
    const ContainerEventSettings m_eventSettings;
    ContainerTimings m_timings;

    // Children, in the order they are made.
    ContainerSessionBinding* m_sessionBinding = nullptr;
    OrivexResponseStateViewModel* m_response = nullptr;
    OrivexActiveFormPresenter* m_activeForm = nullptr;
    OrivexDictationViewModel* m_dictation = nullptr;
    OrivexConversationStatusViewModel* m_status = nullptr;
    OrivexRecommendationsViewModel* m_recommendations = nullptr;
    OrivexConversationOptionsViewModel* m_optionsViewModel = nullptr;
    OrivexMultiModalViewModel* m_multiModalViewModel = nullptr;
    OrivexInteractionController* m_interactionController = nullptr;

    // Display.
    std::optional<QString> m_currentPageContext;
    bool m_shouldClearContent = false;
    bool m_containerOpen = false;
    QList<OrivexMessage> m_sessionMessages;
    // The stand-by message shown after the conversation's messages, and its
    // row; the conversation-ended row while shown.
    std::optional<OrivexMessage> m_standBy;
    std::optional<ConversationUIMessage> m_standByRow;
    std::optional<ConversationUIMessage> m_endedRow;
    // The last entry of the previous message list: its form locks once
    // another entry follows it.
    QString m_lastRowId;
    QStringList m_recommendedUtterances;
    ContainerState m_containerState = ContainerState::Stopped;
    bool m_hideInteractionContent = false;
    bool m_isChatResetting = false;
    bool m_scrollToBottom = false;
    QString m_scrollTo;
    bool m_isFocused = false;
    bool m_showConversationEndedMessage = false;
    // A form covered the chat when the presenter last changed.
    bool m_formCovering = false;
    QPointer<QQmlEngine> m_viewEngine;
    bool m_welcomeFetchInFlight = false;
    bool m_welcomeFetchWanted = false;

    QPointer<MessageListModel> m_messageRows;
    OrivexConversation* m_messageRowsSession = nullptr;
    // The rows of other conversations the chat keeps (agents switched
    // away from), so a switch back finds their rows and form input as
    // they were. Each holds its conversation, so a key is never reused.
    QHash<const OrivexConversation*, QPointer<MessageListModel>> m_parkedMessageRows;
    // Pre-chat form input kept across the chat's conversations.
    std::shared_ptr<SavedFormDataStore> m_savedFormData;
};

} // namespace Orivex
