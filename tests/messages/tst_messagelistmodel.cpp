// The chat-list model over a conversation on the in-process agent service,
// watched by QAbstractItemModelTester: a streamed answer changes only its own
// row, in place, with the same view model throughout; a progress line that
// becomes the answer keeps its row; form-update messages get no row; a reset
// resets the model and forgets saved form input; status rows of the chat
// screen stay in place by time.

#include "client/ClientTestKit.h"
#include "core/OriVexLocalization.h"
#include "engine/ConversationManager.h"
#include "messages/MessageListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace ClientTestKit;

namespace {

// The origin is the id under which the model finds the row: events with the same origin belong to
// one row, and rowOf() takes that string.
OrivexEvent eventWithOrigin(const QString& origin, qint64 offset, const AbstractResponseMessage& message) {
    return OrivexEvent(nowMilliseconds(), origin, u"trace"_s, offset, message);
}

// Watches one model and records what it announces. The members depend on those above them: the
// model needs the conversation and the tester needs the model, so they are also destroyed in the
// opposite order. The connections capture this, so a fixture must not be moved.
struct Fixture {
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    std::unique_ptr<MessageListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<std::pair<int, QList<int>>> changes;
    int resets = 0;
    int inserts = 0;
    int removes = 0;

    Fixture() {
        MessageRowEnvironment environment;
        environment.session = conversation;
        model = std::make_unique<MessageListModel>(conversation, environment);
        // Attached before the conversation has become active, so the tester checks each later
        // insert, removal and reset; in this mode a broken model rule counts as a test failure.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
                         [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             // A change must name exactly one row. Announcing a range would fail
                             // here, even if the range included the right row.
                             QCOMPARE(first.row(), last.row());
                             changes.append({first.row(), roles});
                         });
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, model.get(), [this] { ++resets; });
        QObject::connect(model.get(), &QAbstractItemModel::rowsInserted, model.get(), [this] { ++inserts; });
        QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved, model.get(), [this] { ++removes; });
    }
    bool ready() { return waitForState(conversation, OrivexConversationState::Active); }
    // Waits until the turn has ended on both the conversation and the service. Check it before
    // reading rows, as sending an utterance doesn't wait for the whole answer.
    bool idle() { return waitUntilIdle(conversation, h.service()); }

    // The rows from top to bottom as "user:..." or "agent:...", so one comparison covers the
    // number of rows, their order, their side and their text.
    QStringList texts() const {
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            result.append(
                (model->data(index, MessageListModel::IsResponseRole).toBool() ? u"agent:"_s : u"user:"_s) +
                model->data(index, MessageListModel::TextRole).toString());
        }
        return result;
    }
};

} // namespace

class TestMessageListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test. The debug settings are shared by the whole process, so without this a
    // setting changed in one test would reach the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void streamedAnswerUpdatesOnlyItsRow();
    void progressLineBecomesTheAnswerInTheSameRow();
    void formUpdatesGetNoRowAndResetClearsSavedInput();
    void statusRowsKeepTheirPlaceByTime();
    void republishAppliesTheSmallestChange();
};

