/*
 * Drives a ConversationManager through its outward calls (requests, feedback, recommended
 * utterances, transcripts, push, history) and through the recording of stream events. Tests that
 * need a manager build their own Harness, script the in-process service or mapper, and then
 * compare what the service received with what came back through the callbacks and the log. Calls
 * that return a task are run to their end with awaitTask, while emitted events need settle()
 * before their effects may be checked. The debug settings are one shared object, so they are reset
 * around each test.
 */
#include "tst_conversationmanager_kit.h"

#include "agentservice/EventCoding.h"
#include "core/OrivexInstrumentation.h"
#include "core/StreamingError.h"
#include "data/RecommendedUtterancesAPI.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ManagerTestKit;

namespace {

// Answers recommended utterances without the network and records each ask.
class ScriptedUtterancesAPI : public RecommendedUtterancesAPI {
public:
    // The base gets null collaborators, which works because the override below reads only this
    // class's own fields.
    ScriptedUtterancesAPI()
        : RecommendedUtterancesAPI(nullptr, nullptr, {}, nullptr) {}

    // The data table of recommendedUtterances repeats these two strings as `fetched`, so a change
    // here has to be made there too.
    QStringList answer{u"Show my open cases"_s, u"Summarise this account"_s};
    // Looked at only after the ask is recorded, so a failing fetch still counts in `asked`.
    bool fail = false;
    QList<std::pair<QString, std::optional<QString>>> asked;

