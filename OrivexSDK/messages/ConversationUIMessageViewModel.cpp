#include "messages/ConversationUIMessageViewModel.h"

#include "client/BoundedImage.h"
#include "client/OrivexConversation.h"
#include "components/ComponentLinks.h"
#include "core/OriVexLocalization.h"
#include "engine/ConversationManager.h"
#include "logging/Logger.h"
#include "messages/ConversationButtonHandler.h"
#include "messages/MessageText.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaType>
#include <QTimeZone>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

QString localizedText(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

QList<OrivexService::CitedReference> citationsOf(const ConversationMessage& message) {
    const QVariant value = message.property(u"citations"_s);
    if (value.metaType() == QMetaType::fromType<QList<OrivexService::CitedReference>>())
        return value.value<QList<OrivexService::CitedReference>>();
    return {};
}

bool isSelected(MessageRow::FeedbackState state, bool isNegative) {
    return state == (isNegative ? MessageRow::FeedbackState::Negative : MessageRow::FeedbackState::Positive);
}

QCoro::Task<> runButtonAction(QPointer<ConversationUIMessageViewModel> self, Action action) {
    if (!self)
        co_return;
    co_await self->handleButtonAction(std::move(action));
}

QCoro::Task<> runFormSubmission(QPointer<ConversationUIMessageViewModel> self, QVariantMap properties) {
    if (!self)
        co_return;
    auto handler = self->environment().buttonHandler;
    if (!handler)
        handler = ConversationButtonHandler::shared();
    const Kestrin::LoggerPtr logger = self->environment().logger;
    bool accepted = false;
    try {
        accepted = co_await handler->handleFormSubmission(self.data(), properties, OrivexActionType::submit);
    } catch (const std::exception& error) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Form submission failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    // A form whose answer did not reach the service stays open for another try.
    if (!self || !accepted)
        co_return;
    if (!self->formData()->isSecureForm() && !self->formData()->isPreChatFormSubmitted())
        self->disableActionButtons();
}

} // namespace

