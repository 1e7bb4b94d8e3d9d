/*
 * Runs the chat reset, transcript download and agent options behind the conversation menu as
 * coroutines that outlive the calls starting them. Requests go to whatever session() returns: the
 * container's current conversation, or a fixed one when the model was built without a container.
 * Since the chat can change while a request waits, each coroutine that publishes a result checks
 * afterwards that the model still exists and that its generation number or conversation still
 * matches. A conversation change clears the old agent options and download permission, then asks
 * for the permission again. Transcript state goes through setTranscriptState(), which keeps the
 * attachment object in step with the data.
 */
#include "container/OrivexConversationOptionsViewModel.h"

#include "container/ConversationUIContainerViewModel.h"
#include "engine/ConversationManager.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Orivex {

OrivexConversationOptionsViewModel::OrivexConversationOptionsViewModel(
    ConversationUIContainerViewModel* container)
    : QObject(container)
    , m_instrumentationHandler(container->instrumentationHandler())
    , m_container(container) {
    // The hook holds the container weakly. When the container is gone it still runs the
    // completion, so a caller waiting for the end of the reset is not left hanging.
    QPointer<ConversationUIContainerViewModel> weak(container);
    m_onChatReset = [weak](std::function<void()> completion) {
        if (!weak) {
            completion();
            return;
        }
        // The completion runs once: when the reset finishes, or at once
        // when no reset started (one was already running).
        auto done = std::make_shared<bool>(false);
        auto finish = [done, completion] {
            if (*done)
                return;
            *done = true;
            completion();
        };
        // Shared, because the slot has to disconnect itself and the handle exists only once
        // connect() has returned. Connecting before resetChatLater() means a reset that finishes
        // inside that call is heard too; the `done` flag then turns the finish() further down into
        // a no-op.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(weak.data(), &ConversationUIContainerViewModel::chatResetFinished,
                                       weak.data(), [connection, finish](const QString&) {
                                           QObject::disconnect(*connection);
                                           finish();
                                       });
        // Read before the request, since afterwards a reset already running looks the same as one
        // this call started. Already resetting: complete at once. Not resetting before or after:
        // nothing is pending, complete at once. Not resetting before but resetting after: wait for
        // chatResetFinished.
        const bool wasResetting = weak->isChatResetting();
        weak->resetChatLater();
        if (wasResetting || !weak->isChatResetting()) {
            QObject::disconnect(*connection);
            finish();
        }
    };
    connect(container, &ConversationUIContainerViewModel::currentSessionChanged, this,
            &OrivexConversationOptionsViewModel::sessionChanged);
}

// Without a container there is no currentSessionChanged to follow, so sessionChanged() does not
// run, flagAllows() answers true for each key, and the download permission stays false until
// refreshTranscriptDownloadAllowed() is called.
OrivexConversationOptionsViewModel::OrivexConversationOptionsViewModel(
    OrivexInstrumentationHandlerPtr handler, ChatReset onChatReset, OrivexConversationPtr session,
    QObject* parent)
    : QObject(parent)
    , m_instrumentationHandler(std::move(handler))
    , m_onChatReset(std::move(onChatReset))
    , m_fixedSession(std::move(session)) {}

OrivexConversationPtr OrivexConversationOptionsViewModel::session() const {
    if (m_container)
        return m_container->currentSession();
    return m_fixedSession;
}

// Transcript state and m_generation are left alone here, so a download under way carries on with
// the conversation it took at its start.
void OrivexConversationOptionsViewModel::sessionChanged() {
    // The agent's own options belong to the conversation that offered them.
    if (!m_botOptions.isEmpty()) {
        m_botOptions.clear();
        Q_EMIT botOptionsChanged();
    }
    // Each conversation shown is asked again; until it answers, the entry is
    // not offered.
    if (m_downloadAllowed) {
        m_downloadAllowed = false;
        Q_EMIT transcriptDownloadAllowedChanged();
    }
    // Sent even when the permission was already false, because both availability getters also
    // depend on the mode of the conversation now shown.
    Q_EMIT optionsAvailabilityChanged();
    refreshTranscriptDownloadAllowed();
}

bool OrivexConversationOptionsViewModel::isServiceConversation() const {
    const OrivexConversationPtr current = session();
    return current && current->conversationMode() == OrivexAPIMode::CorvaLinkAPI;
}

bool OrivexConversationOptionsViewModel::flagAllows(const QString& key) const {
    // An unset flag counts as allowed; just an explicit false switches the entry off.
    return !m_container || m_container->flagProvider().internalFlag(key).value_or(true);
}

bool OrivexConversationOptionsViewModel::transcriptOptionAvailable() const {
    return flagAllows(u"downloadTranscript"_s) && isServiceConversation() && m_downloadAllowed;
}