    // The co_return makes this a coroutine, so the throw does not leave the call itself: the task
    // holds the error and rethrows it to whoever awaits it.
    QCoro::Task<QStringList> recommendedUtterances(QString botID, std::optional<QString> sessionID) override {
        asked.append({botID, sessionID});
        if (fail)
            throw RecommendedUtterancesAPIError(RecommendedUtterancesAPIError::Case::noData);
        QStringList copy = answer;
        co_return copy;
    }
};

// A service whose transcript fails with one of the kit's own errors.
class SDKErrorTranscriptService : public InProcessOrivexService {
public:
    using InProcessOrivexService::InProcessOrivexService;
    QCoro::Task<QByteArray> getConversationTranscript() override {
        throw OrivexSDKError::featureDisabled();
        // Never reached, yet needed: without a co_return this would be a plain function, and the
        // error would be thrown by the call instead of being carried by the task.
        co_return QByteArray();
    }
};

// Builds an equal value on each call, so a test can send one and compare what the service received
// with another.
OrivexAttachment pdfAttachment() {
    return OrivexAttachment(u"notes.pdf"_s, OrivexAttachmentType::PDF("%PDF-1.4"), u"application/pdf"_s);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with the suffix _data
// supplies the rows for its namesake, which then runs once per row, with init and cleanup around
// each run. A new test must be declared here to be run.
class TestConversationManagerRequests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // requests
    void textRequestSendsContextThenUtterance();
    void replyAndCancel();
    void unsupportedRequestFailsAfterContext();
    void contextFailureStopsTheRequest();
    void successfulRequestPublishesSessionId();

    // feedback
    void feedbackWithoutProperties();
    void feedbackWithTagsAndText();
    void feedbackFailureAnswersFalse();

    // recommended utterances
    void recommendedUtterances_data();
    void recommendedUtterances();
    void informEventRefreshesUtterances();

    // transcript, remote configuration, push, history
    void transcriptNeedsASession();
    void transcriptOfSession();
    void transcriptFailuresBecomeSDKErrors();
    void transcriptResponseValue();
    void transcriptFileName_data();
    void transcriptFileName();
    void transcriptFileNameNeutralisesPathsInSessionId_data();
    void transcriptFileNameNeutralisesPathsInSessionId();
    void transcriptPermission_data();
    void transcriptPermission();
    void pushRegistration();
    void historyIsDeliveredAsFinishedMessages();
    void emptyHistoryDeliversNothing();

    // debug recording
    void recordingWritesOwnerOnlyFile();
    void requestClearsTheRecording();
    void recordingOffWritesNothing();
    void failedRecordingStillHandlesEvent_data();
    void failedRecordingStillHandlesEvent();
    void defaultRecordingLivesInAppData();
};

void TestConversationManagerRequests::initTestCase() {
    // Test mode moves the standard locations away from the user's real data. It has to be on
    // before a path is asked for, since defaultRecordingLivesInAppData and the default EventStore
    // both resolve their directory from there.
    QStandardPaths::setTestModeEnabled(true);
}

void TestConversationManagerRequests::init() {
    OrivexDebugSettingsModel::current().resetToDefaults();
}

// A failing check returns from its test at once, so a switch such as response serialization is put
// back here and not at the end of the test that set it.
void TestConversationManagerRequests::cleanup() {
    OrivexDebugSettingsModel::current().resetToDefaults();
}

// ---- requests

void TestConversationManagerRequests::textRequestSendsContextThenUtterance() {
    Harness h;
    h.start();
    const OrivexVariable page(u"currentPageType"_s, u"Text"_s, JSEncodableValue::string(u"Record"_s));
    h.manager->variables = {page};
    awaitTask(h.manager->sendRequest(AbstractRequestMessage::Text(OrivexTextMessage{u"read this"_s}),
                                     pdfAttachment()));

    const QStringList calls = h.service->calls();
    // start() may have left calls of its own in the list, so the comparison begins at the context
    // call. It covers the rest of the list, so a further call after sendMessage would fail it as
    // well.
    QCOMPARE(calls.mid(calls.indexOf(u"setAdditionalContext"_s)),
             (QStringList{u"setAdditionalContext"_s, u"sendMessage"_s}));
    QCOMPARE(h.service->contexts().last(), (QList<OrivexVariable>{page}));
    QCOMPARE(h.service->utterances().size(), 1);
    QCOMPARE(h.service->utterances().first().utterance, u"read this"_s);
    QCOMPARE(h.service->utterances().first().attachment, std::optional<OrivexAttachment>(pdfAttachment()));

    // An empty context still goes out first.
    h.manager->variables.clear();
    h.sendText(u"again"_s);
    // Two requests give two contexts: starting the session adds none, and the context goes out
    // with each request, not once per session.
    QCOMPARE(h.service->contexts().size(), 2);
    QVERIFY(h.service->contexts().last().isEmpty());
}

void TestConversationManagerRequests::replyAndCancel() {
    Harness h;
    h.start();
    const QList<SourceTypeMessage> chosen{
        SourceTypeMessage(u"flarion__choiceType"_s, std::nullopt, JSEncodableValue::string(u"Yes"_s))};
    awaitTask(h.manager->sendRequest(AbstractRequestMessage::Reply(OrivexReplyMessage(std::nullopt, chosen)),
                                     pdfAttachment()));
    QCOMPARE(h.service->replies().size(), 1);
    QCOMPARE(h.service->replies().first().reply, chosen);
    // A reply that names no message still arrives with replyToId set, to a blank string, and not
    // as nullopt.
    QCOMPARE(h.service->replies().first().replyToId, std::optional<QString>(QString()));

    awaitTask(h.manager->sendRequest(
        AbstractRequestMessage::Reply(OrivexReplyMessage(u"agent-msg"_s, chosen)), std::nullopt));
    QCOMPARE(h.service->replies().last().replyToId, std::optional<QString>(u"agent-msg"_s));

    const OrivexCancelMessage cancel{u"agent-msg"_s};
    awaitTask(h.manager->sendRequest(AbstractRequestMessage::Cancel(cancel), pdfAttachment()));
    QCOMPARE(h.service->cancels(), (QList<OrivexCancelMessage>{cancel}));
    // The first reply and the cancel were both given a PDF; neither leads to an upload or to an
    // utterance.
    QVERIFY(h.service->uploadedAttachments().isEmpty());
    QCOMPARE(h.service->utterances().size(), 0);
}

void TestConversationManagerRequests::unsupportedRequestFailsAfterContext() {
    Harness h;
    h.start();
    AbstractRequestMessage other;
    // Sets the payload directly to a kind of request that the manager has no service call for.
    other.payload = OrivexOtherRequest{u"typing"_s};
    try {
        awaitTask(h.manager->sendRequest(other, std::nullopt));
        QFAIL("an unsupported request must fail");
    } catch (const StreamingErrorException& error) {
        QCOMPARE(error.error(), StreamingError::unsupportedRequestType);
    }
    // The kind of request is judged only after the context has gone out, so a refused request
    // still leaves its context with the service.
    QCOMPARE(h.service->callCount(u"setAdditionalContext"_s), 1);
    QVERIFY(h.service->requests().isEmpty());
}

void TestConversationManagerRequests::contextFailureStopsTheRequest() {
    Harness h;
    h.start();
    h.service->failCall(u"setAdditionalContext"_s,
                        OrivexError(OrivexError::Kind::RequestFailed, u"context"_s));
    // The service's error reaches the caller with its own type, and sendMessage is not tried once
    // the context has failed.
    QVERIFY_THROWS_EXCEPTION(OrivexError, h.sendText(u"hi"_s));
    QCOMPARE(h.service->callCount(u"sendMessage"_s), 0);
}

void TestConversationManagerRequests::successfulRequestPublishesSessionId() {
    // The published id lives outside the manager, so a known value is planted first. That way an
    // id left alone can be told from one that was overwritten.
    publishBotsSessionId(u"earlier-session"_s);
    Harness h;
    h.start();
    // Arms a single failure: the second sendText below goes through without anything being reset.
    h.service->failCall(u"sendMessage"_s, OrivexError(OrivexError::Kind::RequestFailed));
    QVERIFY_THROWS_EXCEPTION(OrivexError, h.sendText(u"fails"_s));
    QCOMPARE(currentBotsSessionId(), std::optional<QString>(u"earlier-session"_s));

    h.sendText(u"works"_s);
    QCOMPARE(currentBotsSessionId(), h.manager->sessionId());

    awaitTask(h.manager->closeSession());
    // Lets the service take a request outside a session, so that this text can succeed. Afterwards
    // no id is published, rather than the one of the closed session.
    h.service->setRequiresSession(false);
    h.sendText(u"without session"_s);
    QCOMPARE(currentBotsSessionId(), std::optional<QString>());
}

// ---- feedback

void TestConversationManagerRequests::feedbackWithoutProperties() {
    Harness h;
    h.start();
    const bool accepted = awaitTask(
        h.manager->sendFeedback(OrivexFeedbackProperties{u"fb-1"_s, std::nullopt, FeedbackValue::good}));
    QVERIFY(accepted);
    QCOMPARE(h.service->feedback().size(), 1);
    const OrivexFeedback sent = h.service->feedback().first();
    QCOMPARE(sent.feedbackId, u"fb-1"_s);
    QCOMPARE(sent.feedback, FeedbackValue::good);
    // Missing properties are sent as an empty text and empty details, so the service gets a
    // complete feedback value either way.
    QCOMPARE(sent.text, QString());
    QVERIFY(sent.details.isEmpty());
}

void TestConversationManagerRequests::feedbackWithTagsAndText() {
    Harness h;
    h.start();
    FeedbackProperties properties{u"Not what I asked"_s,
                                  {OrivexFeedbackTag::Biased, OrivexFeedbackTag::Other}};
    QVERIFY(awaitTask(
        h.manager->sendFeedback(OrivexFeedbackProperties{u"fb-2"_s, properties, FeedbackValue::bad})));
    const OrivexFeedback sent = h.service->feedback().first();
    QCOMPARE(sent.feedback, FeedbackValue::bad);
    QCOMPARE(sent.text, u"Not what I asked"_s);
    QCOMPARE(sent.details.keys(), QStringList{u"tags"_s});
    // The tags travel as a string list under the one key "tags", in their wording and not their
    // enum names: Biased becomes "biased, toxic, or harmful". They are sorted so that the check
    // does not hang on the order of sending.
    QStringList tags = sent.details.value(u"tags"_s).value().toStringList();
    tags.sort();
    QCOMPARE(tags, (QStringList{u"biased, toxic, or harmful"_s, u"other"_s}));
}

void TestConversationManagerRequests::feedbackFailureAnswersFalse() {
    Harness h;
    h.start();
    // Unlike a failed request, failed feedback does not throw: the error is logged and the task
    // yields false.
    h.service->failCall(u"sendFeedback"_s, OrivexError(OrivexError::Kind::RequestFailed, u"rejected"_s));
    QVERIFY(!awaitTask(
        h.manager->sendFeedback(OrivexFeedbackProperties{u"fb"_s, std::nullopt, FeedbackValue::good})));
    QVERIFY(h.logger->contains(u"Error submitting feedback: "_s, Kestrin::LogLevel::error));
}

// ---- recommended utterances

void TestConversationManagerRequests::recommendedUtterances_data() {
    QTest::addColumn<bool>("serviceAgent");
    QTest::addColumn<QString>("messageType");
    QTest::addColumn<InternalFlags>("internalFlags");
    QTest::addColumn<std::optional<bool>>("stopRecPrompts");
    QTest::addColumn<bool>("apiFails");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<QList<bool>>("loading");
    // The lists signalled, in order. Lists{} means that no signal came at all, while
    // Lists{QStringList{}} means one signal with an empty list, which clears what was shown.
    QTest::addColumn<QList<QStringList>>("delivered");

    const QStringList fetched{u"Show my open cases"_s, u"Summarise this account"_s};
    using Lists = QList<QStringList>;
    using Flags = QList<bool>;
    // In this mode the manager only reports that nothing is loading. It neither asks the API nor
    // delivers a list, even for an Inform message that would fetch otherwise.
    QTest::newRow("service agent") << true << u"Inform"_s << InternalFlags{} << std::optional<bool>() << false
                                   << false << Flags{false} << Lists{};
    QTest::newRow("inquire") << false << u"Inquire"_s << InternalFlags{} << std::optional<bool>() << false
                             << false << Flags{false} << Lists{QStringList{}};
    QTest::newRow("inform") << false << u"Inform"_s << InternalFlags{} << std::optional<bool>() << false
                            << true << Flags{true, false} << Lists{fetched};
    // The type matches without regard to case and with or without the "Message" ending. A
    // stopRecPrompts of false behaves like one that was never set.
    QTest::newRow("informmessage, any case")
        << false << u"INFORMMessage"_s << InternalFlags{} << std::optional<bool>(false) << false << true
        << Flags{true, false} << Lists{fetched};
    QTest::newRow("agent stops prompts")
        << false << u"Inform"_s << InternalFlags{} << std::optional<bool>(true) << false << false
        << Flags{false} << Lists{QStringList{}};
    // Only an explicit false switches the fetch off; the rows with no internal flags show that a
    // missing flag leaves it on.
    QTest::newRow("switched off") << false << u"Inform"_s
                                  << InternalFlags{{u"recommendedUtterancesAPI"_s, false}}
                                  << std::optional<bool>() << false << false << Flags{false}
                                  << Lists{QStringList{}};
    // A failed fetch still takes the loading state back down and delivers an empty list, and the
    // error does not reach the caller.
    QTest::newRow("fetch fails") << false << u"Inform"_s << InternalFlags{} << std::optional<bool>() << true
                                 << true << Flags{true, false} << Lists{QStringList{}};
}

void TestConversationManagerRequests::recommendedUtterances() {
    QFETCH(bool, serviceAgent);
    QFETCH(QString, messageType);
    QFETCH(InternalFlags, internalFlags);
    QFETCH(std::optional<bool>, stopRecPrompts);
    QFETCH(bool, apiFails);
    QFETCH(bool, fetches);
    QFETCH(QList<bool>, loading);
    QFETCH(QList<QStringList>, delivered);

    auto api = std::make_shared<ScriptedUtterancesAPI>();
    api->fail = apiFails;
    // The captures by reference are sound because the Harness calls this inside its constructor,
    // before it creates the manager.
    Harness h([&](ConversationManager::Configuration& c) {
        c.utterancesAPI = api;
        c.featureFlags = flags(internalFlags);
        c.conversationMode = serviceAgent ? OrivexAPIMode::CorvaLinkAPI : OrivexAPIMode::AgentAPI;
    });
    h.start();
    // Tests for presence, not for the value: a row holding false enters here too, and only a row
    // without a value keeps the manager's own agent info.
    if (stopRecPrompts)
        h.manager->selectedAgentInfo =
            AgentInfo(std::nullopt, u"agent-1"_s, std::nullopt, u"Agent"_s, true, stopRecPrompts);
    awaitTask(h.manager->updateRecommendedUtterances(messageType));

    QCOMPARE(h.loading, loading);
    QCOMPARE(h.utterances, delivered);
    QCOMPARE(api->asked.size(), fetches ? 1 : 0);
    if (fetches)
        QCOMPARE(api->asked.first(),
                 (std::pair<QString, std::optional<QString>>(u"agent-1"_s, h.manager->sessionId())));
    // value(0) gives an empty list when nothing was delivered, so the row without a signal also
    // checks that the store stayed empty.
    QCOMPARE(h.manager->utterancesStore().utterances(), delivered.value(0));
}

void TestConversationManagerRequests::informEventRefreshesUtterances() {
    auto api = std::make_shared<ScriptedUtterancesAPI>();
    Harness h([&](ConversationManager::Configuration& c) { c.utterancesAPI = api; });
    h.start();
    h.service->queueAnswer(InProcessOrivexService::textAnswer(u"An answer"_s));
    h.sendText(u"hi"_s);
    QVERIFY(h.settle());
    // settle() watches the event queues, not the fetch that an event sets off, so the ask is
    // waited for separately.
    QVERIFY(spinUntil([&] { return !api->asked.isEmpty(); }));
    QCOMPARE(h.utterances.last(), api->answer);
    // Only the inform fetched; the end of the turn refreshes nothing.
    QCOMPARE(api->asked.size(), 1);
}

// ---- transcript, remote configuration, push, history

void TestConversationManagerRequests::transcriptNeedsASession() {
    Harness h;
    try {
        awaitTask(h.manager->downloadTranscript());
        QFAIL("no session, no transcript");
    } catch (const OrivexSDKError& error) {
        QCOMPARE(error, OrivexSDKError::noActiveSession());
    }
    // The session is checked before the service is asked, so the refusal costs no call.
    QCOMPARE(h.service->callCount(u"getConversationTranscript"_s), 0);
    QVERIFY(h.logger->contains(u"No active session for transcript generation"_s, Kestrin::LogLevel::warning));
}

// The size defaults to the byte count, a given size is kept; the data URL
// carries the MIME type and the unbroken Base64 text.
void TestConversationManagerRequests::transcriptResponseValue() {
    // A size that is given wins even where it disagrees with the data: 10 bytes here, reported as
    // 1234.
    const TranscriptResponse sized(QByteArray(10, 'x'), u"t.pdf"_s, u"application/pdf"_s, 1234);
    QCOMPARE(sized.fileSize, std::optional<qint64>(1234));
    QCOMPARE(TranscriptResponse(QByteArray(10, 'x'), u"t.pdf"_s, u"application/pdf"_s).fileSize,
             std::optional<qint64>(10));
    // Empty data has a known size of zero, not a missing one.
    QCOMPARE(TranscriptResponse(QByteArray(), u"t.pdf"_s, u"application/pdf"_s).fileSize,
             std::optional<qint64>(0));
    const QString three = TranscriptResponse("abc", u"t.txt"_s, u"text/plain"_s).url().toString();
    // The three bytes of "abc" make exactly four Base64 characters, so no padding follows.
    QCOMPARE(three, u"data:text/plain;base64,YWJj"_s);
    QCOMPARE(TranscriptResponse(QByteArray(), u"t.pdf"_s, u"application/pdf"_s).url().toString(),
             u"data:application/pdf;base64,"_s);
}

void TestConversationManagerRequests::transcriptOfSession() {
    Harness h;
    h.start();
    awaitTask(h.manager->endSession()); // an ended session keeps its id
    const TranscriptResponse transcript = awaitTask(h.manager->downloadTranscript());
    QCOMPARE(transcript.data, InProcessOrivexService::minimalTranscriptPdf());
    QCOMPARE(transcript.mimeType, u"application/pdf"_s);
    QCOMPARE(transcript.fileSize, std::optional<qint64>(transcript.data.size()));
    // The session id is escaped because it goes into the pattern as literal text. The time part
    // must have digits on both sides of the point, as transcriptFileName writes it.
    const QRegularExpression name(u"^conversation_transcript_"_s +
                                  QRegularExpression::escape(*h.manager->sessionId()) +
                                  u"_\\d+\\.\\d+\\.pdf$"_s);
    QVERIFY2(name.match(transcript.filename).hasMatch(), qPrintable(transcript.filename));
    QVERIFY(h.logger->contains(
        u"Successfully generated transcript data, size: %1 bytes"_s.arg(transcript.data.size()),
        Kestrin::LogLevel::info));
}

void TestConversationManagerRequests::transcriptFailuresBecomeSDKErrors() {
    Harness h;
    h.start();
    h.service->failCall(u"getConversationTranscript"_s,
                        OrivexError(OrivexError::Kind::RequestFailed, u"gone"_s));
    try {
        awaitTask(h.manager->downloadTranscript());
        QFAIL("the failure must surface");
    } catch (const OrivexSDKError& error) {
        // An error of another type is wrapped: the case says that the transcript failed, and the
        // text keeps the localized description of the cause.
        QCOMPARE(error.errorCase(), OrivexSDKError::Case::transcriptGenerationFailed);
        QCOMPARE(error.text(),
                 OrivexError(OrivexError::Kind::RequestFailed, u"gone"_s).localizedDescription());
    }
    QVERIFY(h.logger->contains(u"Failed to generate transcript: "_s, Kestrin::LogLevel::error));

    auto service = std::make_shared<SDKErrorTranscriptService>(u"agent-1"_s);
    Harness own([&](ConversationManager::Configuration& c) { c.orivexService = service; });
    // The Harness made its own service before the configuration replaced it for the manager. Its
    // helpers look at this field, so it has to point at the service actually in use.
    own.service = service;
    own.start();
    try {
        awaitTask(own.manager->downloadTranscript());
        QFAIL("the failure must surface");
    } catch (const OrivexSDKError& error) {
        // An error that already is an OrivexSDKError passes through unchanged instead of being
        // wrapped as transcriptGenerationFailed.
        QCOMPARE(error, OrivexSDKError::featureDisabled());
    }
}

void TestConversationManagerRequests::transcriptFileName_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    // A whole number of seconds keeps its ".0", so the name has a fraction part in each case.
    QTest::newRow("whole second") << 1765700000.0 << u"conversation_transcript_S1_1765700000.0.pdf"_s;
    QTest::newRow("fraction") << 1765700000.25 << u"conversation_transcript_S1_1765700000.25.pdf"_s;
    // This value has no exact binary form; the name must show the short decimal .123 without a
    // tail of rounding digits.
    QTest::newRow("milliseconds") << 1765700000.123 << u"conversation_transcript_S1_1765700000.123.pdf"_s;
}

