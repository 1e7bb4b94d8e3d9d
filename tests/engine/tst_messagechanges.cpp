// The parts of a message that the manager's merge reports as changed, and a
// message store that fails to save or update a message.

#include "tst_conversationmanager_kit.h"

#include <QTest>

using namespace ManagerTestKit;

namespace {

// Both ids are fixed so that two separate calls return equal messages. The merge test takes the
// stored message from one call and the update from another, and random ids would make the
// identical row report changed components and actions.
OrivexMessage baseMessage() {
    OrivexMessage message;
    message.responseId = u"r-1"_s;
    message.message = u"Hello"_s;
    message.state = OrivexMessageState::streamingText(1);
    message.properties = {{u"a"_s, 1}};
    message.components = {OrivexComponent{QUuid(u"{11111111-1111-1111-1111-111111111111}"_s),
                                          u"marvane/richText"_s,
                                          {{u"value"_s, u"Hello"_s}},
                                          {}}};
    message.actions = {
        Action{QUuid(u"{22222222-2222-2222-2222-222222222222}"_s), OrivexActionType::Copy, u"Copy"_s, {}}};
    message.timestamp = 1000;
    return message;
}

// The id stays the same whatever the text. The failure test expects origin-9 in the log, so the id
// logged there is the one given to the stream events, not this one.
AbstractResponseMessage inform(const QString& text) {
    InformMessage message;
    message.id = u"inform-1"_s;
    message.message = text;
    return message;
}

// A store that keeps messages but fails the chosen writes.
class FailingStore : public InMemoryMessageStore {
public:
    // With both flags false the store behaves like its in-memory base. They are independent, so a
    // store can accept the save and still refuse the later update.
    bool failSave = false;
    bool failUpdate = false;

    // This is a coroutine, so the exception does not leave the call itself: it is rethrown where
    // the returned task is awaited. The throw comes before the base call, so a refused message is
    // never stored.
    QCoro::Task<> save(OrivexMessage message) override {
        if (failSave)
            throw Kestrin::GenericError(u"disk full"_s);
        co_await InMemoryMessageStore::save(std::move(message));
    }
    QCoro::Task<> update(OrivexMessage message) override {
        if (failUpdate)
            throw Kestrin::GenericError(u"disk full"_s);
        co_await InMemoryMessageStore::update(std::move(message));
    }
};

} // namespace

class TestMessageChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The settings object is
    // shared by the whole process, so the reset keeps one test's settings out of the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void mergeReportsChangedParts_data();
    void mergeReportsChangedParts();
    void changedPartsOfTwoMessages();
    void streamedUpdatesCarryTheirParts();
    void storeFailureIsLoggedWithTheMessageId_data();
    void storeFailureIsLoggedWithTheMessageId();
};

