// A rating from a chat row as the agent service receives it: good or bad,
// the comment as text and the reasons' wire strings under "tags"; a bare
// rating carries no text and no details.

#include "client/ClientTestKit.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QStandardPaths>
#include <QTest>

using namespace ClientTestKit;

namespace {

// An answer that can be rated; the id must come back in the feedback the service receives.
ConversationMessage rated(const QString& feedbackId) {
    ConversationMessage content;
    content.message = u"Answer"_s;
    content.isResponse = true;
    content.isWelcome = false;
    content.properties = QVariantMap{{u"feedbackId"_s, feedbackId}};
    return content;
}

// The harness comes first because the conversation is started from it.
struct Fixture {
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    // Sets a finished message, so the rating is given on a complete answer. The caller owns the
    // row and should let it go before the fixture.
    std::unique_ptr<ConversationUIMessageViewModel> row(const QString& feedbackId) const {
        MessageRowEnvironment e;
        e.session = conversation;
        e.logger = h.logger;
        auto vm = std::make_unique<ConversationUIMessageViewModel>(rated(feedbackId), e,
                                                                   ConversationUIMessageViewModel::Flags{});
        OrivexMessage message;
        message.responseId = u"r1"_s;
        message.state = OrivexMessageState::finished();
        vm->setMessage(message);
        return vm;
    }
};

// Reads the reasons back as plain strings, sorted so that the comparison doesn't depend on the
// order they were sent in.
QStringList tagsOf(const OrivexService::OrivexFeedback& feedback) {
    QStringList tags;
    for (const QVariant& tag : feedback.details.value(u"tags"_s).value().toList())
        tags.append(tag.toString());
    tags.sort();
    return tags;
}

} // namespace

class TestFeedbackWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void dislikeWithReasonsAndComment();
    void bareRatings_data();
    void bareRatings();
    void reasonFormWithoutTagsSendsAnEmptyList();
};

// Takes the two steps of a dislike: the tap opens the reason form, and submitting the form sends
// one feedback with everything in it.
void TestFeedbackWire::dislikeWithReasonsAndComment() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    auto vm = f.row(u"fb-9"_s);
    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Negative));
    QVERIFY(vm->feedback()->feedbackPresented());
    FeedbackProperties form;
    // The quotes and the "%1" must arrive as typed; running the comment through QString::arg() on
    // the way would change it.
    form.feedbackText = u"It called me \"%1\""_s;
    form.selectedTags = {OrivexFeedbackTag::Biased, OrivexFeedbackTag::Other};
    awaitTask(vm->handleFeedbackSubmit(form));

    const auto sent = f.h.service()->feedback();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).feedbackId, u"fb-9"_s);
    QCOMPARE(sent.at(0).feedback, OrivexService::FeedbackValue::bad);
    QCOMPARE(sent.at(0).text, form.feedbackText);
    // "tags" is the sole key, so the comment travels as text and isn't repeated in the details.
    QCOMPARE(sent.at(0).details.keys(), QStringList{u"tags"_s});
    QCOMPARE(tagsOf(sent.at(0)), (QStringList{u"biased, toxic, or harmful"_s, u"other"_s}));
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::Negative);
}

// The state None has no wire value of its own here: it is sent as good, like a positive rating.
void TestFeedbackWire::bareRatings_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");
    QTest::newRow("like") << int(OrivexFeedbackState::Positive) << int(OrivexService::FeedbackValue::good);
    QTest::newRow("none is good") << int(OrivexFeedbackState::None)
                                  << int(OrivexService::FeedbackValue::good);
    QTest::newRow("bare dislike") << int(OrivexFeedbackState::Negative)
                                  << int(OrivexService::FeedbackValue::bad);
}

void TestFeedbackWire::bareRatings() {
    QFETCH(int, state);
    QFETCH(int, value);
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    auto vm = f.row(u"fb-1"_s);
    // With nullopt in place of a form, the text stays empty and the details have no "tags" key,
    // unlike the empty form in the next test.
    awaitTask(vm->submitFeedback(OrivexFeedbackState(state), std::nullopt));
    const auto sent = f.h.service()->feedback();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(int(sent.at(0).feedback), value);
    QCOMPARE(sent.at(0).text, QString());
    QVERIFY(sent.at(0).details.isEmpty());
}

// An empty form is still a form: its details hold "tags" with an empty list, where a bare rating
// has no details.
void TestFeedbackWire::reasonFormWithoutTagsSendsAnEmptyList() {
    Fixture f;
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    auto vm = f.row(u"fb-2"_s);
    awaitTask(vm->handleFeedbackSubmit(FeedbackProperties{}));
    const auto sent = f.h.service()->feedback();
    QCOMPARE(sent.size(), 1);
    // Checked apart from the list, because an empty result from tagsOf() wouldn't by itself prove
    // that the key was sent.
    QVERIFY(sent.at(0).details.contains(u"tags"_s));
    QVERIFY(tagsOf(sent.at(0)).isEmpty());
}

QTEST_MAIN(TestFeedbackWire)
#include "tst_feedbackwire.moc"
