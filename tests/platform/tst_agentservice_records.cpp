/*
 * Tests the value and record types of the agent service in memory. Untyped QVariant input goes
 * through JSEncodableValue::from, which yields a JSON value or refuses the input as a whole, and
 * value() leads back to a plain QVariant. Response messages are wrapped in AbstractResponseMessage
 * and read through its accessors. Further tests drive EventPublisher and Subscription, where the
 * order of send, fail, finish and cancel decides which callbacks still run. Each test builds its
 * own objects, so none depends on another having run before it.
 */
#include "agentservice/OrivexService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace OrivexService;

// Qt Test finds the private slots through the meta-object. A slot ending in _data is not run as a
// test but fills the table for the slot with the same name before the suffix, so both names must
// change together.
class TestAgentServiceRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wrapsUntypedValues_data();
    void wrapsUntypedValues();
    void refusesWhatJsonCannotHold_data();
    void refusesWhatJsonCannotHold();
    void nestingBoundIsExact();
    void plainValueForms();
    void messageIdAndText();
    void recordsTravelInVariants();
    void publisherEndsOnce();
    void subscriptionCancelsTogether();
    void errorTexts();
};

// The column names and types must match the QFETCH lines in wrapsUntypedValues, which look them up
// by name at run time.
void TestAgentServiceRecords::wrapsUntypedValues_data() {
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QJsonValue>("json");
    QTest::newRow("text") << QVariant(QStringLiteral("001")) << QJsonValue(QStringLiteral("001"));
    QTest::newRow("empty text") << QVariant(QString()) << QJsonValue(QString());
    QTest::newRow("bool") << QVariant(true) << QJsonValue(true);
    QTest::newRow("int") << QVariant(-7) << QJsonValue(-7);
    // 2^53 + 1 has no exact double: it would round to 9007199254740992. Both sides are therefore
    // built from qint64.
    QTest::newRow("qint64 beyond 2^53")
        << QVariant(qint64(9007199254740993LL)) << QJsonValue(qint64(9007199254740993LL));
    QTest::newRow("double") << QVariant(2.5) << QJsonValue(2.5);
    // A QVariant holding nullptr is a value and becomes JSON null. An invalid QVariant is refused
    // instead, as the "absent" row further down shows.
    QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << QJsonValue(QJsonValue::Null);
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                 << QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
    // Inside a map an invalid QVariant does not lead to refusal: the key stays and its value
    // becomes JSON null.
    QTest::newRow("nested map with absent entry")
        << QVariant(QVariantMap{{QStringLiteral("n"), 1},
                                {QStringLiteral("gone"), QVariant()},
                                {QStringLiteral("list"), QVariantList{QStringLiteral("x"), false}}})
        << QJsonValue(QJsonObject{{QStringLiteral("n"), 1},
                                  {QStringLiteral("gone"), QJsonValue::Null},
                                  {QStringLiteral("list"), QJsonArray{QStringLiteral("x"), false}}});
    QTest::newRow("json object") << QVariant(QJsonObject{{QStringLiteral("k"), 3}})
                                 << QJsonValue(QJsonObject{{QStringLiteral("k"), 3}});
    QTest::newRow("wrapped value") << QVariant::fromValue(JSEncodableValue::string(QStringLiteral("w")))
                                   << QJsonValue(QStringLiteral("w"));
}

void TestAgentServiceRecords::wrapsUntypedValues() {
    QFETCH(QVariant, input);
    QFETCH(QJsonValue, json);
    const auto value = JSEncodableValue::from(input);
    // QVERIFY leaves the function on failure, so the dereference below is not reached with an
    // empty optional.
    QVERIFY(value.has_value());
    QCOMPARE(value->json(), json);
}

