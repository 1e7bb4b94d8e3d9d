#pragma once

#include "client/ConversationService.h"
#include "client/OrivexConversation.h"
#include "client/OrivexHostHooks.h"
#include "client/OrivexViewProvider.h"
#include "container/ChatRowListModel.h"
#include "container/ContainerTypes.h"
#include "container/OrivexConversationOptionsViewModel.h"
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
#include "voice/OrivexDevicePermissionChecker.h"
#include "voice/OrivexReadback.h"
#include "voice/OrivexSpeechTranscriber.h"

#include <QAbstractListModel>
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
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class SavedFormDataStore;

class FormSheetPresenter;

// The one view model behind a chat screen. It turns a conversation's state,
// messages and service events into the screen's published state (phase,
// answer indicator, chat rows, typing and participant state, queue status),
// keeps the available agents and switches between their conversations, and
// carries the user's actions to the conversation.
//
// Lives on the UI thread; every subscription and timer belongs to it and
// ends with it. The first subscriptions start from activateDefaultAgent(),
// which create() queues, so a new view model reads `Stopped` until the event
// loop has run once.
class ConversationUIContainerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client's chat-view factory")

    Q_PROPERTY(Orivex::OrivexContainer::ContainerState containerState READ containerState WRITE
                   setContainerState NOTIFY containerStateChanged)
    Q_PROPERTY(
        Orivex::OrivexContainer::ResponseKind responseKind READ responseKind NOTIFY responseStateChanged)
    Q_PROPERTY(QString responseText READ responseText NOTIFY responseStateChanged)
    Q_PROPERTY(bool responseStreaming READ responseStreaming NOTIFY responseStateChanged)
    // The state carries a text (an empty one counts): a loading state with
    // the agent's progress text, not the bare stage list.
    Q_PROPERTY(bool responseHasText READ responseHasText NOTIFY responseStateChanged)
    Q_PROPERTY(bool containerOpen READ containerOpen WRITE setContainerOpen NOTIFY containerOpenChanged)
    Q_PROPERTY(bool showTopBar READ showTopBar CONSTANT)
    // The chat list: the conversation's rows (one view model per message,
    // kept across updates) with the participant notices placed among them,
    // then the stand-by and conversation-ended rows. A model per
    // conversation shown; null before the first binding.
    Q_PROPERTY(Orivex::MessageListModel* displayMessages READ displayMessages NOTIFY messageRowsChanged)
    // Written by the input bar, which empties the suggestions on a send.
    Q_PROPERTY(QStringList recommendedUtterances READ recommendedUtterances WRITE setRecommendedUtterances
                   NOTIFY recommendedUtterancesChanged)
    Q_PROPERTY(bool utterancesLoading READ utterancesLoading NOTIFY utterancesLoadingChanged)
    Q_PROPERTY(bool hideInteractionContent READ hideInteractionContent NOTIFY hideInteractionContentChanged)
    Q_PROPERTY(bool isChatResetting READ isChatResetting NOTIFY isChatResettingChanged)
    // Requests to the chat list: true scrolls it to its newest row (the list
    // lowers it again when an answer arrives); an id scrolls that row to the
    // top (the list empties it once done).
    Q_PROPERTY(bool scrollToBottom READ scrollToBottom WRITE setScrollToBottom NOTIFY scrollToBottomChanged)
    Q_PROPERTY(QString scrollTo READ scrollTo WRITE setScrollTo NOTIFY scrollToChanged)
    // Dictation ran when the user last sent (written by the input bar).
    Q_PROPERTY(bool wasTranscribingOnSubmit READ wasTranscribingOnSubmit WRITE setWasTranscribingOnSubmit
                   NOTIFY wasTranscribingOnSubmitChanged)
    Q_PROPERTY(bool inputTextEmpty READ inputTextEmpty WRITE setInputTextEmpty NOTIFY inputTextEmptyChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing WRITE setIsTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(QString transcript READ transcript WRITE setTranscript NOTIFY transcriptChanged)
    // Dictation: the microphone stays hidden while blocked; the last
    // dictation error's alert text (empty before the first error).
    Q_PROPERTY(bool shouldBlockMicrophone READ shouldBlockMicrophone CONSTANT)
    // The voice switch of the feature flags (the input bar's voice-mode
    // button; sending stays possible while an answer loads).
    Q_PROPERTY(bool enableVoice READ enableVoice CONSTANT)
    // The shown conversation talks to a human agent.
    Q_PROPERTY(bool isHumanAgentMode READ isHumanAgentMode NOTIFY humanAgentModeChanged)
    // Typing rows and participant rows name the participant.
    Q_PROPERTY(bool showParticipantNames READ showParticipantNames CONSTANT)
    Q_PROPERTY(QString authErrorText READ authErrorText NOTIFY authErrorChanged)
    // The permission alert: its title, and whether it offers the settings
    // page (a refused permission) or only a dismissal (any other error).
    Q_PROPERTY(QString authErrorTitle READ authErrorTitle NOTIFY authErrorChanged)
    Q_PROPERTY(bool authErrorOffersSettings READ authErrorOffersSettings NOTIFY authErrorChanged)
    Q_PROPERTY(bool isAlertPresenting READ isAlertPresenting WRITE setAlertPresenting NOTIFY
                   isAlertPresentingChanged)
    Q_PROPERTY(bool isFocused READ isFocused WRITE setFocused NOTIFY isFocusedChanged)
    Q_PROPERTY(QStringList typingParticipants READ typingParticipants NOTIFY activeTypingIndicatorsChanged)
    Q_PROPERTY(QStringList temporarySystemMessageTexts READ temporarySystemMessageTexts NOTIFY
                   temporarySystemMessagesChanged)
    Q_PROPERTY(QStringList temporarySystemMessageIds READ temporarySystemMessages NOTIFY
                   temporarySystemMessagesChanged)
    // Whether the feature flags let suggested utterances show.
    Q_PROPERTY(bool recommendationsAllowed READ recommendationsAllowed CONSTANT)
    Q_PROPERTY(
        QString currentParticipantName READ currentParticipantNameText NOTIFY currentParticipantNameChanged)
    Q_PROPERTY(bool showConversationEndedMessage READ showConversationEndedMessage WRITE
                   setShowConversationEndedMessage NOTIFY showConversationEndedMessageChanged)
    Q_PROPERTY(QString queueStatusMessage READ queueStatusMessageText NOTIFY queueStatusMessageChanged)
    Q_PROPERTY(QVariantList agents READ agentList NOTIFY agentsChanged)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId NOTIFY selectedAgentChanged)
    Q_PROPERTY(QString selectedAgentLabel READ selectedAgentLabel NOTIFY selectedAgentChanged)
    // The agent the selector and the title show: the choice whose
    // conversation is still being made, else the selected agent, else the
    // default agent (empty without agents).
    Q_PROPERTY(QString currentAgentId READ currentAgentId NOTIFY currentAgentChanged)
    Q_PROPERTY(QString currentAgentLabel READ currentAgentLabel NOTIFY currentAgentChanged)
    Q_PROPERTY(bool multiAgent READ multiAgent CONSTANT)
    // The chat opens with the onboarding notice when it is due.
    Q_PROPERTY(bool enableOnboarding READ enableOnboarding CONSTANT)
    Q_PROPERTY(QString activeFormTitle READ activeFormTitle NOTIFY activeFormTitleChanged)
    // A form open over the chat and its state (the top bar's Done, Cancel
    // and close items follow them).
    Q_PROPERTY(bool activeFormOpen READ activeFormOpen NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSecure READ activeFormIsSecure NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsReadOnly READ activeFormIsReadOnly NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSubmitting READ activeFormIsSubmitting NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSuccess READ activeFormIsSuccess NOTIFY activeFormChanged)
    // The open form's data (a ChatMessageFormData, whose contentForSheet the
    // sheet shows); null while no form is open or the form has no data.
    Q_PROPERTY(QObject* activeFormData READ activeFormData NOTIFY activeFormChanged)
    // The host's own name for a service agent (the theme's custom agent
    // name); empty for employee agents and without one.
    Q_PROPERTY(QString alternateTitle READ alternateTitle NOTIFY currentSessionChanged)
    Q_PROPERTY(QString escalationText READ escalationText NOTIFY currentEscalationStatusChanged)
    // The status rows' inputs: the latest escalation and the typists as the
    // message module's rows take them (plain maps of the service records).
    Q_PROPERTY(QVariant escalationValue READ escalationValue NOTIFY currentEscalationStatusChanged)
    Q_PROPERTY(
        QVariantList typingIndicatorValues READ typingIndicatorValues NOTIFY activeTypingIndicatorsChanged)
    // The text of the latest agent answer shown (empty while none is there).
    Q_PROPERTY(QString latestResponseText READ latestResponseText NOTIFY displayMessagesChanged)
    // The pre-chat form of the first chat row once it was submitted (the list
    // hides it; the options show it read-only in a sheet through the form's
    // `contentForSheet`); null otherwise.
    Q_PROPERTY(QObject* submittedPreChatForm READ submittedPreChatForm NOTIFY displayMessagesChanged)
    Q_PROPERTY(QString lastAgentSwitchError READ lastAgentSwitchError NOTIFY agentSwitchFailed)
    Q_PROPERTY(Orivex::OrivexConversationOptionsViewModel* optionsViewModel READ optionsViewModel CONSTANT)
    // The input bar's pending attachments, following the participant role.
    Q_PROPERTY(Orivex::OrivexMultiModalViewModel* multiModalViewModel READ multiModalViewModel CONSTANT)
    // The input bar's typing events (to the current session's service) and
    // send instrumentation.
    Q_PROPERTY(Orivex::OrivexInteractionController* interactionController READ interactionController CONSTANT)
    // The process-wide debug switches the developer settings edit.
    Q_PROPERTY(QObject* debugSettings READ debugSettings CONSTANT)

