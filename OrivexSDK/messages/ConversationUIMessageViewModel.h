#pragma once

#include "components/ComponentMessageContext.h"
#include "components/ComponentViewProvider.h"
#include "core/OrivexMessage.h"
#include "engine/ConversationManagerTypes.h"
#include "forms/ChatMessageFormData.h"
#include "forms/OrivexButtonViewModel.h"
#include "messages/ChatScreenStates.h"
#include "messages/ConversationMessage.h"
#include "messages/MessageAttachmentViewModel.h"
#include "messages/MessageContentViewModel.h"
#include "messages/MessageFeedbackViewModel.h"
#include "messages/MessagePresentationViewModel.h"
#include "messages/MessageRowServices.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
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
// The base is named in full: the QML type generator drops an unqualified one.
class ConversationUIMessageViewModel : public Orivex::ComponentMessageContext {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the message transformer")

    Q_PROPERTY(QString messageId READ messageId NOTIFY contentChanged)
    Q_PROPERTY(bool isResponse READ isResponse NOTIFY contentChanged)
    Q_PROPERTY(bool isWelcome READ isWelcome NOTIFY contentChanged)
    Q_PROPERTY(bool isCustomViewOnly READ isCustomViewOnly NOTIFY contentChanged)
    Q_PROPERTY(bool isThumbnailView READ isThumbnailView NOTIFY contentChanged)
    Q_PROPERTY(bool isValidationFailureChunk READ isValidationFailureChunk NOTIFY contentChanged)
    Q_PROPERTY(bool isPreChatForm READ isPreChatForm NOTIFY contentChanged)
    Q_PROPERTY(bool wasCreatedDuringHumanAgentMode READ wasCreatedDuringHumanAgentMode CONSTANT)

    Q_PROPERTY(Orivex::ContainerStates::ContainerState loadingState READ loadingState WRITE setLoadingState
                   NOTIFY loadingStateChanged)
    Q_PROPERTY(QString statusText READ statusTextValue NOTIFY statusTextChanged)

    // A read-only list: QML cannot add or remove buttons.
    Q_PROPERTY(QQmlListProperty<Orivex::OrivexButtonViewModel> actionButtons READ actionButtonList NOTIFY
                   actionButtonsChanged)
    Q_PROPERTY(bool actionButtonsReadOnly READ actionButtonsReadOnly NOTIFY actionButtonsChanged)
    // formData and viewProvider come from ComponentMessageContext. The view
    // provider is what the row's component views are built with: the host's
    // view hook, the configured providers and their image source.

    Q_PROPERTY(Orivex::MessageContentViewModel* content READ content CONSTANT)
    Q_PROPERTY(Orivex::MessageAttachmentViewModel* attachment READ attachment CONSTANT)
    Q_PROPERTY(Orivex::MessageFeedbackViewModel* feedback READ feedback CONSTANT)
    Q_PROPERTY(Orivex::MessagePresentationViewModel* presentation READ presentation CONSTANT)

public:
    // What the transformer derives from the message besides the content.
    struct Flags {
        bool isThumbnailView = false;
        bool isValidationFailureChunk = false;
        bool wasCreatedDuringHumanAgentMode = false;
    };
    using DeliveryStatus = MessagePresentationViewModel::DeliveryStatus;

    ConversationUIMessageViewModel(ConversationMessage message, MessageRowEnvironment environment,
                                   Flags flags, QObject* parent = nullptr);
    ~ConversationUIMessageViewModel() override;

    // Takes a new content and message for the same row: every value derived
    // from the content is computed anew; the form data, the feedback state,
    // the toast and sheet flags and the delivery status stay. Action buttons
    // are made anew only when the actions changed. Emits contentChanged()
    // once (and the content part its changed()) for every update.
    void update(ConversationMessage message, std::optional<OrivexMessage> source, Flags flags);
    // Counts update() calls: a republish tells a changed row by it.
    quint64 revision() const { return m_revision; }

    MessageContentViewModel* content() const { return m_content; }
    MessageAttachmentViewModel* attachment() const { return m_attachment; }
    MessageFeedbackViewModel* feedback() const { return m_feedback; }
    MessagePresentationViewModel* presentation() const { return m_presentation; }

    // ---- identity ---------------------------------------------------------
    const std::optional<ConversationMessage>& messageContent() const { return m_content->messageContent(); }
    const std::optional<OrivexMessage>& message() const { return m_message; }
    void setMessage(std::optional<OrivexMessage> message);
    QString messageId() const;
    bool isResponse() const;
    bool isWelcome() const;
    bool isCustomViewOnly() const;
    MessageRow::Kind rowKind() const;
    bool isThumbnailView() const { return m_flags.isThumbnailView; }
    bool isValidationFailureChunk() const { return m_flags.isValidationFailureChunk; }
    bool wasCreatedDuringHumanAgentMode() const { return m_flags.wasCreatedDuringHumanAgentMode; }
    bool isPreChatForm() const { return m_isPreChatForm; }
    void setIsPreChatForm(bool value);

