#pragma once

#include "messages/MessageTransformer.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// One chat row made from a message described in QML, through the real
// message transformer, with recording stand-ins for the conversation: copies
// are kept in `copiedTexts`, tapped actions in `tappedActions` (a confirm,
// submit or cancel locks the row as a sent reply would), ratings are
// accepted and counted. For the gallery and for view tests; no service.
class MessageRowPreview : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "finished", "streaming", "processing" or "initializing".
    Q_PROPERTY(QString state MEMBER m_state)
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(bool hasText MEMBER m_hasText)
    Q_PROPERTY(bool isUser MEMBER m_isUser)
    Q_PROPERTY(bool isWelcome MEMBER m_isWelcome)
    Q_PROPERTY(QString statusText MEMBER m_statusText)
    // Component maps {"definition", "properties", "subComponents"}.
    Q_PROPERTY(QVariantList components MEMBER m_components)
    // Action maps {"type" (raw action type), "label"}.
    Q_PROPERTY(QVariantList actions MEMBER m_actions)
    Q_PROPERTY(QVariantMap properties MEMBER m_properties)
    // Citation maps {"value", "label", "type" ("link" or "record"), "inline"
    // (list of UTF-16 offsets)}.
    Q_PROPERTY(QVariantList citations MEMBER m_citations)
    // A file whose bytes become the message's image attachment.
    Q_PROPERTY(QString imageAttachment MEMBER m_imageAttachment)
    Q_PROPERTY(QString pdfName MEMBER m_pdfName)
    // An audio clip named so: the bytes of `imageAttachment` when set, else a
    // few stand-in bytes.
    Q_PROPERTY(QString audioName MEMBER m_audioName)
    // A file whose bytes are sent as they are (no image, PDF or audio
    // description): the row takes them for a video.
    Q_PROPERTY(QString videoAttachment MEMBER m_videoAttachment)
    // The row was written while a human agent was connected.
    Q_PROPERTY(bool humanAgentMode MEMBER m_humanAgentMode)
    Q_PROPERTY(bool withCopier MEMBER m_withCopier)
    // The message asks for the chat-status banner above the answer.
    Q_PROPERTY(bool showChatStatus MEMBER m_showChatStatus)
    // The banner's text when set (otherwise the row's own).
    Q_PROPERTY(QString chatStatusTitle MEMBER m_chatStatusTitle)
    // While true, a tapped action stays running until releaseActions().
    Q_PROPERTY(bool holdActions MEMBER m_holdActions)
    // Records and object descriptions come from the kit's mock data files;
    // every request is counted in `recordRequests`.
    Q_PROPERTY(bool mockRecords MEMBER m_mockRecords)
    // The row gets a navigation that keeps the address of every link it is
    // sent to in `openedLinks` (without a navigation, links are discarded).
    Q_PROPERTY(bool recordNavigation MEMBER m_recordNavigation)
    Q_PROPERTY(QStringList openedLinks READ openedLinks NOTIFY recorded)
    // Every other destination it is sent to: "record <type> <id>",
    // "quickAction <name> <objectApiName> <recordId>", "page <type> <actionName> <recordId>".
    Q_PROPERTY(QStringList navigations READ navigations NOTIFY recorded)
    // The row gets a form-sheet presenter that keeps the title of every form
    // it is asked to show in `presentedForms` (without one, a form link's
    // tap shows nothing).
    Q_PROPERTY(bool recordForms MEMBER m_recordForms)
    Q_PROPERTY(QStringList presentedForms READ presentedForms NOTIFY recorded)
    // The rows get a navigation (it records where it was sent), so record
    // cards have their record options.
    Q_PROPERTY(bool withNavigation MEMBER m_withNavigation)
    // The rows get the kit's default image provider on the kit's network (its
    // requests go out on the platform session), as the client's built
    // configurations give a chat. Without it the rows have no image provider.
    Q_PROPERTY(bool defaultImages MEMBER m_defaultImages)
    // Internal feature flags switched on for the row's components (for
    // example "enableVideoUpload", "enableAudioUpload"); all others keep
    // their defaults.
    Q_PROPERTY(QStringList internalFlags MEMBER m_internalFlags)
    // Internal feature flags switched off (for example "citations").
    Q_PROPERTY(QStringList internalFlagsOff MEMBER m_internalFlagsOff)

    Q_PROPERTY(Orivex::ConversationUIMessageViewModel* viewModel READ viewModel NOTIFY rowChanged)
    Q_PROPERTY(int kind READ kind NOTIFY rowChanged)
    Q_PROPERTY(int buttonAlignment READ buttonAlignment NOTIFY rowChanged)
    Q_PROPERTY(int buttonStyle READ buttonStyle NOTIFY rowChanged)
    Q_PROPERTY(QString rowId READ rowId NOTIFY rowChanged)
    Q_PROPERTY(QStringList copiedTexts READ copiedTexts NOTIFY recorded)
    Q_PROPERTY(QStringList tappedActions READ tappedActions NOTIFY recorded)
    // For each answer (confirm, submit, save) tapped, the values the
    // conversation's button handling would send, as "property=value" texts.
    Q_PROPERTY(QVariantList sentReplies READ sentReplies NOTIFY recorded)
    Q_PROPERTY(int feedbackSent READ feedbackSent NOTIFY recorded)
    Q_PROPERTY(int recordRequests READ recordRequests NOTIFY recorded)