void TestConversationManagerRequests::transcriptFileName() {
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(ConversationManager::transcriptFileName(u"S1"_s, seconds), expected);
}

void TestConversationManagerRequests::transcriptFileNameNeutralisesPathsInSessionId_data() {
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<QString>("expected");
    // Each slash becomes an underscore and the dots stay: "../../etc/x" turns into ".._.._etc_x".
    // The dots are then just part of one longer file name and no longer lead to another directory.
    QTest::newRow("parent directory") << u"../../etc/x"_s << u"conversation_transcript_.._.._etc_x_1.0.pdf"_s;
    QTest::newRow("backslash") << u"a\\b"_s << u"conversation_transcript_a_b_1.0.pdf"_s;
    // Newline and tab are replaced one for one, like the separators, so the length of the id does
    // not change.
    QTest::newRow("control characters") << u"a\nb\tc"_s << u"conversation_transcript_a_b_c_1.0.pdf"_s;
    QTest::newRow("drive letter") << u"C:x"_s << u"conversation_transcript_C_x_1.0.pdf"_s;
    QTest::newRow("ordinary id") << u"5f0c-11"_s << u"conversation_transcript_5f0c-11_1.0.pdf"_s;
}

void TestConversationManagerRequests::transcriptFileNameNeutralisesPathsInSessionId() {
    QFETCH(QString, sessionId);
    QFETCH(QString, expected);
    const QString name = ConversationManager::transcriptFileName(sessionId, 1.0);
    QCOMPARE(name, expected);
    QVERIFY(!name.contains(u'/'));
}