void TestAgentServiceRecords::refusesWhatJsonCannotHold_data() {
    QTest::addColumn<QVariant>("input");
    QTest::newRow("absent") << QVariant();
    QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc());
    QTest::newRow("bytes") << QVariant(QByteArray("raw"));
    // JSON has no notation for NaN or infinity, so neither can be wrapped even though both are
    // doubles.
    QTest::newRow("NaN") << QVariant(std::nan(""));
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
    // The 1 alone would be accepted; a single element that cannot be held refuses the whole list.
    QTest::newRow("list holding a date") << QVariant(QVariantList{1, QDateTime::currentDateTimeUtc()});
    // Each pass puts the previous value into a new one-element list, so the 1 ends up inside 100
    // lists. The row expects refusal and so needs maxDepth to stay below 100.
    QVariant deep = 1;
    for (int i = 0; i < 100; ++i)
        deep = QVariantList{deep};
    QTest::newRow("nested 100 deep") << deep;
}

void TestAgentServiceRecords::refusesWhatJsonCannotHold() {
    QFETCH(QVariant, input);
    QCOMPARE(JSEncodableValue::from(input), std::nullopt);
}

void TestAgentServiceRecords::nestingBoundIsExact() {
    // Counts the arrays around the number: nested(0) is 1 and nested(2) is [[1]].
    const auto nested = [](int levels) {
        QJsonValue value(1);
        for (int i = 0; i < levels; ++i)
            value = QJsonArray{value};
        return value;
    };
    const int bound = JSEncodableValue::maxDepth;
    QVERIFY(!JSEncodableValue::exceedsMaxDepth(nested(bound)));
    QVERIFY(JSEncodableValue::exceedsMaxDepth(nested(bound + 1)));
    // The second argument is the depth already used up. One more array on top of bound - 1 just
    // reaches the bound, while on top of bound it is one too many.
    QVERIFY(!JSEncodableValue::exceedsMaxDepth(nested(1), bound - 1));
    QVERIFY(JSEncodableValue::exceedsMaxDepth(nested(1), bound));
    // from() applies the same limit to a ready-made QJsonValue, so wrapping it in a QVariant is no
    // way past the bound.
    QVERIFY(JSEncodableValue::from(QVariant::fromValue(nested(bound))).has_value());
    QCOMPARE(JSEncodableValue::from(QVariant::fromValue(nested(bound + 1))), std::nullopt);
    // Inside a list the JSON value starts one level down.
    QCOMPARE(JSEncodableValue::from(QVariantList{QVariant::fromValue(nested(bound))}), std::nullopt);
}

void TestAgentServiceRecords::plainValueForms() {
    // Whole numbers come back as qint64 and not as int or double, so callers that inspect the
    // metatype can tell 42 from 1.5.
    QCOMPARE(JSEncodableValue(QJsonValue(42)).value().metaType(), QMetaType::fromType<qint64>());
    QCOMPARE(JSEncodableValue(QJsonValue(42)).value().toLongLong(), 42);
    QCOMPARE(JSEncodableValue::number(1.5).value().metaType(), QMetaType::fromType<double>());
    QVERIFY(!JSEncodableValue::null().value().isValid());
    // Undefined is treated like null: isNull() is true and the plain form is an invalid QVariant.
    QVERIFY(!JSEncodableValue(QJsonValue(QJsonValue::Undefined)).value().isValid());
    QVERIFY(JSEncodableValue(QJsonValue(QJsonValue::Undefined)).isNull());
    const QVariant map =
        JSEncodableValue(QJsonValue(QJsonObject{{QStringLiteral("a"), QJsonValue::Null},
                                                {QStringLiteral("b"), QJsonArray{QStringLiteral("x")}}}))
            .value();
    QCOMPARE(map.metaType(), QMetaType::fromType<QVariantMap>());
    // Checked apart from the value, because QVariantMap::value() also returns an invalid QVariant
    // for a key that is missing.
    QVERIFY(map.toMap().contains(QStringLiteral("a")));
    QVERIFY(!map.toMap().value(QStringLiteral("a")).isValid());
    QCOMPARE(map.toMap().value(QStringLiteral("b")).toList(), QVariantList{QStringLiteral("x")});
    QCOMPARE(JSEncodableValue::string(QStringLiteral("t")).stringValue(),
             std::optional<QString>(QStringLiteral("t")));
    // stringValue() does not convert: a boolean gives no text at all, not "true".
    QCOMPARE(JSEncodableValue::boolean(true).stringValue(), std::nullopt);
    // value() and from() are inverse for plain values.
    const QVariant plain =
        QVariantMap{{QStringLiteral("n"), qint64(3)}, {QStringLiteral("s"), QStringLiteral("x")}};
    QCOMPARE(JSEncodableValue::from(plain)->value(), plain);
}