bool OrivexConversationOptionsViewModel::endConversationAvailable() const {
    return flagAllows(u"endConversation"_s) && isServiceConversation();
}

QString OrivexConversationOptionsViewModel::transcriptDataUrl() const {
    if (!m_transcript)
        return {};
    return m_transcript->url().toString(QUrl::FullyEncoded);
}

void OrivexConversationOptionsViewModel::setShowTranscriptSheet(bool show) {
    if (m_showSheet == show)
        return;
    m_showSheet = show;
    Q_EMIT showTranscriptSheetChanged();
}

void OrivexConversationOptionsViewModel::setTranscriptState(bool downloading, bool error,
                                                            std::optional<TranscriptResponse> transcript) {
    // An unchanged state ends here, so the attachment is not rebuilt and no signal is sent.
    if (m_isDownloading == downloading && m_hasError == error && m_transcript == transcript)
        return;
    // Compared before the move below overwrites the old value. When only the flags change, as in
    // dismissTranscriptError(), the viewer keeps its attachment object.
    const bool transcriptChanged = m_transcript != transcript;
    m_isDownloading = downloading;
    m_hasError = error;
    m_transcript = std::move(transcript);
    if (transcriptChanged) {
        // The viewer may still show the old one until it sees the change.
        if (m_transcriptAttachment)
            m_transcriptAttachment->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, so the QPointer would
        // go on handing out the old attachment if it were not cleared here.
        m_transcriptAttachment = nullptr;
        if (m_transcript) {
            m_transcriptAttachment =
                new KestrinAttachmentViewModel(m_transcript->url(), m_transcript->mimeType,
                                               m_transcript->filename, m_transcript->data, this);
            // The parent and the deleteLater() above decide the lifetime; this keeps the QML
            // engine's garbage collector from claiming the object as well.
            QQmlEngine::setObjectOwnership(m_transcriptAttachment, QQmlEngine::CppOwnership);
        }
    }
    Q_EMIT transcriptStateChanged();
}

void OrivexConversationOptionsViewModel::reportInteraction(const QString& name) {
    EventInfo info;
    info.name = name;
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::userInteractionEvent(info));
}

void OrivexConversationOptionsViewModel::confirmReset() {
    reportInteraction(u"reset_confirm"_s);
    // Taken before the hook starts, so the reported duration covers the whole reset. The
    // completion may come much later, hence the weak pointer.
    const double start = instrumentationNow();
    QPointer<OrivexConversationOptionsViewModel> weak(this);
    if (!m_onChatReset) {
        reportResetCompleted(start);
        return;
    }
    m_onChatReset([weak, start] {
        if (weak)
            weak->reportResetCompleted(start);
    });
}

void OrivexConversationOptionsViewModel::reportResetCompleted(double startTime) {
    dispatchInstrumentationEvent(
        m_instrumentationHandler,
        OrivexInstrumentationEvent::resetChat(EventInfo::endingNow(u"ResetChat"_s, startTime)));
}

void OrivexConversationOptionsViewModel::downloadTranscript() {
    // A new download replaces (cancels) the one running.
    const quint64 generation = ++m_generation;
    performTranscriptDownload(this, generation);
}

// The request itself is not stopped. Raising the generation makes the coroutine return at its next
// check without touching the state cleared here.
void OrivexConversationOptionsViewModel::cancelTranscriptDownload() {
    ++m_generation;
    setTranscriptState(false, false, std::nullopt);
}

void OrivexConversationOptionsViewModel::dismissTranscriptError() {
    setTranscriptState(m_isDownloading, false, m_transcript);
    setShowTranscriptSheet(false);
}

// `error` must hold an exception, as rethrowing a null pointer is undefined. The match is on plain
// text: a generation failure reading "error 503" contains "error 5" and is retried, while "error
// 404" is not.
bool OrivexConversationOptionsViewModel::isRetryable(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OrivexSDKError& sdkError) {
        if (sdkError.errorCase() != OrivexSDKError::Case::transcriptGenerationFailed)
            return false;
        const QString& text = sdkError.text();
        return text.contains(u"429"_s) || text.contains(u"Too Many Requests"_s) ||
               text.contains(u"error 5"_s);
    } catch (...) {
        return false;
    }
}