ConversationUIMessageViewModel::ConversationUIMessageViewModel(ConversationMessage message,
                                                               MessageRowEnvironment environment, Flags flags,
                                                               QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_flags(flags)
    , m_components(new MessageComponentsModel(this))
    , m_formData(new ChatMessageFormData(QVariantMap(), false, this)) {
    prepareComponentViewProvider(m_environment);
    connect(m_formData, &ChatMessageFormData::readOnlyChanged, this,
            &ConversationUIMessageViewModel::actionButtonsChanged);
    m_feedbackActionInfos = makeFeedbackActionInfos();
    m_formData->onSubmit = [self = QPointer(this), this]() -> QCoro::Task<> {
        return runFormSubmission(self, m_messageContent ? m_messageContent->properties.value_or(QVariantMap())
                                                        : QVariantMap());
    };
    applyContent(message);
    updateTimestamp(message);
    updateDeliveryStatusFromContent(message);
}

ConversationUIMessageViewModel::~ConversationUIMessageViewModel() = default;

void ConversationUIMessageViewModel::applyContent(const ConversationMessage& message) {
    const QVariantMap properties = message.properties.value_or(QVariantMap());
    const auto contentSafe = boolProperty(properties, u"isContentSafe"_s);
    m_showToxicity = contentSafe.has_value() && !*contentSafe;
    m_messageContent = message;
    m_attachmentData = message.attachmentData;
    m_attachmentImageSource.reset();
    m_pdfName = stringProperty(properties, u"pdfName"_s);
    m_audioName = stringProperty(properties, u"audioName"_s);
    m_audioMimeType = stringProperty(properties, u"audioMimeType"_s);
    const auto urlProperty = [&](const QString& key) -> std::optional<QUrl> {
        const QVariant value = properties.value(key);
        if (value.metaType().id() == QMetaType::QUrl)
            return value.toUrl();
        return std::nullopt;
    };
    m_pdfURL = urlProperty(u"pdfURL"_s);
    m_audioURL = urlProperty(u"audioURL"_s);
    if (m_shouldShowChatStatus != message.shouldShowChatStatus) {
        m_shouldShowChatStatus = message.shouldShowChatStatus;
        Q_EMIT chatStatusChanged();
    }

    // The citations keep their view model while they stay the same, so an
    // open citations sheet survives a streamed update. They are compared as
    // received: the view model reorders and numbers its own copy.
    auto citations = citationsOf(message);
    if (!m_citationsViewModel || m_citationsSource != citations) {
        m_citationsSource = citations;
        const auto flag = internalFlag(u"inlineCitations"_s);
        auto* fresh = new OrivexCitationsViewModel(
            std::move(citations), flag.value_or(true), m_environment.dataProvider, m_environment.logger,
            m_environment.navigation, m_environment.instrumentationHandler, m_environment.imageProvider,
            this);
        if (m_citationsViewModel)
            m_citationsViewModel->deleteLater();
        m_citationsViewModel = fresh;
    }

    if (message.buttonActions) {
        m_canCopyFromAgentAPI =
            std::any_of(message.buttonActions->cbegin(), message.buttonActions->cend(),
                        [](const Action& a) { return a.actionType == OrivexActionType::copy; });
    } else {
        m_canCopyFromAgentAPI = false;
    }
    rebuildActionButtons(message.buttonActions);
    m_components->setComponents(message.viewContent.value_or(QVariantList()));

    m_text = applyChatStatus(message.message);
    setUpReadback(message);
}

void ConversationUIMessageViewModel::update(ConversationMessage message, std::optional<OrivexMessage> source,
                                            Flags flags) {
    ++m_revision;
    m_flags.isThumbnailView = flags.isThumbnailView;
    m_flags.isValidationFailureChunk = flags.isValidationFailureChunk;
    applyContent(message);
    updateDeliveryStatusFromContent(message);
    updateTimestamp(message);
    m_message = std::move(source);
    Q_EMIT contentChanged();
    Q_EMIT utilityRowChanged();
}

void ConversationUIMessageViewModel::setMessage(std::optional<OrivexMessage> message) {
    m_message = std::move(message);
    Q_EMIT utilityRowChanged();
}

void ConversationUIMessageViewModel::rebuildActionButtons(const std::optional<QList<Action>>& actions) {
    const QList<Action> source = actions.value_or(QList<Action>());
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
    if (sameActions(source, m_buttonActionsSource) && (!m_actionButtons.isEmpty() || source.isEmpty()))
        return;
    m_buttonActionsSource = source;
    const auto old = m_actionButtons;
    m_actionButtons.clear();
    for (const Action& action : source) {
        if (action.actionType == OrivexActionType::copy)
            continue;
        m_actionButtons.append(OrivexButtonViewModel::fromAction(
            action,
            [self = QPointer(this), action]() -> QCoro::Task<> { return runButtonAction(self, action); },
            this));
    }
    Q_EMIT actionButtonsChanged();
    for (auto* button : old)
        button->deleteLater();
}

QString ConversationUIMessageViewModel::messageId() const {
    return m_message ? m_message->responseId : QString();
}

bool ConversationUIMessageViewModel::isResponse() const {
    return !m_messageContent || m_messageContent->isResponse.value_or(true);
}

bool ConversationUIMessageViewModel::isWelcome() const {
    return m_messageContent && m_messageContent->isWelcome.value_or(false);
}

bool ConversationUIMessageViewModel::isCustomViewOnly() const {
    return m_messageContent && m_messageContent->viewContent && !m_messageContent->message &&
           !m_messageContent->isResponse.value_or(false);
}

MessageRow::Kind ConversationUIMessageViewModel::rowKind() const {
    if (isCustomViewOnly())
        return MessageRow::Kind::CustomView;
    return isResponse() ? MessageRow::Kind::AgentResponse : MessageRow::Kind::UserMessage;
}

QString ConversationUIMessageViewModel::displayMarkdown() const {
    if (!m_text)
        return {};
    const QString converted = MessageText::convertHTMLLinksToMarkdown(*m_text);
    const auto flag = internalFlag(u"inlineCitations"_s);
    if (flag.has_value() && !*flag)
        return converted;
    if (!m_citationsViewModel)
        return converted;
    return m_citationsViewModel->textWithInlineCitations(converted).value_or(QString());
}

QString ConversationUIMessageViewModel::displayHtml() const {
    // The link colour follows the palette in the view; anchors keep the
    // document's default here.
    return MessageText::renderMarkdown(displayMarkdown(), QString());
}

QString ConversationUIMessageViewModel::displayHtmlWithLinkColor(const QString& linkColor) const {
    return MessageText::renderMarkdown(displayMarkdown(), linkColor);
}

QString ConversationUIMessageViewModel::participantNameText() const {
    return m_messageContent ? m_messageContent->participantName.value_or(QString()) : QString();
}

bool ConversationUIMessageViewModel::isStreaming() const {
    return m_message && m_message->state.isStreaming();
}

bool ConversationUIMessageViewModel::isFinished() const {
    return m_message && m_message->state.kind == OrivexMessageState::Kind::finished;
}

void ConversationUIMessageViewModel::setIsPreChatForm(bool value) {
    if (m_isPreChatForm == value)
        return;
    m_isPreChatForm = value;
    Q_EMIT contentChanged();
}

std::optional<QString> ConversationUIMessageViewModel::reasoningExplanation() const {
    if (!m_messageContent || !m_messageContent->properties)
        return std::nullopt;
    return stringProperty(*m_messageContent->properties, u"reasoningExplanation"_s);
}

void ConversationUIMessageViewModel::setLoadingState(MessageRow::ResponseState state) {
    if (m_loadingState == state)
        return;
    m_loadingState = state;
    Q_EMIT loadingStateChanged();
    Q_EMIT utilityRowChanged();
}

void ConversationUIMessageViewModel::setStatusText(std::optional<QString> text) {
    if (m_statusText == text)
        return;
    m_statusText = std::move(text);
    Q_EMIT statusTextChanged();
}

void ConversationUIMessageViewModel::setShouldShowChatStatus(bool value) {
    if (m_shouldShowChatStatus == value)
        return;
    m_shouldShowChatStatus = value;
    Q_EMIT chatStatusChanged();
}

void ConversationUIMessageViewModel::setChatStatusComponentTitle(const QString& title) {
    if (m_chatStatusComponentTitle == title)
        return;
    m_chatStatusComponentTitle = title;
    Q_EMIT chatStatusChanged();
}

void ConversationUIMessageViewModel::setChatStatusComponentStyle(MessageRow::NotificationStyle style) {
    if (m_chatStatusComponentStyle == style)
        return;
    m_chatStatusComponentStyle = style;
    Q_EMIT chatStatusChanged();
}

bool ConversationUIMessageViewModel::hasPDFAttachment() const {
    return m_attachmentData && m_pdfName && !m_pdfName->isEmpty() && m_pdfURL;
}

bool ConversationUIMessageViewModel::hasAudioAttachment() const {
    return m_attachmentData && m_audioName && !m_audioName->isEmpty() && m_audioURL;
}

QString ConversationUIMessageViewModel::attachmentImageSource() const {
    if (!m_attachmentData)
        return {};
    if (!m_attachmentImageSource) {
        // Only the header is read: the view decodes the picture itself, and a
        // header claiming a huge canvas is no picture to show.
        QByteArray bytes = *m_attachmentData;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead() && BoundedImage::fits(reader.size())) {
            // A data URL lets a QML Image show the bytes without a file.
            QByteArray format = "png";
            if (m_attachmentData->startsWith("\xFF\xD8"))
                format = "jpeg";
            m_attachmentImageSource = u"data:image/"_s + QString::fromLatin1(format) + u";base64,"_s +
                                      QString::fromLatin1(m_attachmentData->toBase64());
        } else {
            m_attachmentImageSource = QString();
        }
    }
    return *m_attachmentImageSource;
}