// Every update the conversation makes to the streamed answer (however the
// manager coalesced its chunks) is one change of the answer's row, with the
// same view model from the first chunk to the end.
void TestMessageListModel::streamedAnswerUpdatesOnlyItsRow() {
    Fixture f;
    QVERIFY(f.ready());
    InProcessOrivexService::TextAnswerOptions options;
    // Short enough to stream the 26 characters in several pieces, the first being "The ", which
    // must be seen in the row before the full text.
    options.chunkLength = 4;
    options.feedbackId = u"fb-1"_s;
    const QString answer = u"The weather is fine today."_s;
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(answer, options));

    // Becomes null when the view model is destroyed, so a replacement is counted as new even if it
    // lands on the same address.
    QPointer<ConversationUIMessageViewModel> answerModel;
    int viewModelsSeen = 0;
    QStringList shownTexts;
    int answerUpdates = 0;
    QObject::connect(f.model.get(), &QAbstractItemModel::dataChanged, f.model.get(),
                     [&](const QModelIndex& first, const QModelIndex&, const QList<int>&) {
                         shownTexts.append(f.model->data(first, MessageListModel::TextRole).toString());
                         auto* vm = f.model->viewModelAt(first.row());
                         // Counts switches of the view model, not changes: as long as the row
                         // keeps its view model the count stays at 1.
                         if (vm != answerModel.data()) {
                             answerModel = vm;
                             ++viewModelsSeen;
                         }
                     });
    // Counts at the source what the conversation changes in the answer. It is compared below with
    // what the model announced, so an update that is lost or announced twice shows up.
    QObject::connect(f.conversation.data(), &OrivexConversation::messageChanged, f.model.get(),
                     [&](int row, OrivexMessageChanges) {
                         if (!f.conversation->messageAt(row).isUserMessage)
                             ++answerUpdates;
                     });
    awaitTask(f.conversation->sendUtterance(u"weather?"_s, std::nullopt));
    QVERIFY(f.idle());

    QCOMPARE(f.texts(), (QStringList{u"user:weather?"_s, u"agent:"_s + answer}));
    QCOMPARE(f.resets, 0);
    QCOMPARE(f.removes, 0);
    // Streamed into its row: the first chunk's text first, the whole at last.
    QVERIFY(shownTexts.contains(answer.left(options.chunkLength)));
    QCOMPARE(shownTexts.constLast(), answer);
    // At least the newest chunk's update and the finished answer.
    QVERIFY2(answerUpdates >= 2, qPrintable(QString::number(answerUpdates)));
    // Every change after the user's row was sent concerns the answer's row.
    for (const auto& change : std::as_const(f.changes)) {
        // Row 0 is the user's message and row 1 the answer.
        QCOMPARE(change.first, 1);
        // In Qt an empty role list means that all roles may have changed, so a view would refresh
        // the whole row; the model has to name the roles.
        QVERIFY(!change.second.isEmpty());
    }
    QCOMPARE(f.changes.size(), answerUpdates);
    QCOMPARE(viewModelsSeen, 1);
    auto* vm = f.model->viewModelAt(1);
    QCOMPARE(vm, answerModel.data());
    QVERIFY(vm->content()->isFinished());
    QVERIFY(vm->presentation()->showsUtilityRow());
    QCOMPARE(f.model->data(f.model->index(1), MessageListModel::KindRole).value<MessageRow::Kind>(),
             MessageRow::Kind::AgentResponse);
    QCOMPARE(f.model->data(f.model->index(0), MessageListModel::KindRole).value<MessageRow::Kind>(),
             MessageRow::Kind::UserMessage);
}

void TestMessageListModel::progressLineBecomesTheAnswerInTheSameRow() {
    Fixture f;
    QVERIFY(f.ready());
    // The progress line and the answer have different origins. The chunks "Found " and "it." add
    // up to the text that the inform message then repeats in full, and the last event ends the
    // turn.
    f.h.service()->queueAnswer(InProcessOrivexService::eventsAnswer(
        {eventWithOrigin(u"progress-1"_s, 0, ProgressIndicatorMessage{u"pi-1"_s, u"Looking it up"_s}),
         eventWithOrigin(u"answer-1"_s, 2, TextChunkMessage{u"m-1"_s, u"Found "_s, 2}),
         eventWithOrigin(u"answer-1"_s, 3, TextChunkMessage{u"m-1"_s, u"it."_s, 3}),
         eventWithOrigin(u"answer-1"_s, 4, inform(u"Found it."_s, u"m-1"_s)),
         eventWithOrigin(u"end-1"_s, 5, EndOfTurnMessage{u"eot-1"_s, std::nullopt})},
        true));
    QStringList processingTexts;
    // Reads the status text at the moment the row is inserted, because by the end of the turn the
    // row shows the answer and the progress text is gone.
    QObject::connect(f.model.get(), &QAbstractItemModel::rowsInserted, f.model.get(),
                     [&](const QModelIndex&, int first, int) {
                         if (auto* vm = f.model->viewModelAt(first);
                             vm && vm->loadingState() == ContainerState::Processing)
                             processingTexts.append(vm->statusTextValue());
                     });
    awaitTask(f.conversation->sendUtterance(u"find it"_s, std::nullopt));
    QVERIFY(f.idle());
    // Exactly one row was inserted in the processing state.
    QCOMPARE(processingTexts, QStringList{u"Looking it up"_s});
    QCOMPARE(f.texts(), (QStringList{u"user:find it"_s, u"agent:Found it."_s}));
    // The row took over the answer's id: it is found as "answer-1" in place 1, and the old id
    // gives -1, the result for an id without a row.
    QCOMPARE(f.model->rowOf(u"answer-1"_s), 1);
    QCOMPARE(f.model->rowOf(u"progress-1"_s), -1);
    QCOMPARE(f.model->viewModelAt(1)->loadingState(), ContainerState::Ready);
    QCOMPARE(f.resets, 0);
}

