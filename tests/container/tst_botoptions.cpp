// The agent's own options in the conversation options: loaded from the
// conversation's active service, a reply goes back to it, failures drop.

#include "ContainerTestKit.h"

#include <QSignalSpy>
#include <QTest>

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;
using namespace OrivexService;

// Follows the agent's own options from the in-process service into the options view model and a
// reply back again. The tests put options on the service with setBotOptions(), call
// loadBotOptions() and wait for the list to change, letting the event loop run meanwhile. A reply
// names its option by index in that list, and the service records the whole option it received.
// The last test uses a registry of three agents, because it needs a second agent to switch to.
class TestBotOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsLoadAndAReplyGoesBack();
    void failuresLeaveTheListAndSendNothing();
    void anotherAgentsConversationDropsTheOptions();
};

void TestBotOptions::optionsLoadAndAReplyGoesBack() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    OrivexConversationOptionsViewModel* options = vm->optionsViewModel();
    QVERIFY(options->botOptionTitles().isEmpty());
    const QList<BotOption> offered{{u"o1"_s, u"Talk to sales"_s}, {u"o2"_s, u"Billing"_s}};
    h.service()->setBotOptions(offered);
    QSignalSpy loaded(options, &OrivexConversationOptionsViewModel::botOptionsChanged);
    options->loadBotOptions();
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(options->botOptionTitles(), (QStringList{u"Talk to sales"_s, u"Billing"_s}));

    options->replyToBotOption(1);
    QTRY_COMPARE(h.service()->botOptionReplies().size(), 1);
    // Index 1 must arrive as o2: the position in the title list is translated back into the option
    // with its id.
    QCOMPARE(h.service()->botOptionReplies().constFirst(), offered.at(1));
    // An index outside the list sends nothing.
    options->replyToBotOption(2);
    options->replyToBotOption(-1);
    // A valid reply after the two bad ones gives the wait something to end on; the recorded
    // replies must then be the earlier one and this one, with nothing between.
    options->replyToBotOption(0);
    QTRY_COMPARE(h.service()->botOptionReplies().size(), 2);
    QCOMPARE(h.service()->botOptionReplies().constLast(), offered.at(0));

    // A later load replaces the list, also with an empty one.
    h.service()->setBotOptions({});
    options->loadBotOptions();
    QTRY_COMPARE(loaded.size(), 2);
    QVERIFY(options->botOptionTitles().isEmpty());
}

void TestBotOptions::failuresLeaveTheListAndSendNothing() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    OrivexConversationOptionsViewModel* options = vm->optionsViewModel();
    h.service()->setBotOptions({{u"o1"_s, u"Talk to sales"_s}});
    QSignalSpy loaded(options, &OrivexConversationOptionsViewModel::botOptionsChanged);
    options->loadBotOptions();
    QTRY_COMPARE(loaded.size(), 1);
    h.service()->failCall(u"sendBotOptionReply"_s,
                          OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s));
    options->replyToBotOption(0);
    // Waiting for the call itself matters, as the empty reply list checked next would also hold
    // before anything was sent.
    QTRY_COMPARE(h.service()->callCount(u"sendBotOptionReply"_s), 1);
    QVERIFY(h.service()->botOptionReplies().isEmpty());
    QCOMPARE(options->botOptionTitles(), QStringList{u"Talk to sales"_s});
}

// The agent's own options belong to the conversation that offered them:
// after a switch to another agent they are gone.
void TestBotOptions::anotherAgentsConversationDropsTheOptions() {
    ClientHarness h(ConfigurationValues{}, providerWith(threeAgents()));
    auto first = startListed(h, u"agent-a"_s);
    QVERIFY(first);
    // Taken before the switch so that the options are set on the service of the first
    // conversation.
    auto firstService = h.service();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, first));
    OrivexConversationOptionsViewModel* options = vm->optionsViewModel();
    firstService->setBotOptions({{u"o1"_s, u"Talk to sales"_s}});
    options->loadBotOptions();
    QTRY_COMPARE(options->botOptionTitles(), QStringList{u"Talk to sales"_s});

    // Made after the load, so the one signal counted below is the list being emptied.
    QSignalSpy changed(options, &OrivexConversationOptionsViewModel::botOptionsChanged);
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    // Checked without a further wait: the options must already be gone when the new session is in
    // place.
    QVERIFY(options->botOptionTitles().isEmpty());
    QCOMPARE(changed.size(), 1);
}

QTEST_MAIN(TestBotOptions)

#include "tst_botoptions.moc"