void ConversationUIMessageViewModel::setCanCopyFromCorvaLinkAPI(bool value) {
    if (m_canCopyFromCorvaLinkAPI == value)
        return;
    m_canCopyFromCorvaLinkAPI = value;
    Q_EMIT utilityRowChanged();
}

// ---- actions -------------------------------------------------------------

bool ConversationUIMessageViewModel::actionButtonsReadOnly() const {
    return m_formData->readOnly();
}

void ConversationUIMessageViewModel::disableActionButtons() {
    for (auto* button : std::as_const(m_actionButtons)) {
        if (button->actionType() != OrivexActionType::copy &&
            button->actionType() != OrivexActionType::viewAll)
            button->setDisabled(true);
    }
    m_formData->setReadOnly(true);
    m_formData->setDidConfirmChoice(true);
    if (m_message && m_message->state.kind != OrivexMessageState::Kind::finished) {
        m_message->state = OrivexMessageState::finished();
        Q_EMIT utilityRowChanged();
    }
}

QCoro::Task<bool> ConversationUIMessageViewModel::handleButtonAction(Action action) {
    const auto handler =
        m_environment.buttonHandler ? m_environment.buttonHandler : ConversationButtonHandler::shared();
    co_return co_await handler->handleButtonAction(this, std::move(action));
}