    ContainerState loadingState() const { return m_loadingState; }
    void setLoadingState(ContainerState state);
    const std::optional<QString>& statusText() const { return m_statusText; }
    QString statusTextValue() const { return m_statusText.value_or(QString()); }
    void setStatusText(std::optional<QString> text);

    bool canCopyFromAgentAPI() const { return m_canCopyFromAgentAPI; }
    bool canCopyFromCorvaLinkAPI() const { return m_canCopyFromCorvaLinkAPI; }
    void setCanCopyFromCorvaLinkAPI(bool value);

    // ---- actions ----------------------------------------------------------
    const QList<OrivexButtonViewModel*>& actionButtons() const { return m_actionButtons; }
    QQmlListProperty<OrivexButtonViewModel> actionButtonList();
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
    ChatMessageFormData* formData() const override { return m_formData; }
    ComponentViewProvider* viewProvider() const override;

    // ---- feedback ---------------------------------------------------------
    // Like or dislike: a tap on the selected rating withdraws it locally; a
    // like is sent at once; a dislike opens the reason form. Taps while a
    // rating is being sent are ignored, so a double tap sends one feedback.
    QCoro::Task<> handleFeedbackTap(OrivexFeedbackState state);
    Q_INVOKABLE void tapFeedback(Orivex::OrivexFeedbackStates::OrivexFeedbackState state);
    // Sends a rating; the state changes only when the service accepts it.
    virtual QCoro::Task<> submitFeedback(OrivexFeedbackState state,
                                         std::optional<FeedbackProperties> properties);
    // The reason form's submission: records the event, sends a dislike.
    QCoro::Task<> handleFeedbackSubmit(std::optional<FeedbackProperties> properties);
    // QML: the reason form's tags (wire strings of the five reasons) and text.
    Q_INVOKABLE void submitNegativeFeedback(const QStringList& tags, const QString& feedbackText);

    // ---- utility row ------------------------------------------------------
    // The copy control: copies the raw text and raises the copy toast.
    Q_INVOKABLE void copyResponse();

    // ---- links ------------------------------------------------------------
    // A tapped link of the response text: citation links open the citations
    // sheet (and are recorded); http, https, mailto and tel go to the host's
    // navigation; every other scheme is logged and ignored. Answers whether
    // the link was handled.
    Q_INVOKABLE bool openLink(const QString& link);
    // Whether opening `link` presents the citations sheet (which takes the
    // keyboard): a citation link of a message whose citations card shows.
    Q_INVOKABLE bool opensCitationsSheet(const QString& link) const;

    // ---- sheets and toasts ------------------------------------------------
    // The one way the row asks for a toast (see the presentation part).
    void showToast(const QString& message, ToastStyle::Style style);
    std::optional<double> perfStartTime() const { return m_perfStartTime; }
    void setPerfStartTime(std::optional<double> time) { m_perfStartTime = time; }
    // Records "MarvaneListViewLoad" for the list sheet of the row; raised
    // each time the sheet is presented.
    void logListViewLoad();

    // ---- delivery ---------------------------------------------------------
    void updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds);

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
    void actionButtonsChanged();

private:
    void applyContent(ConversationMessage message);
    void rebuildActionButtons(const std::optional<QList<Action>>& actions);
    void setUpReadback(const ConversationMessage& message);
    // Recomputes what the parts derive from the rest of the row: the
    // utility row, the feedback buttons and whether the row has a body
    // besides its chat-status banner.
    void refreshDerivedState();
    std::optional<bool> internalFlag(const QString& key) const;
    OrivexAPIMode conversationMode() const;
    void recordUserInteraction(const QString& name, QVariantMap properties) const;

    MessageRowEnvironment m_environment;
    Flags m_flags;
    quint64 m_revision = 0;
    std::optional<OrivexMessage> m_message;
    MessageContentViewModel* m_content = nullptr;
    MessageAttachmentViewModel* m_attachment = nullptr;
    MessageFeedbackViewModel* m_feedback = nullptr;
    MessagePresentationViewModel* m_presentation = nullptr;
    ChatMessageFormData* m_formData = nullptr;
    QList<OrivexButtonViewModel*> m_actionButtons;
    QList<Action> m_buttonActionsSource;
    QString m_readbackKey;
    bool m_readbackKeyIsWelcome = false;

    bool m_isPreChatForm = false;
    bool m_canCopyFromAgentAPI = false;
    bool m_canCopyFromCorvaLinkAPI = false;
    ContainerState m_loadingState = ContainerState::Ready;
    std::optional<QString> m_statusText;
    std::optional<double> m_perfStartTime;
};

} // namespace Orivex