public:
    // Creates the conversation of another agent (the client's agent switch).
    using AgentSwitch = std::function<QCoro::Task<OrivexConversationPtr>(QString agentId)>;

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
        // The registry whose agent list fills `agents`; may be null.
        ConversationServicePtr conversationService;
        AgentSwitch onAgentSwitch;
        // The dictation; the view model becomes its delegate. Null: the
        // microphone refuses like a blocked one.
        OrivexSpeechTranscriberPtr speechRecognizer;
        ContainerEventSettings eventSettings;
        ContainerTimings timings;
        // False keeps the view model unbound (`Stopped`) until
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

    // ---- published state

    ContainerState containerState() const { return m_containerState; }
    // Every assignment runs containerStateDidChange(), also without a change.
    void setContainerState(ContainerState state);
    const OrivexResponseState& responseState() const { return m_responseState; }
    // Every assignment runs responseStateDidChange(), also without a change.
    void setResponseState(OrivexResponseState state);
    OrivexContainer::ResponseKind responseKind() const { return m_responseState.kind; }
    QString responseText() const { return m_responseState.text; }
    bool responseHasText() const { return m_responseState.hasText; }
    bool responseStreaming() const { return m_responseState.streaming; }
    bool containerOpen() const { return m_containerOpen; }
    void setContainerOpen(bool open);
    bool showTopBar() const { return m_showTopBar; }
    MessageListModel* displayMessages() const { return m_messageRows; }
    // The displayed rows as values (the cards, the preview): everything but
    // the conversation-ended row, or every row. Made on each call.
    QList<ChatRow> uiConvertedMessages() const;
    QList<ChatRow> displayRows() const;
    // The last of uiConvertedMessages() alone; none while the list is empty.
    std::optional<ChatRow> lastConvertedMessage() const;
    // A row of the chat list as a value.
    ChatRow chatRowOf(const ConversationUIMessage& row) const;
    const QList<OrivexMessage>& sessionMessages() const { return m_sessionMessages; }
    QStringList recommendedUtterances() const { return m_recommendedUtterances; }
    bool utterancesLoading() const { return m_utterancesLoading; }
    bool hideInteractionContent() const { return m_hideInteractionContent; }
    bool isChatResetting() const { return m_isChatResetting; }
    bool scrollToBottom() const { return m_scrollToBottom; }
    void setScrollToBottom(bool value);
    QString scrollTo() const { return m_scrollTo; }
    void setScrollTo(const QString& id);
    bool wasTranscribingOnSubmit() const { return m_wasTranscribingOnSubmit; }
    void setWasTranscribingOnSubmit(bool value);
    bool inputTextEmpty() const { return m_inputTextEmpty; }
    void setInputTextEmpty(bool empty);
    bool isTranscribing() const { return m_isTranscribing; }
    void setIsTranscribing(bool value);
    QString transcript() const { return m_transcript; }
    // A non-empty transcript is emptied again while an answer is loading.
    void setTranscript(const QString& transcript);
    bool shouldBlockMicrophone() const { return m_shouldBlockMicrophone; }
    bool enableVoice() const { return m_flagProvider.enableVoice; }
    bool isHumanAgentMode() const { return m_currentSession && m_currentSession->isHumanAgentMode(); }
    bool showParticipantNames() const { return m_eventSettings.showParticipantNames; }
    // The user started the voice mode from the input bar: the host's
    // delegate hears of it with the conversation on screen.
    Q_INVOKABLE void userInitiatedVoice();
    const OrivexSpeechTranscriberPtr& speechRecognizer() const { return m_speechRecognizer; }
    // The last dictation error; kept until the next one.
    const std::optional<OrivexDeviceHardwareAuthorizationError>& authError() const { return m_authError; }
    QString authErrorText() const;
    QString authErrorTitle() const;
    bool authErrorOffersSettings() const;
    bool isAlertPresenting() const { return m_isAlertPresenting; }
    void setAlertPresenting(bool value);
    void setAuthError(OrivexDeviceHardwareAuthorizationError error);
    bool isFocused() const { return m_isFocused; }
    void setFocused(bool value);
    const QHash<QString, OrivexService::TypingIndicatorMessage>& activeTypingIndicators() const {
        return m_activeTypingIndicators;
    }
    QStringList typingParticipants() const;
    QVariant escalationValue() const;
    QVariantList typingIndicatorValues() const;
    // The stored system message of `id` as a status row value; empty when
    // it is gone.
    Q_INVOKABLE QVariantMap systemMessageValue(const QString& id) const;
    bool hasTypingTimer(const QString& participantId) const;
    int typingTimerInterval(const QString& participantId) const;
    const QStringList& temporarySystemMessages() const { return m_temporarySystemMessages; }
    QStringList temporarySystemMessageTexts() const;
    // Removes every occurrence of the id from the shown system messages (the
    // stored message goes with the view model's own timer).
    Q_INVOKABLE void dismissSystemMessage(const QString& id);
    Q_INVOKABLE QString systemMessageText(const QString& id) const;
    // Suggestions show with an empty flag table; otherwise unless the flag
    // "recommendedUtterancesAPI" is false, and then only with
    // "useWelcomeUtterances" true.
    bool recommendationsAllowed() const;
    const std::optional<OrivexService::EscalationStatusMessage>& currentEscalationStatus() const {
        return m_currentEscalationStatus;
    }
    const QHash<QString, OrivexService::ParticipantMessage>& recentParticipantChanges() const {
        return m_recentParticipantChanges;
    }
    const std::optional<OrivexService::ParticipantRole>& currentParticipantRole() const {
        return m_currentParticipantRole;
    }
    const std::optional<QString>& currentParticipantName() const { return m_currentParticipantName; }
    QString currentParticipantNameText() const { return m_currentParticipantName.value_or(QString()); }
    bool showConversationEndedMessage() const { return m_showConversationEndedMessage; }
    // Every assignment updates the displayed rows (the ended row).
    void setShowConversationEndedMessage(bool value);
    // The queue text with its emphasised part in <b>…</b> (the rest escaped).
    const std::optional<QString>& queueStatusMessage() const { return m_queueStatusMessage; }
    QString queueStatusMessageText() const { return m_queueStatusMessage.value_or(QString()); }
    bool queueStatusTimerActive() const;
    const QList<OrivexService::AgentInfo>& agents() const { return m_agents; }
    QVariantList agentList() const;
    const std::optional<OrivexService::AgentInfo>& selectedAgent() const { return m_selectedAgent; }
    QString selectedAgentId() const { return m_selectedAgent ? m_selectedAgent->agentId : QString(); }
    QString selectedAgentLabel() const { return m_selectedAgent ? m_selectedAgent->label : QString(); }
    QString currentAgentId() const { return m_currentAgentId; }
    QString currentAgentLabel() const { return m_currentAgentLabel; }
    // The agent whose conversation a switch is still making (none when no
    // switch waits); the chat and selectedAgent() stay with the conversation
    // shown until it is there.
    const std::optional<QString>& pendingAgentId() const { return m_pendingAgentId; }
    bool multiAgent() const { return m_flagProvider.multiAgent; }
    bool enableOnboarding() const { return m_flagProvider.enableOnboarding; }
    QString activeFormTitle() const { return m_activeFormTitle.value_or(QString()); }
    // The form presentation's state. presentActiveForm() opens a form with
    // its title (absent: none) and the closure that leaves it (absent: the
    // bar's Done and Cancel do nothing); dismissActiveForm() clears it all.
    struct ActiveForm {
        std::optional<QString> title;
        bool isSecure = false;
        bool isReadOnly = false;
        std::function<void()> onClose;
        QObject* formData = nullptr;
    };
    void presentActiveForm(ActiveForm form);
    void dismissActiveForm();
    void setActiveFormSubmitting(bool submitting);
    void setActiveFormSuccess(bool success);
    bool activeFormOpen() const { return m_activeFormOpen; }
    bool activeFormIsSecure() const { return m_activeFormIsSecure; }
    bool activeFormIsReadOnly() const { return m_activeFormIsReadOnly; }
    bool activeFormIsSubmitting() const { return m_activeFormIsSubmitting; }
    bool activeFormIsSuccess() const { return m_activeFormIsSuccess; }
    QObject* activeFormData() const { return m_activeFormData; }
    // Replaces the open form's close closure (empty: none).
    void setOnCloseActiveForm(std::function<void()> onClose) { m_onCloseActiveForm = std::move(onClose); }
    // The presenter the chat rows' transformer drives this screen's form
    // sheet through; lives as long as this view model and no longer acts
    // once it is gone.
    const std::shared_ptr<FormSheetPresenter>& formSheetPresenter() const { return m_formSheetPresenter; }
    // The engine that builds form views: the creation's, else the one this
    // view model was handed to QML with; null before either.
    QQmlEngine* viewEngine() const;
    // Runs the open form's close closure; false when none is set.
    Q_INVOKABLE bool closeActiveForm();
    QString latestResponseText() const;
    QObject* submittedPreChatForm() const;
    QString alternateTitle() const;
    QString escalationText() const {
        return m_currentEscalationStatus ? m_currentEscalationStatus->message.value_or(QString()) : QString();
    }
    QString lastAgentSwitchError() const { return m_lastAgentSwitchError; }
    OrivexConversationOptionsViewModel* optionsViewModel() const { return m_optionsViewModel; }
    OrivexMultiModalViewModel* multiModalViewModel() const { return m_multiModalViewModel; }
    OrivexInteractionController* interactionController() const { return m_interactionController; }
    QObject* debugSettings() const;
    // The row view model of a message id in the chat list (null without).
    ConversationUIMessageViewModel* rowViewModel(const QString& id) const;
    // Puts `text` on the clipboard (the developer settings' copy button).
    Q_INVOKABLE static void copyToClipboard(const QString& text);
    Q_INVOKABLE static void resetOnboardingContent();

    const OrivexConversationPtr& currentSession() const { return m_currentSession; }
    const QHash<QUuid, OrivexConversationPtr>& sessions() const { return m_sessions; }
    const QHash<QString, QList<OrivexMessage>>& conversations() const { return m_conversations; }
    const std::optional<QString>& currentPageContext() const { return m_currentPageContext; }
    bool shouldClearContent() const { return m_shouldClearContent; }
    const OrivexFeatureFlagSettings& flagProvider() const { return m_flagProvider; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const OrivexThemeManagingPtr& themeManager() const { return m_themeManager; }
    const OrivexUIDelegatePtr& delegate() const { return m_delegate; }
    const ContainerEventSettings& eventSettings() const { return m_eventSettings; }
    const ContainerTimings& timings() const { return m_timings; }
    void setTimings(ContainerTimings timings) { m_timings = timings; }
    // The pending timers of the answer indicator (null when none).
    QTimer* newMessageTimer() const { return m_newMessageTimer; }
    QTimer* unreadMessageTimer() const { return m_unreadMessageTimer; }
    // Welcome-utterance fetches running now (at most one).
    int welcomeFetchesInFlight() const { return m_welcomeFetchInFlight ? 1 : 0; }
    // Number of live subscriptions to the conversation shown.
    int subscriptionCount() const { return int(m_cancellableSubscriptions.size()); }

    // ---- session binding and agents

    // The listed agent whose id is the conversation's own, else the first
    // agent marked default, else the first agent; none without agents.
    std::optional<OrivexService::AgentInfo> defaultAgent() const;
    void syncSessionAgentName(const OrivexConversationPtr& session);
    void activateDefaultAgent();
    void updateSession(OrivexConversationPtr session);
    void updateSelectedAgent(std::optional<QString> agentType, std::optional<QString> agentId);
    // Shows agent `to`'s conversation, made through the client when the
    // view model has none yet. A newer switch wins over a slower older one;
    // a failed creation restores the chat that was shown and is reported
    // through agentSwitchFailed() and the switch event's error.
    void switchAgent(const QString& to, const QString& from);
    Q_INVOKABLE void switchAgentTo(const QString& agentId);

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
    void bindRecommendedUtteranceCallbacks();
    void updateResponseState(const QList<OrivexMessage>& messages);
    OrivexMessage makeLoadingPlaceholderMessage();

    // ---- synthesised rows

    ChatRow makeLoadingMessage() const;
    ConversationUIMessage makeParticipantStatusMessage(const OrivexService::ParticipantMessage& participant,
                                                       bool joined) const;
    ConversationUIMessage makeConversationEndedMessage() const;

    // ---- service events

    void handleServiceEvent(const OrivexService::OrivexEvent& event);
    void handleTypingIndicator(const OrivexService::TypingIndicatorMessage& message);
    void removeTypingIndicator(const QString& participantId);
    // What the service said about one conversation (who is typing, the
    // queue position, the escalation) does not carry over to another.
    void clearConversationEvents();
    void handleParticipantChange(const OrivexService::ParticipantMessage& message, bool joined);
    void handleSystemStatus(const OrivexService::SystemStatusMessage& message);
    void handleQueuePosition(std::optional<int> position);
    void handleEstimatedWaitTime(std::optional<qint32> seconds);
    static std::optional<QString> makeQueueStatusMessage(std::optional<int> position,
                                                         std::optional<int> minutes);
    static QString makeAttributedStatusText(const QString& text, const std::optional<QString>& bold);
    void handleDeliveryStatus(const OrivexService::MessageDeliveryStatusEvent& event);
    // Hands a delivery status to the message row that draws the line.
    void forwardDeliveryStatus(const QString& rowId,
                               OrivexService::MessageDeliveryStatus::DeliveryStatus status, qint64 timestamp);

    // ---- user actions

    // Starts dictation. Refused while the microphone is blocked or dictation
    // runs: `onError` gets the local refusal and nothing else changes.
    // Otherwise the transcriber's outcome reaches `onError` (null when
    // dictation started): a refused permission is kept in authError() and
    // asks for the alert; any other failure is kept wrapped, without the
    // alert. Nothing happens when the view model is gone by then.
    void startTranscription(std::function<void(std::exception_ptr)> onError = {});
    // The input bar's form: `done(errorText, isAuthError)`, errorText null on
    // success and isAuthError true when the permission alert was asked for.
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
    // Opens the system's settings page for this application (the permission
    // alert's button) through QDesktopServices, and logs whether it opened.
    // Does nothing while no page is set: desktops have no common address.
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
    // The chat shows again after a form covered it: only the answer
    // indicator settles.
    Q_INVOKABLE void settleAnswerIndicator();

Q_SIGNALS:
    void containerStateChanged();
    void responseStateChanged();
    void containerOpenChanged();
    void displayMessagesChanged();
    void recommendedUtterancesChanged();
    void utterancesLoadingChanged();
    void hideInteractionContentChanged();
    void isChatResettingChanged();
    void scrollToBottomChanged();
    void scrollToChanged();
    void wasTranscribingOnSubmitChanged();
    void inputTextEmptyChanged();
    void isTranscribingChanged();
    void transcriptChanged();
    void isAlertPresentingChanged();
    void authErrorChanged();
    void isFocusedChanged();
    void activeTypingIndicatorsChanged();
    void temporarySystemMessagesChanged();
    void currentEscalationStatusChanged();
    void recentParticipantChangesChanged();
    void currentParticipantRoleChanged();
    void currentParticipantNameChanged();
    void showConversationEndedMessageChanged();
    void queueStatusMessageChanged();
    void agentsChanged();
    void selectedAgentChanged();
    void currentAgentChanged();
    void activeFormTitleChanged();
    void activeFormChanged();
    void currentSessionChanged();
    void humanAgentModeChanged();
    void messageRowsChanged();
    // A switch of agents could not make the new agent's conversation; the
    // chat shown before is back.
    void agentSwitchFailed(const QString& agentId, const QString& error);
    // A chat reset finished (with an error text when it failed).
    void chatResetFinished(const QString& error);

private:
    explicit ConversationUIContainerViewModel(Creation& creation, QObject* parent);

    void subscribeToSession();
    bool awaitsFirstMessage() const;
    void settleEmptyChat();
    void subscribeToServiceEvents();
    void cancelSubscriptions();
    void containerStateDidChange();
    void containerOpenDidChange();
    void responseStateDidChange();
    void setRecommendedUtterances(QStringList list);
    void setUtterancesLoading(bool loading);
    void setHideInteractionContent(bool value);
    void setIsChatResetting(bool value);
    void setCurrentParticipant(std::optional<OrivexService::ParticipantRole> role,
                               std::optional<QString> name);
    void setQueueStatusMessage(std::optional<QString> message);
    void setSelectedAgent(std::optional<OrivexService::AgentInfo> agent);
    void setAgents(QList<OrivexService::AgentInfo> agents);
    void activateSession(const QString& agentId, double startTime);
    // The providers every row view model of this chat gets.
    MessageRowEnvironment rowEnvironment() const;
    QList<ChatRow> rowValues(bool shownOnly) const;
    // The stand-by message while one is shown (kept, with its id, while it
    // stays), else a new one; sets the loading indicator.
    OrivexMessage standByMessage();
    std::optional<QString> rowAgentLabel() const;
    void log(Kestrin::LogLevel level, const QString& text) const;
    QTimer* startOneShot(int interval, std::function<void()> work);
    // Makes the message module's list for the conversation shown.
    void rebuildMessageRows();

    static QCoro::Task<> loadWelcomeUtterances(QPointer<ConversationUIContainerViewModel> self);
    static QCoro::Task<> createAgentConversation(QPointer<ConversationUIContainerViewModel> self,
                                                 QString agentId, quint64 generation, double startTime);
    void cancelPendingSwitch();
    void refreshCurrentAgent();
    // Closes the session of a conversation a newer switch dropped, once it
    // has started, unless a conversation this view model shows or is making
    // shares its manager.
    void releaseDroppedConversation(const OrivexConversationPtr& dropped);
    static QCoro::Task<> runDetached(QPointer<ConversationUIContainerViewModel> self, QCoro::Task<> task,
                                     QString what);

    // Fixed at creation.
    const bool m_showTopBar;
    const OrivexUIDelegatePtr m_delegate;
    const OrivexFeatureFlagSettings m_flagProvider;
    const bool m_shouldBlockMicrophone;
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
    const AgentSwitch m_onAgentSwitch;
    const OrivexSpeechTranscriberPtr m_speechRecognizer;
    // The transcriber's delegate, forwarding to this view model (the
    // transcriber holds it weakly).
    std::shared_ptr<OrivexSpeechTranscriberDelegate> m_transcriberDelegate;
    std::optional<OrivexDeviceHardwareAuthorizationError> m_authError;
    const ContainerEventSettings m_eventSettings;
    ContainerTimings m_timings;

    // Conversations.
    QHash<QUuid, OrivexConversationPtr> m_sessions;
    OrivexConversationPtr m_currentSession;
    QList<QMetaObject::Connection> m_cancellableSubscriptions;
    QMetaObject::Connection m_agentInfosConnection;
    QHash<QString, QList<OrivexMessage>> m_conversations;
    QList<OrivexService::AgentInfo> m_agents;
    std::optional<OrivexService::AgentInfo> m_selectedAgent;
    quint64 m_switchGeneration = 0;
    std::optional<QString> m_pendingAgentId;
    bool m_defaultAgentActivated = false;
    QString m_currentAgentId;
    QString m_currentAgentLabel;
    QString m_lastAgentSwitchError;

    // Display.
    std::optional<QString> m_currentPageContext;
    bool m_shouldClearContent = false;
    OrivexResponseState m_responseState;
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
    bool m_utterancesLoading = false;
    ContainerState m_containerState = ContainerState::Stopped;
    bool m_hideInteractionContent = false;
    bool m_isChatResetting = false;
    bool m_scrollToBottom = false;
    QString m_scrollTo;
    bool m_wasTranscribingOnSubmit = false;
    bool m_inputTextEmpty = true;
    bool m_isTranscribing = false;
    QString m_transcript;
    bool m_isAlertPresenting = false;
    bool m_isFocused = false;
    bool m_showConversationEndedMessage = false;
    std::optional<QString> m_activeFormTitle;
    bool m_activeFormOpen = false;
    bool m_activeFormIsSecure = false;
    bool m_activeFormIsReadOnly = false;
    bool m_activeFormIsSubmitting = false;
    bool m_activeFormIsSuccess = false;
    std::function<void()> m_onCloseActiveForm;
    QPointer<QObject> m_activeFormData;
    std::shared_ptr<FormSheetPresenter> m_formSheetPresenter;
    QPointer<QQmlEngine> m_viewEngine;
    bool m_welcomeFetchInFlight = false;
    bool m_welcomeFetchWanted = false;

    // Answer-indicator timers: the latest of each kind (earlier ones keep
    // running until they fire).
    QPointer<QTimer> m_newMessageTimer;
    QPointer<QTimer> m_unreadMessageTimer;

    // Service events.
    QHash<QString, OrivexService::TypingIndicatorMessage> m_activeTypingIndicators;
    QHash<QString, QTimer*> m_typingIndicatorTimers;
    QPointer<QTimer> m_queueStatusTimer;
    QStringList m_temporarySystemMessages;
    QHash<QString, OrivexService::SystemStatusMessage> m_storedSystemMessages;
    std::optional<OrivexService::EscalationStatusMessage> m_currentEscalationStatus;
    QHash<QString, OrivexService::ParticipantMessage> m_recentParticipantChanges;
    std::optional<OrivexService::ParticipantRole> m_currentParticipantRole;
    std::optional<QString> m_currentParticipantName;
    std::optional<QString> m_queueStatusMessage;

    OrivexConversationOptionsViewModel* m_optionsViewModel = nullptr;
    OrivexMultiModalViewModel* m_multiModalViewModel = nullptr;
    OrivexInteractionController* m_interactionController = nullptr;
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
