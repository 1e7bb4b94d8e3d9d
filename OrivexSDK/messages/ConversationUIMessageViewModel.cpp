/*
 * Drives one row of the chat list by splitting a message among child view models for content,
 * attachment, feedback, presentation and form data. The constructor and update() both feed a
 * ConversationMessage through applyContent(), which fills the children in a fixed order and ends
 * in refreshDerivedState(), where the visibility of copy, feedback and body is worked out. That
 * step also reads the source message, the loading state and the conversation mode, so the setters
 * of the first two run it again. Taps travel the other way, as coroutines that end in the button
 * handler, the feedback sender or the conversation manager. The row may be destroyed while such a
 * call is suspended, so the form and feedback paths check a QPointer before touching it again.
 */
#include "messages/ConversationUIMessageViewModel.h"

#include "client/OrivexConversation.h"
#include "components/ComponentLinks.h"
#include "core/OriVexLocalization.h"
#include "engine/ConversationManager.h"
#include "logging/Logger.h"
#include "messages/ConversationButtonHandler.h"
#include "messages/MessageText.h"

#include <QLoggingCategory>
#include <QMetaType>
#include <QUuid>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

QString localizedText(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

// The variant's type must match exactly: a "citations" property stored as a plain QVariantList, or
// no such property, gives an empty list rather than a conversion.
QList<OrivexService::CitedReference> citationsOf(const ConversationMessage& message) {
    const QVariant value = message.property(u"citations"_s);
    if (value.metaType() == QMetaType::fromType<QList<OrivexService::CitedReference>>())
        return value.value<QList<OrivexService::CitedReference>>();
    return {};
}

// A free coroutine taking its arguments by value, so that the row pointer and the action live in
// the coroutine frame and not in the closure that started it.
QCoro::Task<> runButtonAction(QPointer<ConversationUIMessageViewModel> self, Action action) {
    if (!self)
        co_return;
    co_await self->handleButtonAction(std::move(action));
}

// Sends the form through the row's handler, or the shared one when the environment has none, and
// locks the row once the answer was accepted. An exception counts as not accepted, since
// `accepted` is still false then.
QCoro::Task<> runFormSubmission(QPointer<ConversationUIMessageViewModel> self, QVariantMap properties) {
    if (!self)
        co_return;
    auto handler = self->environment().buttonHandler;
    if (!handler)
        handler = ConversationButtonHandler::shared();
    // Copied before the await because the catch block needs it when the row, and its environment
    // with it, may already be gone.
    const Kestrin::LoggerPtr logger = self->environment().logger;
    bool accepted = false;
    try {
        accepted = co_await handler->handleFormSubmission(self.data(), properties, OrivexActionType::Submit);
    } catch (const std::exception& error) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Form submission failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    // A form whose answer did not reach the service stays open for another try.
    if (!self || !accepted)
        co_return;
    // A secure form, or a pre-chat form already marked as submitted, keeps its buttons as they are
    // here; other forms become read-only.
    if (!self->formData()->isSecureForm() && !self->formData()->isPreChatFormSubmitted())
        self->disableActionButtons();
}

} // namespace