void TestAgentServiceRecords::messageIdAndText() {
    const AbstractResponseMessage joined = ParticipantJoinedMessage{
        ParticipantMessage{QStringLiteral("p-9"), {}, QStringLiteral("Dana"), ParticipantRole::agent, 5}};
    // The id sits in the wrapped ParticipantMessage, and id() has to reach through to it.
    QCOMPARE(joined.id(), QStringLiteral("p-9"));
    QCOMPARE(joined.message(), std::nullopt);
    // The as... accessors give a pointer to the payload if the kind matches and null otherwise, so
    // test the result before using it.
    QVERIFY(joined.asParticipantJoined());
    QVERIFY(!joined.asParticipantLeft());
    QCOMPARE(joined.asParticipantJoined()->participantRole, ParticipantRole::agent);
    QVERIFY(joined.isSystemEvent());

    const AbstractResponseMessage inform =
        InformMessage{QStringLiteral("i"), {}, {}, true, QString(), {}, {}};
    // An inform's text is always present, even when empty.
    QCOMPARE(inform.message(), std::optional<QString>(QString()));
    const AbstractResponseMessage progress =
        ProgressIndicatorMessage{QStringLiteral("p"), QStringLiteral("Searching")};
    QCOMPARE(progress.message(), std::optional<QString>(QStringLiteral("Searching")));
    QCOMPARE(AbstractResponseMessage(EndOfTurnMessage{QStringLiteral("e"), {}}).message(), std::nullopt);
    QVERIFY(AbstractResponseMessage(TypingIndicatorMessage{}).isStatusEvent());
    QVERIFY(!AbstractResponseMessage(TextChunkMessage{}).isSystemEvent());
}

void TestAgentServiceRecords::recordsTravelInVariants() {
    ZorbForm form;
    form.type = ZorbFormType::secure;
    form.title = QStringLiteral("Card details");
    const QVariant stored = QVariant::fromValue(form);
    QVERIFY(stored.canConvert<ZorbForm>());
    QCOMPARE(stored.value<ZorbForm>(), form);
    // A type registered for QVariant gains no conversion from text; canConvert holds for a stored
    // form but not for a string.
    QVERIFY(!QVariant(QStringLiteral("x")).canConvert<ZorbForm>());

    const QList<SourceTypeMessage> confirm{
        SourceTypeMessage(QStringLiteral("t"), std::nullopt, JSEncodableValue::integer(1))};
    const QVariant list = QVariant::fromValue(confirm);
    QCOMPARE(list.value<QList<SourceTypeMessage>>(), confirm);
    const QVariant citations = QVariant::fromValue(QList<CitedReference>{CitedReference{}});
    QCOMPARE(citations.value<QList<CitedReference>>().size(), 1);

    // Agents are the same agent by id alone.
    QCOMPARE(AgentInfo({}, QStringLiteral("a"), {}, QStringLiteral("One")),
             AgentInfo({}, QStringLiteral("a"), {}, QStringLiteral("Two")));
    // The counterpart to the check above: equal labels do not make two agents equal when their ids
    // differ.
    QVERIFY(!(AgentInfo({}, QStringLiteral("a"), {}, QStringLiteral("x")) ==
              AgentInfo({}, QStringLiteral("b"), {}, QStringLiteral("x"))));
}