bool ConversationUIMessageViewModel::showsCitations() const {
    const auto flag = internalFlag(u"citations"_s);
    if (flag.has_value() && !*flag)
        return false;
    return m_citationsViewModel && !m_citationsViewModel->citations().isEmpty();
}

// ---- feedback ------------------------------------------------------------

QString ConversationUIMessageViewModel::feedbackIconColor(MessageRow::FeedbackState state, bool isNegative) {
    if (!isSelected(state, isNegative))
        return u"#747474"_s;
    return isNegative ? u"#EA001E"_s : u"#2E844A"_s;
}

std::optional<QString>
ConversationUIMessageViewModel::feedbackBackgroundColor(MessageRow::FeedbackState state, bool isNegative) {
    if (!isSelected(state, isNegative))
        return std::nullopt;
    return isNegative ? u"#FEF1EE"_s : u"#EBF7E6"_s;
}

QString ConversationUIMessageViewModel::feedbackAccessibilityLabel(MessageRow::FeedbackState state,
                                                                   bool isNegative) {
    QString key = isNegative ? u"QX_ACCESSIBILITY_RESPONSE_BAD"_s : u"QX_ACCESSIBILITY_RESPONSE_GOOD"_s;
    if (isSelected(state, isNegative))
        key += u"_SELECTED"_s;
    return OriVexLocalization::lookup(key);
}

QList<OrivexActionInfoPtr> ConversationUIMessageViewModel::makeFeedbackActionInfos() {
    QList<OrivexActionInfoPtr> infos;
    for (const bool negative : {false, true}) {
        const auto target =
            negative ? MessageRow::FeedbackState::Negative : MessageRow::FeedbackState::Positive;
        auto* info = new OrivexActionInfo(
            QUuid::createUuid(),
            OriVexLocalization::lookup(negative ? u"QX_ACCESSIBILITY_RESPONSE_BAD"_s
                                                : u"QX_ACCESSIBILITY_RESPONSE_GOOD"_s),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
            feedbackAccessibilityLabel(m_feedbackState, negative),
            [self = QPointer(this), target] {
                if (self)
                    self->tapFeedback(target);
            },
            this);
        info->setImage(OrivexGlyphImage{negative ? u"utilityDislike"_s : u"utilityLike"_s,
                                        QColor(feedbackIconColor(m_feedbackState, negative)), 20});
        const auto background = feedbackBackgroundColor(m_feedbackState, negative);
        info->setImageBackgroundColor(background ? std::optional<QColor>(QColor(*background)) : std::nullopt);
        infos.append(info);
    }
    return infos;
}

void ConversationUIMessageViewModel::refreshFeedbackActionIcons(MessageRow::FeedbackState state) {
    m_feedbackState = state;
    // The pair was made like, then dislike; the kind is told by position, not
    // by the localised title, which may be looked up differently later.
    for (qsizetype i = 0; i < m_feedbackActionInfos.size() && i < 2; ++i) {
        const auto& info = m_feedbackActionInfos.at(i);
        const bool negative = i == 1;
        const auto background = feedbackBackgroundColor(state, negative);
        info->setImageBackgroundColor(background ? std::optional<QColor>(QColor(*background)) : std::nullopt);
        info->setAccessibilityButtonLabel(feedbackAccessibilityLabel(state, negative));
        info->setImage(OrivexGlyphImage{negative ? u"utilityDislike"_s : u"utilityLike"_s,
                                        QColor(feedbackIconColor(state, negative)), 20});
    }
    Q_EMIT feedbackStateChanged();
}

QList<QObject*> ConversationUIMessageViewModel::feedbackActionInfoObjects() const {
    QList<QObject*> objects;
    for (const auto& info : m_feedbackActionInfos)
        objects.append(info.get());
    return objects;
}

void ConversationUIMessageViewModel::setFeedbackPresented(bool value) {
    if (m_feedbackPresented == value)
        return;
    m_feedbackPresented = value;
    Q_EMIT feedbackPresentedChanged();
}

void ConversationUIMessageViewModel::setFeedbackInFlight(bool value) {
    if (m_feedbackInFlight == value)
        return;
    m_feedbackInFlight = value;
    Q_EMIT feedbackInFlightChanged();
}