ConversationUIMessageViewModel::ConversationUIMessageViewModel(ConversationMessage message,
                                                               MessageRowEnvironment environment, Flags flags,
                                                               QObject* parent)
    : ComponentMessageContext(parent)
    , m_environment(std::move(environment))
    , m_flags(flags) {
    prepareComponentViewProvider(m_environment);
    // A flag the provider doesn't know counts as on, so citations are turned off just by an
    // explicit false.
    m_content = new MessageContentViewModel(internalFlag(u"inlineCitations"_s).value_or(true),
                                            internalFlag(u"citations"_s).value_or(true), this);
    m_attachment = new MessageAttachmentViewModel(this);
    // The callback leads back to tapFeedback(), so the feedback model reports a tap but leaves the
    // decision and the sending to this row.
    m_feedback = new MessageFeedbackViewModel(
        [self = QPointer(this)](OrivexFeedbackState target) {
            if (self)
                self->tapFeedback(target);
        },
        this);
    m_presentation = new MessagePresentationViewModel(m_flags.wasCreatedDuringHumanAgentMode, this);
    m_formData = new ChatMessageFormData(QVariantMap(), false, this);
    // actionButtonsReadOnly() is read from the form data, so a change there has to be announced as
    // a change of the buttons.
    connect(m_formData, &ChatMessageFormData::readOnlyChanged, this,
            &ConversationUIMessageViewModel::actionButtonsChanged);
    connect(m_formData, &ChatMessageFormData::dataChanged, m_presentation,
            [this] { m_presentation->applyFormData(m_formData->data()); });
    // The row's list sheet is coming on screen: its load time runs from the
    // view-all tap that stamped perfStartTime (absent when none did).
    connect(m_presentation, &MessagePresentationViewModel::sheetPresentedChanged, this, [this] {
        // The signal fires for closing as well; only the opening is a load to measure.
        if (m_presentation->sheetPresented())
            logListViewLoad();
    });
    // The properties are read at the moment of submitting, so a form updated since the row was
    // built sends its current ones. The lambda itself is no coroutine: it passes copies on to
    // runFormSubmission().
    m_formData->onSubmit = [self = QPointer(this), this]() -> QCoro::Task<> {
        const auto& content = messageContent();
        return runFormSubmission(self, content ? content->properties.value_or(QVariantMap()) : QVariantMap());
    };
    // Comes after the child models are built and connected, because applyContent() writes to them
    // without null checks. No source message is set yet, so the row starts without its utility row
    // until update() or setMessage() brings a finished one.
    applyContent(std::move(message));
    m_content->announce();
}

// The child models need no delete here: the constructor made them with this row as their QObject
// parent.
ConversationUIMessageViewModel::~ConversationUIMessageViewModel() = default;

// Spreads new content over the child models. The order matters: what is needed from `message` is
// read before it is moved into m_content, the status text is worked out after that move, and the
// read-back and derived state come last because they read the results.
void ConversationUIMessageViewModel::applyContent(ConversationMessage message) {
    const QVariantMap properties = message.properties.value_or(QVariantMap());
    m_attachment->apply(message);
    // Has to precede applyChatStatus(), which reads this value back from the presentation model.
    m_presentation->setShouldShowChatStatus(message.shouldShowChatStatus);

    // The citations keep their view model while they stay the same, so an
    // open citations sheet survives a streamed update. They are compared as
    // received: the view model reorders and numbers its own copy.
    auto citations = citationsOf(message);
    if (!m_content->hasCitations(citations)) {
        auto* fresh = new OrivexCitationsViewModel(
            citations, m_content->inlineCitations(), m_environment.dataProvider, m_environment.logger,
            m_environment.navigation, m_environment.instrumentationHandler, m_environment.imageProvider,
            m_content);
        // The new view model was given its own copy above, so the list as received can be moved in
        // here and serves the next hasCitations() comparison.
        m_content->setCitations(fresh, std::move(citations));
    }

    if (message.buttonActions) {
        // A Copy action is not drawn as a button; it permits the copy control of the utility row
        // instead. With the actions Copy and Submit this becomes true and rebuildActionButtons()
        // makes one button.
        m_canCopyFromAgentAPI =
            std::any_of(message.buttonActions->cbegin(), message.buttonActions->cend(),
                        [](const Action& a) { return a.actionType == OrivexActionType::Copy; });
    } else {
        m_canCopyFromAgentAPI = false;
    }
    rebuildActionButtons(message.buttonActions);

    // The chat-status marking reads the content it is applied to.
    m_content->apply(std::move(message));
    m_content->setText(applyChatStatus(m_content->messageContent()->message));
    m_content->setMessageState(m_message ? std::optional(m_message->state) : std::nullopt);
    m_presentation->applyDeliveryProperties(properties);
    // Reads textValue(), so it must follow setText() for the appender to get the text with the
    // chat status applied.
    setUpReadback(*m_content->messageContent());
    refreshDerivedState();
}