void TestAgentServiceRecords::publisherEndsOnce() {
    EventPublisher publisher;
    QList<QString> seen;
    QObject context;
    // The callbacks write to seen by reference. The subscription is declared after it and so is
    // destroyed first.
    auto subscription = publisher.subscribe(
        &context, [&](const OrivexEvent& e) { seen.append(e.originEventId); },
        [&](const OrivexError& e) { seen.append(QStringLiteral("failed:") + e.message()); },
        [&] { seen.append(QStringLiteral("finished")); });
    publisher.send(OrivexEvent(1, QStringLiteral("a"), {}, 0, EndOfTurnMessage{}));
    // The first ending wins. After this failure the event "b", the finish and the second failure
    // are all dropped, leaving "a" and "failed:x".
    publisher.fail(OrivexError::errorEvent(QStringLiteral("x")));
    publisher.send(OrivexEvent(1, QStringLiteral("b"), {}, 0, EndOfTurnMessage{}));
    publisher.finish();
    publisher.fail(OrivexError::errorEvent(QStringLiteral("y")));
    QCOMPARE(seen, (QList<QString>{QStringLiteral("a"), QStringLiteral("failed:x")}));

    EventPublisher finished;
    finished.finish();
    int finishedCalls = 0;
    // Subscribing to a publisher that has already finished calls the finish callback during
    // subscribe itself, so the count is 1 on the next line. Callbacks that are not wanted may be
    // passed empty.
    auto late = finished.subscribe(&context, {}, {}, [&] { ++finishedCalls; });
    QCOMPARE(finishedCalls, 1);
    QVERIFY(!finished.completionError());
}

void TestAgentServiceRecords::subscriptionCancelsTogether() {
    EventPublisher publisher;
    int events = 0;
    int failures = 0;
    {
        QObject context;
        auto subscription = publisher.subscribe(
            &context, [&](const OrivexEvent&) { ++events; }, [&](const OrivexError&) { ++failures; });
        // One connection for each callback given, here events and failures; cancel() has to drop
        // both.
        QCOMPARE(subscription.connections().size(), 2);
        publisher.send(OrivexEvent());
        subscription.cancel();
        QVERIFY(!subscription.isActive());
        publisher.send(OrivexEvent());
    }
    // A destroyed context drops the connections too.
    {
        auto context = std::make_unique<QObject>();
        auto subscription = publisher.subscribe(context.get(), [&](const OrivexEvent&) { ++events; });
        // The subscription object is still alive here, so it is the end of the context alone that
        // stops delivery.
        context.reset();
        publisher.send(OrivexEvent());
    }
    {
        QObject context;
        Subscription moved;
        {
            auto subscription = publisher.subscribe(&context, [&](const OrivexEvent&) { ++events; });
            // Moving hands the connections over, so the end of the inner scope, which destroys the
            // moved-from object, must not cut them.
            moved = std::move(subscription);
        }
        publisher.send(OrivexEvent());
        // One event from the first block before its cancel() and one from this block; the send
        // after the context's destruction added nothing.
        QCOMPARE(events, 2);
    }
    // The only failure callback was cancelled in the first block, so failures has to stay 0.
    publisher.fail(OrivexError());
    QCOMPARE(events, 2);
    QCOMPARE(failures, 0);
}

void TestAgentServiceRecords::errorTexts() {
    const OrivexError missing(OrivexError::Kind::MissingSession);
    QVERIFY(!missing.localizedDescription().isEmpty());
    QCOMPARE(missing.domain(), QStringLiteral("OrivexService"));
    QCOMPARE(OrivexError::errorEvent(QStringLiteral("boom"), 42).code(), 42);
    QCOMPARE(OrivexError::errorEvent(QStringLiteral("boom")).localizedDescription(), QStringLiteral("boom"));
    // Code that catches only the base class reads what(), which has to carry the same text as
    // localizedDescription(), encoded as UTF-8.
    const Kestrin::Error& base = missing;
    QCOMPARE(QString::fromUtf8(base.what()), missing.localizedDescription());
}

// Starts a QCoreApplication without a GUI. The .moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAgentServiceRecords)
#include "tst_agentservice_records.moc"
