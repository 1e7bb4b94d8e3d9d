#pragma once

#include "components/ComponentViewProvider.h"
#include "core/OrivexMessage.h"
#include "data/OrivexActionInfo.h"
#include "data/OrivexCitationsViewModel.h"
#include "engine/ConversationManagerTypes.h"
#include "forms/ChatMessageFormData.h"
#include "forms/OrivexButtonViewModel.h"
#include "messages/ConversationMessage.h"
#include "messages/MessageComponentsModel.h"
#include "messages/MessageRowServices.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The state and actions behind one chat row. The message transformer makes
// one per conversation message and keeps it for as long as the message is in
// the list: a streamed or revised message updates this same object in place
// (update()), so what the user did to the row (feedback, form input, open
// sheets) survives. The chat screen makes others for its own status rows.
//
// Extension points (the button handling, the feedback form and the user-side
// views build on these): the row's ConversationButtonHandling in the
// environment carries out every tapped action and form submission; the
// virtual handleButtonAction() and submitFeedback() can be overridden by a
// subclass made through MessageTransformer::setViewModelFactory(); showToast()
// is the one way a row asks for a toast.
//
// UI thread only.
class ConversationUIMessageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the message transformer")

    Q_PROPERTY(QString messageId READ messageId NOTIFY contentChanged)
    Q_PROPERTY(bool isResponse READ isResponse NOTIFY contentChanged)
    Q_PROPERTY(bool isWelcome READ isWelcome NOTIFY contentChanged)
    Q_PROPERTY(bool isCustomViewOnly READ isCustomViewOnly NOTIFY contentChanged)
    Q_PROPERTY(QString text READ textValue NOTIFY contentChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY contentChanged)
    Q_PROPERTY(QString displayHtml READ displayHtml NOTIFY contentChanged)
    Q_PROPERTY(QString participantName READ participantNameText NOTIFY contentChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY contentChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY contentChanged)
    Q_PROPERTY(MessageComponentsModel* components READ components CONSTANT)
    Q_PROPERTY(bool isThumbnailView READ isThumbnailView NOTIFY contentChanged)
    Q_PROPERTY(bool isValidationFailureChunk READ isValidationFailureChunk NOTIFY contentChanged)
    Q_PROPERTY(bool isPreChatForm READ isPreChatForm NOTIFY contentChanged)
    Q_PROPERTY(bool showToxicity READ showToxicity NOTIFY contentChanged)
    Q_PROPERTY(QString reasoningExplanation READ reasoningExplanationText NOTIFY contentChanged)
    Q_PROPERTY(bool wasCreatedDuringHumanAgentMode READ wasCreatedDuringHumanAgentMode CONSTANT)

    Q_PROPERTY(MessageRow::ResponseState loadingState READ loadingState WRITE setLoadingState NOTIFY
                   loadingStateChanged)
    Q_PROPERTY(QString statusText READ statusTextValue NOTIFY statusTextChanged)

    Q_PROPERTY(bool shouldShowChatStatus READ shouldShowChatStatus NOTIFY chatStatusChanged)
    Q_PROPERTY(QString chatStatusComponentTitle READ chatStatusComponentTitle NOTIFY chatStatusChanged)
    Q_PROPERTY(MessageRow::NotificationStyle chatStatusComponentStyle READ chatStatusComponentStyle NOTIFY
                   chatStatusChanged)

    Q_PROPERTY(QString pdfName READ pdfNameText NOTIFY contentChanged)
    Q_PROPERTY(QString pdfURL READ pdfURLText NOTIFY contentChanged)
    Q_PROPERTY(QString audioName READ audioNameText NOTIFY contentChanged)
    Q_PROPERTY(QString audioURL READ audioURLText NOTIFY contentChanged)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY contentChanged)
    Q_PROPERTY(bool hasPDFAttachment READ hasPDFAttachment NOTIFY contentChanged)
    Q_PROPERTY(bool showsPdfCard READ showsPdfCard NOTIFY contentChanged)
    Q_PROPERTY(bool hasAudioAttachment READ hasAudioAttachment NOTIFY contentChanged)
    Q_PROPERTY(QString attachmentImageSource READ attachmentImageSource NOTIFY contentChanged)

    Q_PROPERTY(QList<OrivexButtonViewModel*> actionButtons READ actionButtons NOTIFY actionButtonsChanged)
    Q_PROPERTY(bool actionButtonsReadOnly READ actionButtonsReadOnly NOTIFY actionButtonsChanged)
    Q_PROPERTY(ChatMessageFormData* formData READ formData CONSTANT)
    // What the row's component views are built with: the host's view hook,
    // the configured providers and their image source.
    Q_PROPERTY(Orivex::ComponentViewProvider* viewProvider READ viewProvider CONSTANT)
    Q_PROPERTY(OrivexCitationsViewModel* citationsViewModel READ citationsViewModel NOTIFY contentChanged)
    Q_PROPERTY(bool showsCitations READ showsCitations NOTIFY contentChanged)

    Q_PROPERTY(MessageRow::FeedbackState feedbackState READ feedbackState NOTIFY feedbackStateChanged)
    Q_PROPERTY(bool feedbackPresented READ feedbackPresented WRITE setFeedbackPresented NOTIFY
                   feedbackPresentedChanged)
    Q_PROPERTY(QList<QObject*> feedbackActionInfos READ feedbackActionInfoObjects NOTIFY feedbackStateChanged)
    Q_PROPERTY(bool feedbackInFlight READ feedbackInFlight NOTIFY feedbackInFlightChanged)
    Q_PROPERTY(bool showsUtilityRow READ showsUtilityRow NOTIFY utilityRowChanged)
    Q_PROPERTY(bool showsFeedbackButtons READ showsFeedbackButtons NOTIFY utilityRowChanged)
    Q_PROPERTY(bool showsCopyButton READ showsCopyButton NOTIFY utilityRowChanged)

    Q_PROPERTY(bool sheetPresented READ sheetPresented WRITE setSheetPresented NOTIFY sheetPresentedChanged)
    Q_PROPERTY(bool toastPresented READ toastPresented WRITE setToastPresented NOTIFY toastChanged)
    Q_PROPERTY(MessageRow::ToastStyle toastStyle READ toastStyle NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)

    Q_PROPERTY(QString utteranceDeliveryTimeStampStr READ deliveryTimeText NOTIFY deliveryChanged)
    Q_PROPERTY(QString utteranceDeliveryStatus READ deliveryStatusText NOTIFY deliveryChanged)