// Replaces the row's content in place, for instance for the next chunk of a streamed answer. Of
// the flags only the two copied here follow the update; wasCreatedDuringHumanAgentMode stays as it
// was when the row was built.
void ConversationUIMessageViewModel::update(ConversationMessage message, std::optional<OrivexMessage> source,
                                            Flags flags) {
    ++m_revision;
    m_flags.isThumbnailView = flags.isThumbnailView;
    m_flags.isValidationFailureChunk = flags.isValidationFailureChunk;
    // Set before applyContent(), which takes the message state and the derived visibility from it.
    m_message = std::move(source);
    applyContent(std::move(message));
    m_content->announce();
    Q_EMIT contentChanged();
}

// Exchanges the source message alone: the content, the buttons and the revision stay, and only
// what depends on the message state is worked out again.
void ConversationUIMessageViewModel::setMessage(std::optional<OrivexMessage> message) {
    m_message = std::move(message);
    m_content->setMessageState(m_message ? std::optional(m_message->state) : std::nullopt);
    m_content->announce();
    refreshDerivedState();
}

// Recomputes what the row offers from its current inputs. It keeps no history, so it can be called
// again at will, and must be called after a change to the message state, loading state, copy
// permissions, content or buttons.
void ConversationUIMessageViewModel::refreshDerivedState() {
    // The utility row needs a finished message, a ready container and a row not made in
    // human-agent mode. While an answer is still streaming, copy and feedback therefore both stay
    // hidden.
    const bool utilityRow = m_message && m_message->state.kind == OrivexMessageState::Kind::Finished &&
                            m_loadingState == ContainerState::Ready &&
                            !m_flags.wasCreatedDuringHumanAgentMode;
    const OrivexAPIMode mode = conversationMode();
    // An agent-API row offers copy only with the host's copier; the other
    // kind falls back to the kit's own.
    const bool copy = utilityRow && (mode == OrivexAPIMode::CorvaLinkAPI
                                         ? m_canCopyFromCorvaLinkAPI
                                         : m_canCopyFromAgentAPI && m_environment.copier != nullptr);
    m_presentation->setUtilityRow(utilityRow, copy);
    const auto& content = messageContent();
    // Feedback is offered on agent-API rows that are no welcome message and carry a string
    // "feedbackId". submitFeedback() needs that id, so without it the buttons would lead to the
    // error toast.
    m_feedback->setShowsFeedbackButtons(utilityRow && mode == OrivexAPIMode::AgentAPI && !isWelcome() &&
                                        content && content->properties &&
                                        stringProperty(*content->properties, u"feedbackId"_s).has_value());
    m_presentation->setHasBody(m_content->showsText() || m_content->components()->count() > 0 ||
                               !m_actionButtons.isEmpty());
}

// Makes one button per action except Copy. When the actions are the same as last time the existing
// buttons stay, which keeps state such as being disabled across streamed updates.
void ConversationUIMessageViewModel::rebuildActionButtons(const std::optional<QList<Action>>& actions) {
    const QList<Action> source = actions.value_or(QList<Action>());
    // Actions count as the same when id, type and label agree at each position. A change in
    // another field alone doesn't rebuild the buttons, and they go on using the action captured
    // earlier; a mere change of order does rebuild them.
    const auto sameActions = [](const QList<Action>& a, const QList<Action>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].id != b[i].id || a[i].actionType != b[i].actionType ||
                a[i].actionLabel != b[i].actionLabel)
                return false;
        }
        return true;
    };
    // An empty list after an empty list also returns here, without a signal. A non-empty list for
    // which no button exists goes through the rebuild.
    if (sameActions(source, m_buttonActionsSource) && (!m_actionButtons.isEmpty() || source.isEmpty()))
        return;
    m_buttonActionsSource = source;
    const auto old = m_actionButtons;
    m_actionButtons.clear();
    for (const Action& action : source) {
        if (action.actionType == OrivexActionType::Copy)
            continue;
        m_actionButtons.append(OrivexButtonViewModel::fromAction(
            action,
            [self = QPointer(this), action]() -> QCoro::Task<> { return runButtonAction(self, action); },
            this));
    }
    Q_EMIT actionButtonsChanged();
    // The old buttons go after the signal, so views can re-read the list first. deleteLater() also
    // lets a handler still running on one of them return before it is destroyed.
    for (auto* button : old)
        button->deleteLater();
}

