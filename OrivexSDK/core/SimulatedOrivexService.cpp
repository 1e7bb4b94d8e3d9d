/*
 * Stands in for an agent service by publishing recorded events on its own event stream. Each send
 * goes through tryReplay(), which loads and decodes the current replay file, publishes its events
 * one by one with timed pauses, and answers whether that worked; if not, the send is forwarded to
 * the wrapped service. Session, history, typing, bot-option and push calls are forwarded directly,
 * while voice, feedback, context and attachment calls complete without doing anything. Suspended
 * replays watch m_lifeToken, so the service may be destroyed while they wait.
 */
#include "core/SimulatedOrivexService.h"

#include "agentservice/EventCoding.h"
#include "core/OrivexDebugSettingsModel.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <cmath>

// Resources of a static library are registered only when something refers to
// them; the replay files live in core.qrc.
static void initSimulatedResources() {
    // The macro declares the registration function where it is expanded, so it has to stay outside
    // namespace Orivex.
    Q_INIT_RESOURCE(core);
}

namespace Orivex {

namespace {

// Every lookup of a replay file gets its directory here, which guarantees that the resources are
// registered before the first access; the static local makes that happen once.
const QString& resourceDirectory() {
    static const QString directory = [] {
        initSimulatedResources();
        return QStringLiteral(":/simulated");
    }();
    return directory;
}

// A service copies this value when it is constructed, so a later change reaches new services only.
// Atomic because the static accessors are not tied to one service's thread.
std::atomic<double>& defaultScale() {
    static std::atomic<double> scale{1.0};
    return scale;
}

// Maps negative, infinite and NaN scales to 0, since the scale is multiplied into a duration that
// is then rounded to an integer.
double sanitizedScale(double scale) {
    return std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

// A precise single-shot timer, so a pause never ends before its time; its
// frame owns the timer, so the service may go away while it runs.
QCoro::Task<> sleepPrecisely(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

// Assembles the PDF by hand: header, numbered objects, cross-reference table, trailer. The table
// stores the byte position of each object, so positions are measured while the bytes are appended
// and never written as constants.
QByteArray buildTranscriptDocument() {
    const QByteArray content =
        QByteArrayLiteral("BT\n/F1 12 Tf\n72 720 Td\n(Simulated Conversation Transcript) Tj\nET\n");
    // An object's number is its index plus one, and the references inside the texts rely on it: 1
    // is the catalog, 2 the page tree, 3 the page, 4 its content. Reordering the list breaks them.
    const QList<QByteArray> objects = {
        QByteArrayLiteral("<< /Type /Catalog /Pages 2 0 R >>"),
        QByteArrayLiteral("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
        QByteArrayLiteral(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
            "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"),
        QByteArrayLiteral("<< /Length ") + QByteArray::number(content.size()) +
            QByteArrayLiteral(" >>\nstream\n") + content + QByteArrayLiteral("endstream"),
    };

    QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number. The first one
        // is 9, the length of the header line with its newline.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + QByteArrayLiteral(" 0 obj\n") + objects[i] +
               QByteArrayLiteral("\nendobj\n");
    }
    const qsizetype xrefOffset = pdf.size();
    // Each cross-reference entry is exactly 20 bytes, its end of line included.
    pdf += QByteArrayLiteral("xref\n0 ") + QByteArray::number(objects.size() + 1) + '\n';
    // Entry 0 is the head of the free list, which is why the table and /Size count one more than
    // the objects: 5 for 4 objects.
    pdf += QByteArrayLiteral("0000000000 65535 f \n");
    // Ten digits plus ten fixed characters make the 20 bytes; offset 9 becomes "0000000009 00000 n
    // " and a newline.
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + QByteArrayLiteral(" 00000 n \n");
    pdf += QByteArrayLiteral("trailer\n<< /Size ") + QByteArray::number(objects.size() + 1) +
           QByteArrayLiteral(" /Root 1 0 R >>\nstartxref\n") + QByteArray::number(xrefOffset) +
           QByteArrayLiteral("\n%%EOF\n");
    return pdf;
}

} // namespace

QString SimulatedOrivexErrorException::localizedDescription() const {
    QString text;
    switch (m_error) {
    case SimulatedOrivexError::CouldNotLoadJSONFile:
        text = QStringLiteral("The replay file could not be loaded.");
        break;
    case SimulatedOrivexError::SimulatedFailure:
        text = QStringLiteral("Simulated failure.");
        break;
    }
    return m_detail.isEmpty() ? text : text + QLatin1Char(' ') + m_detail;
}

SimulatedOrivexService::SimulatedOrivexService(OrivexService::OrivexServicingPtr orivexService,
                                               Kestrin::LoggerPtr logger)
    : m_publisher(std::make_unique<OrivexService::EventPublisher>())
    , m_orivexService(std::move(orivexService))
    , m_pauseScale(defaultPauseScale())
    , m_logger(std::move(logger)) {}

// Nothing waits for running replays here. Their weak pointers to m_lifeToken expire with the
// service, and each replay returns when its current pause is over.
SimulatedOrivexService::~SimulatedOrivexService() = default;

QStringList SimulatedOrivexService::availableMockNames() {
    QStringList names;
    const auto entries =
        QDir(resourceDirectory()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Cuts the five characters of ".json": "Message.json" becomes "Message".
    for (const QString& entry : entries)
        names.append(entry.chopped(5));
    return names;
}

// Keeps a name inside the resource directory. Two dots are refused anywhere, so "a..b" is not
// accepted either.
bool SimulatedOrivexService::isValidMockName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

std::chrono::milliseconds
SimulatedOrivexService::pauseAfter(const OrivexService::AbstractResponseMessage& message) {
    using namespace std::chrono_literals;
    return message.kind() == OrivexService::AbstractResponseMessage::Types::ProgressIndicator ? 2000ms
                                                                                              : 250ms;
}

void SimulatedOrivexService::setPauseScale(double scale) {
    m_pauseScale = sanitizedScale(scale);
}

double SimulatedOrivexService::defaultPauseScale() {
    return defaultScale().load();
}

void SimulatedOrivexService::setDefaultPauseScale(double scale) {
    defaultScale().store(sanitizedScale(scale));
}

QByteArray SimulatedOrivexService::loadJSONFile(const QString& name) const {
    if (!isValidMockName(name))
        throw SimulatedOrivexErrorException(SimulatedOrivexError::CouldNotLoadJSONFile,
                                            QStringLiteral("Refused mock name \"%1\".").arg(name));
    QFile file(resourceDirectory() + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (!file.exists())
        throw SimulatedOrivexErrorException(SimulatedOrivexError::CouldNotLoadJSONFile,
                                            QStringLiteral("No replay file named \"%1\".").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw SimulatedOrivexErrorException(SimulatedOrivexError::CouldNotLoadJSONFile,
                                            QStringLiteral("Replay file \"%1\" is unreadable.").arg(name));
    return file.readAll();
}

QCoro::Task<> SimulatedOrivexService::replayMockEvents() {
    // Read anew for each replay, so a changed debug switch takes effect with the next send.
    const QString mockName = OrivexDebugSettingsModel::current().streamedMockName();
    const QList<OrivexService::OrivexEvent> events = OrivexService::decodeEvents(loadJSONFile(mockName));
    const QString originEventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::weak_ptr<int> alive = m_lifeToken;

    for (const OrivexService::OrivexEvent& recorded : events) {
        // Time stamp, trace id, offset and message stay as recorded; only the origin event id is
        // replaced, so events of one replay can be told from those of another.
        m_publisher->send(OrivexService::OrivexEvent(recorded.timestamp, originEventId, recorded.traceId,
                                                     recorded.offset, recorded.message));
        // With a scale of 0.5 a progress indicator is followed by 1000 ms and any other message by
        // 125 ms. At 0 the timer still runs, so the event loop gets its turn.
        const double scaled = static_cast<double>(pauseAfter(recorded.message).count()) * m_pauseScale;
        co_await sleepPrecisely(std::chrono::milliseconds(std::llround(scaled)));
        // The service may be gone after the pause, so this test has to come before the loop
        // touches m_publisher or m_pauseScale again.
        if (alive.expired())
            co_return;
    }
}

// Turns a failed replay into an answer instead of an exception, because the caller must await the
// wrapped service and co_await is not allowed inside a catch handler. A replay cut short by the
// service's destruction answers true, so the caller returns without touching a member.
QCoro::Task<bool> SimulatedOrivexService::tryReplay() {
    // Loading and decoding happen before the replay's first suspension, so a
    // replay that fails has published nothing.
    try {
        co_await replayMockEvents();
        co_return true;
    } catch (...) {
        Kestrin::log(m_logger, Kestrin::LogLevel::warning,
                     QStringLiteral("Simulated replay failed, sending to the agent service: ") +
                         Kestrin::describeException(std::current_exception()),
                     lcOrivexCore());
    }
    co_return false;
}

// Returns an owning pointer that callers keep in their coroutine frame, so the wrapped service
// outlives the call even if this object is destroyed meanwhile. Inside a coroutine the exception
// reaches whoever awaits the task.
OrivexService::OrivexServicingPtr SimulatedOrivexService::wrapped() const {
    if (!m_orivexService)
        throw OrivexService::OrivexError(OrivexService::OrivexError::Kind::NotConnected,
                                         QStringLiteral("No agent service is wrapped."));
    return m_orivexService;
}

QCoro::Task<OrivexService::StartSessionResponse>
SimulatedOrivexService::startSession(std::optional<QString> sessionId, QString instanceURL,
                                     QList<OrivexService::StreamingCapability> streamingCapabilities) {
    const auto service = wrapped();
    co_return co_await service->startSession(std::move(sessionId), std::move(instanceURL),
                                             std::move(streamingCapabilities));
}

// Completes at once: a running replay goes on, and the wrapped service is not told.
QCoro::Task<> SimulatedOrivexService::cancel() {
    co_return;
}

QCoro::Task<> SimulatedOrivexService::sendMessage(OrivexService::OrivexUtterance utterance) {
    // Failing the stream comes before any replay and applies to this kind of send only; replies
    // and cancel messages are replayed whatever the flag says.
    if (m_returnFailure) {
        m_publisher->fail(OrivexService::OrivexError(OrivexService::OrivexError::Kind::OrivexStreamError));
        co_return;
    }
    if (co_await tryReplay())
        co_return;
    const auto service = wrapped();
    co_await service->sendMessage(std::move(utterance));
}

QCoro::Task<> SimulatedOrivexService::sendReply(QList<OrivexService::SourceTypeMessage> reply,
                                                QString replyToId) {
    if (co_await tryReplay())
        co_return;
    const auto service = wrapped();
    co_await service->sendReply(std::move(reply), std::move(replyToId));
}

QCoro::Task<> SimulatedOrivexService::sendReply(QList<OrivexService::SourceTypeMessage> reply) {
    if (co_await tryReplay())
        co_return;
    const auto service = wrapped();
    co_await service->sendReply(std::move(reply));
}

QCoro::Task<> SimulatedOrivexService::sendCancel(OrivexService::OrivexCancelMessage cancel) {
    if (co_await tryReplay())
        co_return;
    const auto service = wrapped();
    co_await service->sendCancel(std::move(cancel));
}

// The feedback is dropped; the wrapped service does not get it.
QCoro::Task<> SimulatedOrivexService::sendFeedback(OrivexService::OrivexFeedback) {
    co_return;
}

QCoro::Task<> SimulatedOrivexService::setAdditionalContext(QList<OrivexService::OrivexVariable>) {
    co_return;
}

// The attachment is dropped and the caller receives an empty string.
QCoro::Task<QString> SimulatedOrivexService::uploadAttachment(OrivexService::OrivexAttachment) {
    co_return QString();
}

QCoro::Task<> SimulatedOrivexService::startOrivexVoice() {
    co_return;
}

QCoro::Task<> SimulatedOrivexService::endOrivexVoice() {
    co_return;
}

QCoro::Task<> SimulatedOrivexService::muteMicrophone(bool) {
    co_return;
}

OrivexService::VoiceLevelPublisher* SimulatedOrivexService::voiceLevelPublisher() {
    if (!m_voiceLevelPublisher)
        m_voiceLevelPublisher = std::make_unique<OrivexService::VoiceLevelPublisher>();
    return m_voiceLevelPublisher.get();
}

QCoro::Task<> SimulatedOrivexService::endSession() {
    const auto service = wrapped();
    co_await service->endSession();
}

QCoro::Task<> SimulatedOrivexService::closeSession() {
    const auto service = wrapped();
    co_await service->closeSession();
}

QCoro::Task<QList<OrivexService::RecentConversation>> SimulatedOrivexService::recentConversations(int limit) {
    const auto service = wrapped();
    co_return co_await service->recentConversations(limit);
}

QCoro::Task<> SimulatedOrivexService::sendTypingEvent() {
    const auto service = wrapped();
    co_await service->sendTypingEvent();
}

QCoro::Task<QList<OrivexService::BotOption>> SimulatedOrivexService::getBotOptions() {
    const auto service = wrapped();
    co_return co_await service->getBotOptions();
}

QCoro::Task<> SimulatedOrivexService::sendBotOptionReply(OrivexService::BotOption option) {
    const auto service = wrapped();
    co_await service->sendBotOptionReply(std::move(option));
}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const QByteArray& SimulatedOrivexService::transcriptDocument() {
    static const QByteArray document = buildTranscriptDocument();
    return document;
}

QCoro::Task<QByteArray> SimulatedOrivexService::getConversationTranscript() {
    if (m_returnFailure)
        throw SimulatedOrivexErrorException(SimulatedOrivexError::SimulatedFailure);
    co_return transcriptDocument();
}

QCoro::Task<> SimulatedOrivexService::registerForPushNotifications(QString deviceToken) {
    const auto service = wrapped();
    co_await service->registerForPushNotifications(std::move(deviceToken));
}

QCoro::Task<> SimulatedOrivexService::deregisterPushNotifications() {
    const auto service = wrapped();
    co_await service->deregisterPushNotifications();
}

} // namespace Orivex