public:
    // What the transformer derives from the message besides the content.
    struct Flags {
        bool isThumbnailView = false;
        bool isValidationFailureChunk = false;
        bool wasCreatedDuringHumanAgentMode = false;
    };

    ConversationUIMessageViewModel(ConversationMessage message, MessageRowEnvironment environment,
                                   Flags flags, QObject* parent = nullptr);
    ~ConversationUIMessageViewModel() override;

    // Takes a new content and message for the same row: every value derived
    // from the content is computed anew; the form data, the feedback state,
    // the toast and sheet flags and the delivery status stay. Action buttons
    // are made anew only when the actions changed. Emits contentChanged()
    // once when anything shown changed.
    void update(ConversationMessage message, std::optional<OrivexMessage> source, Flags flags);
    // Counts update() calls: a republish tells a changed row by it.
    quint64 revision() const { return m_revision; }

    // ---- content ----------------------------------------------------------
    const std::optional<ConversationMessage>& messageContent() const { return m_messageContent; }
    const std::optional<OrivexMessage>& message() const { return m_message; }
    void setMessage(std::optional<OrivexMessage> message);
    QString messageId() const;
    bool isResponse() const;
    bool isWelcome() const;
    bool isCustomViewOnly() const;
    MessageRow::Kind rowKind() const;
    const std::optional<QString>& text() const { return m_text; }
    QString textValue() const { return m_text.value_or(QString()); }
    bool hasText() const { return m_text.has_value(); }
    // The text as the row draws it: HTML anchors turned into Markdown links,
    // inline citation links inserted (unless switched off), then rendered
    // from Markdown without raw HTML and without remote images.
    QString displayHtml() const;
    // displayHtml() with the links in `linkColor` (the view's link colour).
    Q_INVOKABLE QString displayHtmlWithLinkColor(const QString& linkColor) const;
    // The Markdown the row renders (see displayHtml()).
    QString displayMarkdown() const;
    QString participantNameText() const;
    bool isStreaming() const;
    bool isFinished() const;
    MessageComponentsModel* components() const { return m_components; }
    bool isThumbnailView() const { return m_flags.isThumbnailView; }
    bool isValidationFailureChunk() const { return m_flags.isValidationFailureChunk; }
    bool wasCreatedDuringHumanAgentMode() const { return m_flags.wasCreatedDuringHumanAgentMode; }
    bool isPreChatForm() const { return m_isPreChatForm; }
    void setIsPreChatForm(bool value);
    bool showToxicity() const { return m_showToxicity; }
    std::optional<QString> reasoningExplanation() const;
    QString reasoningExplanationText() const { return reasoningExplanation().value_or(QString()); }
    const std::optional<QByteArray>& attachmentData() const { return m_attachmentData; }

    MessageRow::ResponseState loadingState() const { return m_loadingState; }
    void setLoadingState(MessageRow::ResponseState state);
    const std::optional<QString>& statusText() const { return m_statusText; }
    QString statusTextValue() const { return m_statusText.value_or(QString()); }
    void setStatusText(std::optional<QString> text);

    bool shouldShowChatStatus() const { return m_shouldShowChatStatus; }
    void setShouldShowChatStatus(bool value);
    const QString& chatStatusComponentTitle() const { return m_chatStatusComponentTitle; }
    void setChatStatusComponentTitle(const QString& title);
    MessageRow::NotificationStyle chatStatusComponentStyle() const { return m_chatStatusComponentStyle; }
    void setChatStatusComponentStyle(MessageRow::NotificationStyle style);

    const std::optional<QString>& pdfName() const { return m_pdfName; }
    const std::optional<QUrl>& pdfURL() const { return m_pdfURL; }
    const std::optional<QString>& audioName() const { return m_audioName; }
    const std::optional<QUrl>& audioURL() const { return m_audioURL; }
    const std::optional<QString>& audioMimeType() const { return m_audioMimeType; }
    QString pdfNameText() const { return m_pdfName.value_or(QString()); }
    QString pdfURLText() const { return m_pdfURL ? m_pdfURL->toString() : QString(); }
    QString audioNameText() const { return m_audioName.value_or(QString()); }
    QString audioURLText() const { return m_audioURL ? m_audioURL->toString() : QString(); }
    bool hasAttachment() const { return m_attachmentData.has_value(); }
    bool hasPDFAttachment() const;
    // An agent response shows its PDF card: attachment bytes, a PDF name
    // (possibly empty) and a PDF address are all present.
    bool showsPdfCard() const { return m_attachmentData && m_pdfName && m_pdfURL; }
    bool hasAudioAttachment() const;
    // A data URL of the attachment when its bytes decode as an image; empty
    // otherwise.
    QString attachmentImageSource() const;

    bool canCopyFromAgentAPI() const { return m_canCopyFromAgentAPI; }
    bool canCopyFromCorvaLinkAPI() const { return m_canCopyFromCorvaLinkAPI; }
    void setCanCopyFromCorvaLinkAPI(bool value);

    // ---- actions ----------------------------------------------------------
    const QList<OrivexButtonViewModel*>& actionButtons() const { return m_actionButtons; }
    // True while the form data is read-only: the row draws every button
    // disabled then.
    bool actionButtonsReadOnly() const;
    // Locks the row once it was answered: every button but copy and view-all
    // disabled, the form data read-only and confirmed, the message finished.
    Q_INVOKABLE void disableActionButtons();
    // Carries out one tapped action through the environment's button handler,
    // the kit's ConversationButtonHandler when there is none. Answers whether
    // it succeeded.
    virtual QCoro::Task<bool> handleButtonAction(Action action);
    ChatMessageFormData* formData() const { return m_formData; }
    ComponentViewProvider* viewProvider() const;
    OrivexCitationsViewModel* citationsViewModel() const { return m_citationsViewModel; }
    bool showsCitations() const;

    // ---- feedback ---------------------------------------------------------
    MessageRow::FeedbackState feedbackState() const { return m_feedbackState; }
    bool feedbackPresented() const { return m_feedbackPresented; }
    void setFeedbackPresented(bool value);
    const QList<OrivexActionInfoPtr>& feedbackActionInfos() const { return m_feedbackActionInfos; }
    QList<QObject*> feedbackActionInfoObjects() const;
    bool feedbackInFlight() const { return m_feedbackInFlight; }
    // Like or dislike: a tap on the selected rating withdraws it locally; a
    // like is sent at once; a dislike opens the reason form. Taps while a
    // rating is being sent are ignored, so a double tap sends one feedback.
    QCoro::Task<> handleFeedbackTap(MessageRow::FeedbackState state);
    Q_INVOKABLE void tapFeedback(MessageRow::FeedbackState state);
    // Sends a rating; the state changes only when the service accepts it.
    virtual QCoro::Task<> submitFeedback(MessageRow::FeedbackState state,
                                         std::optional<FeedbackProperties> properties);
    // The reason form's submission: records the event, sends a dislike.
    QCoro::Task<> handleFeedbackSubmit(std::optional<FeedbackProperties> properties);
    // QML: the reason form's tags (wire strings of the five reasons) and text.
    Q_INVOKABLE void submitNegativeFeedback(const QStringList& tags, const QString& feedbackText);
    void refreshFeedbackActionIcons(MessageRow::FeedbackState state);
    static QString feedbackIconColor(MessageRow::FeedbackState state, bool isNegative);
    static std::optional<QString> feedbackBackgroundColor(MessageRow::FeedbackState state, bool isNegative);
    static QString feedbackAccessibilityLabel(MessageRow::FeedbackState state, bool isNegative);

    // ---- utility row ------------------------------------------------------
    bool showsUtilityRow() const;
    bool showsFeedbackButtons() const;
    bool showsCopyButton() const;
    // The copy control: copies the raw text and raises the copy toast.
    Q_INVOKABLE void copyResponse();

    // ---- links ------------------------------------------------------------
    // A tapped link of the response text: citation links open the citations
    // sheet (and are recorded); http, https, mailto and tel go to the host's
    // navigation; every other scheme is logged and ignored. Answers whether
    // the link was handled.
    Q_INVOKABLE bool openLink(const QString& link);

    // ---- sheets and toasts ------------------------------------------------
    bool sheetPresented() const { return m_sheetPresented; }
    void setSheetPresented(bool value);
    bool toastPresented() const { return m_toastPresented; }
    void setToastPresented(bool value);
    MessageRow::ToastStyle toastStyle() const { return m_toastStyle; }
    const QString& toastMessage() const { return m_toastMessage; }
    void showToast(const QString& message, MessageRow::ToastStyle style);
    std::optional<double> perfStartTime() const { return m_perfStartTime; }
    void setPerfStartTime(std::optional<double> time) { m_perfStartTime = time; }
    // Records "MarvaneListViewLoad" for the list sheet of the row; raised
    // each time the sheet is presented (setSheetPresented(true)).
    void logListViewLoad();

    // ---- delivery ---------------------------------------------------------
    enum class DeliveryStatus { sending, sent, delivered, read, failed };
    void updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds);
    void setDeliveryTimestamp(qint64 timestampSeconds);
    QString deliveryTimeText() const { return m_deliveryTime.value_or(QString()); }
    QString deliveryStatusText() const { return m_deliveryStatus.value_or(QString()); }
    const std::optional<QString>& utteranceDeliveryStatus() const { return m_deliveryStatus; }
    const std::optional<QString>& utteranceDeliveryTimeStampStr() const { return m_deliveryTime; }

    const MessageRowEnvironment& environment() const { return m_environment; }

    // The displayed text of a message: the revised-answer marking applied to
    // a validation-failure chunk (see the implementation), the text as it
    // came otherwise. Sets the chat-status banner title when it applies.
    std::optional<QString> applyChatStatus(const std::optional<QString>& text);

    // The revised-answer marking: the localised "revised" format filled with
    // the text, its own words in Markdown italics. The agent's text is
    // inserted verbatim and never rewritten.
    static QString revisedText(const QString& format, const QString& text);