public:
    explicit MessageRowPreview(QObject* parent = nullptr);
    ~MessageRowPreview() override;

    void classBegin() override {}
    void componentComplete() override;

    ConversationUIMessageViewModel* viewModel() const;
    int kind() const;
    int buttonAlignment() const;
    int buttonStyle() const;
    QString rowId() const { return m_row.id; }
    const QStringList& copiedTexts() const { return m_copied; }
    const QStringList& tappedActions() const { return m_tapped; }
    const QVariantList& sentReplies() const { return m_replies; }
    int feedbackSent() const { return m_feedbackSent; }
    int recordRequests() const { return m_recordRequests; }
    const QStringList& openedLinks() const { return m_openedLinks; }
    const QStringList& navigations() const { return m_navigations; }
    const QStringList& presentedForms() const { return m_presentedForms; }

    // Builds the row again from the current description (a streamed update
    // of the same message keeps its view model).
    Q_INVOKABLE void rebuild();
    // The answers the row's form data holds, one "key: property=value" text
    // per entry in key order (a plain text entry as "key: text").
    Q_INVOKABLE QStringList formEntries() const;
    // Lets every held action finish.
    Q_INVOKABLE void releaseActions() { Q_EMIT actionsReleased(); }
    bool holdsActions() const { return m_holdActions; }

    void recordCopy(const QString& text);
    void recordAction(const QString& action);
    void recordFeedback();
    void recordRequest();
    void recordReply(const QStringList& values);
    void recordLink(const QString& url);
    void recordNavigation(const QString& destination);
    void recordForm(const QString& title);

Q_SIGNALS:
    void rowChanged();
    void recorded();
    void actionsReleased();

private:
    OrivexMessage makeMessage() const;

    QString m_state = QStringLiteral("finished");
    QString m_text;
    bool m_hasText = true;
    bool m_isUser = false;
    bool m_isWelcome = false;
    QString m_statusText;
    QVariantList m_components;
    QVariantList m_actions;
    QVariantMap m_properties;
    QVariantList m_citations;
    QString m_imageAttachment;
    QString m_pdfName;
    QString m_audioName;
    QString m_videoAttachment;
    bool m_humanAgentMode = false;
    bool m_withCopier = true;
    bool m_holdActions = false;
    bool m_showChatStatus = false;
    QString m_chatStatusTitle;
    QString m_messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<QUuid> m_componentIds;

    std::unique_ptr<MessageTransformer> m_transformer;
    ConversationUIMessage m_row;
    QStringList m_copied;
    QStringList m_tapped;
    QVariantList m_replies;
    int m_feedbackSent = 0;
    bool m_mockRecords = false;
    bool m_withNavigation = false;
    bool m_defaultImages = false;
    QStringList m_internalFlags;
    QStringList m_internalFlagsOff;
    int m_recordRequests = 0;
    bool m_recordNavigation = false;
    QStringList m_openedLinks;
    QStringList m_navigations;
    bool m_recordForms = false;
    QStringList m_presentedForms;
    std::shared_ptr<FormSheetPresenter> m_formPresenter;
};

} // namespace Orivex