void TestConversationManagerRequests::transcriptPermission_data() {
    QTest::addColumn<std::optional<OlvoRemoteConfiguration>>("configuration");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("allowed");
    OlvoRemoteConfiguration allow;
    allow.transcriptConfiguration.allowTranscriptDownload = true;
    QTest::newRow("none") << std::optional<OlvoRemoteConfiguration>() << false << false;
    QTest::newRow("allowed") << std::optional<OlvoRemoteConfiguration>(allow) << false << true;
    // A default configuration does not allow the download; permission has to be granted
    // explicitly.
    QTest::newRow("not allowed") << std::optional<OlvoRemoteConfiguration>(OlvoRemoteConfiguration{}) << false
                                 << false;
    // The configuration would allow the download, so the false can only come from the failed call.
    QTest::newRow("service fails") << std::optional<OlvoRemoteConfiguration>(allow) << true << false;
}

void TestConversationManagerRequests::transcriptPermission() {
    QFETCH(std::optional<OlvoRemoteConfiguration>, configuration);
    QFETCH(bool, fails);
    QFETCH(bool, allowed);
    Harness h;
    h.service->setRemoteConfiguration(configuration);
    if (fails)
        h.service->failCall(u"getRemoteConfiguration"_s, OrivexError(OrivexError::Kind::RequestFailed));
    // No session is started here: the permission can be asked for without one. A failing service
    // yields false instead of an exception.
    QCOMPARE(awaitTask(h.manager->isTranscriptDownloadAllowed()), allowed);
}

