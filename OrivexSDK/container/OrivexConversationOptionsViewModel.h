#pragma once

#include "client/OrivexConversation.h"
#include "core/OrivexInstrumentation.h"
#include "media/KestrinAttachmentViewModel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <utility>

namespace Orivex {

class ConversationUIContainerViewModel;

// The model of the conversation options menu: the chat reset with its
// instrumentation and the transcript download with its retries. One per
// chat screen, owned by the chat view model, so an open transcript sheet
// survives every rebuild of the top bar.
class OrivexConversationOptionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat view model")
    Q_PROPERTY(bool isDownloadingTranscript READ isDownloadingTranscript NOTIFY transcriptStateChanged)
    Q_PROPERTY(bool hasTranscriptError READ hasTranscriptError NOTIFY transcriptStateChanged)
    Q_PROPERTY(bool hasTranscript READ hasTranscript NOTIFY transcriptStateChanged)
    Q_PROPERTY(QString transcriptFileName READ transcriptFileName NOTIFY transcriptStateChanged)
    Q_PROPERTY(QString transcriptMimeType READ transcriptMimeType NOTIFY transcriptStateChanged)
    Q_PROPERTY(qint64 transcriptSize READ transcriptSize NOTIFY transcriptStateChanged)
    Q_PROPERTY(bool showTranscriptSheet READ showTranscriptSheet WRITE setShowTranscriptSheet NOTIFY
                   showTranscriptSheetChanged)
    Q_PROPERTY(
        bool transcriptDownloadAllowed READ transcriptDownloadAllowed NOTIFY transcriptDownloadAllowedChanged)
    // The titles of the agent's own options, as last loaded.
    Q_PROPERTY(QStringList botOptionTitles READ botOptionTitles NOTIFY botOptionsChanged)
    // The downloaded transcript as an attachment the attachment viewer
    // shows; null while downloading, after a failure and before a download.
    Q_PROPERTY(Orivex::KestrinAttachmentViewModel* transcriptAttachmentViewModel READ
                   transcriptAttachmentViewModel NOTIFY transcriptStateChanged)
    // Whether the menu offers the transcript download and the end of the
    // conversation: only in service-agent conversations, and each can be
    // switched off by its internal flag ("downloadTranscript",
    // "endConversation" set to false).
    Q_PROPERTY(
        bool transcriptOptionAvailable READ transcriptOptionAvailable NOTIFY optionsAvailabilityChanged)
    Q_PROPERTY(bool endConversationAvailable READ endConversationAvailable NOTIFY optionsAvailabilityChanged)

public:
    // The reset hook: runs the reset and calls the completion when it is
    // over (also after a failure).
    using ChatReset = std::function<void(std::function<void()> completion)>;

    explicit OrivexConversationOptionsViewModel(ConversationUIContainerViewModel* container);
    OrivexConversationOptionsViewModel(OrivexInstrumentationHandlerPtr handler, ChatReset onChatReset,
                                       OrivexConversationPtr session, QObject* parent = nullptr);

    bool isDownloadingTranscript() const { return m_isDownloading; }
    bool hasTranscriptError() const { return m_hasError; }
    bool hasTranscript() const { return m_transcript.has_value(); }
    const std::optional<TranscriptResponse>& transcript() const { return m_transcript; }
    QString transcriptFileName() const { return m_transcript ? m_transcript->filename : QString(); }
    QString transcriptMimeType() const { return m_transcript ? m_transcript->mimeType : QString(); }
    qint64 transcriptSize() const { return m_transcript ? m_transcript->data.size() : 0; }
    // "data:<mime>;base64,<bytes>"; empty without a transcript.
    QString transcriptDataUrl() const;
    KestrinAttachmentViewModel* transcriptAttachmentViewModel() const { return m_transcriptAttachment; }
    bool transcriptOptionAvailable() const;
    bool endConversationAvailable() const;
    bool showTranscriptSheet() const { return m_showSheet; }
    void setShowTranscriptSheet(bool show);
    bool transcriptDownloadAllowed() const { return m_downloadAllowed; }

    // Waits between transcript attempts: attempt n waits n × this (ms).
    void setRetryDelay(int milliseconds) { m_retryDelay = milliseconds; }
    int retryDelay() const { return m_retryDelay; }
    int attemptCount() const { return m_attempts; }

    // Replaces the reset hook (the chat screen routes the reset through its
    // own actions); the previous hook is returned.
    ChatReset setChatReset(ChatReset onChatReset) {
        return std::exchange(m_onChatReset, std::move(onChatReset));
    }
    Q_INVOKABLE void confirmReset();
    // Loads the agent's own options from the conversation's active service
    // (each call starts a load; the last to finish wins; nothing without a
    // session or service).
    Q_INVOKABLE void loadBotOptions();
    // Sends the option at `index` of the loaded list as the reply; a failure
    // is dropped (the answer comes through the conversation).
    Q_INVOKABLE void replyToBotOption(int index);
    const QList<OrivexService::BotOption>& botOptions() const { return m_botOptions; }
    QStringList botOptionTitles() const;
    Q_INVOKABLE void downloadTranscript();
    Q_INVOKABLE void cancelTranscriptDownload();
    Q_INVOKABLE void dismissTranscriptError();
    // Asks the conversation whether transcripts may be downloaded; the
    // entry follows its latest answer.
    Q_INVOKABLE void refreshTranscriptDownloadAllowed();
    // The menu's own reports ("reset_button", "reset_cancel").
    Q_INVOKABLE void reportInteraction(const QString& name);
    // Writes the loaded transcript into `folder` under its own safe name;
    // the path written, or empty.
    Q_INVOKABLE QString saveTranscript(const QString& folder);

    void reportResetCompleted(double startTime);
    // Retryable: a transcript-generation failure naming 429, "Too Many
    // Requests" or a server error ("error 5").
    static bool isRetryable(std::exception_ptr error);

Q_SIGNALS:
    void transcriptStateChanged();
    void showTranscriptSheetChanged();
    void transcriptDownloadAllowedChanged();
    void botOptionsChanged();
    void optionsAvailabilityChanged();

private:
    static QCoro::Task<> performTranscriptDownload(QPointer<OrivexConversationOptionsViewModel> self,
                                                   quint64 generation);
    OrivexConversationPtr session() const;
    bool isServiceConversation() const;
    bool flagAllows(const QString& key) const;
    // A new conversation: its own options and transcript rules apply.
    void sessionChanged();
    void setTranscriptState(bool downloading, bool error, std::optional<TranscriptResponse> transcript);

    OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    ChatReset m_onChatReset;
    OrivexConversationPtr m_fixedSession;
    QPointer<ConversationUIContainerViewModel> m_container;
    bool m_isDownloading = false;
    bool m_hasError = false;
    std::optional<TranscriptResponse> m_transcript;
    QPointer<KestrinAttachmentViewModel> m_transcriptAttachment;
    bool m_showSheet = false;
    bool m_downloadAllowed = false;
    quint64 m_generation = 0;
    int m_retryDelay = 3000;
    int m_attempts = 0;
    QList<OrivexService::BotOption> m_botOptions;
};

} // namespace Orivex