void ConversationUIMessageViewModel::recordUserInteraction(const QString& name,
                                                           QVariantMap properties) const {
    EventInfo info;
    info.name = name;
    info.properties = std::move(properties);
    dispatchInstrumentationEvent(m_environment.instrumentationHandler,
                                 OrivexInstrumentationEvent::userInteractionEvent(std::move(info)));
}

QCoro::Task<> ConversationUIMessageViewModel::handleFeedbackTap(MessageRow::FeedbackState state) {
    if (m_feedbackInFlight)
        co_return;
    if (rawValue(m_feedbackState) == rawValue(state)) {
        refreshFeedbackActionIcons(MessageRow::FeedbackState::None);
        co_return;
    }
    if (state == MessageRow::FeedbackState::None)
        co_return;
    recordUserInteraction(state == MessageRow::FeedbackState::Negative ? u"user_thumbs_down"_s
                                                                       : u"user_thumbs_up"_s,
                          {{u"components"_s, QStringList{u"namespace:outputRichText"_s}},
                           {u"esTypeMessage"_s, u"Inform"_s},
                           {u"esTypes"_s, QStringList{u"richText"_s}}});
    if (state == MessageRow::FeedbackState::Negative) {
        setFeedbackPresented(true);
        co_return;
    }
    co_await submitFeedback(MessageRow::FeedbackState::Positive, std::nullopt);
}

void ConversationUIMessageViewModel::tapFeedback(MessageRow::FeedbackState state) {
    handleFeedbackTap(state);
}

QCoro::Task<> ConversationUIMessageViewModel::submitFeedback(MessageRow::FeedbackState state,
                                                             std::optional<FeedbackProperties> properties) {
    if (m_feedbackInFlight)
        co_return;
    const auto feedbackId = m_messageContent && m_messageContent->properties
                                ? stringProperty(*m_messageContent->properties, u"feedbackId"_s)
                                : std::nullopt;
    if (!feedbackId) {
        showToast(localizedText("QX_FEEDBACK_ERROR"), MessageRow::ToastStyle::ToastError);
        co_return;
    }
    OrivexFeedbackProperties record;
    record.feedbackId = *feedbackId;
    record.feedbackProperties = std::move(properties);
    record.feedbackValue = state == MessageRow::FeedbackState::Negative ? OrivexService::FeedbackValue::bad
                                                                        : OrivexService::FeedbackValue::good;
    auto sender = m_environment.feedbackSender;
    const Kestrin::LoggerPtr logger = m_environment.logger;
    const auto manager = m_environment.session ? m_environment.session->conversationManager() : nullptr;
    if (!sender && !manager) {
        showToast(localizedText("QX_FEEDBACK_ERROR"), MessageRow::ToastStyle::ToastError);
        co_return;
    }
    QPointer<ConversationUIMessageViewModel> self(this);
    setFeedbackInFlight(true);
    bool accepted = false;
    try {
        accepted =
            sender ? co_await sender(std::move(record)) : co_await manager->sendFeedback(std::move(record));
    } catch (const std::exception& error) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Sending feedback failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    if (!self)
        co_return;
    setFeedbackInFlight(false);
    if (accepted) {
        refreshFeedbackActionIcons(state);
        showToast(localizedText("QX_FEEDBACK_THANKS"), MessageRow::ToastStyle::ToastSuccess);
    } else {
        showToast(localizedText("QX_FEEDBACK_ERROR"), MessageRow::ToastStyle::ToastError);
    }
}

QCoro::Task<>
ConversationUIMessageViewModel::handleFeedbackSubmit(std::optional<FeedbackProperties> properties) {
    QVariantMap event{{u"components"_s, QStringList{u"namespace:outputRichText"_s}},
                      {u"esTypeMessage"_s, u"Inform"_s},
                      {u"esTypes"_s, QStringList{u"richText"_s}}};
    event.insert(u"buttonLabel"_s,
                 properties ? QVariant(feedbackTagValueStrings(properties->selectedTags).join(u", "_s))
                            : QVariant());
    recordUserInteraction(u"user_click_inline_citation"_s, std::move(event));
    setFeedbackPresented(false);
    co_await submitFeedback(MessageRow::FeedbackState::Negative, std::move(properties));
}