void TestConversationManagerRequests::pushRegistration() {
    Harness h;
    h.start();
    awaitTask(h.manager->registerForPushNotifications(u"device-token-1"_s));
    QCOMPARE(h.service->pushTokens(), QStringList{u"device-token-1"_s});
    QVERIFY(h.logger->contains(u"Successfully registered for push notifications"_s, Kestrin::LogLevel::info));
    // Goes through the lines of every level logged so far, session start included, not just the
    // success message.
    for (const auto& line : h.logger->lines())
        QVERIFY2(!line.message.contains(u"device-token-1"_s), "the token is never logged");

    awaitTask(h.manager->deregisterPushNotifications());
    QCOMPARE(h.service->pushDeregistrations(), 1);

    // Emptied so that the count at the end covers the failed registration alone.
    h.logger->clear();
    h.service->failCall(u"registerForPushNotifications"_s,
                        OrivexError(OrivexError::Kind::RequestFailed, u"apns"_s));
    try {
        awaitTask(h.manager->registerForPushNotifications(u"t"_s));
        QFAIL("the service's error surfaces");
    } catch (const OrivexError& error) {
        QCOMPARE(error.message(), u"apns"_s);
    }
    QCOMPARE(h.logger->lines().size(), 1);
}

void TestConversationManagerRequests::historyIsDeliveredAsFinishedMessages() {
    Harness h;
    // The mapper sees the message's id as the origin event id, so this fails just the middle one
    // of the three.
    h.mapper->failWhen = [](const OrivexResponse& r) { return r.originEventId == u"bad"_s; };
    InformMessage first;
    first.id = u"h1"_s;
    first.message = u"Welcome back"_s;
    InformMessage bad = first;
    bad.id = u"bad"_s;
    InformMessage last = first;
    last.id = u"h3"_s;
    last.message = u"Where were we?"_s;
    awaitTask(h.manager->processSessionResponseMessages({first, bad, last}));

    // The message that cannot be mapped is skipped, and its neighbours are still delivered. Only
    // the first counts as the welcome message, and only the last ends the turn.
    QCOMPARE(h.received.size(), 2);
    QCOMPARE(h.received.at(0).message->responseId, u"h1"_s);
    QVERIFY(h.received.at(0).message->isWelcomeMessage);
    QCOMPARE(h.received.at(0).message->state, OrivexMessageState::finished());
    QCOMPARE(h.received.at(0).turnEnds, false);
    QCOMPARE(h.received.at(1).message->responseId, u"h3"_s);
    QVERIFY(!h.received.at(1).message->isWelcomeMessage);
    QCOMPARE(h.received.at(1).turnEnds, true);
    QVERIFY(h.logger->contains(u"Error processing message 2/3: "_s, Kestrin::LogLevel::error));
    // The count is of the messages gone through, 3, and not of the 2 delivered.
    QVERIFY(h.logger->contains(u"Successfully processed 3 messages from session response"_s,
                               Kestrin::LogLevel::info));
}