// Gives QML a read-only list: just the count and at functions are supplied, so QML can't append or
// clear. It points straight at m_actionButtons, and value() gives null for an index out of range.
QQmlListProperty<OrivexButtonViewModel> ConversationUIMessageViewModel::actionButtonList() {
    using List = QQmlListProperty<OrivexButtonViewModel>;
    return List(
        this, &m_actionButtons,
        [](List* list) { return static_cast<const QList<OrivexButtonViewModel*>*>(list->data)->size(); },
        [](List* list, qsizetype at) {
            return static_cast<const QList<OrivexButtonViewModel*>*>(list->data)->value(at);
        });
}

QString ConversationUIMessageViewModel::messageId() const {
    return m_message ? m_message->responseId : QString();
}

// A row without content, or whose content leaves the flag unset, counts as a response.
bool ConversationUIMessageViewModel::isResponse() const {
    const auto& content = messageContent();
    return !content || content->isResponse.value_or(true);
}

bool ConversationUIMessageViewModel::isWelcome() const {
    const auto& content = messageContent();
    return content && content->isWelcome.value_or(false);
}

// Here an unset isResponse counts as false, unlike in isResponse(). A status row with viewContent,
// no message and no flag is thus a custom view, although isResponse() returns true for it.
bool ConversationUIMessageViewModel::isCustomViewOnly() const {
    const auto& content = messageContent();
    return content && content->viewContent && !content->message && !content->isResponse.value_or(false);
}

MessageRow::Kind ConversationUIMessageViewModel::rowKind() const {
    // Must be asked first: a custom row with isResponse unset would otherwise come out as
    // AgentResponse.
    if (isCustomViewOnly())
        return MessageRow::Kind::CustomView;
    return isResponse() ? MessageRow::Kind::AgentResponse : MessageRow::Kind::UserMessage;
}

void ConversationUIMessageViewModel::setIsPreChatForm(bool value) {
    if (m_isPreChatForm == value)
        return;
    m_isPreChatForm = value;
    Q_EMIT contentChanged();
}

void ConversationUIMessageViewModel::setLoadingState(ContainerState state) {
    if (m_loadingState == state)
        return;
    m_loadingState = state;
    Q_EMIT loadingStateChanged();
    refreshDerivedState();
}

void ConversationUIMessageViewModel::setStatusText(std::optional<QString> text) {
    if (m_statusText == text)
        return;
    m_statusText = std::move(text);
    Q_EMIT statusTextChanged();
}

void ConversationUIMessageViewModel::setCanCopyFromCorvaLinkAPI(bool value) {
    if (m_canCopyFromCorvaLinkAPI == value)
        return;
    m_canCopyFromCorvaLinkAPI = value;
    refreshDerivedState();
}

// ---- actions -------------------------------------------------------------

bool ConversationUIMessageViewModel::actionButtonsReadOnly() const {
    return m_formData->readOnly();
}

// Locks the row after a choice was made. View-all buttons stay usable, since they show content and
// don't answer anything.
void ConversationUIMessageViewModel::disableActionButtons() {
    for (auto* button : std::as_const(m_actionButtons)) {
        if (button->actionType() != OrivexActionType::Copy &&
            button->actionType() != OrivexActionType::ViewAll)
            button->setDisabled(true);
    }
    // When this changes the value, readOnlyChanged is passed on as actionButtonsChanged through
    // the connection made in the constructor.
    m_formData->setReadOnly(true);
    m_formData->setDidConfirmChoice(true);
    // A row whose choice is confirmed is treated as finished even if its message had not reached
    // that state, so the utility row can appear. The change is made on the row's own m_message.
    if (m_message && m_message->state.kind != OrivexMessageState::Kind::Finished) {
        m_message->state = OrivexMessageState::finished();
        m_content->setMessageState(m_message->state);
        m_content->announce();
        refreshDerivedState();
    }
}

