// Response cards, the options model (reset report, transcript retries and
// cancellation) and the welcome-utterance fetch bound.

#include "ContainerTestKit.h"
#include "container/OrivexResponseCardManager.h"
#include "support/HttpTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ContainerTestKit;

// Drives the container view model and the objects reached through it against scripted services,
// then checks what they publish. The usual path is to build a harness, start a conversation, wait
// until it is Active and only then create the view model; CardHarness packs those steps for the
// card tests. Answers and failures are queued on the service before the call that uses them up, so
// the order of the set-up lines matters. Results arrive through the event loop, so tests await
// them with the QTRY macros and show that something does not happen by waiting out a fixed time.
class TestContainerCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardsBindToTheirOwnAnswers();
    void cardFindsAnAnswerThatIsAlreadyThere();
    void cardTimesOutWithTheStreamingTimeoutText();
    void optionsModelIsOneForTheChatsLifetime();
    void confirmResetReportsBothEvents();
    void transcriptDownloads();
    void transcriptRetriesThenFails();
    void transcriptNotRetriedForOtherFailures();
    void cancelledDownloadPublishesNothing();
    void optionsFollowTheConversationKindAndFlags_data();
    void optionsFollowTheConversationKindAndFlags();
    void welcomeFetchesRunOneAtATime();
    void staleWelcomeResultNeverWins();
};

namespace {

// Members are destroyed in reverse order: the manager first, then the conversation handle, and the
// client harness that both depend on last. Keep the harness as the first member.
struct CardHarness {
    ClientHarness h;
    OrivexConversationPtr conversation;
    std::unique_ptr<OrivexResponseCardManager> manager = std::make_unique<OrivexResponseCardManager>();

    explicit CardHarness(const QStringList& earlierAnswers = {}) {
        conversation = h.start();
        waitForState(conversation, OrivexConversationState::Active);
        // Each answer is queued before its question is sent, and the loop waits for idle before
        // the next pair, so answers cannot be matched to the wrong question. These turns finish
        // before the manager gets its view model, which is why one earlier answer gives an
        // answerBase of 1.
        for (const QString& answer : earlierAnswers) {
            h.service()->queueAnswer(InProcessOrivexService::textAnswer(answer));
            conversation->sendText(u"earlier"_s);
            waitUntilIdle(conversation, h.service());
        }
        ViewModelOptions options;
        options.showTopBar = false;
        manager->setViewModel(makeViewModel(h, conversation, options, manager.get()));
        // Tests may send as soon as the harness exists, so the constructor does not finish
        // normally until the view model is listening. Sending earlier would race with its set-up.
        QTRY_VERIFY(listening(*manager->viewModel()));
    }

    // The answer has to be in the queue before the query goes out. The task yields the card, not
    // the finished answer, so callers still wait for isLoading to turn false before they read the
    // text.
    OrivexResponseCard* ask(const QString& query, const QString& answer) {
        h.service()->queueAnswer(InProcessOrivexService::textAnswer(answer));
        return awaitTask(manager->sendQueryAndCreateCard(query, CardDisplayMode::Collapsible));
    }
};

} // namespace

// Follows the counting across a clean-up. One old answer gives base 1, and the two cards then take
// indexes 0 and 1 and bring the total to three answers. Cleaning up drops the cards and moves the
// base to 3, so the next card has index 0 again and must show the third answer, not an earlier
// one.
void TestContainerCards::cardsBindToTheirOwnAnswers() {
    CardHarness c({u"Old answer"_s});
    QCOMPARE(c.manager->answerBase(), 1);
    OrivexResponseCard* first = c.ask(u"q1"_s, u"First answer"_s);
    QVERIFY(first);
    QCOMPARE(first->cardIndex(), 0);
    QTRY_VERIFY(!first->isLoading());
    QTRY_COMPARE(first->responseText(), u"First answer"_s);
    OrivexResponseCard* second = c.ask(u"q2"_s, u"Second answer"_s);
    QTRY_VERIFY(!second->isLoading());
    QTRY_COMPARE(second->responseText(), u"Second answer"_s);
    // Cards made by ask() are Collapsible and start folded, even when their answer has arrived.
    // The Fixed card in the next test starts expanded.
    QVERIFY(!second->isExpanded());

    // After a clean-up, counting starts at the answers now present.
    QVERIFY(waitUntilIdle(c.conversation, c.h.service()));
    // The wait for idle comes first because the new base is taken from the answers present at this
    // moment; a turn still running would make the expected 3 uncertain.
    c.manager->cleanup();
    QCOMPARE(c.manager->count(), 0);
    QCOMPARE(c.manager->answerBase(), 3);
    OrivexResponseCard* third = c.ask(u"q3"_s, u"Third answer"_s);
    QCOMPARE(third->cardIndex(), 0);
    QTRY_VERIFY(!third->isLoading());
    QTRY_COMPARE(third->responseText(), u"Third answer"_s);
    QVERIFY(!third->hasError());
    // A card the host kept still works.
    QCOMPARE(first->responseText(), u"First answer"_s);
}