void TestConversationManagerRequests::emptyHistoryDeliversNothing() {
    Harness h;
    awaitTask(h.manager->processSessionResponseMessages({}));
    QVERIFY(h.received.isEmpty());
    QVERIFY(h.logger->contains(u"No messages to process"_s, Kestrin::LogLevel::info));
    QVERIFY(!h.logger->contains(u"Successfully processed"_s));
}

// ---- debug recording

void TestConversationManagerRequests::recordingWritesOwnerOnlyFile() {
    // Declared before the store and the harness, so it is destroyed last and the directory
    // outlives whatever writes into it.
    QTemporaryDir dir;
    auto store = std::make_shared<EventStore>(dir.path());
    Harness h([&](ConversationManager::Configuration& c) { c.eventStore = store; });
    h.start();
    // The manager already exists at this point: the switch takes effect for the events that
    // follow, without a restart.
    OrivexDebugSettingsModel::current().setEnableResponseSerialization(true);

    const OrivexEvent first = streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}, 0);
    const OrivexEvent second = streamEvent(TextChunkMessage{u"m"_s, u"Hi"_s, 1}, 1);
    h.service->emitEvent(first);
    h.service->emitEvent(second);
    QVERIFY(h.settle());

    const QString path = dir.filePath(EventStore::fileName());
    QCOMPARE(store->eventsFile(), std::optional<QString>(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(decodeEvents(bytes), (QList<OrivexEvent>{first, second}));
    // Compares the bytes as well as the decoded events, so the file is exactly one indented
    // encoding of the whole list.
    QCOMPARE(bytes, encodeEvents({first, second}, QJsonDocument::Indented));
    QVERIFY(bytes.contains("\n    {")); // pretty-printed
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Masks out the owner's bits; nothing may remain for group or others, since the recording
    // holds the text of conversations.
    QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
    QVERIFY(file.permissions() & QFileDevice::ReadOwner);

    h.service->emitEvent(streamEvent(TextChunkMessage{u"m"_s, u" there"_s, 2}, 2));
    QVERIFY(h.settle());
    QCOMPARE(store->events().size(), 3);
    // Opened again by name, so that the read sees the file as it is after the third event, even if
    // recording put a new file in its place. Decoding to 3 events shows that it is still one whole
    // document, not pieces added at the end.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(decodeEvents(file.readAll()).size(), 3);
}

void TestConversationManagerRequests::requestClearsTheRecording() {
    QTemporaryDir dir;
    auto store = std::make_shared<EventStore>(dir.path());
    Harness h([&](ConversationManager::Configuration& c) { c.eventStore = store; });
    h.start();
    OrivexDebugSettingsModel::current().setEnableResponseSerialization(true);
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    QVERIFY(h.settle());
    // Makes sure there is a file to remove; otherwise the check after the request would pass
    // without proving anything.
    QVERIFY(QFile::exists(dir.filePath(EventStore::fileName())));

    h.service->queueAnswer(InProcessOrivexService::messagesAnswer({}));
    h.sendText(u"next"_s);
    // Checked without settle(): the old recording is already gone when the request returns.
    QVERIFY(store->events().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(EventStore::fileName())));
    // Clearing again without a file is no error.
    store->clear();
}

