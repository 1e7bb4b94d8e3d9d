/*
 * Tests the simulated service, which answers sends by replaying a recorded event file and hands
 * other operations to a wrapped service. Most tests wrap a RecordingService, subscribe a StreamLog
 * to the simulated stream, pick a recording by name in the shared debug model, and then await a
 * send. What the StreamLog holds shows what was replayed; the wrapped service's call list shows
 * what was passed on. The debug model and the default pause scale outlive a single test, so both
 * are put back after each one.
 */
#include "agentservice/EventCoding.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/SimulatedOrivexService.h"
#include "logging/Logger.h"
#include "support/Await.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QResource>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Orivex;
using namespace OrivexService;
using namespace std::chrono_literals;

namespace {

// A wrapped "real" service that records what reaches it. `failing` names an
// operation that throws RequestFailed instead of answering.
class RecordingService : public OrivexServicing {
public:
    // One entry per recorded call in order of arrival, written as the operation name followed by
    // its arguments, separated by colons.
    QStringList calls;
    // Compared with the part of an entry before its first colon; while it is empty no operation
    // fails.
    QString failing;
    QList<OrivexUtterance> utterances;
    EventPublisher publisher;
    VoiceLevelPublisher voiceLevels;

    QCoro::Task<StartSessionResponse> startSession(std::optional<QString> sessionId, QString instanceURL,
                                                   QList<StreamingCapability> capabilities) override {
        // A missing session id is recorded as "-", and only the number of capabilities is kept, so
        // two of them make the entry end in ":2".
        record(QStringLiteral("startSession:%1:%2:%3")
                   .arg(sessionId.value_or(QStringLiteral("-")), instanceURL)
                   .arg(capabilities.size()));
        co_return StartSessionResponse{sessionId.value_or(QStringLiteral("new-session")), {}};
    }
    // record() can throw. Inside a coroutine the exception is kept in the task and comes out where
    // the task is awaited, which is how the error tests receive it.
    QCoro::Task<> cancel() override { co_return record(QStringLiteral("cancel")); }
    QCoro::Task<> sendMessage(OrivexUtterance utterance) override {
        // Recorded before the utterance is stored, so a send that is told to fail leaves its call
        // in the list but no utterance.
        record(QStringLiteral("sendMessage:") + utterance.utterance);
        utterances.append(utterance);
        co_return;
    }
    // Both sendReply overloads record the same name, so naming "sendReply" in failing stops both.
    // The entries still differ: one message gives "sendReply:1:r-9" here and "sendReply:1" in the
    // overload without an id.
    QCoro::Task<> sendReply(QList<SourceTypeMessage> reply, QString replyToId) override {
        co_return record(QStringLiteral("sendReply:%1:%2").arg(reply.size()).arg(replyToId));
    }
    QCoro::Task<> sendReply(QList<SourceTypeMessage> reply) override {
        co_return record(QStringLiteral("sendReply:%1").arg(reply.size()));
    }
    QCoro::Task<> sendCancel(OrivexCancelMessage cancel) override {
        co_return record(QStringLiteral("sendCancel:") + cancel.inReplyToMessageId.value_or(QString()));
    }
    QCoro::Task<> sendFeedback(OrivexFeedback) override { co_return record(QStringLiteral("sendFeedback")); }
    QCoro::Task<> setAdditionalContext(QList<OrivexVariable>) override {
        co_return record(QStringLiteral("setAdditionalContext"));
    }
    QCoro::Task<QString> uploadAttachment(OrivexAttachment) override {
        record(QStringLiteral("uploadAttachment"));
        co_return QStringLiteral("remote-id");
    }
    // Not recorded. The fixed value lets a test tell a forwarded agent id from the simulated
    // service's own.
    std::optional<QString> agentId() const override { return QStringLiteral("0XxAGENT000001"); }
    EventPublisher* eventPublisher() override { return &publisher; }
    QCoro::Task<> startOrivexVoice() override { co_return record(QStringLiteral("startOrivexVoice")); }
    QCoro::Task<> endOrivexVoice() override { co_return record(QStringLiteral("endOrivexVoice")); }
    // The mute state is not part of the entry; only the fact of the call is kept.
    QCoro::Task<> muteMicrophone(bool) override { co_return record(QStringLiteral("muteMicrophone")); }
    VoiceLevelPublisher* voiceLevelPublisher() override { return &voiceLevels; }
    QCoro::Task<> endSession() override { co_return record(QStringLiteral("endSession")); }
    QCoro::Task<> closeSession() override { co_return record(QStringLiteral("closeSession")); }
    QCoro::Task<QList<RecentConversation>> recentConversations(int limit) override {
        record(QStringLiteral("recentConversations:%1").arg(limit));
        co_return QList<RecentConversation>{
            {QStringLiteral("s-1"), QStringLiteral("Title"), std::nullopt, 5}};
    }
    QCoro::Task<> sendTypingEvent() override { co_return record(QStringLiteral("sendTypingEvent")); }
    QCoro::Task<QList<BotOption>> getBotOptions() override {
        record(QStringLiteral("getBotOptions"));
        co_return QList<BotOption>{{QStringLiteral("o-1"), QStringLiteral("Help")}};
    }
    QCoro::Task<> sendBotOptionReply(BotOption option) override {
        co_return record(QStringLiteral("sendBotOptionReply:") + option.id);
    }
    QCoro::Task<QByteArray> getConversationTranscript() override {
        record(QStringLiteral("getConversationTranscript"));
        co_return QByteArrayLiteral("real transcript");
    }
    QCoro::Task<> registerForPushNotifications(QString deviceToken) override {
        co_return record(QStringLiteral("registerForPushNotifications:") + deviceToken);
    }
    QCoro::Task<> deregisterPushNotifications() override {
        co_return record(QStringLiteral("deregisterPushNotifications"));
    }

private:
    // Appends first and throws afterwards, so a failing call still appears in the list. An entry
    // such as "sendMessage:Hello" is cut at its first colon to get the name that is compared with
    // failing.
    void record(const QString& call) {
        calls.append(call);
        const QString name = call.section(QLatin1Char(':'), 0, 0);
        if (!failing.isEmpty() && name == failing)
            throw OrivexError(OrivexError::Kind::RequestFailed, QStringLiteral("wrapped failure"), 503);
    }
};

// Everything a subscriber of the simulated stream receives.
struct StreamLog {
    // Passed to subscribe() as the context of the two handlers, which capture this. The log
    // therefore has to stay at one address, and the QObject member already rules out copying it.
    QObject context;
    QList<OrivexEvent> events;
    // Runs parallel to events: entry i is the time, in milliseconds since construction, at which
    // event i arrived.
    QList<qint64> arrivalMs;
    std::optional<OrivexError> failure;
    QElapsedTimer clock;
    // Declared last so that it is destroyed first, while the lists the handlers write to still
    // exist.
    Subscription subscription;