void TestContainerCards::cardFindsAnAnswerThatIsAlreadyThere() {
    CardHarness c;
    c.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Quick"_s));
    c.conversation->sendText(u"q"_s);
    QVERIFY(waitUntilIdle(c.conversation, c.h.service()));
    // Two rows are the question and its answer. An idle conversation does not yet prove that the
    // view model has caught up, and without this wait the card might be built before the answer is
    // visible.
    QTRY_COMPARE(rowTexts(*c.manager->viewModel()).size(), 2);
    // Built directly, without the manager. The checks below do not wait, so the card has to pick
    // up the existing answer while it is being constructed; the long timeout keeps the error path
    // out of the way.
    OrivexResponseCard card(0, 0, c.manager->viewModel(), CardDisplayMode::Fixed, 10000);
    QVERIFY(!card.isLoading());
    QVERIFY(card.isExpanded());
    QCOMPARE(card.responseText(), u"Quick"_s);
}

void TestContainerCards::cardTimesOutWithTheStreamingTimeoutText() {
    CardHarness c;
    // Nothing has been asked in this conversation, so the answer this card waits for never comes
    // and the short interval of 40 runs out. The error also has to end the loading state, or a
    // host would show both at once.
    OrivexResponseCard card(0, 5, c.manager->viewModel(), CardDisplayMode::Collapsible, 40);
    QCOMPARE(card.timeoutInterval(), 40);
    QVERIFY(card.isLoading());
    QTRY_VERIFY(card.hasError());
    QVERIFY(!card.isLoading());
    QCOMPARE(card.errorMessage(), OriVexLocalization::localized(u"QX_ERROR_STREAMING_TIMEOUT"_s));
}

// Checks identity and state separately: the pointer comparison fails if the getter builds a new
// model, and the sheet check fails if the same model is reset when it is read.
void TestContainerCards::optionsModelIsOneForTheChatsLifetime() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    OrivexConversationOptionsViewModel* options = vm->optionsViewModel();
    QVERIFY(options);
    options->setShowTranscriptSheet(true);
    // Rebuilding views reads the same model with its open sheet.
    QCOMPARE(vm->optionsViewModel(), options);
    QVERIFY(vm->optionsViewModel()->showTranscriptSheet());
}

void TestContainerCards::confirmResetReportsBothEvents() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    vm->optionsViewModel()->confirmReset();
    // The confirmation is logged before confirmReset returns, so it is compared at once. The
    // ResetChat event belongs to the asynchronous reset and has to be awaited.
    QCOMPARE(h.instrumentation->named(u"reset_confirm"_s).size(), 1);
    QTRY_COMPARE(h.instrumentation->named(u"ResetChat"_s).size(), 1);
    const auto event = h.instrumentation->named(u"ResetChat"_s).first();
    QCOMPARE(event.kind, OrivexInstrumentationEvent::Kind::resetChat);
    // Equal times pass, since a quick reset may begin and end on the same clock reading.
    QVERIFY(*event.eventInfo.endTime >= *event.eventInfo.startTime);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
}