QCoro::Task<bool> ConversationUIMessageViewModel::handleButtonAction(Action action) {
    const auto handler =
        m_environment.buttonHandler ? m_environment.buttonHandler : ConversationButtonHandler::shared();
    co_return co_await handler->handleButtonAction(this, std::move(action));
}

// ---- feedback ------------------------------------------------------------

void ConversationUIMessageViewModel::recordUserInteraction(const QString& name,
                                                           QVariantMap properties) const {
    EventInfo info;
    info.name = name;
    info.properties = std::move(properties);
    dispatchInstrumentationEvent(m_environment.instrumentationHandler,
                                 OrivexInstrumentationEvent::userInteractionEvent(std::move(info)));
}

// Decides what a thumb tap does. Tapping the state already shown clears it locally and sends
// nothing, thumbs up is sent at once, and thumbs down opens the feedback sheet, whose submission
// does the sending. Taps during a running submission are dropped.
QCoro::Task<> ConversationUIMessageViewModel::handleFeedbackTap(OrivexFeedbackState state) {
    if (m_feedback->feedbackInFlight())
        co_return;
    if (rawValue(m_feedback->feedbackState()) == rawValue(state)) {
        m_feedback->refreshFeedbackActionIcons(OrivexFeedbackState::None);
        co_return;
    }
    if (state == OrivexFeedbackState::None)
        co_return;
    recordUserInteraction(state == OrivexFeedbackState::Negative ? u"user_thumbs_down"_s
                                                                 : u"user_thumbs_up"_s,
                          {{u"components"_s, QStringList{u"namespace:outputRichText"_s}},
                           {u"esTypeMessage"_s, u"Inform"_s},
                           {u"esTypes"_s, QStringList{u"richText"_s}}});
    if (state == OrivexFeedbackState::Negative) {
        m_feedback->setFeedbackPresented(true);
        co_return;
    }
    co_await submitFeedback(OrivexFeedbackState::Positive, std::nullopt);
}

// Starts the coroutine without awaiting it. A QCoro task begins running when called and carries on
// after its task object is dropped, so the tap returns at the first real suspension.
void ConversationUIMessageViewModel::tapFeedback(OrivexFeedbackState state) {
    handleFeedbackTap(state);
}

// Sends one feedback record and shows the outcome as a toast. The icons change only after the
// record was accepted, so a failed attempt leaves the earlier state showing and can be repeated.
QCoro::Task<> ConversationUIMessageViewModel::submitFeedback(OrivexFeedbackState state,
                                                             std::optional<FeedbackProperties> properties) {
    if (m_feedback->feedbackInFlight())
        co_return;
    const auto& content = messageContent();
    const auto feedbackId =
        content && content->properties ? stringProperty(*content->properties, u"feedbackId"_s) : std::nullopt;
    if (!feedbackId) {
        showToast(localizedText("QX_FEEDBACK_ERROR"), ToastStyle::Style::Error);
        co_return;
    }
    OrivexFeedbackProperties record;
    record.feedbackId = *feedbackId;
    record.feedbackProperties = std::move(properties);
    record.feedbackValue = state == OrivexFeedbackState::Negative ? OrivexService::FeedbackValue::bad
                                                                  : OrivexService::FeedbackValue::good;
    // Sender, logger and manager are taken into locals, so that the call and its error handling
    // don't depend on the row still existing.
    auto sender = m_environment.feedbackSender;
    const Kestrin::LoggerPtr logger = m_environment.logger;
    const auto manager = m_environment.session ? m_environment.session->conversationManager() : nullptr;
    if (!sender && !manager) {
        showToast(localizedText("QX_FEEDBACK_ERROR"), ToastStyle::Style::Error);
        co_return;
    }
    QPointer<ConversationUIMessageViewModel> self(this);
    // Set before the await, which makes the check at the top, and the one in handleFeedbackTap(),
    // turn away a second tap until the answer arrives.
    m_feedback->setFeedbackInFlight(true);
    bool accepted = false;
    try {
        // The host's own sender takes precedence; the session's manager is used when there is
        // none.
        accepted =
            sender ? co_await sender(std::move(record)) : co_await manager->sendFeedback(std::move(record));
    } catch (const std::exception& error) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Sending feedback failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    // From here on members are used again, so a row destroyed during the await must leave now,
    // without a toast.
    if (!self)
        co_return;
    m_feedback->setFeedbackInFlight(false);
    if (accepted) {
        m_feedback->refreshFeedbackActionIcons(state);
        showToast(localizedText("QX_FEEDBACK_THANKS"), ToastStyle::Style::Success);
    } else {
        showToast(localizedText("QX_FEEDBACK_ERROR"), ToastStyle::Style::Error);
    }
}