    explicit StreamLog(EventPublisher* publisher) {
        // Started before subscribing, so the clock is already valid for the very first event.
        clock.start();
        subscription = publisher->subscribe(
            &context,
            [this](const OrivexEvent& event) {
                events.append(event);
                arrivalMs.append(clock.elapsed());
            },
            [this](const OrivexError& error) { failure = error; });
    }
};

// Reads a recording through the service's own loader, so the tests compare against the same bytes
// that a replay uses. Loading needs no wrapped service, hence the null. An unknown name throws out
// of this helper.
QList<OrivexEvent> shippedEvents(const QString& name) {
    SimulatedOrivexService service(nullptr);
    return decodeEvents(service.loadJSONFile(name));
}

// Appends the text chunks in event order and skips every other kind, so a recording without text
// chunks gives an empty string.
QString joinedText(const QList<OrivexEvent>& events) {
    QString text;
    for (const auto& event : events)
        if (const auto* chunk = event.message.asTextChunk())
            text += chunk->message;
    return text;
}

// Searches from the end, so the last inform message wins if there are several. The pointer refers
// into the caller's list: keep that list in a variable for as long as the result is used. It is
// null when no event is an inform message.
const InformMessage* finalInform(const QList<OrivexEvent>& events) {
    for (auto it = events.crbegin(); it != events.crend(); ++it)
        if (const auto* inform = it->message.asInform())
            return inform;
    return nullptr;
}

// Scale 0 reduces the pauses between events to nothing, so tests that don't measure time finish at
// once. Tests that need a logger or have no wrapped service build their own instance.
std::shared_ptr<SimulatedOrivexService> makeService(const std::shared_ptr<RecordingService>& real,
                                                    double scale = 0.0) {
    auto service = std::make_shared<SimulatedOrivexService>(real);
    service->setPauseScale(scale);
    return service;
}

// Runs the action and returns the error it throws. Exceptions of other types pass through to the
// caller.
SimulatedOrivexError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SimulatedOrivexErrorException& error) {
        return error.error();
    }
    // Marks the test as failed but does not leave this function, so a value must still be
    // returned. The callers expect CouldNotLoadJSONFile, which this value cannot match by
    // accident.
    QTest::qFail("no SimulatedOrivexErrorException was thrown", __FILE__, __LINE__);
    return SimulatedOrivexError::SimulatedFailure;
}

// The four sends that replay a recording or fall back to the wrapped
// service, with the call the wrapped service records for each.
struct SendCase {
    const char* tag;
    // The key that sendBy() compares. "sendReplyPlain" is not an operation of the service; it
    // selects the overload without an id.
    QString operation;
    QString expectedCall;
};
// The expected calls depend on the literals in sendBy(): the text "Hello", one reply message and
// the id "r-9". Change them together.
const SendCase sendCases[] = {
    {"message", u"sendMessage"_qs, u"sendMessage:Hello"_qs},
    {"reply", u"sendReply"_qs, u"sendReply:1:r-9"_qs},
    {"plain reply", u"sendReplyPlain"_qs, u"sendReply:1"_qs},
    {"cancel", u"sendCancel"_qs, u"sendCancel:r-9"_qs},
};

// Performs one send and waits for it to end, so an error from the send is thrown here. An
// operation that matches none of the three names is sent as a cancel.
void sendBy(SimulatedOrivexService& service, const QString& operation) {
    // Needs exactly one element, since the wrapped service records the size: "sendReply:1".
    const QList<SourceTypeMessage> reply{SourceTypeMessage{}};
    if (operation == u"sendMessage"_qs)
        awaitTask(service.sendMessage(OrivexUtterance(u"Hello"_qs)));
    else if (operation == u"sendReply"_qs)
        awaitTask(service.sendReply(reply, u"r-9"_qs));
    else if (operation == u"sendReplyPlain"_qs)
        awaitTask(service.sendReply(reply));
    else
        awaitTask(service.sendCancel(OrivexCancelMessage{u"r-9"_qs}));
}

} // namespace