void TestContainerCards::transcriptDownloads() {
    ClientHarness h;
    // The session id is needed: a conversation started without one fails its transcript download,
    // as transcriptNotRetriedForOtherFailures shows.
    auto conversation = h.start(u"orivex-agent"_s, u"session-1"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    auto* options = vm->optionsViewModel();
    options->downloadTranscript();
    // Either state is accepted because the download may finish between two polls; waiting for the
    // downloading state alone could miss it. The sheet has to be open by then, whether or not the
    // data has arrived.
    QTRY_VERIFY(options->isDownloadingTranscript() || options->hasTranscript());
    QVERIFY(options->showTranscriptSheet());
    QTRY_VERIFY(options->hasTranscript());
    QVERIFY(!options->hasTranscriptError());
    QVERIFY(options->transcriptDataUrl().startsWith(u"data:application/pdf;base64,"_s));
    // The viewer gets the document as an attachment.
    KestrinAttachmentViewModel* attachment = options->transcriptAttachmentViewModel();
    QVERIFY(attachment);
    QCOMPARE(attachment->url(), QUrl(options->transcriptDataUrl()));
    QCOMPARE(attachment->mimeType(), u"application/pdf"_s);
    // The attachment's file name is optional, so the expected value is wrapped to give both sides
    // of the comparison the same type.
    QCOMPARE(attachment->fileName(), std::optional<QString>(options->transcriptFileName()));
    QCOMPARE(attachment->dataBytes(), options->transcript()->data);
    QCOMPARE(attachment->attachmentKind(), AttachmentKinds::AttachmentKind::Pdf);
    QTemporaryDir folder;
    const QString saved = options->saveTranscript(folder.path());
    QVERIFY(!saved.isEmpty());
    // Both sides are turned into absolute paths, so the check depends on the folder and not on how
    // its path is written.
    QVERIFY(QFileInfo(saved).absolutePath() == QDir(folder.path()).absolutePath());
}

// The transcript download and the end of the conversation are offered in
// service-agent conversations only, each unless its flag switches it off;
// the download also needs the service's permission.
void TestContainerCards::optionsFollowTheConversationKindAndFlags_data() {
    QTest::addColumn<bool>("serviceAgent");
    QTest::addColumn<bool>("serviceAllows");
    QTest::addColumn<QStringList>("flagsOff");
    QTest::addColumn<bool>("transcript");
    QTest::addColumn<bool>("endChat");
    // The "service agent" row is the base case with both options on. Each other row differs from
    // it in exactly one input, so a failing row points at the input that was handled wrongly.
    QTest::newRow("employee agent") << false << true << QStringList{} << false << false;
    QTest::newRow("service agent") << true << true << QStringList{} << true << true;
    QTest::newRow("service refuses transcripts") << true << false << QStringList{} << false << true;
    QTest::newRow("transcript flag off")
        << true << true << QStringList{u"downloadTranscript"_s} << false << true;
    QTest::newRow("end flag off") << true << true << QStringList{u"endConversation"_s} << true << false;
}

void TestContainerCards::optionsFollowTheConversationKindAndFlags() {
    QFETCH(bool, serviceAgent);
    QFETCH(bool, serviceAllows);
    QFETCH(QStringList, flagsOff);
    QFETCH(bool, transcript);
    QFETCH(bool, endChat);
    ConfigurationValues values;
    // Only the listed flags are written, as false. A flag missing from the map has to count as on,
    // which the rows with an empty list check. The harness is built from these values, so they are
    // filled in first.
    for (const QString& flag : flagsOff)
        values.internalFlags.insert(flag, false);
    ClientHarness h(values);
    auto conversation = serviceAgent ? h.startService(u"Support"_s) : h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    OlvoRemoteConfiguration remote;
    remote.transcriptConfiguration.allowTranscriptDownload = serviceAllows;
    // Set before the view model is created and before the refresh below, so that the refresh finds
    // this permission and not a default one.
    h.service()->setRemoteConfiguration(remote);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    auto* options = vm->optionsViewModel();
    QSignalSpy asked(options, &OrivexConversationOptionsViewModel::optionsAvailabilityChanged);
    options->refreshTranscriptDownloadAllowed();
    // The permission is awaited for service agents only. In the employee row serviceAllows is true
    // as well, yet both options must stay off because of the conversation kind alone.
    if (serviceAgent)
        QTRY_COMPARE(options->transcriptDownloadAllowed(), serviceAllows);
    QCOMPARE(options->transcriptOptionAvailable(), transcript);
    QCOMPARE(options->endConversationAvailable(), endChat);
}

void TestContainerCards::transcriptRetriesThenFails() {
    ClientHarness h;
    auto conversation = h.start(u"orivex-agent"_s, u"session-1"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // Three queued failures match the three attempts of one download: attempts 1 and 2 fail and
    // are retried, attempt 3 fails and sets the error. That uses up the queue, so the single
    // failure queued later stands alone.
    h.service()->failCall(u"getConversationTranscript"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"HTTP 429 Too Many Requests"_s), 3);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    auto* options = vm->optionsViewModel();
    // Shortens the pause between attempts so that all of them fit into the time QTRY_VERIFY waits.
    options->setRetryDelay(10);
    options->downloadTranscript();
    QTRY_VERIFY(options->hasTranscriptError());
    QCOMPARE(options->attemptCount(), 3);
    QVERIFY(!options->isDownloadingTranscript());
    QVERIFY(options->showTranscriptSheet());
    // A later success after one server error.
    h.service()->failCall(u"getConversationTranscript"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"server error 503"_s), 1);
    options->downloadTranscript();
    QTRY_VERIFY(options->hasTranscript());
    // The count starts again with each download: one failure and one success give 2, not 5. The
    // error left by the earlier download has to be gone too.
    QCOMPARE(options->attemptCount(), 2);
    QVERIFY(!options->hasTranscriptError());
}

