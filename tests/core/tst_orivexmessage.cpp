/*
 * Checks the value types that make up a chat message: component trees, message states, errors,
 * actions and the message itself. Definitions are gathered by walking a component tree parent
 * first, and a message joins the walks of its components. States and errors are compared by case
 * and, where it matters, by the text or offset they carry, with hashes that must agree with
 * equality. Action types are converted to their raw strings and back, and a whole message is
 * passed through QVariant to show that nothing checked there is lost.
 */
#include "core/Action.h"
#include "core/OrivexMessage.h"

#include <QSet>
#include <QTest>
#include <QVariant>

using namespace Orivex;

namespace {

// Every component gets a new random id, so two with the same definition and children still differ
// in id.
OrivexComponent component(const QString& definition, QList<OrivexComponent> children = {}) {
    return OrivexComponent{QUuid::createUuid(), definition, {}, std::move(children)};
}

} // namespace

class TestOrivexMessage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void definitionsOfMessageWithoutComponentsAreEmpty() {
        OrivexMessage message;
        QVERIFY(message.definitions().isEmpty());
    }

    // A component comes before its children, and each child's subtree is finished before the next
    // sibling: "firstChild" precedes "second". A message appends the lists of its components in
    // order, which puts "next" last.
    void definitionsArePreOrder() {
        const auto tree =
            component(QStringLiteral("own"),
                      {component(QStringLiteral("first"), {component(QStringLiteral("firstChild"))}),
                       component(QStringLiteral("second"))});
        QCOMPARE(tree.definitions(), QStringList({u"own"_qs, u"first"_qs, u"firstChild"_qs, u"second"_qs}));
        QCOMPARE(component(QStringLiteral("leaf")).definitions(), QStringList{u"leaf"_qs});

        OrivexMessage message;
        message.components = {tree, component(QStringLiteral("next"))};
        QCOMPARE(message.definitions(),
                 QStringList({u"own"_qs, u"first"_qs, u"firstChild"_qs, u"second"_qs, u"next"_qs}));
    }

    // Walks a chain of 2000 levels, so a change to definitions() has to cope with deep nesting as
    // well as keep the order.
    void deepChainKeepsPreOrder() {
        OrivexComponent root = component(QStringLiteral("d0"));
        for (int depth = 1; depth < 2000; ++depth)
            root = component(QStringLiteral("d%1").arg(depth), {std::move(root)});
        const QStringList definitions = root.definitions();
        QCOMPARE(definitions.size(), 2000);
        QCOMPARE(definitions.first(), u"d1999"_qs);
        QCOMPARE(definitions.last(), u"d0"_qs);
    }

    void stateEquality_data() {
        QTest::addColumn<OrivexMessageState>("a");
        QTest::addColumn<OrivexMessageState>("b");
        QTest::addColumn<bool>("equal");
        using S = OrivexMessageState;
        // The same offset of 5 in both states shows that the case is compared and not only the
        // number carried.
        QTest::newRow("text vs component, same offset")
            << S::streamingText(5) << S::streamingComponent(5) << false;
        QTest::newRow("same progress text")
            << S::progressIndicator(u"x"_qs) << S::progressIndicator(u"x"_qs) << true;
        QTest::newRow("different progress text")
            << S::progressIndicator(u"x"_qs) << S::progressIndicator(u"y"_qs) << false;
        QTest::newRow("same offset") << S::streamingText(7) << S::streamingText(7) << true;
        QTest::newRow("different offset") << S::streamingComponent(7) << S::streamingComponent(8) << false;
        QTest::newRow("initializing") << S::initializing() << S::initializing() << true;
        QTest::newRow("finished vs initializing") << S::finished() << S::initializing() << false;
        // Here and in the next row one side carries an empty or zero value and the other carries
        // none; they must still count as different cases.
        QTest::newRow("empty progress vs initializing")
            << S::progressIndicator({}) << S::initializing() << false;
        QTest::newRow("offset 0 vs finished") << S::streamingText(0) << S::finished() << false;
    }

    void stateEquality() {
        QFETCH(OrivexMessageState, a);
        QFETCH(OrivexMessageState, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
        // Equal states must have equal hashes, or QSet and QHash would miss them. Different states
        // may share a hash, so that is not tested.
        if (equal)
            QCOMPARE(qHash(a, 17), qHash(b, 17));
    }

    // Fixes the hash recipe: the case number, 0 for initializing up to 4 for finished, followed by
    // the text or offset if the case has one. Reordering the cases would change these numbers and
    // fail here.
    void stateHashFollowsCaseNumbers() {
        using S = OrivexMessageState;
        const size_t seed = 3;
        QCOMPARE(qHash(S::initializing(), seed), qHashMulti(seed, 0));
        QCOMPARE(qHash(S::progressIndicator(u"p"_qs), seed), qHashMulti(seed, 1, u"p"_qs));
        QCOMPARE(qHash(S::streamingText(9), seed), qHashMulti(seed, 2, qint64(9)));
        QCOMPARE(qHash(S::streamingComponent(9), seed), qHashMulti(seed, 3, qint64(9)));
        QCOMPARE(qHash(S::finished(), seed), qHashMulti(seed, 4));

        QSet<S> states{S::streamingText(1), S::streamingText(1), S::streamingComponent(1), S::finished()};
        // Four states go in, but streamingText(1) is there twice and is kept once;
        // streamingComponent(1) stays separate despite its equal offset.
        QCOMPARE(states.size(), 3);
    }

    void sdkErrorEquality() {
        QVERIFY(OrivexSDKError::transcriptGenerationFailed(u"a"_qs) ==
                OrivexSDKError::transcriptGenerationFailed(u"a"_qs));
        // For this case the text is part of the comparison, so "a" and "b" are different errors.
        QVERIFY(OrivexSDKError::transcriptGenerationFailed(u"a"_qs) !=
                OrivexSDKError::transcriptGenerationFailed(u"b"_qs));
        QVERIFY(OrivexSDKError::invalidConversation() != OrivexSDKError::featureDisabled());
        // For noActiveSession the text plays no part: an error built with one equals the
        // factory's.
        QVERIFY(OrivexSDKError::noActiveSession() ==
                OrivexSDKError(OrivexSDKError::Case::noActiveSession, u"ignored"_qs));
    }

    void sdkErrorIsThrownAndCaughtAsKestrinError() {
        try {
            throw OrivexSDKError::transcriptGenerationFailed(u"disk full"_qs);
        } catch (const Kestrin::Error& error) {
            const auto* sdkError = dynamic_cast<const OrivexSDKError*>(&error);
            QVERIFY(sdkError);
            QCOMPARE(sdkError->errorCase(), OrivexSDKError::Case::transcriptGenerationFailed);
            QCOMPARE(sdkError->text(), u"disk full"_qs);
            QVERIFY(error.localizedDescription().contains(u"transcriptGenerationFailed"_qs));
            QCOMPARE(error.code(), 0);
            // Leaves the test once the checks have passed, so that the failure after the try block
            // is not reached.
            return;
        }
        QFAIL("not caught");
    }

    void sessionErrorEqualityAndHash() {
        const OrivexSessionError a(OrivexSessionError::Case::noSessionResponse);
        const OrivexSessionError b(OrivexSessionError::Case::noSessionResponse);
        const OrivexSessionError c(OrivexSessionError::Case::noAgentIdAvailable);
        QVERIFY(a == b);
        QVERIFY(!(a == c));
        // Errors that compare equal must hash equal, as QSet and QHash require.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!a.localizedDescription().isEmpty());
    }

    void actionTypeRawValues_data() {
        QTest::addColumn<OrivexActionType>("type");
        QTest::addColumn<QString>("raw");
        QTest::newRow("editFullRecord") << OrivexActionType::EditFullRecord << u"editFullRecord"_qs;
        QTest::newRow("editRecord") << OrivexActionType::EditRecord << u"editRecord"_qs;
        QTest::newRow("cancel") << OrivexActionType::Cancel << u"cancel"_qs;
        QTest::newRow("confirm") << OrivexActionType::Confirm << u"confirm"_qs;
        QTest::newRow("copy") << OrivexActionType::Copy << u"copy"_qs;
        QTest::newRow("save") << OrivexActionType::Save << u"save"_qs;
        QTest::newRow("submit") << OrivexActionType::Submit << u"submit"_qs;
        QTest::newRow("viewAll") << OrivexActionType::ViewAll << u"viewAll"_qs;
        QTest::newRow("navigate") << OrivexActionType::Navigate << u"navigate"_qs;
        QTest::newRow("performQuickAction")
            << OrivexActionType::PerformQuickAction << u"performQuickAction"_qs;
    }

    // Checks both directions for every row, so the string written for a type is also the one that
    // reads back as that type.
    void actionTypeRawValues() {
        QFETCH(OrivexActionType, type);
        QFETCH(QString, raw);
        QCOMPARE(rawValue(type), raw);
        QCOMPARE(actionTypeFromRaw(raw), std::optional<OrivexActionType>(type));
    }

    // Raw strings must match exactly: another case, a leading space or an empty string gives an
    // absent value, not a default type.
    void unknownActionTypeRawIsAbsent() {
        QVERIFY(!actionTypeFromRaw(u"Copy"_qs));
        QVERIFY(!actionTypeFromRaw(u" copy"_qs));
        QVERIFY(!actionTypeFromRaw({}));
    }

    void valuesTravelInQVariant() {
        OrivexMessage message;
        message.responseId = u"r1"_qs;
        message.state = OrivexMessageState::streamingText(4);
        message.components = {component(QStringLiteral("marvane/richText"))};
        message.actions = {Action{QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_qs, {}}};
        // Stores a copy of the message in the variant and reads it back, covering the plain id,
        // the state and both nested lists.
        const QVariant variant = QVariant::fromValue(message);
        const auto back = variant.value<OrivexMessage>();
        QCOMPARE(back.responseId, u"r1"_qs);
        QCOMPARE(back.state, OrivexMessageState::streamingText(4));
        QCOMPARE(back.components.first().definition, u"marvane/richText"_qs);
        QCOMPARE(back.actions.first().actionType, OrivexActionType::Copy);
    }

    void newMessageDefaults() {
        const qint64 before = nowMilliseconds();
        OrivexMessage message;
        message.timestamp = nowMilliseconds();
        QVERIFY(message.timestamp >= before);
        // Allows a minute between the two clock readings so that a slow machine does not fail the
        // test.
        QVERIFY(message.timestamp < before + 60'000);
        // Confirms the unit: the current time is above this bound in milliseconds but far below it
        // in seconds.
        QVERIFY(before > 1'600'000'000'000LL);
        QVERIFY(!message.isUserMessage && !message.isWelcomeMessage && !message.shouldShowChatStatus);
        QVERIFY(!message.message.has_value());
        // A message nobody has filled in starts as initializing, with its flags off and its text
        // absent rather than empty.
        QCOMPARE(message.state, OrivexMessageState::initializing());
    }
};

QTEST_GUILESS_MAIN(TestOrivexMessage)
#include "tst_orivexmessage.moc"