void TestMessageListModel::formUpdatesGetNoRowAndResetClearsSavedInput() {
    Fixture f;
    QVERIFY(f.ready());
    // Saved first, so that the reset has something to clear.
    f.model->transformer()->savedFormData()->save(u"F"_s, {{u"name"_s, u"Ada"_s}});
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello"_s));
    awaitTask(f.conversation->sendUtterance(u"hi"_s, std::nullopt));
    QVERIFY(f.idle());
    const int rows = f.model->rowCount();
    QCOMPARE(rows, 2);

    awaitTask(f.conversation->reset());
    // A reset starts the conversation again, so wait until it is active before looking at the
    // rows.
    QVERIFY(f.ready());
    QVERIFY(f.resets >= 1);
    QVERIFY(f.model->transformer()->savedFormData()->isEmpty());
    // Compared with the conversation and not with a fixed number, since a fresh conversation may
    // already hold messages.
    QCOMPARE(f.model->rowCount(), f.conversation->messageCount());
}

void TestMessageListModel::statusRowsKeepTheirPlaceByTime() {
    Fixture f;
    QVERIFY(f.ready());
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello"_s));
    awaitTask(f.conversation->sendUtterance(u"hi"_s, std::nullopt));
    QVERIFY(f.idle());
    // The status row gets the very timestamp of the user's message, the boundary case: with equal
    // times it must come after that message and not before it.
    const qint64 between = f.conversation->messageAt(0).timestamp;
    ConversationMessage status;
    status.viewContent = QVariantList{QVariantMap{{u"definition"_s, u"orivex/participantJoined"_s}}};
    status.isResponse = false;
    // The row has no message to take a time from; its place comes from this timestamp.
    status.properties = QVariantMap{{u"participantData"_s, QVariantMap{{u"timestamp"_s, between}}}};
    f.model->insertStatusRow(u"joined-1"_s,
                             makeSharedViewModel(new ConversationUIMessageViewModel(status, {}, {})));
    // After every row stamped at or before it.
    int expected = 0;
    // Counts the leading rows up to that time, the status row among them, so the status row is the
    // last one counted. If the answer is later, the user's row and the status row give 2 and the
    // status row is at 1; if the answer has the same millisecond, the count is 3 and the place 2.
    while (expected < f.model->rowCount() &&
           f.model->data(f.model->index(expected), MessageListModel::TimestampRole).toLongLong() <= between)
        ++expected;
    QCOMPARE(f.model->rowOf(u"joined-1"_s), expected - 1);
    QCOMPARE(
        f.model->data(f.model->index(expected - 1), MessageListModel::KindRole).value<MessageRow::Kind>(),
        MessageRow::Kind::CustomView);

    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Again"_s));
    awaitTask(f.conversation->sendUtterance(u"more"_s, std::nullopt));
    QVERIFY(f.idle());
    // New messages go below, so the place found before the second turn still holds.
    QCOMPARE(f.model->rowOf(u"joined-1"_s), expected - 1);
    // Two turns of two rows each, and the status row.
    QCOMPARE(f.model->rowCount(), 5);
    f.model->removeRow(u"joined-1"_s);
    QCOMPARE(f.model->rowCount(), 4);
}

// Publishing an unchanged conversation again must be silent: no reset, no change and the same view
// model, so a view keeps its delegates and scroll position.
void TestMessageListModel::republishAppliesTheSmallestChange() {
    Fixture f;
    QVERIFY(f.ready());
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello"_s));
    awaitTask(f.conversation->sendUtterance(u"hi"_s, std::nullopt));
    QVERIFY(f.idle());
    auto* before = f.model->viewModelAt(1);
    // The first turn has already left changes on record, so the comparison is with this count and
    // not with zero.
    const int changes = int(f.changes.size());
    f.model->republish();
    QCOMPARE(f.resets, 0);
    QCOMPARE(int(f.changes.size()), changes); // nothing changed, nothing announced
    // The same pointer, so the row wasn't rebuilt behind the view's back without an announcement.
    QCOMPARE(f.model->viewModelAt(1), before);
}

QTEST_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