void ConversationUIMessageViewModel::submitNegativeFeedback(const QStringList& tags,
                                                            const QString& feedbackText) {
    static const QList<std::pair<QString, OrivexFeedbackTag>> wire = {
        {u"inaccurate"_s, OrivexFeedbackTag::inaccurate},
        {u"incomplete"_s, OrivexFeedbackTag::incomplete},
        {u"biased, toxic, or harmful"_s, OrivexFeedbackTag::biased},
        {u"inappropriate tone or style"_s, OrivexFeedbackTag::inappropriate},
        {u"other"_s, OrivexFeedbackTag::other}};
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
    return m_environment.session ? m_environment.session->conversationMode() : OrivexAPIMode::agentAPI;
}

bool ConversationUIMessageViewModel::showsUtilityRow() const {
    return m_message && m_message->state.kind == OrivexMessageState::Kind::finished &&
           m_loadingState == MessageRow::ResponseState::Ready && !m_flags.wasCreatedDuringHumanAgentMode;
}

bool ConversationUIMessageViewModel::showsFeedbackButtons() const {
    if (!showsUtilityRow() || conversationMode() != OrivexAPIMode::agentAPI || isWelcome())
        return false;
    return m_messageContent && m_messageContent->properties &&
           stringProperty(*m_messageContent->properties, u"feedbackId"_s).has_value();
}

bool ConversationUIMessageViewModel::showsCopyButton() const {
    if (!showsUtilityRow())
        return false;
    if (conversationMode() == OrivexAPIMode::corvaLinkAPI)
        return m_canCopyFromCorvaLinkAPI;
    return m_canCopyFromAgentAPI;
}

void ConversationUIMessageViewModel::copyResponse() {
    if (!m_text)
        return;
    // Without a host copier the system clipboard takes the text.
    OrivexCopyingPtr copier = m_environment.copier;
    if (!copier)
        copier = std::make_shared<DefaultOrivexCopier>();
    if (!copier)
        return;
    copier->copyToClipboard(*m_text);
    showToast(localizedText("QX_COPY_TOAST_TEXT"), MessageRow::ToastStyle::ToastSuccess);
}

// ---- links ---------------------------------------------------------------

bool ConversationUIMessageViewModel::openLink(const QString& link) {
    const QUrl url(link);
    if (MessageText::isCitationLink(url)) {
        recordUserInteraction(u"user_click_inline_citation"_s, {});
        if (m_citationsViewModel)
            m_citationsViewModel->startLoadingCitationRecords();
        return true;
    }
    if (!MessageText::isAllowedExternalLink(url)) {
        Kestrin::log(m_environment.logger, Kestrin::LogLevel::warning,
                     u"Ignoring a link with an unsupported scheme: "_s + url.scheme(), "orivex.messages");
        return false;
    }
    // Without a host navigator the system opens the safe schemes.
    return openCardLink(url, m_environment.navigation, m_environment.logger);
}

// ---- sheets and toasts ---------------------------------------------------

void ConversationUIMessageViewModel::setSheetPresented(bool value) {
    if (m_sheetPresented == value)
        return;
    m_sheetPresented = value;
    Q_EMIT sheetPresentedChanged();
    // The row's list sheet is coming on screen: its load time runs from the
    // view-all tap that stamped perfStartTime (absent when none did).
    if (value)
        logListViewLoad();
}

void ConversationUIMessageViewModel::setToastPresented(bool value) {
    if (m_toastPresented == value)
        return;
    m_toastPresented = value;
    Q_EMIT toastChanged();
}

void ConversationUIMessageViewModel::showToast(const QString& message, MessageRow::ToastStyle style) {
    m_toastMessage = message;
    m_toastStyle = style;
    m_toastPresented = true;
    Q_EMIT toastChanged();
}

