// The chat screen's input actions: which attachment an input event carries,
// what a submission sends, chip taps and the two resets.

#include "ContainerTestKit.h"
#include "container/ContainerInputActions.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;
using namespace OrivexService;

// Qt Test calls the private slots in the order declared, all on one object. The class has no
// fields, so a test can't lean on what an earlier one left behind: the tests that send build their
// own chat and input actions. Sending is asynchronous, which is why checks on the service wait
// with the QTRY macros, while checks on marks and chips right after a tap read directly.
class TestContainerInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attachmentOfAnEvent_data();
    void attachmentOfAnEvent();
    void submissionSendsTextAndAttachment();
    void everyPendingAttachmentGoesOut();
    void sendAfterTheEndReopensTheChat();
    void eventWithoutTextSendsNothing();
    void chipTapMarksEmptiesAndSends();
    void resetsKeepOrDropTheTappedMap();
    void optionsMenuResetDropsTheTappedMap();
};

namespace {

// Used as image, video, audio and PDF content alike. The rows expect attachments from it although
// it is no valid file of these kinds, so the kind has to come from the event's key and not from
// the content.
const QByteArray kBytes("0123456789");

} // namespace

// A row holds an event, whether an attachment should come out, and which one. Together the rows
// fix the order in which the kinds are tried and the keys a kind needs to count as complete.
void TestContainerInput::attachmentOfAnEvent_data() {
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<OrivexAttachment>("attachment");
    const QUrl pdfUrl(u"file:///tmp/a.pdf"_s);
    const QUrl audioUrl(u"file:///tmp/a.m4a"_s);
    // Both kinds are complete here and the image wins. Its name and MIME type are constants, since
    // the event brings neither for an image.
    QTest::newRow("image before pdf")
        << QVariantMap{{u"textSubmit"_s, u"t"_s},
                       {u"image"_s, kBytes},
                       {u"pdf"_s, kBytes},
                       {u"pdfName"_s, u"a.pdf"_s},
                       {u"pdfURL"_s, pdfUrl}}
        << true << OrivexAttachment(u"Image.jpeg"_s, OrivexAttachmentType::Image(kBytes), u"image/jpeg"_s);
    // The MIME type comes from the event, while the missing file name is replaced by a default.
    QTest::newRow("video without file name")
        << QVariantMap{{u"video"_s, kBytes}, {u"mimeType"_s, u"video/mp4"_s}} << true
        << OrivexAttachment(u"Video.mp4"_s, OrivexAttachmentType::Video(kBytes), u"video/mp4"_s);
    // A file name in the event takes the place of the default one.
    QTest::newRow("video with file name")
        << QVariantMap{{u"video"_s, kBytes},
                       {u"mimeType"_s, u"video/quicktime"_s},
                       {u"fileName"_s, u"c.mov"_s}}
        << true << OrivexAttachment(u"c.mov"_s, OrivexAttachmentType::Video(kBytes), u"video/quicktime"_s);
    // A video without a MIME type is incomplete. It is passed over instead of ending the search,
    // so the audio further down is still found, and it keeps its URL.
    QTest::newRow("incomplete video falls to audio")
        << QVariantMap{{u"video"_s, kBytes},
                       {u"audio"_s, kBytes},
                       {u"audioName"_s, u"a.m4a"_s},
                       {u"audioMimeType"_s, u"audio/mp4"_s},
                       {u"audioURL"_s, audioUrl}}
        << true
        << OrivexAttachment(u"a.m4a"_s, OrivexAttachmentType::Audio(kBytes), u"audio/mp4"_s, audioUrl);
    // The MIME type of a PDF is fixed; the name and the URL are taken from the event.
    QTest::newRow("pdf") << QVariantMap{{u"pdf"_s, kBytes}, {u"pdfName"_s, u"a.pdf"_s}, {u"pdfURL"_s, pdfUrl}}
                         << true
                         << OrivexAttachment(u"a.pdf"_s, OrivexAttachmentType::PDF(kBytes),
                                             u"application/pdf"_s, pdfUrl);
    // A PDF needs its URL: bytes and a name alone give no attachment. The empty attachment in this
    // row is a filler that the test doesn't compare.
    QTest::newRow("pdf without url") << QVariantMap{{u"pdf"_s, kBytes}, {u"pdfName"_s, u"a.pdf"_s}} << false
                                     << OrivexAttachment();
    // Unlike a PDF, audio is complete without its URL, and the attachment then carries none.
    QTest::newRow("audio without url")
        << QVariantMap{{u"audio"_s, kBytes},
                       {u"audioName"_s, u"a.m4a"_s},
                       {u"audioMimeType"_s, u"audio/mp4"_s}}
        << true << OrivexAttachment(u"a.m4a"_s, OrivexAttachmentType::Audio(kBytes), u"audio/mp4"_s);
    // QVariant can convert a string to a byte array, so a plain conversion would produce an image
    // here. The row holds the code to checking the stored type.
    QTest::newRow("image of the wrong type")
        << QVariantMap{{u"image"_s, u"not bytes"_s}} << false << OrivexAttachment();
    // Text isn't an attachment, so an event with nothing but text gives none.
    QTest::newRow("nothing") << QVariantMap{{u"textSubmit"_s, u"t"_s}} << false << OrivexAttachment();
}