// Finishes the thumbs-down path: records the interaction, closes the sheet and then sends. The
// sheet is closed before the result is known, so a failure shows up as a toast on the row.
QCoro::Task<>
ConversationUIMessageViewModel::handleFeedbackSubmit(std::optional<FeedbackProperties> properties) {
    QVariantMap event{{u"components"_s, QStringList{u"namespace:outputRichText"_s}},
                      {u"esTypeMessage"_s, u"Inform"_s},
                      {u"esTypes"_s, QStringList{u"richText"_s}}};
    // Tags are read for the event before `properties` is moved into submitFeedback() below.
    // Without properties the label is present but holds an invalid variant.
    event.insert(u"buttonLabel"_s,
                 properties ? QVariant(feedbackTagValueStrings(properties->selectedTags).join(u", "_s))
                            : QVariant());
    recordUserInteraction(u"user_click_inline_citation"_s, std::move(event));
    m_feedback->setFeedbackPresented(false);
    co_await submitFeedback(OrivexFeedbackState::Negative, std::move(properties));
}

void ConversationUIMessageViewModel::submitNegativeFeedback(const QStringList& tags,
                                                            const QString& feedbackText) {
    // Pairs the texts the sheet passes with their tags. Matching is exact, including case and
    // commas, and a text not in this table is dropped without an error.
    static const QList<std::pair<QString, OrivexFeedbackTag>> wire = {
        {u"inaccurate"_s, OrivexFeedbackTag::Inaccurate},
        {u"incomplete"_s, OrivexFeedbackTag::Incomplete},
        {u"biased, toxic, or harmful"_s, OrivexFeedbackTag::Biased},
        {u"inappropriate tone or style"_s, OrivexFeedbackTag::Inappropriate},
        {u"other"_s, OrivexFeedbackTag::Other}};
    FeedbackProperties properties;
    properties.feedbackText = feedbackText;
    for (const auto& [text, tag] : wire) {
        if (tags.contains(text))
            properties.selectedTags.insert(tag);
    }
    handleFeedbackSubmit(properties);
}

// ---- utility row ---------------------------------------------------------

OrivexAPIMode ConversationUIMessageViewModel::conversationMode() const {
    // A row without a session is treated as an agent-API row, so its copy control depends on a
    // host copier.
    return m_environment.session ? m_environment.session->conversationMode() : OrivexAPIMode::AgentAPI;
}

// Copies the content model's text, which applyContent() set from applyChatStatus(), rather than
// the message as received. Nothing happens, and no toast appears, when there is no text or no
// copier.
void ConversationUIMessageViewModel::copyResponse() {
    const auto& text = m_content->text();
    if (!text)
        return;
    // Without a host copier only a corvaLink-API row copies, with the
    // kit's own copier; an agent-API row copies nothing.
    OrivexCopyingPtr copier = m_environment.copier;
    if (!copier && conversationMode() == OrivexAPIMode::CorvaLinkAPI)
        copier = std::make_shared<DefaultOrivexCopier>();
    if (!copier)
        return;
    copier->copyToClipboard(*text);
    showToast(localizedText("QX_COPY_TOAST_TEXT"), ToastStyle::Style::Success);
}

