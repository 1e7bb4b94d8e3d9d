/*
 * Exercises the in-memory message store, whose entries are keyed by response id. Each call on the
 * store returns a task, and the tests pass it to awaitTask to get the result before going on.
 * Saving and updating both write an entry under the message's id, lookups return an optional, and
 * listing orders by timestamp instead of insertion. Each test makes its own store, so they share
 * no state.
 */
#include "core/OrivexMessageStore.h"
#include "support/Await.h"

#include <QTest>

using namespace Orivex;

namespace {

// An empty text leaves the optional message unset instead of storing an empty string.
OrivexMessage makeMessage(const QString& id, qint64 timestamp, const QString& text = {}) {
    OrivexMessage message;
    message.responseId = id;
    message.timestamp = timestamp;
    if (!text.isEmpty())
        message.message = text;
    return message;
}

// Reduces messages to their ids in the given order, so that one comparison checks both content and
// order.
QStringList ids(const QList<OrivexMessage>& messages) {
    QStringList result;
    for (const auto& message : messages)
        result.append(message.responseId);
    return result;
}

} // namespace

class TestMessageStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newStoreIsEmpty() {
        InMemoryMessageStore store;
        QVERIFY(!awaitTask(store.message(u"x"_qs)).has_value());
        QCOMPARE(awaitTask(store.count()), 0);
        QVERIFY(awaitTask(store.allMessages()).isEmpty());
    }

    // An update does not need an earlier save: an unknown id is added.
    void updateOfUnknownIdInserts() {
        InMemoryMessageStore store;
        awaitTask(store.update(makeMessage(u"r1"_qs, 5, u"hello"_qs)));
        const auto found = awaitTask(store.message(u"r1"_qs));
        QVERIFY(found.has_value());
        QCOMPARE(found->message, std::optional<QString>(u"hello"_qs));
    }

    void sameIdKeepsOneEntryTheLaterMessage() {
        InMemoryMessageStore store;
        awaitTask(store.save(makeMessage(u"r1"_qs, 5, u"first"_qs)));
        // The second save replaces the first under the same id, so the count stays at 1 and
        // "second" is found.
        awaitTask(store.save(makeMessage(u"r1"_qs, 6, u"second"_qs)));
        QCOMPARE(awaitTask(store.count()), 1);
        QCOMPARE(awaitTask(store.message(u"r1"_qs))->message, std::optional<QString>(u"second"_qs));
    }

    void allMessagesSortedByTimestamp() {
        InMemoryMessageStore store;
        // Saved as 30, 10, 20, so neither insertion order, its reverse nor alphabetical order of
        // the ids would give the expected list.
        awaitTask(store.save(makeMessage(u"thirty"_qs, 30)));
        awaitTask(store.save(makeMessage(u"ten"_qs, 10)));
        awaitTask(store.save(makeMessage(u"twenty"_qs, 20)));
        QCOMPARE(ids(awaitTask(store.allMessages())), QStringList({u"ten"_qs, u"twenty"_qs, u"thirty"_qs}));
    }

    void clearEmptiesTheStore() {
        InMemoryMessageStore store;
        awaitTask(store.save(makeMessage(u"a"_qs, 1)));
        awaitTask(store.save(makeMessage(u"b"_qs, 2)));
        awaitTask(store.clear());
        QCOMPARE(awaitTask(store.count()), 0);
        QVERIFY(!awaitTask(store.message(u"a"_qs)).has_value());
    }

    void worksThroughTheInterface() {
        OrivexMessageStorePtr store = std::make_shared<InMemoryMessageStore>();
        awaitTask(store->save(makeMessage(u"a"_qs, 1)));
        QVERIFY(awaitTask(store->message(u"a"_qs)).has_value());
        // Ids are compared with their case: "A" does not find "a".
        QVERIFY(!awaitTask(store->message(u"A"_qs)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestMessageStore)
#include "tst_messagestore.moc"