void ConversationUIMessageViewModel::logListViewLoad() {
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

void ConversationUIMessageViewModel::updateDeliveryStatusFromContent(const ConversationMessage& message) {
    const QVariantMap properties = message.properties.value_or(QVariantMap());
    const QString read = localizedText("QX_MESSAGE_READ");
    if (boolProperty(properties, u"isRead"_s) == true) {
        if (m_deliveryStatus != read) {
            m_deliveryStatus = read;
            Q_EMIT deliveryChanged();
        }
    } else if (boolProperty(properties, u"isDelivered"_s) == true && !m_deliveryStatus) {
        m_deliveryStatus = localizedText("QX_MESSAGE_DELIVERED");
        Q_EMIT deliveryChanged();
    }
}

void ConversationUIMessageViewModel::updateTimestamp(const ConversationMessage& message) {
    if (const auto seconds = int64Property(message.properties.value_or(QVariantMap()), u"timestamp"_s))
        setDeliveryTimestamp(*seconds);
}

void ConversationUIMessageViewModel::setDeliveryTimestamp(qint64 timestampSeconds) {
    // Every streamed update of a row carries the same timestamp; converting it
    // reads the system time zone, which costs more than the rest of the update.
    if (m_deliveryTimestamp == timestampSeconds && m_deliveryTime)
        return;
    m_deliveryTimestamp = timestampSeconds;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(timestampSeconds).toLocalTime();
    const int hour12 = time.time().hour() % 12 == 0 ? 12 : time.time().hour() % 12;
    const QString text = QString::number(hour12) + u':' +
                         QStringLiteral("%1").arg(time.time().minute(), 2, 10, QLatin1Char('0')) + u' ' +
                         (time.time().hour() < 12 ? u"am"_s : u"pm"_s);
    if (m_deliveryTime == text)
        return;
    m_deliveryTime = text;
    Q_EMIT deliveryChanged();
}

void ConversationUIMessageViewModel::updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds) {
    const QString read = localizedText("QX_MESSAGE_READ");
    switch (status) {
    case DeliveryStatus::read:
        setDeliveryTimestamp(timestampSeconds);
        m_deliveryStatus = read;
        Q_EMIT deliveryChanged();
        break;
    case DeliveryStatus::delivered:
        if (m_deliveryStatus == read)
            return;
        setDeliveryTimestamp(timestampSeconds);
        m_deliveryStatus = localizedText("QX_MESSAGE_DELIVERED");
        Q_EMIT deliveryChanged();
        break;
    default:
        break;
    }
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
    const auto italic = [](const QString& part) {
        qsizetype start = 0;
        qsizetype end = part.size();
        while (start < end && (part[start] == u' ' || part[start] == u'\t'))
            ++start;
        while (end > start && (part[end - 1] == u' ' || part[end - 1] == u'\t'))
            --end;
        if (start == end)
            return part;
        return part.left(start) + u'*' + part.mid(start, end - start) + u'*' + part.mid(end);
    };
    const qsizetype at = filled.indexOf(marker);
    if (at < 0)
        return text.isEmpty() ? italic(filled) : italic(filled) + u' ' + text;
    return italic(filled.left(at)) + text + italic(filled.mid(at + marker.size()));
}

std::optional<QString> ConversationUIMessageViewModel::applyChatStatus(const std::optional<QString>& text) {
    const auto enabled = internalFlag(u"validationFailureChunkEnabled"_s);
    const bool switchedOff = enabled.has_value() && !*enabled;
    if (m_shouldShowChatStatus && !switchedOff && m_flags.isValidationFailureChunk) {
        setChatStatusComponentTitle(localizedText("QX_CHAT_STATUS_VERIFICATION_FAILED") + u"\n"_s +
                                    localizedText("QX_CHAT_STATUS_GENERATING_RESPONSE"));
        setChatStatusComponentStyle(MessageRow::NotificationStyle::GeneralMessage);
    }
    if (m_messageContent &&
        boolProperty(m_messageContent->properties.value_or(QVariantMap()), u"isPartialMessage"_s) == true)
        return text;
    if (!m_shouldShowChatStatus || switchedOff || !m_flags.isValidationFailureChunk)
        return text;
    return revisedText(localizedText("QX_CHAT_STATUS_REVISED"), text.value_or(QString()));
}

void ConversationUIMessageViewModel::setUpReadback(const ConversationMessage& message) {
    const auto& factory = m_environment.readbackTextAppenderFactory;
    if (!factory)
        return;
    // A welcome row keeps the random key it drew first, so that updates of
    // the same row keep reading into the same model.
    if (message.isWelcome.value_or(false)) {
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
    appender->setMessageText(m_text.value_or(QString()));
    if (boolProperty(message.properties.value_or(QVariantMap()), u"isPartialMessage"_s) != true)
        appender->completeMessage();
}

ComponentViewProvider* ConversationUIMessageViewModel::viewProvider() const {
    return m_environment.componentViewProvider.get();
}

// ---- services ------------------------------------------------------------

OrivexCopying::~OrivexCopying() = default;
ReadbackTextAppendable::~ReadbackTextAppendable() = default;
ReadbackTextAppenderFactory::~ReadbackTextAppenderFactory() = default;
ConversationButtonHandling::~ConversationButtonHandling() = default;

} // namespace Orivex