void TestContainerCards::transcriptNotRetriedForOtherFailures() {
    ClientHarness h;
    // Without a session id the conversation has no session to ask.
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    auto* options = vm->optionsViewModel();
    options->setRetryDelay(10);
    options->downloadTranscript();
    // The error is published only when no further attempt follows, so a count of 1 at this point
    // proves that the missing session was not retried.
    QTRY_VERIFY(options->hasTranscriptError());
    QCOMPARE(options->attemptCount(), 1);
    // "Error 500" with a capital letter is not a server-error text.
    QVERIFY(!OrivexConversationOptionsViewModel::isRetryable(
        std::make_exception_ptr(OrivexSDKError::transcriptGenerationFailed(u"Error 500"_s))));
    // The decision depends on the text carried by the error: "status 429" qualifies, while an
    // error about a missing session does not.
    QVERIFY(OrivexConversationOptionsViewModel::isRetryable(
        std::make_exception_ptr(OrivexSDKError::transcriptGenerationFailed(u"status 429"_s))));
    QVERIFY(!OrivexConversationOptionsViewModel::isRetryable(
        std::make_exception_ptr(OrivexSDKError::noActiveSession())));
}

void TestContainerCards::cancelledDownloadPublishesNothing() {
    ClientHarness h;
    auto conversation = h.start(u"orivex-agent"_s, u"session-1"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // Just one failure is queued, so a retry that slipped past the cancellation would succeed and
    // be noticed below.
    h.service()->failCall(u"getConversationTranscript"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"429"_s), 1);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    auto* options = vm->optionsViewModel();
    // Long enough to cancel before the retry, and short enough for the 400 wait below to cover the
    // moment at which it would have run.
    options->setRetryDelay(100);
    options->downloadTranscript();
    QTRY_COMPARE(options->attemptCount(), 1);
    QVERIFY(options->isDownloadingTranscript());
    // The spy is attached after the download has begun, so the cancellation is the only change it
    // should count. That signal is sent before cancelTranscriptDownload returns.
    QSignalSpy changes(options, &OrivexConversationOptionsViewModel::transcriptStateChanged);
    options->cancelTranscriptDownload();
    QCOMPARE(changes.size(), 1);
    QVERIFY(!options->isDownloadingTranscript());
    // The wait ends and the download would succeed now: nothing appears.
    QTest::qWait(0);
    // The wait ends early if a transcript or a second signal turns up; running the full time is
    // the success case. The attempt count staying at 1 then shows that the retry never started.
    QVERIFY(!QTest::qWaitFor([&] { return options->hasTranscript() || changes.size() > 1; }, 400));
    QCOMPARE(options->attemptCount(), 1);

    // Two downloads in one turn: only the second asks the conversation.
    const int before = h.service()->callCount(u"getConversationTranscript"_s);
    options->downloadTranscript();
    options->downloadTranscript();
    QTRY_VERIFY(options->hasTranscript());
    // Compared with the earlier count because the cancelled download has already made a call of
    // its own.
    QCOMPARE(h.service()->callCount(u"getConversationTranscript"_s), before + 1);
}