void TestConversationManagerRequests::recordingOffWritesNothing() {
    QTemporaryDir dir;
    auto store = std::make_shared<EventStore>(dir.path());
    Harness h([&](ConversationManager::Configuration& c) { c.eventStore = store; });
    h.start();
    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}));
    QVERIFY(h.settle());
    QVERIFY(store->events().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(EventStore::fileName())));
    // Recording is separate from handling: with the switch at its default the event still reaches
    // the callbacks.
    QCOMPARE(h.received.size(), 1);
}

void TestConversationManagerRequests::failedRecordingStillHandlesEvent_data() {
    QTest::addColumn<bool>("plantLink");
    // Picks between the two obstacles: a directory of the same name when false, a link to another
    // file when true.
    QTest::newRow("unwritable path") << false;
    QTest::newRow("link planted under the name") << true;
}

void TestConversationManagerRequests::failedRecordingStillHandlesEvent() {
    QFETCH(bool, plantLink);
    QTemporaryDir dir;
    const QString path = dir.filePath(EventStore::fileName());
    const QString target = dir.filePath(u"elsewhere.txt"_s);
    if (plantLink) {
        QFile elsewhere(target);
        QVERIFY(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write("untouched");
        elsewhere.close();
        QVERIFY(QFile::link(target, path));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(EventStore::fileName())); // a directory where the file should go
    }
    auto store = std::make_shared<EventStore>(dir.path());
    Harness h([&](ConversationManager::Configuration& c) { c.eventStore = store; });
    h.start();
    OrivexDebugSettingsModel::current().setEnableResponseSerialization(true);

    h.service->emitEvent(streamEvent(ProgressIndicatorMessage{u"p"_s, u"Working"_s}, 0, u"o1"_s));
    QVERIFY(h.settle());
    QVERIFY(h.logger->contains(u"Failed to record streaming event: "_s, Kestrin::LogLevel::error));
    QCOMPARE(h.received.size(), 1);
    QCOMPARE(h.received.first().message->responseId, u"o1"_s);
    // The event is kept in memory although writing the file failed, and the callback above still
    // got its message.
    QCOMPARE(store->events().size(), 1);
    if (plantLink) {
        QFile elsewhere(target);
        QVERIFY(elsewhere.open(QIODevice::ReadOnly));
        // Recording must not write through the link, so the file it points to keeps its old
        // content.
        QCOMPARE(elsewhere.readAll(), QByteArray("untouched"));
    }
}

void TestConversationManagerRequests::defaultRecordingLivesInAppData() {
    const EventStore store;
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(store.eventsFile(),
             std::optional<QString>(QDir(directory).absoluteFilePath(u"OrivexEvents.json"_s)));

    // Braces, because with parentheses this line would declare a function. Without a directory the
    // store has no file and keeps its events in memory only.
    EventStore memoryOnly{QString()};
    memoryOnly.record(streamEvent(EndOfTurnMessage{u"e"_s, {}}));
    QVERIFY(!memoryOnly.eventsFile().has_value());
    QCOMPARE(memoryOnly.events().size(), 1);
}

// Provides a QCoreApplication, which the spinning of the event loop needs, and no display. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestConversationManagerRequests)
#include "tst_conversationmanager_requests.moc"