// Runs once for each row of the data function above and needs no chat, because makeAttachment()
// works from the event alone.
void TestContainerInput::attachmentOfAnEvent() {
    QFETCH(QVariantMap, input);
    QFETCH(bool, expected);
    QFETCH(OrivexAttachment, attachment);
    const auto made = ContainerInputActions::makeAttachment(input);
    // Presence is compared first: QCOMPARE leaves the function on a mismatch, so the optional is
    // dereferenced below only when it holds a value.
    QCOMPARE(made.has_value(), expected);
    if (expected)
        QVERIFY(*made == attachment);
}

void TestContainerInput::submissionSendsTextAndAttachment() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    // Declared after the chat and therefore destroyed before it, so the view model outlives the
    // actions that were given a plain pointer to it.
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    // Queued before the send, so that the reply is ready when the utterance reaches the service.
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Seen."_s));
    // The text goes out as typed, spaces and all.
    actions.handleUserInput({{u"textSubmit"_s, u" look "_s}, {u"image"_s, kBytes}});
    // The send finishes in the event loop, so the test has to wait here before it reads the first
    // utterance.
    QTRY_COMPARE(h.service()->utterances().size(), 1);
    const OrivexUtterance sent = h.service()->utterances().constFirst();
    QCOMPARE(sent.utterance, u" look "_s);
    QVERIFY(sent.attachment.has_value());
    QCOMPARE(sent.attachment->name, u"Image.jpeg"_s);
    QCOMPARE(sent.attachment->attachmentType.data, kBytes);
}

// An image, a PDF and an audio file picked together: the text goes with the
// image, then the PDF and the audio each in a message of their own.
void TestContainerInput::everyPendingAttachmentGoesOut() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    const QUrl pdfUrl(u"file:///tmp/a.pdf"_s);
    // The PDF and the audio get bytes of their own, so a message carrying another attachment's
    // content would fail the byte check on the PDF.
    const QByteArray pdfBytes("%PDF-1.4");
    const QByteArray audioBytes("ID3");
    // The audio comes without a URL, which still makes a complete attachment, as the data rows
    // above show.
    actions.handleUserInput({{u"textSubmit"_s, u"look at these"_s},
                             {u"image"_s, kBytes},
                             {u"pdf"_s, pdfBytes},
                             {u"pdfName"_s, u"a.pdf"_s},
                             {u"pdfURL"_s, pdfUrl},
                             {u"audio"_s, audioBytes},
                             {u"audioName"_s, u"note.m4a"_s},
                             {u"audioMimeType"_s, u"audio/mp4"_s}});
    // Three sends have to arrive, one after the other, within 20 seconds instead of the macro's
    // usual five.
    QTRY_COMPARE_WITH_TIMEOUT(h.service()->utterances().size(), 3, 20000);
    const QList<OrivexUtterance> sent = h.service()->utterances();
    QCOMPARE(sent.at(0).utterance, u"look at these"_s);
    QVERIFY(sent.at(0).attachment.has_value());
    QCOMPARE(sent.at(0).attachment->name, u"Image.jpeg"_s);
    // The text belongs to the first message alone; the follow-up messages go out with an empty
    // utterance instead of repeating it.
    QCOMPARE(sent.at(1).utterance, QString());
    QVERIFY(sent.at(1).attachment.has_value());
    QCOMPARE(sent.at(1).attachment->name, u"a.pdf"_s);
    QCOMPARE(sent.at(1).attachment->attachmentType.data, pdfBytes);
    QCOMPARE(sent.at(1).attachment->attachmentURL, std::optional<QUrl>(pdfUrl));
    QCOMPARE(sent.at(2).utterance, QString());
    QVERIFY(sent.at(2).attachment.has_value());
    QCOMPARE(sent.at(2).attachment->name, u"note.m4a"_s);
    QCOMPARE(sent.at(2).attachment->mimeType, u"audio/mp4"_s);
    // Each shows in the chat as the user's own message, in the same order.
    const auto userMessages = [&conversation] {
        // Fetches the list anew on each call, because the waiting comparison below calls this
        // again until the count reaches 3.
        const QList<OrivexMessage> messages = conversation->messages();
        return int(std::count_if(messages.cbegin(), messages.cend(),
                                 [](const OrivexMessage& m) { return m.isUserMessage; }));
    };
    QTRY_COMPARE(userMessages(), 3);
}