void TestMessageChanges::mergeReportsChangedParts_data() {
    // Each row holds a full update message and the flags expected from merging it into
    // baseMessage(), as an int. 0 means that the merge changed nothing.
    QTest::addColumn<OrivexMessage>("update");
    QTest::addColumn<int>("expected");

    using P = OrivexMessagePart;
    const OrivexMessage base = baseMessage();
    // Copies the base before applying the change, so a row differs from the stored message only in
    // what its lambda sets.
    const auto with = [&](auto change) {
        OrivexMessage update = base;
        change(update);
        return update;
    };
    QTest::newRow("identical") << base << 0;
    // Only the message text grows here. The component still holds "Hello", so a report that
    // includes Components would fail the row.
    QTest::newRow("longer text") << with([](OrivexMessage& m) { m.message = u"Hello there"_s; })
                                 << int(P::Text);
    // An empty or absent text keeps the stored one.
    QTest::newRow("empty text kept") << with([](OrivexMessage& m) { m.message = QString(); }) << 0;
    QTest::newRow("absent text kept") << with([](OrivexMessage& m) { m.message = std::nullopt; }) << 0;
    QTest::newRow("state") << with([](OrivexMessage& m) { m.state = OrivexMessageState::finished(); })
                           << int(P::State);
    QTest::newRow("same property value") << with([](OrivexMessage& m) { m.properties = {{u"a"_s, 1}}; }) << 0;
    // Properties merge key by key: a missing key keeps its stored value.
    QTest::newRow("no properties") << with([](OrivexMessage& m) { m.properties.clear(); }) << 0;
    // The update lacks key a, so the merged map is a=1 and b=2. That differs from the stored a=1,
    // hence Properties.
    QTest::newRow("new property") << with([](OrivexMessage& m) {
        m.properties = {{u"b"_s, 2}};
    }) << int(P::Properties);
    QTest::newRow("changed property") << with([](OrivexMessage& m) {
        m.properties = {{u"a"_s, 2}};
    }) << int(P::Properties);
    // An empty component list counts as nothing sent, not as a request to remove the stored
    // components. The row for actions below follows the same rule.
    QTest::newRow("no components kept") << with([](OrivexMessage& m) { m.components.clear(); }) << 0;
    // The new child sits one level below the top component, so the comparison has to descend into
    // subComponents to see it.
    QTest::newRow("deeper component") << with([](OrivexMessage& m) {
        m.components.first().subComponents.append(OrivexComponent{{}, u"x/y"_s, {}, {}});
    }) << int(P::Components);
    QTest::newRow("no actions kept") << with([](OrivexMessage& m) { m.actions.clear(); }) << 0;
    QTest::newRow("other action label")
        << with([](OrivexMessage& m) { m.actions.first().actionLabel = u"Copy text"_s; }) << int(P::Actions);
    QTest::newRow("chat status") << with([](OrivexMessage& m) { m.shouldShowChatStatus = true; })
                                 << int(P::StatusFlags);
    // The stored message's kind of message and time stay.
    QTest::newRow("user flag ignored") << with([](OrivexMessage& m) { m.isUserMessage = true; }) << 0;
    QTest::newRow("timestamp ignored") << with([](OrivexMessage& m) { m.timestamp = 5; }) << 0;
    // Flags add up when one update touches several parts. Inserting under the existing key
    // replaces "Hello", which is what makes Components part of the result.
    QTest::newRow("chunk and finish") << with([](OrivexMessage& m) {
        m.message = u"Hello world"_s;
        m.state = OrivexMessageState::finished();
        m.components.first().properties.insert(u"value"_s, u"Hello world"_s);
    }) << int(P::Text | P::State | P::Components);
}

void TestMessageChanges::mergeReportsChangedParts() {
    QFETCH(OrivexMessage, update);
    QFETCH(int, expected);
    Harness h;
    const OrivexMessage existing = baseMessage();
    // Starts with flags already set to show that applyUpdate overwrites the set instead of adding
    // to it. In the identical row, a leftover Text or Actions flag would make the result differ
    // from 0.
    OrivexMessageChanges changes(OrivexMessagePart::Text | OrivexMessagePart::Actions);
    const OrivexMessage merged = h.manager->applyUpdate(existing, update, &changes);
    QCOMPARE(int(changes), expected);
    // The report agrees with what the merge produced.
    QCOMPARE(changedParts(existing, merged), changes);
}

void TestMessageChanges::changedPartsOfTwoMessages() {
    const OrivexMessage a = baseMessage();
    OrivexMessage b = a;
    QCOMPARE(int(changedParts(a, b)), 0);
    // The response id and the timestamp belong to no reported part, so changing both still yields
    // 0.
    b.responseId = u"other"_s;
    b.timestamp = 7;
    QCOMPARE(int(changedParts(a, b)), 0);
    // A plain comparison counts a missing text as a change, while the merge would keep the stored
    // text and report nothing.
    b.isWelcomeMessage = true;
    b.message = std::nullopt;
    QCOMPARE(changedParts(a, b), OrivexMessagePart::StatusFlags | OrivexMessagePart::Text);

    // Deep component trees compare without recursion.
    OrivexComponent deepA{{}, u"n"_s, {}, {}};
    // Each turn wraps the tree so far as the only child of a new node, giving 20001 nodes in a
    // single chain.
    for (int i = 0; i < 20000; ++i)
        deepA = OrivexComponent{{}, u"n"_s, {}, {std::move(deepA)}};
    OrivexComponent deepB = deepA;
    QVERIFY(deepA == deepB);
    // Walks to the innermost node. Non-const first() detaches shared list data on the way, so the
    // insert below changes deepB and leaves deepA alone.
    OrivexComponent* leaf = &deepB;
    while (!leaf->subComponents.isEmpty())
        leaf = &leaf->subComponents.first();
    leaf->properties.insert(u"x"_s, 1);
    QVERIFY(deepA != deepB);
    // Tear the trees down level by level; a recursive destructor of 20000
    // levels would do the same work on the stack.
    for (OrivexComponent* tree : {&deepA, &deepB}) {
        // The child is moved out into a local first, because assigning to the tree replaces the
        // very list that holds it.
        while (!tree->subComponents.isEmpty()) {
            OrivexComponent child = std::move(tree->subComponents.first());
            *tree = std::move(child);
        }
    }
}