void TestContainerCards::welcomeFetchesRunOneAtATime() {
    ConfigurationValues values;
    values.internalFlags.insert(u"useWelcomeUtterances"_s, true);
    ClientHarness h(values);
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QTRY_VERIFY(listening(*vm));
    vm->requestWelcomeUtterances();
    vm->requestWelcomeUtterances();
    vm->requestWelcomeUtterances();
    // At most one, not exactly one, because the count is read before the event loop has run. It
    // then has to fall back to 0, which shows that requests held back do not leave a fetch open.
    QVERIFY(vm->welcomeFetchesInFlight() <= 1);
    QTRY_COMPARE(vm->welcomeFetchesInFlight(), 0);
}

void TestContainerCards::staleWelcomeResultNeverWins() {
    // The platform peer answers the first welcome request slowly and with
    // what was right then, the second at once with the newer answer.
    HttpTestServer server;
    int served = 0;
    server.on("GET", u"/services/data/v62.0/connect/recommended-actions"_s,
              [&served](const HttpTestServer::Request&) {
                  // Counting first means that the first request sees 1 and gets the slow reply,
                  // while every later one gets the fast reply.
                  ++served;
                  const QByteArray text = served == 1 ? "Old page" : "New page";
                  HttpTestServer::Reply reply;
                  reply.body =
                      "{\"isSuccess\":true,\"marvaneQuickActions\":[{\"userUtterance\":\"" + text + "\"}]}";
                  reply.delayMs = served == 1 ? 300 : 0;
                  return reply;
              });
    // The client is assembled by hand because its configuration has to carry the test server's
    // address. The conversation itself still runs on the in-process provider.
    auto provider = std::make_shared<InProcessServiceProvider>();
    OrivexClient::Options clientOptions;
    clientOptions.serviceProvider = provider;
    clientOptions.typeMapperFactory = echoMapperFactory();
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexConfiguration configuration(employee(), std::nullopt, nullptr, false, server.baseUrl().toString(),
                                      nullptr, nullptr, nullptr, flags(), std::nullopt, nullptr, nullptr,
                                      logger, nullptr, nullptr, nullptr, std::nullopt, false, std::nullopt);
    auto client = std::make_unique<OrivexClient>(credentials(), OrivexMode::fullConfig(configuration),
                                                 nullptr, nullptr, std::move(clientOptions));
    auto conversation = client->registeredConversation(*client->startOrivexConversation(u"orivex-agent"_s));
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    ConversationUIContainerViewModel::Creation creation;
    creation.conversation = conversation;
    creation.conversationService = client->conversationService();
    std::unique_ptr<ConversationUIContainerViewModel> vm(
        ConversationUIContainerViewModel::create(std::move(creation)));
    QTRY_VERIFY(listening(*vm));
    // Later counts are relative to this value, so requests made during start-up would not shift
    // them.
    const int before = served;

    vm->requestWelcomeUtterances();
    // Waits until the server has received the first request. Its reply is held back for 300, so
    // the next request is made while that fetch is still open.
    QTRY_COMPARE(served, before + 1);
    // A newer request while the first is on the wire waits for it.
    vm->requestWelcomeUtterances();
    QCOMPARE(vm->welcomeFetchesInFlight(), 1);
    // The list has to end with the second answer although the slow one comes in first. Two
    // requests in total show that the waiting request was sent once and not dropped.
    QTRY_COMPARE(vm->recommendedUtterances(), QStringList{u"New page"_s});
    QCOMPARE(served, before + 2);
    // Nothing older lands afterwards (a second fetch running beside the
    // first would be overwritten by the slow first answer here).
    QVERIFY(!QTest::qWaitFor([&] { return vm->recommendedUtterances() != QStringList{u"New page"_s}; }, 400));
    QCOMPARE(vm->welcomeFetchesInFlight(), 0);
    // Taken down from user to used: the view model works on the conversation, which came from the
    // client. The server is declared first and outlives all three.
    vm.reset();
    conversation.reset();
    client.reset();
}

// Runs the tests on a QCoreApplication, which supplies the event loop without a display. The moc
// include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestContainerCards)
#include "tst_containercards.moc"