// An ended chat keeps its input bar; the next send reopens the same
// conversation (no new session): the ended notice goes and the answer comes.
void TestContainerInput::sendAfterTheEndReopensTheChat() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    // A platform session that the next message reopens keeps answering.
    h.service()->setRequiresSession(false);
    // Kept from before the end. The same id afterwards, together with a single session start,
    // shows that the chat went on in its old session.
    const auto sessionBefore = conversation->sessionId();
    // Counts the rows instead of looking for one, so that a doubled ended notice would fail too.
    const auto endedRows = [&vm] {
        const QList<ChatRow> rows = vm->displayRows();
        return int(std::count_if(rows.cbegin(), rows.cend(), [](const ChatRow& row) {
            return row.kind == MessageRow::Kind::ConversationEnded;
        }));
    };
    awaitTask(conversation->endConversation());
    QTRY_VERIFY(vm->showConversationEndedMessage());
    QCOMPARE(endedRows(), 1);
    // The input must stay visible after the end, since sending from it is the way back into the
    // chat.
    QVERIFY(!vm->hideInteractionContent());

    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Still here."_s));
    actions.handleUserInput({{u"textSubmit"_s, u"are you there?"_s}});
    // The state, the flag and the answer reach the view model at different moments, so they are
    // waited for separately. The ended row is read without a wait, because it goes together with
    // the flag.
    QTRY_COMPARE(conversation->conversationState(), OrivexConversationState::Active);
    QVERIFY(!conversation->hasEnded());
    QTRY_VERIFY(!vm->showConversationEndedMessage());
    QCOMPARE(endedRows(), 0);
    QTRY_VERIFY(std::any_of(vm->sessionMessages().cbegin(), vm->sessionMessages().cend(),
                            [](const OrivexMessage& m) { return m.message == u"Still here."_s; }));
    QCOMPARE(h.service()->utterances().constLast().utterance, u"are you there?"_s);
    QCOMPARE(h.service()->sessionStarts().size(), 1);
    QCOMPARE(conversation->sessionId(), sessionBefore);
    QVERIFY(!vm->hideInteractionContent());
}

void TestContainerInput::eventWithoutTextSendsNothing() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    actions.handleUserInput({{u"image"_s, kBytes}});
    // A number could be converted to the text "42", so this event checks that a submission needs a
    // real string.
    actions.handleUserInput({{u"textSubmit"_s, QVariant(42)}});
    // A later send is the first to arrive.
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hi."_s));
    actions.sendUtterance(u"marker"_s);
    // That nothing was sent can't be waited for. The marker settles it: an utterance from either
    // earlier event would stand before it in the list or raise the count above 1.
    QTRY_COMPARE(h.service()->utterances().size(), 1);
    QCOMPARE(h.service()->utterances().constFirst().utterance, u"marker"_s);
    // The image of the first event is not kept back and attached to a later message.
    QVERIFY(!h.service()->utterances().constFirst().attachment);
}