// ---- links ---------------------------------------------------------------

bool ConversationUIMessageViewModel::openLink(const QString& link) {
    const QUrl url(link);
    // Citation links are handled before the scheme check and never reach the host's navigation.
    // The tap counts as handled even when the row has no citations model to load records into.
    if (MessageText::isCitationLink(url)) {
        recordUserInteraction(u"user_click_inline_citation"_s, {});
        if (auto* citations = m_content->citationsViewModel())
            citations->startLoadingCitationRecords();
        return true;
    }
    if (!MessageText::isAllowedExternalLink(url)) {
        // Only the scheme is logged, not the whole link.
        Kestrin::log(m_environment.logger, Kestrin::LogLevel::warning,
                     u"Ignoring a link with an unsupported scheme: "_s + url.scheme(), "orivex.messages");
        return false;
    }
    // Only the host's navigation opens a link; without one the tap is
    // discarded, and neither the kit nor the system opens it.
    if (!m_environment.navigation)
        return false;
    m_environment.navigation->go(std::make_shared<Kestrin::Link>(url));
    return true;
}

// Tells whether a link leads to the citations sheet, without the event and loading that openLink()
// starts. It also requires that the row shows citations.
bool ConversationUIMessageViewModel::opensCitationsSheet(const QString& link) const {
    return MessageText::isCitationLink(QUrl(link)) && m_content->citationsViewModel() &&
           m_content->showsCitations();
}

// ---- sheets and toasts ---------------------------------------------------

void ConversationUIMessageViewModel::showToast(const QString& message, ToastStyle::Style style) {
    m_presentation->showToast(message, style);
}

void ConversationUIMessageViewModel::logListViewLoad() {
    // The components and types of the event are taken from the source message, so without one
    // there is nothing to report.
    if (!m_message)
        return;
    const auto info = OrivexInstrumentationHelper::o11yInfo(*m_message);
    EventInfo event;
    event.name = u"MarvaneListViewLoad"_s;
    event.properties.insert(u"components"_s, info.components);
    if (info.esTypes)
        event.properties.insert(u"esTypes"_s, *info.esTypes);
    event.startTime = m_perfStartTime;
    event.endTime = instrumentationNow();
    dispatchInstrumentationEvent(m_environment.instrumentationHandler,
                                 OrivexInstrumentationEvent::perfEvent(std::move(event)));
}

// ---- delivery ------------------------------------------------------------

void ConversationUIMessageViewModel::updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds) {
    m_presentation->updateDeliveryStatus(status, timestampSeconds);
}

// ---- chat status and read-back -------------------------------------------

std::optional<bool> ConversationUIMessageViewModel::internalFlag(const QString& key) const {
    return m_environment.flagProvider.internalFlag(key);
}

QString ConversationUIMessageViewModel::revisedText(const QString& format, const QString& text) {
    // The format is split at its placeholder with a marker no agent text can
    // hold, so only the format's own words are marked, and the agent's text is
    // put in once, as it came.
    const QString marker = QString(QChar(0xE000)) + u"orivex-text"_s + QChar(0xE000);
    const QString filled = OriVexLocalization::format(format, {QVariant(marker)});
    // Puts the asterisks inside the outer spaces and tabs, because Markdown emphasis doesn't work
    // with a space just inside the marks. "Revised: " has 9 characters, `end` stops at 8, and the
    // result is "*Revised:* " with the space kept outside.
    const auto italic = [](const QString& part) {
        qsizetype start = 0;
        qsizetype end = part.size();
        while (start < end && (part[start] == u' ' || part[start] == u'\t'))
            ++start;
        while (end > start && (part[end - 1] == u' ' || part[end - 1] == u'\t'))
            --end;
        // An empty or blank part, as when the placeholder ends the format, is returned unchanged;
        // marking it would leave stray asterisks.
        if (start == end)
            return part;
        return part.left(start) + u'*' + part.mid(start, end - start) + u'*' + part.mid(end);
    };
    const qsizetype at = filled.indexOf(marker);
    // A translation without the placeholder still shows the agent's text: it follows the italic
    // notice after one space.
    if (at < 0)
        return text.isEmpty() ? italic(filled) : italic(filled) + u' ' + text;
    return italic(filled.left(at)) + text + italic(filled.mid(at + marker.size()));
}