Q_SIGNALS:
    void contentChanged();
    void loadingStateChanged();
    void statusTextChanged();
    void chatStatusChanged();
    void actionButtonsChanged();
    void feedbackStateChanged();
    void feedbackPresentedChanged();
    void feedbackInFlightChanged();
    void utilityRowChanged();
    void sheetPresentedChanged();
    void toastChanged();
    void deliveryChanged();

private:
    void applyContent(const ConversationMessage& message);
    void rebuildActionButtons(const std::optional<QList<Action>>& actions);
    void setUpReadback(const ConversationMessage& message);
    void updateTimestamp(const ConversationMessage& message);
    void updateDeliveryStatusFromContent(const ConversationMessage& message);
    QList<OrivexActionInfoPtr> makeFeedbackActionInfos();
    std::optional<bool> internalFlag(const QString& key) const;
    void setFeedbackInFlight(bool value);
    OrivexAPIMode conversationMode() const;
    void recordUserInteraction(const QString& name, QVariantMap properties) const;

    MessageRowEnvironment m_environment;
    Flags m_flags;
    quint64 m_revision = 0;
    std::optional<ConversationMessage> m_messageContent;
    std::optional<OrivexMessage> m_message;
    std::optional<QString> m_text;
    MessageComponentsModel* m_components = nullptr;
    ChatMessageFormData* m_formData = nullptr;
    OrivexCitationsViewModel* m_citationsViewModel = nullptr;
    // The citations the current citations view model was made from.
    QList<OrivexService::CitedReference> m_citationsSource;
    QList<OrivexButtonViewModel*> m_actionButtons;
    QList<Action> m_buttonActionsSource;
    QList<OrivexActionInfoPtr> m_feedbackActionInfos;
    QString m_readbackKey;
    bool m_readbackKeyIsWelcome = false;

    bool m_isPreChatForm = false;
    bool m_showToxicity = false;
    std::optional<QString> m_pdfName;
    std::optional<QUrl> m_pdfURL;
    std::optional<QString> m_audioName;
    std::optional<QUrl> m_audioURL;
    std::optional<QString> m_audioMimeType;
    std::optional<QByteArray> m_attachmentData;
    mutable std::optional<QString> m_attachmentImageSource;
    bool m_canCopyFromAgentAPI = false;
    bool m_canCopyFromCorvaLinkAPI = false;

    MessageRow::ResponseState m_loadingState = MessageRow::ResponseState::Ready;
    std::optional<QString> m_statusText;
    bool m_shouldShowChatStatus = false;
    QString m_chatStatusComponentTitle;
    MessageRow::NotificationStyle m_chatStatusComponentStyle = MessageRow::NotificationStyle::GeneralMessage;

    MessageRow::FeedbackState m_feedbackState = MessageRow::FeedbackState::None;
    bool m_feedbackPresented = false;
    bool m_feedbackInFlight = false;
    bool m_sheetPresented = false;
    bool m_toastPresented = false;
    MessageRow::ToastStyle m_toastStyle = MessageRow::ToastStyle::ToastSuccess;
    QString m_toastMessage;
    std::optional<double> m_perfStartTime;
    std::optional<QString> m_deliveryTime;
    std::optional<qint64> m_deliveryTimestamp; // the one m_deliveryTime shows
    std::optional<QString> m_deliveryStatus;
};

} // namespace Orivex