void TestContainerInput::chipTapMarksEmptiesAndSends() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    // The map exists as soon as the view model is set, before any tap. Having no map at all is a
    // different state, reached by the menu's reset.
    QVERIFY(actions.invokedMap().has_value());
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Done."_s));
    actions.tapRecommendedUtterance(u"Show my cases"_s);
    // Marked and emptied before anything is sent.
    QVERIFY(actions.isInvoked(u"Show my cases"_s));
    // Marks are kept by text, so one tap leaves other chips unmarked.
    QVERIFY(!actions.isInvoked(u"Other"_s));
    QVERIFY(vm->recommendedUtterances().isEmpty());
    QTRY_COMPARE(h.service()->utterances().size(), 1);
    QCOMPARE(h.service()->utterances().constFirst().utterance, u"Show my cases"_s);
    // The tap is also reported to the instrumentation, once, with the chip's text as the button
    // label.
    const auto clicks = h.instrumentation->named(OrivexInstrumentationMarker::recommendedActionClick);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.constFirst().eventInfo.properties.value(EventInfoProperty::buttonLabel),
             QVariant(u"Show my cases"_s));
}

void TestContainerInput::resetsKeepOrDropTheTappedMap() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    ContainerInputActions actions;
    actions.setViewModel(vm.get());
    actions.tapRecommendedUtterance(u"First"_s);
    // The send has to arrive before the reset, or the two would overlap.
    QTRY_COMPARE(h.service()->utterances().size(), 1);

    // The public reset keeps the marks.
    actions.resetChat();
    QVERIFY(actions.isInvoked(u"First"_s));

    // The menu's reset drops the marks even when the reset fails.
    h.service()->failCall(u"closeSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s));
    // A counter rather than a flag, so that a completion called twice would show.
    int completed = 0;
    actions.resetConversation([&completed] { ++completed; });
    // The completion runs although closing the session fails; a caller waiting for it isn't left
    // hanging.
    QTRY_COMPARE(completed, 1);
    QVERIFY(!actions.invokedMap().has_value());
    // The same absence seen through the other accessor: the value turns invalid and does not
    // become an empty map.
    QVERIFY(!actions.utterancesInvoked().isValid());
    QVERIFY(!actions.isInvoked(u"First"_s));
    // Taps are no longer recorded.
    actions.tapRecommendedUtterance(u"Second"_s);
    QVERIFY(!actions.isInvoked(u"Second"_s));
    QVERIFY(!actions.invokedMap().has_value());
    // The completion belonged to the one reset; the later tap does not call it again.
    QCOMPARE(completed, 1);
}

void TestContainerInput::optionsMenuResetDropsTheTappedMap() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    // On the heap, so that the test can destroy the actions midway while the view model lives on.
    auto actions = std::make_unique<ContainerInputActions>();
    actions->setViewModel(vm.get());
    actions->tapRecommendedUtterance(u"First"_s);
    QTRY_COMPARE(h.service()->utterances().size(), 1);
    // Attached before the reset starts, or the change to "resetting" would be missed.
    QSignalSpy resetting(vm.get(), &ConversationUIContainerViewModel::isChatResettingChanged);
    vm->optionsViewModel()->confirmReset();
    // The view model's own reset runs (with its in-progress state).
    QTRY_VERIFY(!actions->invokedMap().has_value());
    // Two changes make one reset: the flag goes on and then off again.
    QTRY_COMPARE(resetting.size(), 2);
    QVERIFY(!vm->isChatResetting());
    QTRY_COMPARE(h.instrumentation->named(u"ResetChat"_s).size(), 1);

    // Without the actions the menu still resets through the view model.
    actions.reset();
    vm->optionsViewModel()->confirmReset();
    // The counts run on from the first reset: 2 changes and 2 more give 4, and the ResetChat
    // events go from 1 to 2.
    QTRY_COMPARE(resetting.size(), 4);
    QTRY_COMPARE(h.instrumentation->named(u"ResetChat"_s).size(), 2);
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included below it;
// without that its meta-object code would be missing at link time.
QTEST_MAIN(TestContainerInput)
#include "tst_containerinput.moc"