// Returns the text to show and, for a validation-failure chunk, also sets the status title and
// style. The feature is off only when the flag is present and false; an unknown flag leaves it on.
std::optional<QString> ConversationUIMessageViewModel::applyChatStatus(const std::optional<QString>& text) {
    const auto enabled = internalFlag(u"validationFailureChunkEnabled"_s);
    const bool switchedOff = enabled.has_value() && !*enabled;
    const bool shouldShowChatStatus = m_presentation->shouldShowChatStatus();
    if (shouldShowChatStatus && !switchedOff && m_flags.isValidationFailureChunk) {
        m_presentation->setChatStatusComponentTitle(localizedText("QX_CHAT_STATUS_VERIFICATION_FAILED") +
                                                    u"\n"_s +
                                                    localizedText("QX_CHAT_STATUS_GENERATING_RESPONSE"));
        m_presentation->setChatStatusComponentStyle(MessageRow::NotificationStyle::GeneralMessage);
    }
    const auto& content = messageContent();
    // While the message is still partial the title above is already set but the text stays as it
    // came; the revised notice is added once a complete message arrives. An absent property counts
    // as complete.
    if (content && boolProperty(content->properties.value_or(QVariantMap()), u"isPartialMessage"_s) == true)
        return text;
    if (!shouldShowChatStatus || switchedOff || !m_flags.isValidationFailureChunk)
        return text;
    return revisedText(localizedText("QX_CHAT_STATUS_REVISED"), text.value_or(QString()));
}

// Connects the row to the read-back model for its key and passes it the current text. It runs on
// each content update, so a streamed answer hands over its growing text each time.
void ConversationUIMessageViewModel::setUpReadback(const ConversationMessage& message) {
    const auto& factory = m_environment.readbackTextAppenderFactory;
    if (!factory)
        return;
    // A welcome row keeps the random key it drew first, so that updates of
    // the same row keep reading into the same model.
    if (message.isWelcome.value_or(false)) {
        // This flag tells a drawn random key from an event id. It is reset when the row stops
        // being a welcome row, so a later welcome message draws a new key.
        if (!m_readbackKeyIsWelcome) {
            m_readbackKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_readbackKeyIsWelcome = true;
        }
    } else {
        m_readbackKey = stringProperty(message.properties.value_or(QVariantMap()), u"originEventId"_s)
                            .value_or(QString());
        m_readbackKeyIsWelcome = false;
    }
    ReadbackTextAppendable* appender = factory->readbackViewModel(m_readbackKey);
    if (!appender)
        return;
    m_formData->setReadbackTextAppender(appender->appenderObject());
    appender->setMessageText(m_content->textValue());
    // The text is set before completion is signalled, so the model has the final text by then. A
    // partial message leaves it open for the next update.
    if (boolProperty(message.properties.value_or(QVariantMap()), u"isPartialMessage"_s) != true)
        appender->completeMessage();
}

// The pointer is not owned by the caller: the provider belongs to the row's environment.
ComponentViewProvider* ConversationUIMessageViewModel::viewProvider() const {
    return m_environment.componentViewProvider.get();
}

// ---- services ------------------------------------------------------------

OrivexCopying::~OrivexCopying() = default;
ReadbackTextAppendable::~ReadbackTextAppendable() = default;
ReadbackTextAppenderFactory::~ReadbackTextAppenderFactory() = default;
ConversationButtonHandling::~ConversationButtonHandling() = default;

} // namespace Orivex