void TestMessageChanges::streamedUpdatesCarryTheirParts() {
    Harness h;
    h.start();
    InProcessOrivexService::TextAnswerOptions options;
    // "Twelve chars" has 12 characters, so chunks of 4 give "Twel", "ve c" and "hars".
    options.chunkLength = 4;
    options.progressText = std::nullopt;
    h.service->queueAnswer(InProcessOrivexService::textAnswer(u"Twelve chars"_s, options));
    h.sendText(u"go"_s);
    QVERIFY(h.settle());

    // Three chunks and the inform: the first is new, the rest update it.
    QVERIFY(!h.received.isEmpty());
    QCOMPARE(h.updated.size(), 3);
    QCOMPARE(h.updateChanges.size(), 3);
    using P = OrivexMessagePart;
    // These two updates are the second and third chunk. Each one lengthens the text and also
    // changes the state.
    for (int i = 0; i < 2; ++i) {
        const OrivexMessageChanges parts = h.updateChanges.at(i);
        QVERIFY(parts.testFlag(P::Text));
        QVERIFY(parts.testFlag(P::State));
        QVERIFY(!parts.testFlag(P::Actions));
        QVERIFY(!parts.testFlag(P::StatusFlags));
    }
    // The final inform repeats the full text: only the state (and what the
    // mapper rebuilt) changes, never the text.
    QVERIFY(h.updateChanges.last().testFlag(P::State));
    QVERIFY(!h.updateChanges.last().testFlag(P::Text));
    QCOMPARE(h.updated.last().state, OrivexMessageState::finished());
}

void TestMessageChanges::storeFailureIsLoggedWithTheMessageId_data() {
    QTest::addColumn<bool>("failSave");
    QTest::addColumn<bool>("failUpdate");
    QTest::addColumn<QString>("line");
    // The text ends in a space because the test appends the message id to it.
    QTest::newRow("save") << true << false << u"Failed to save message "_s;
    QTest::newRow("update") << false << true << u"Failed to update message "_s;
}

void TestMessageChanges::storeFailureIsLoggedWithTheMessageId() {
    QFETCH(bool, failSave);
    QFETCH(bool, failUpdate);
    QFETCH(QString, line);
    const auto store = std::make_shared<FailingStore>();
    // The flags are set before the harness receives the store, so the first write already meets
    // them.
    store->failSave = failSave;
    store->failUpdate = failUpdate;
    Harness h([&](ConversationManager::Configuration& c) { c.messageStore = store; });
    h.start();
    // Both events carry the same origin id, so the first creates the message and the second
    // updates it. That way one exchange reaches the failing write in either row.
    h.service->queueAnswer(InProcessOrivexService::eventsAnswer(
        {streamEvent(ProgressIndicatorMessage{u"p"_s, u"Thinking"_s}, 0, u"origin-9"_s),
         streamEvent(inform(u"Done"_s), 1, u"origin-9"_s)},
        true));
    h.sendText(u"go"_s);
    QVERIFY(h.settle());

    QVERIFY2(h.logger->contains(line + u"origin-9"_s, Kestrin::LogLevel::warning),
             qPrintable(line + u"origin-9"_s));
    // The failure loses nothing on the way to the conversation.
    QVERIFY(!h.delivered.isEmpty());
    QCOMPARE(textOf(h.delivered.last()), u"Done"_s);
}

QTEST_GUILESS_MAIN(TestMessageChanges)
#include "tst_messagechanges.moc"