// Static with a QPointer parameter, so the coroutine frame never relies on `this`: the model may
// be deleted during any wait, and `self` is tested after each one before it is used.
QCoro::Task<> OrivexConversationOptionsViewModel::performTranscriptDownload(
    QPointer<OrivexConversationOptionsViewModel> self, quint64 generation) {
    // Yield once, so a second request in the same turn cancels this one
    // before it asks the conversation.
    {
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // This local pointer keeps the same conversation for all attempts, even if the chat switches
    // to another between them.
    const OrivexConversationPtr session = self->session();
    if (!session)
        co_return;
    self->m_attempts = 0;
    self->setTranscriptState(true, false, std::nullopt);
    self->setShowTranscriptSheet(true);
    int retries = 0;
    for (;;) {
        std::optional<TranscriptResponse> response;
        std::exception_ptr error;
        ++self->m_attempts;
        try {
            response = co_await session->downloadTranscript();
        } catch (...) {
            error = std::current_exception();
        }
        // A cancelled download publishes nothing: the canceller owns the
        // published state now.
        if (!self || generation != self->m_generation)
            co_return;
        if (response) {
            self->setTranscriptState(false, false, std::move(response));
            co_return;
        }
        // At most three attempts: with the default delay of 3000 ms, the first retry waits 1 ×
        // 3000 = 3000 ms and the second 2 × 3000 = 6000 ms. A third failure, or one that is not
        // retryable, ends in the error state.
        if (isRetryable(error) && retries < 2) {
            ++retries;
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(retries * self->m_retryDelay);
            co_await wait;
            if (!self || generation != self->m_generation)
                co_return;
            continue;
        }
        self->setTranscriptState(false, true, std::nullopt);
        co_return;
    }
}

void OrivexConversationOptionsViewModel::refreshTranscriptDownloadAllowed() {
    // The lambda captures nothing and takes the pointer as a parameter, because parameters are
    // copied into the coroutine frame while captures would vanish with the temporary lambda.
    // `self` needs no test before the first co_await, as a QCoro task runs at once up to its first
    // suspension.
    [](QPointer<OrivexConversationOptionsViewModel> self) -> QCoro::Task<> {
        const OrivexConversationPtr session = self->session();
        if (!session)
            co_return;
        bool allowed = false;
        try {
            allowed = co_await session->isTranscriptDownloadAllowed();
        } catch (...) {
            // A failed query counts as not allowed, so the entry stays hidden.
            allowed = false;
        }
        // An answer about a conversation that is no longer shown is dropped.
        if (!self || self->session() != session || self->m_downloadAllowed == allowed)
            co_return;
        self->m_downloadAllowed = allowed;
        Q_EMIT self->transcriptDownloadAllowedChanged();
        Q_EMIT self->optionsAvailabilityChanged();
    }(this);
}

QString OrivexConversationOptionsViewModel::saveTranscript(const QString& folder) {
    if (!m_transcript)
        return {};
    const QDir dir(folder);
    // A missing folder is not created; the caller gets an empty path.
    if (!dir.exists())
        return {};
    const QString path = dir.filePath(OrivexConversation::safeTranscriptFileName(m_transcript->filename));
    QFile file(path);
    // NewOnly makes the open fail when the name is already taken, so an existing file is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    // Narrowed to the owner before any transcript data is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(m_transcript->data) != m_transcript->data.size())
        return {};
    return path;
}

namespace {

// The service the conversation's manager calls right now; null without one.
OrivexService::OrivexServicingPtr activeService(const OrivexConversationPtr& session) {
    if (!session || !session->conversationManager())
        return nullptr;
    return session->conversationManager()->orivexService();
}

} // namespace

QStringList OrivexConversationOptionsViewModel::botOptionTitles() const {
    QStringList titles;
    titles.reserve(m_botOptions.size());
    for (const auto& option : m_botOptions)
        titles.append(option.title);
    return titles;
}

void OrivexConversationOptionsViewModel::loadBotOptions() {
    OrivexService::OrivexServicingPtr service = activeService(session());
    if (!service)
        return;
    [](QPointer<OrivexConversationOptionsViewModel> self, OrivexService::OrivexServicingPtr service,
       OrivexConversationPtr asked) -> QCoro::Task<> {
        QList<OrivexService::BotOption> options;
        try {
            options = co_await service->getBotOptions();
        } catch (...) {
            // A failed load keeps the list loaded before.
            co_return;
        }
        // Options of a conversation that is no longer shown are dropped.
        if (!self || self->session() != asked)
            co_return;
        self->m_botOptions = std::move(options);
        Q_EMIT self->botOptionsChanged();
    }(this, std::move(service), session());
}

void OrivexConversationOptionsViewModel::replyToBotOption(int index) {
    // The index comes from the menu, and the list may have been cleared or replaced since the menu
    // was drawn.
    if (index < 0 || index >= m_botOptions.size())
        return;
    OrivexService::OrivexServicingPtr service = activeService(session());
    if (!service)
        return;
    // Service and option are held by value in the coroutine, so the reply is still sent if the
    // list changes or this model is deleted meanwhile.
    [](OrivexService::OrivexServicingPtr service, OrivexService::BotOption option) -> QCoro::Task<> {
        try {
            co_await service->sendBotOptionReply(std::move(option));
        } catch (...) {
        }
    }(std::move(service), m_botOptions.at(index));
}

} // namespace Orivex