class TestSimulatedService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so each starts with the default recording
    // selected.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }
    void cleanup() {
        OrivexDebugSettingsModel::current().resetToDefaults();
        // The default scale is static and is taken over by services built later.
        // pauseScaleDefaultsAndBounds() leaves it at 0.0, which would remove the pauses from later
        // services that set no scale of their own.
        SimulatedOrivexService::setDefaultPauseScale(1.0);
    }

    void shipsTheListedMockNames() {
        // Compared as a whole list, so order counts too: a new recording has to be entered here at
        // its alphabetical place.
        QCOMPARE(SimulatedOrivexService::availableMockNames(),
                 (QStringList{u"Agenda"_qs, u"Markdown"_qs, u"Message"_qs, u"NoResponse"_qs, u"RecordList"_qs,
                              u"ValidationFailure"_qs}));
        // The model was just reset, so this checks that the default name belongs to a file that
        // exists.
        QVERIFY(SimulatedOrivexService::availableMockNames().contains(
            OrivexDebugSettingsModel::current().streamedMockName()));
    }

    void everyShippedFileDecodesToACompleteTurn_data() {
        QTest::addColumn<QString>("name");
        // Rows come from the list itself, so a new recording is checked without touching this
        // test. NoResponse is left out because it holds no events, and the test below requires a
        // full turn.
        for (const QString& name : SimulatedOrivexService::availableMockNames())
            if (name != u"NoResponse"_qs)
                QTest::newRow(qPrintable(name)) << name;
    }

    void everyShippedFileDecodesToACompleteTurn() {
        QFETCH(QString, name);
        const auto events = shippedEvents(name);
        // Also keeps first() and last() below from being called on an empty list.
        QVERIFY(events.size() >= 4);
        QCOMPARE(events.first().message.kind(), AbstractResponseMessage::Types::ProgressIndicator);
        QCOMPARE(events.last().message.kind(), AbstractResponseMessage::Types::EndOfTurn);
        const InformMessage* inform = finalInform(events);
        QVERIFY(inform);
        QVERIFY(!inform->message.isEmpty());

        // Streamed pieces carry increasing offsets and the answer's id.
        qint64 lastOffset = -1;
        for (const auto& event : events) {
            // Only the three streamed kinds are held to the offset and id rules; progress, inform
            // and end events are skipped.
            const auto kind = event.message.kind();
            if (kind != AbstractResponseMessage::Types::TextChunk &&
                kind != AbstractResponseMessage::Types::FlarionChunk &&
                kind != AbstractResponseMessage::Types::ValidationFailureChunk)
                continue;
            QVERIFY2(event.offset > lastOffset, qPrintable(QStringLiteral("offset %1").arg(event.offset)));
            lastOffset = event.offset;
            QCOMPARE(event.message.id(), inform->id);
        }
        // Fails both when there was no streamed piece at all, which leaves -1, and when the only
        // one had offset 0.
        QVERIFY(lastOffset > 0);

        // The recording survives a round trip through the event coding.
        QCOMPARE(decodeEvents(encodeEvents(events)), events);
    }

    void messageMockIsAPlainStreamedAnswer() {
        const auto events = shippedEvents(u"Message"_qs);
        // The chunks put together must equal the final text exactly, so no piece may be missing or
        // repeated.
        QCOMPARE(joinedText(events), finalInform(events)->message);
        // A result that is absent and one that is present but empty are both accepted.
        QVERIFY(finalInform(events)->result.value_or(QList<SourceTypeMessage>{}).isEmpty());
        qsizetype chunks = 0;
        for (const auto& event : events)
            chunks += event.message.is<TextChunkMessage>() ? 1 : 0;
        QVERIFY(chunks >= 3);
    }

    void agendaMockCitesItsSourcesInTheFinalAnswer() {
        const auto events = shippedEvents(u"Agenda"_qs);
        const InformMessage* inform = finalInform(events);
        QCOMPARE(joinedText(events), inform->message);
        // The optional has to be checked before it is dereferenced below; a failed QVERIFY returns
        // from the test.
        QVERIFY(inform->citedReferences);
        QVERIFY(inform->citedReferences->size() >= 2);
        for (const CitedReference& citation : *inform->citedReferences) {
            QCOMPARE(citation.type, CitedReference::CitedReferenceType::link);
            QVERIFY(QUrl(citation.value).scheme() == u"https"_qs);
            QVERIFY(citation.label && !citation.label->isEmpty());
            QVERIFY(citation.inlineMetadata && !citation.inlineMetadata->isEmpty());
            // The upper bound is inclusive, because a citation may stand behind the last
            // character: a message of 10 characters allows locations 0 to 10.
            for (const InlineReferenceMetadata& place : *citation.inlineMetadata)
                QVERIFY(place.location >= 0 && place.location <= inform->message.size());
        }
    }

    void recordListMockStreamsTheTypedValueOfItsResult() {
        const auto events = shippedEvents(u"RecordList"_qs);
        // Each chunk carries only a fragment of the JSON text, so nothing can be parsed until all
        // fragments have been joined in order.
        QString typedText;
        std::optional<QString> flarionType;
        for (const auto& event : events)
            if (const auto* chunk = event.message.asFlarionChunk()) {
                QVERIFY(chunk->value.stringValue());
                typedText += *chunk->value.stringValue();
                // Keeps the type of the first chunk only; later chunks are not compared with it.
                if (!flarionType)
                    flarionType = chunk->flarionType;
            }
        QCOMPARE(flarionType, std::optional<QString>(u"flarion__listType"_qs));

        QJsonParseError error;
        const auto streamed = QJsonDocument::fromJson(typedText.toUtf8(), &error);
        // Checked before the content is used, since a failed parse yields an empty document and
        // the comparisons below would then report a misleading difference.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const auto* inform = finalInform(events);
        QVERIFY(inform->result && inform->result->size() == 1);
        QCOMPARE(inform->result->first().type, u"flarion__listType"_qs);
        // Compares parsed JSON values, not text, so whitespace and key order in the streamed
        // fragments make no difference.
        QCOMPARE(QJsonValue(streamed.array()), inform->result->first().value.json());

        const auto records = streamed.array();
        QVERIFY(records.size() >= 2);
        // Anchored at both ends: exactly 18 letters or digits, nothing before or after. Static, so
        // the pattern is built once.
        static const QRegularExpression recordId(u"^[a-zA-Z0-9]{18}$"_qs);
        for (const auto& record : records) {
            const auto object = record.toObject();
            QVERIFY(object.value(u"kObjectInfo"_qs).toObject().value(u"apiName"_qs).isString());
            QVERIFY(recordId.match(object.value(u"id"_qs).toString()).hasMatch());
            QVERIFY(object.value(u"data"_qs).toObject().value(u"Name"_qs).toObject().contains(u"value"_qs));
        }
    }

    void validationFailureMockWithholdsAfterATextChunk() {
        const auto events = shippedEvents(u"ValidationFailure"_qs);
        // Ends up as the index of the last validation failure chunk, or stays at -1 if there is
        // none. Requiring more than 0 below covers the missing case and also makes the access to
        // at - 1 valid.
        qsizetype at = -1;
        for (qsizetype i = 0; i < events.size(); ++i)
            if (events[i].message.is<ValidationFailureChunkMessage>())
                at = i;
        QVERIFY(at > 0);
        QCOMPARE(events[at - 1].message.kind(), AbstractResponseMessage::Types::TextChunk);
        const auto* failure = events[at].message.asValidationFailureChunk();
        QVERIFY(!failure->reason.value_or(QString()).isEmpty());
        // At least two events must follow the failure: with the failure at index 3, the recording
        // needs six events or more.
        QVERIFY(at + 2 < events.size());
    }

    // Looks for four constructs in the joined text: a heading at the very start, bold markers, a
    // link and a list item at the start of a line. Joining first matters, as a construct may be
    // split between chunks.
    void markdownMockCarriesMarkdown() {
        const QString text = joinedText(shippedEvents(u"Markdown"_qs));
        QVERIFY(text.startsWith(u"## "_qs));
        QVERIFY(text.contains(u"**"_qs));
        QVERIFY(text.contains(QRegularExpression(u"\\[[^\\]]+\\]\\(https://[^)]+\\)"_qs)));
        QVERIFY(text.contains(u"\n- "_qs));
    }

    void replayPublishesTheFileInOrderUnderOneNewOriginId() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        StreamLog log(service->eventPublisher());
        // Loaded separately as the reference for what the replay should publish.
        const auto recorded = shippedEvents(u"Message"_qs);

        awaitTask(service->sendMessage(OrivexUtterance(u"When is my next meeting?"_qs)));

        QCOMPARE(log.events.size(), recorded.size());
        // The replay replaces the recorded origin id with a fresh UUID shared by the whole turn.
        // Everything else in an event, including its timestamp and trace id, must come through as
        // recorded.
        const QString originEventId = log.events.first().originEventId;
        QVERIFY(!QUuid::fromString(originEventId).isNull());
        for (qsizetype i = 0; i < recorded.size(); ++i) {
            const auto& event = log.events[i];
            QCOMPARE(event.originEventId, originEventId);
            QVERIFY(event.originEventId != recorded[i].originEventId);
            QCOMPARE(event.timestamp, recorded[i].timestamp);
            QCOMPARE(event.traceId, recorded[i].traceId);
            QCOMPARE(event.offset, recorded[i].offset);
            QCOMPARE(event.message, recorded[i].message);
        }
        // A successful replay answers the send alone; the wrapped service must not receive it as
        // well.
        QVERIFY(real->calls.isEmpty());
        QVERIFY(!log.failure);

        awaitTask(service->sendMessage(OrivexUtterance(u"And the one after?"_qs)));
        QCOMPARE(log.events.size(), recorded.size() * 2);
        // The second replay's events are appended after the first's, so its first event sits at
        // index recorded.size(). It must have an id of its own, or two turns would look like one.
        const QString second = log.events[recorded.size()].originEventId;
        QVERIFY(second != originEventId);
        for (qsizetype i = recorded.size(); i < log.events.size(); ++i)
            QCOMPARE(log.events[i].originEventId, second);
    }

    void replayFollowsTheCurrentMockName() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        StreamLog log(service->eventPublisher());
        // Changed after the service was built and subscribed to, so the test passes only if the
        // name is read at the time of the send.
        OrivexDebugSettingsModel::current().setStreamedMockName(u"Markdown"_qs);
        awaitTask(service->sendMessage(OrivexUtterance(u"Pipeline?"_qs)));
        QCOMPARE(joinedText(log.events), joinedText(shippedEvents(u"Markdown"_qs)));
    }

    // Only the progress line is followed by the long pause; the other kinds tested share the short
    // one. These are unscaled lengths, before a service's pause scale is applied.
    void pauseLengthsFollowTheMessageKind_data() {
        QTest::addColumn<AbstractResponseMessage>("message");
        QTest::addColumn<qint64>("pauseMs");
        QTest::newRow("progress") << AbstractResponseMessage(ProgressIndicatorMessage{u"p"_qs, u"Working"_qs})
                                  << qint64(2000);
        QTest::newRow("text chunk") << AbstractResponseMessage(TextChunkMessage{u"t"_qs, u"Hi"_qs, 1})
                                    << qint64(250);
        QTest::newRow("end of turn") << AbstractResponseMessage(EndOfTurnMessage{u"e"_qs, std::nullopt})
                                     << qint64(250);
        InformMessage inform;
        inform.id = u"i"_qs;
        QTest::newRow("inform") << AbstractResponseMessage(inform) << qint64(250);
    }

    void pauseLengthsFollowTheMessageKind() {
        QFETCH(AbstractResponseMessage, message);
        QFETCH(qint64, pauseMs);
        QCOMPARE(qint64(SimulatedOrivexService::pauseAfter(message).count()), pauseMs);
    }

    void replayPausesWithoutBlockingTheEventLoop() {
        auto real = std::make_shared<RecordingService>();
        const double scale = 0.02; // 40 ms after the progress line, 5 ms after other events
        auto service = makeService(real, scale);
        StreamLog log(service->eventPublisher());
        const auto recorded = shippedEvents(u"Message"_qs);
        // The 40 ms check at the end measures the gap after event 0, so it holds only if that
        // event is a progress line: 2000 ms times 0.02.
        QCOMPARE(recorded.first().message.kind(), AbstractResponseMessage::Types::ProgressIndicator);

        int ticks = 0;
        // Fires only when the event loop gets to run, so a replay that slept in the calling thread
        // would leave ticks at 0.
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
        ticker.start();

        QElapsedTimer sendClock;
        sendClock.start();
        auto send = service->sendMessage(OrivexUtterance(u"When is my next meeting?"_qs));
        // The send returns to the caller at its first pause, with one event out.
        QCOMPARE(log.events.size(), qsizetype(1));
        awaitTask(std::move(send));
        const qint64 total = sendClock.elapsed();

        QCOMPARE(log.events.size(), recorded.size());
        QVERIFY2(ticks > 0, "the event loop did not run during the replay");
        // Adds up the scaled pause of every event, the last one included. One progress line and
        // four other events would give 40 + 4 * 5 = 60 ms.
        qint64 expected = 0;
        for (const auto& event : recorded)
            expected +=
                std::llround(double(SimulatedOrivexService::pauseAfter(event.message).count()) * scale);
        // Only a lower bound is tested, because timers may fire late on a busy machine but a
        // replay must not finish early.
        QVERIFY2(total >= expected, qPrintable(QStringLiteral("%1 ms < %2 ms").arg(total).arg(expected)));
        QVERIFY2(
            log.arrivalMs[1] - log.arrivalMs[0] >= 40,
            qPrintable(QStringLiteral("gap after progress %1 ms").arg(log.arrivalMs[1] - log.arrivalMs[0])));
    }

    void concurrentReplaysInterleaveWithTheirOwnOriginIds() {
        auto real = std::make_shared<RecordingService>();
        // Small but not zero: 2000 ms times 0.001 leaves 2 ms after the progress line, enough to
        // suspend the first send so that the second can start.
        auto service = makeService(real, 0.001);
        StreamLog log(service->eventPublisher());
        const auto recorded = shippedEvents(u"Message"_qs);

        auto first = service->sendMessage(OrivexUtterance(u"one"_qs));
        // An empty reply list still triggers a full replay of the selected recording.
        auto second = service->sendReply({}, u"reply-to"_qs);
        QCOMPARE(log.events.size(), qsizetype(2)); // both started before either finished
        awaitTask(std::move(first));
        awaitTask(std::move(second));

        QCOMPARE(log.events.size(), recorded.size() * 2);
        // Sorting the events by origin id undoes the interleaving. The order between the two
        // replays is left open, but within each one it must match the recording.
        QHash<QString, QList<OrivexEvent>> byOrigin;
        for (const auto& event : log.events)
            byOrigin[event.originEventId].append(event);
        QCOMPARE(byOrigin.size(), 2);
        for (const auto& events : std::as_const(byOrigin)) {
            QCOMPARE(events.size(), recorded.size());
            for (qsizetype i = 0; i < recorded.size(); ++i)
                QCOMPARE(events[i].message, recorded[i].message);
        }
        QVERIFY(real->calls.isEmpty());
    }

    void emptyRecordingPublishesNothingAndSucceeds() {
        auto real = std::make_shared<RecordingService>();
        // Uses full scale on purpose, since a scale of 0 could hide a pause that should not be
        // there.
        auto service = makeService(real, 1.0);
        StreamLog log(service->eventPublisher());
        OrivexDebugSettingsModel::current().setStreamedMockName(u"NoResponse"_qs);
        // Confirms the premise: the file exists and decodes, but to zero events. That differs from
        // a missing file, which would send the call to the wrapped service.
        QCOMPARE(shippedEvents(u"NoResponse"_qs).size(), qsizetype(0));

        auto send = service->sendMessage(OrivexUtterance(u"Hello"_qs));
        // No pause at all, even at full scale: the send never suspends.
        QVERIFY(send.isReady());
        // Awaited although it is ready, so that an error held in the task would still come out.
        awaitTask(std::move(send));
        QVERIFY(log.events.isEmpty());
        // An empty recording counts as a valid answer and does not cause a fallback.
        QVERIFY(real->calls.isEmpty());
    }

    void sendsFallBackToTheWrappedServiceWithoutARecording_data() {
        QTest::addColumn<QString>("mockName");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expectedCall");
        // Besides a name with no file, the list holds names shaped like paths. All of them must
        // end in the fallback, and none may end in an error for the sender. Six names times four
        // sends make 24 rows.
        const QStringList names{u"DoesNotExist"_qs, u"../Message"_qs, u"a/b"_qs,
                                u"a\\b"_qs,         u".."_qs,         QString()};
        for (const QString& name : names) {
            // Gives the row with the empty name a readable tag.
            const QByteArray tag = name.isEmpty() ? QByteArray("empty") : name.toUtf8();
            for (const SendCase& send : sendCases)
                QTest::newRow(tag + ' ' + send.tag) << name << send.operation << send.expectedCall;
        }
    }

    void sendsFallBackToTheWrappedServiceWithoutARecording() {
        QFETCH(QString, mockName);
        QFETCH(QString, operation);
        QFETCH(QString, expectedCall);
        auto real = std::make_shared<RecordingService>();
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        // Built directly because makeService() passes no logger, and the warning is part of what
        // is tested.
        auto service = std::make_shared<SimulatedOrivexService>(real, logger);
        service->setPauseScale(0);
        StreamLog log(service->eventPublisher());
        OrivexDebugSettingsModel::current().setStreamedMockName(mockName);
        sendBy(*service, operation);

        // Comparing the whole list also shows that the send was handed over once and with its
        // arguments intact.
        QCOMPARE(real->calls, QStringList{expectedCall});
        QVERIFY(log.events.isEmpty());
        // The sender sees no error after a fallback, so this warning is the trace it leaves.
        QVERIFY(logger->contains(u"Simulated replay failed"_qs, Kestrin::LogLevel::warning));
    }

    void fallbackReportsTheWrappedServicesError() {
        auto real = std::make_shared<RecordingService>();
        // Both ways fail here: the recording is missing and the wrapped send throws. The sender
        // must get the wrapped service's error, with its code 503, and not the loading error.
        real->failing = u"sendMessage"_qs;
        auto service = makeService(real);
        OrivexDebugSettingsModel::current().setStreamedMockName(u"DoesNotExist"_qs);
        try {
            awaitTask(service->sendMessage(OrivexUtterance(u"Hello"_qs)));
            QFAIL("the wrapped service's error was not passed on");
        } catch (const OrivexError& error) {
            QCOMPARE(error.kind(), OrivexError::Kind::RequestFailed);
            QCOMPARE(error.code(), 503);
        }
    }

    // A recording with one byte that is not UTF-8 is not replayed at all:
    // the decoding error ends the replay before anything is published, and
    // each send goes to the wrapped service instead.
    void recordingNotInUtf8FallsBackToTheWrappedService_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expectedCall");
        for (const SendCase& send : sendCases)
            QTest::newRow(send.tag) << send.operation << send.expectedCall;
    }

    void recordingNotInUtf8FallsBackToTheWrappedService() {
        QFETCH(QString, operation);
        QFETCH(QString, expectedCall);
        // The macro expands to the path of a resource file provided by the build.
        const QString rcc = QStringLiteral(ORIVEX_NOT_UTF8_REPLAY);
        // Mounted under the root where the loader looks, so the file can be selected by name like
        // a shipped recording.
        QVERIFY(QResource::registerResource(rcc, u"/simulated"_qs));
        // A failing check returns early, so the resource is released by a guard. Otherwise the
        // next data row would start with it still registered.
        const auto unregister = qScopeGuard([&] { QResource::unregisterResource(rcc, u"/simulated"_qs); });
        SimulatedOrivexService loader(nullptr);
        const QByteArray bytes = loader.loadJSONFile(u"NotUtf8"_qs);
        // Shows that loading hands out the raw bytes unchanged, so the failure that follows comes
        // from decoding and not from a file that could not be found.
        QVERIFY(bytes.contains('\xff'));

        auto real = std::make_shared<RecordingService>();
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto service = std::make_shared<SimulatedOrivexService>(real, logger);
        service->setPauseScale(0);
        StreamLog log(service->eventPublisher());
        OrivexDebugSettingsModel::current().setStreamedMockName(u"NotUtf8"_qs);
        sendBy(*service, operation);

        QCOMPARE(log.events.size(), qsizetype(0));
        // The broken recording is reported through the fallback and the log; subscribers must not
        // see the stream fail.
        QVERIFY(!log.failure);
        QCOMPARE(real->calls, QStringList{expectedCall});
        QVERIFY(logger->contains(u"Simulated replay failed"_qs, Kestrin::LogLevel::warning));
        // Pins the cause by decoding the same bytes directly.
        QVERIFY_THROWS_EXCEPTION(EventCodingError, decodeEvents(bytes));
    }

    // Names are refused for separators of either kind, a leading colon path, a NUL character or
    // two dots anywhere, even inside a word as in "Mess..age".
    void refusedNamesNeverReachAFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default") << u"Message"_qs << true;
        QTest::newRow("parent") << u"../x"_qs << false;
        QTest::newRow("nested") << u"a/b"_qs << false;
        QTest::newRow("backslash") << u"a\\b"_qs << false;
        QTest::newRow("dots") << u".."_qs << false;
        QTest::newRow("dots inside") << u"Mess..age"_qs << false;
        QTest::newRow("absolute") << u"/etc/passwd"_qs << false;
        QTest::newRow("resource path") << u":/simulated/Message"_qs << false;
        QTest::newRow("nul") << (u"Message"_qs + QChar(0)) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void refusedNamesNeverReachAFile() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // The check and the loader have to agree: a name the check refuses must also make
        // loadJSONFile() throw, with the same error as a file that does not exist.
        QCOMPARE(SimulatedOrivexService::isValidMockName(name), valid);
        SimulatedOrivexService service(nullptr);
        if (valid) {
            QVERIFY(!service.loadJSONFile(name).isEmpty());
        } else {
            QCOMPARE(errorOf([&] { service.loadJSONFile(name); }),
                     SimulatedOrivexError::CouldNotLoadJSONFile);
        }
    }

    void missingFileCannotBeLoaded() {
        SimulatedOrivexService service(nullptr);
        QCOMPARE(errorOf([&] { service.loadJSONFile(u"DoesNotExist"_qs); }),
                 SimulatedOrivexError::CouldNotLoadJSONFile);
        // The extension is the service's own: a name that carries one is a different file.
        QCOMPARE(errorOf([&] { service.loadJSONFile(u"Message.json"_qs); }),
                 SimulatedOrivexError::CouldNotLoadJSONFile);
    }

    void failureSwitchFailsTheStreamButNotTheSend() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        StreamLog log(service->eventPublisher());
        // Switched on after the log has subscribed, so the log receives the failure as a live
        // subscriber. The late subscriber below covers the other case.
        service->setReturnFailure(true);

        // Would throw here if the switch made the send itself fail; the error must arrive through
        // the stream instead.
        awaitTask(service->sendMessage(OrivexUtterance(u"Hello"_qs)));
        QVERIFY(log.failure);
        QCOMPARE(log.failure->kind(), OrivexError::Kind::OrivexStreamError);
        QVERIFY(log.events.isEmpty());
        QVERIFY(real->calls.isEmpty());

        // A reply ignores the switch and replays, onto a stream that has ended.
        awaitTask(service->sendReply({}, u"r-1"_qs));
        QVERIFY(log.events.isEmpty());
        QVERIFY(real->calls.isEmpty());

        std::optional<OrivexError> late;
        QObject context;
        // A subscriber that joins after the end is told the error during subscribe() itself, since
        // no event loop runs before the check, and gets back a subscription that is already
        // inactive.
        const auto subscription = service->eventPublisher()->subscribe(
            &context, {}, [&late](const OrivexError& error) { late = error; });
        QVERIFY(late);
        QCOMPARE(late->kind(), OrivexError::Kind::OrivexStreamError);
        QVERIFY(!subscription.isActive());
    }

    void transcriptIsAFixedOnePagePdf() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        const QByteArray first = awaitTask(service->getConversationTranscript());
        const QByteArray second = awaitTask(service->getConversationTranscript());
        // Byte equality between two calls rules out anything that varies, such as a creation time
        // inside the document.
        QCOMPARE(first, second);
        QCOMPARE(first, SimulatedOrivexService::transcriptDocument());
        QVERIFY(first.startsWith("%PDF-1.4"));
        QVERIFY(first.endsWith("%%EOF\n"));
        QVERIFY(first.size() > 300 && first.size() < 1024);
        QVERIFY(first.contains("/MediaBox [0 0 612 792]"));
        QVERIFY(first.contains("/F1 12 Tf\n72 720 Td\n(Simulated Conversation Transcript) Tj"));
        QVERIFY(real->calls.isEmpty());

        // The cross-reference table has five entries, each pointing at its object.
        const qsizetype xref = first.lastIndexOf("\nxref\n") + 1;
        const qsizetype startxref = first.lastIndexOf("startxref\n");
        // Skips the 10 bytes of "startxref\n" and reads the number on the next line, which must be
        // the byte offset of the table.
        QCOMPARE(first.mid(startxref + 10).split('\n').first().toLongLong(), qint64(xref));
        const QList<QByteArray> lines = first.mid(xref).split('\n');
        QCOMPARE(lines[1], QByteArray("0 5"));
        QCOMPARE(lines[2], QByteArray("0000000000 65535 f "));
        for (int object = 1; object <= 4; ++object) {
            const QByteArray& entry = lines[2 + object];
            QCOMPARE(entry.size(), 19); // 20 bytes with its newline
            // The first ten characters are the zero-padded byte offset. Any edit to the document
            // that shifts an object must update them.
            const qsizetype offset = entry.left(10).toLongLong();
            QVERIFY2(first.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"),
                     qPrintable(QStringLiteral("object %1").arg(object)));
        }
        const QRegularExpression lengthPattern(u"/Length (\\d+) >>\nstream\n"_qs);
        // Latin-1 turns each byte into one character, so positions in the match are also byte
        // positions in the document.
        const auto match = lengthPattern.match(QString::fromLatin1(first));
        QVERIFY(match.hasMatch());
        const qsizetype streamStart = match.capturedEnd();
        // The stated length must lead exactly from the first byte of the stream to the word
        // "endstream".
        QCOMPARE(first.indexOf("endstream", streamStart), streamStart + match.captured(1).toLongLong());

        // Here the switch makes the call itself throw, unlike a sent message, where the error goes
        // to the stream.
        service->setReturnFailure(true);
        try {
            awaitTask(service->getConversationTranscript());
            QFAIL("the failure switch was ignored");
        } catch (const SimulatedOrivexErrorException& error) {
            QCOMPARE(error.error(), SimulatedOrivexError::SimulatedFailure);
        }
    }

    // These calls succeed without doing anything the wrapped service could notice, which the empty
    // call list shows.
    void localOperationsNeverReachTheWrappedService() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        awaitTask(service->cancel());
        awaitTask(service->sendFeedback(OrivexFeedback(u"fb"_qs, FeedbackValue::good, u"Nice"_qs, {})));
        awaitTask(service->setAdditionalContext({OrivexVariable(u"page"_qs, u"Text"_qs, std::nullopt)}));
        awaitTask(service->startOrivexVoice());
        awaitTask(service->muteMicrophone(true));
        awaitTask(service->endOrivexVoice());
        // The wrapped service would have answered "remote-id", so an empty id shows that the
        // upload stayed local.
        QCOMPARE(awaitTask(service->uploadAttachment(OrivexAttachment())), QString());
        QVERIFY(real->calls.isEmpty());

        // Stays empty until set, although the wrapped service does have an agent id.
        QVERIFY(!service->agentId().has_value());
        service->setAgentId(u"0XxSIM"_qs);
        QCOMPARE(service->agentId(), std::optional<QString>(u"0XxSIM"_qs));

        auto* levels = service->voiceLevelPublisher();
        QVERIFY(levels);
        // The same publisher must come back each time, or a subscriber could listen to one that
        // nobody else uses. It must also differ from the wrapped service's publisher.
        QCOMPARE(service->voiceLevelPublisher(), levels);
        QVERIFY(levels != real->voiceLevelPublisher());
        QVERIFY(service->eventPublisher() != real->eventPublisher());
    }

    void forwardedOperationsReachTheWrappedService() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real);
        const auto started =
            awaitTask(service->startSession(u"s-42"_qs, u"https://org.example.com"_qs,
                                            {StreamingCapability::Text, StreamingCapability::FlarionChunk}));
        QCOMPARE(started.sessionId, u"s-42"_qs);
        const auto recent = awaitTask(service->recentConversations(7));
        QCOMPARE(recent.size(), qsizetype(1));
        QCOMPARE(awaitTask(service->getBotOptions()).first().id, u"o-1"_qs);
        awaitTask(service->sendBotOptionReply(BotOption{u"o-1"_qs, u"Help"_qs}));
        awaitTask(service->sendTypingEvent());
        awaitTask(service->registerForPushNotifications(u"token-1"_qs));
        awaitTask(service->deregisterPushNotifications());
        awaitTask(service->endSession());
        awaitTask(service->closeSession());
        // Checks order and arguments together; the ":2" at the end of the first entry is the
        // number of capabilities passed above.
        QCOMPARE(real->calls,
                 (QStringList{u"startSession:s-42:https://org.example.com:2"_qs, u"recentConversations:7"_qs,
                              u"getBotOptions"_qs, u"sendBotOptionReply:o-1"_qs, u"sendTypingEvent"_qs,
                              u"registerForPushNotifications:token-1"_qs, u"deregisterPushNotifications"_qs,
                              u"endSession"_qs, u"closeSession"_qs}));
    }

    void forwardedErrorsArePassedOnUnchanged() {
        auto real = std::make_shared<RecordingService>();
        real->failing = u"closeSession"_qs;
        auto service = makeService(real);
        // The failure switch affects no forwarded operation.
        service->setReturnFailure(true);
        try {
            awaitTask(service->closeSession());
            QFAIL("the wrapped service's error was not passed on");
        } catch (const OrivexError& error) {
            QCOMPARE(error.kind(), OrivexError::Kind::RequestFailed);
            QCOMPARE(error.message(), u"wrapped failure"_qs);
        }
        // Only closeSession was told to fail, so this call goes through. Both are listed because
        // the wrapped service records a call before it throws.
        awaitTask(service->endSession());
        QCOMPARE(real->calls, (QStringList{u"closeSession"_qs, u"endSession"_qs}));
    }

    void withoutAWrappedServiceForwardingFailsCleanly() {
        // No pause scale is set, as nothing gets replayed: the recording is missing, and the
        // fallback finds no service to hand the message to.
        auto service = std::make_shared<SimulatedOrivexService>(nullptr);
        OrivexDebugSettingsModel::current().setStreamedMockName(u"DoesNotExist"_qs);
        try {
            awaitTask(service->sendMessage(OrivexUtterance(u"Hello"_qs)));
            QFAIL("a send without recording or wrapped service succeeded");
        } catch (const OrivexError& error) {
            QCOMPARE(error.kind(), OrivexError::Kind::NotConnected);
        }
    }

    void destroyingTheServiceEndsItsReplay() {
        auto real = std::make_shared<RecordingService>();
        auto service = makeService(real, 0.01);
        // Held by pointer so that it can be destroyed in the middle of the test.
        auto log = std::make_unique<StreamLog>(service->eventPublisher());
        auto send = service->sendMessage(OrivexUtterance(u"Hello"_qs));
        QCOMPARE(log->events.size(), qsizetype(1));
        // The log goes before the service because its subscription came from that service's
        // publisher.
        log.reset();
        // Gives up the test's reference while the send is suspended in its first pause, 20 ms at
        // this scale.
        service.reset();
        // The task must still finish after the service is gone; a replay that never resumed would
        // leave this waiting.
        awaitTask(std::move(send));
        // A replay cut short is not a failed one, so it must not be handed to the wrapped service.
        QVERIFY(real->calls.isEmpty());
    }

    void pauseScaleDefaultsAndBounds() {
        auto real = std::make_shared<RecordingService>();
        // Relies on cleanup() having restored the static default after earlier tests.
        QCOMPARE(SimulatedOrivexService(real).pauseScale(), 1.0);
        SimulatedOrivexService::setDefaultPauseScale(0.5);
        // Takes the default at construction, so the default has to be set first.
        SimulatedOrivexService halved(real);
        QCOMPARE(halved.pauseScale(), 0.5);
        halved.setPauseScale(-3);
        QCOMPARE(halved.pauseScale(), 0.0);
        // NaN compares false with every number, so a range check has to be written with it in
        // mind; it must end up as 0.0, like a negative scale.
        halved.setPauseScale(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(halved.pauseScale(), 0.0);
        SimulatedOrivexService::setDefaultPauseScale(-1);
        QCOMPARE(SimulatedOrivexService::defaultPauseScale(), 0.0);
    }
};

// Runs under a QCoreApplication without a GUI, which is enough for the event loop that the pauses
// and timers need.
QTEST_GUILESS_MAIN(TestSimulatedService)
#include "tst_simulatedservice.moc"
