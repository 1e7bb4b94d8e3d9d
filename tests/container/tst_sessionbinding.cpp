// The chat view model's session binding: the default agent, relabelling,
// switching (kept conversations, new conversations, failures, races), the
// switch report, binding a conversation the host hands in and unbinding.

#include "ContainerTestKit.h"
#include "engine/ConversationManager.h"
#include "theme/OrivexDefaultThemeManager.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

// Runs the session binding against in-process services and checks which conversation, agent, rows
// and suggestions the chat shows. A switch to a new agent goes through an asynchronous callback,
// so the tests steer when that callback finishes, by script or by gate, and look at the state
// before and after. A switch to an agent with a kept conversation takes effect within the call, so
// it is checked without waiting. The instrumentation events tell when a switch has run its course,
// which matters where the expected outcome is that nothing changes.
class TestSessionBinding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultAgentRules();
    void prefersTheConversationsOwnAgent();
    void relabelsTheListedAgentOnce();
    void emptyListFillsFromTheFirstPublication();
    void switchToANewAgentAndBack();
    void failedSwitchKeepsTheChatWorking();
    void onlyTheLatestSwitchInstallsItsConversation();
    void switchToAnUnlistedAgent();
    void serviceAgentTakesTheHostsName();
    void switchingBackCancelsThePendingSwitch();
    void supersededSwitchIsReportedAndReleased();
    void rowsCarryTheirConversationsAgentLabel();
    void formStaysOpenAfterSwitchingAwayAndBack();
    void currentAgentFallsBackToTheDefault();
    void boundConversationWinsOverAPendingSwitch();
    void updateSessionRebindsAndStopsTheOldUpdates();
    void switchWhileAnAnswerStreamsAndBack();
    void bindsAConversationOfAnotherClient();
    void unbindStopsFollowingTheConversation();
    void failedSessionOfANewAgentLeavesTheOthersWorking();
};

namespace {

// Holds the agent switch to one agent until the test opens it.
class SwitchGate : public QObject {
    Q_OBJECT
public:
    // Remembers the opening, because a signal reaches only those already waiting: a switch that
    // begins later reads this flag and does not wait.
    bool isOpen = false;
    // The flag is set before the signal, so code resumed by the signal already finds the gate
    // open.
    void open() {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// Makes the conversation for a switch once the gate lets it through. The agent id and the guarded
// gate pointer are taken by value, since the coroutine can outlive the call that started it. The
// client is a plain pointer and has to live until the coroutine is done.
QCoro::Task<OrivexConversationPtr> gatedSwitch(OrivexClient* client, QString agentId,
                                               QPointer<SwitchGate> gate) {
    // Without a gate, or with an open one, nothing is awaited and the conversation is made within
    // the call.
    if (gate && !gate->isOpen)
        co_await qCoro(gate.data(), &SwitchGate::opened);
    // The client is asked only after the gate has opened, so no conversation for the agent exists
    // while the switch waits. Starting gives an identifier, which the next line turns into the
    // registered conversation; the dereference relies on the start having succeeded.
    const auto started = client->startOrivexConversation(agentId);
    co_return client->registeredConversation(*started);
}

struct GatedOptions {
    // Agents without a gate are made at once.
    QHash<QString, SwitchGate*> gates;
    // Shared, so that the callback of the view model and the test see the same list even though
    // the options are passed on to a lambda that copies the pointer.
    std::shared_ptr<QStringList> requested = std::make_shared<QStringList>();
    // With false the view model is built without choosing an agent, and the test can do that step
    // itself.
    bool activate = true;
};

// Builds a view model whose agent switches go through gatedSwitch. The caller owns the returned
// object; the tests put it into a unique_ptr at once. The gate table is copied here, so a gate
// inserted into the options afterwards affects only view models made later.
ConversationUIContainerViewModel*
makeGatedViewModel(ClientHarness& h, const OrivexConversationPtr& conversation, const GatedOptions& options) {
    ConversationUIContainerViewModel::Creation creation = creationFor(h, conversation);
    creation.activate = options.activate;
    // The callback keeps a plain client pointer and not the harness, so the harness has to outlive
    // the switches started through it.
    OrivexClient* client = h.client.get();
    const auto gates = options.gates;
    const auto requested = options.requested;
    creation.onAgentSwitch = [client, gates, requested](QString agentId) {
        // Recorded before the gate is reached, so a request shows up even while its switch is
        // still waiting.
        requested->append(agentId);
        return gatedSwitch(client, agentId, gates.value(agentId));
    };
    return ConversationUIContainerViewModel::create(std::move(creation));
}

// The conversations of the client with that agent, oldest first.
QList<OrivexConversationPtr> conversationsOf(ClientHarness& h, const QString& agentId) {
    // The order matters to callers: a test that expects a second dropped conversation takes it
    // with at(1).
    QList<OrivexConversationPtr> found;
    for (const auto& conversation : h.client->conversations()) {
        if (conversation->agentId() == agentId)
            found.append(conversation);
    }
    return found;
}

// Tells whether a conversation that the chat gave up has really let its session go. The state has
// to be Ended while hasEnded() is false, and the service behind it must report no open session. It
// is used with QTRY_VERIFY, because the closing happens some time after the switch is dropped.
bool sessionClosed(const OrivexConversationPtr& conversation) {
    if (conversation->conversationState() != OrivexConversationState::Ended || conversation->hasEnded())
        return false;
    const auto manager = conversation->conversationManager();
    // A missing manager or another kind of service leaves this null, and the function then answers
    // false instead of failing.
    const auto service =
        manager ? std::dynamic_pointer_cast<InProcessOrivexService>(manager->orivexService()) : nullptr;
    return service && !service->isSessionOpen();
}

// The agent label of every agent answer shown.
QStringList answerLabels(const ConversationUIContainerViewModel& vm) {
    // User messages and rows that are no messages are skipped, so the list has one entry for each
    // agent answer. An answer without a label gives a placeholder entry, which makes the
    // comparison fail visibly rather than shorten the list.
    QStringList labels;
    for (const ChatRow& row : vm.displayRows()) {
        if (row.isMessage() && !row.message->isUserMessage)
            labels.append(row.agentLabel.value_or(u"<none>"_s));
    }
    return labels;
}

} // namespace

namespace {

// Gives tests a client harness that knows the three listed agents unless another provider is
// passed, for example one with delayed events.
struct AgentsHarness {
    explicit AgentsHarness(std::shared_ptr<InProcessServiceProvider> provider = providerWith(threeAgents()))
        : h(ConfigurationValues{}, std::move(provider)) {}
    ClientHarness h;
};

// Agent A's chat whose agent switches follow `scripts` (a switch to an agent
// without one is made at once).
struct SwitchingChat {
    // The members are destroyed from last to first, so the view model goes before the conversation
    // and the harness it uses. Tests unpack this struct with a structured binding that names all
    // five members in this order; adding, removing or moving one means changing those lines too.
    AgentsHarness a;
    OrivexConversationPtr first;
    std::shared_ptr<InProcessOrivexService> firstService;
    ViewModelOptions options;
    std::unique_ptr<ConversationUIContainerViewModel> vm;

    explicit SwitchingChat(QHash<QString, SwitchScript> scripts = {},
                           std::shared_ptr<InProcessServiceProvider> provider = providerWith(threeAgents()))
        : a(std::move(provider)) {
        // The plan is held by pointer and filled before open() builds the view model. Tests read
        // it later as well, for instance to see which agents were requested.
        options.plan->scripts = std::move(scripts);
    }
    // A's conversation active, the agent list known, the chat listening.
    bool open() {
        first = startListed(a.h, u"agent-a"_s);
        if (!first)
            return false;
        // Kept now, because the harness hands out the service of the newest conversation: after a
        // switch to B, a.h.service() would no longer be A's.
        firstService = a.h.service();
        vm.reset(makeViewModel(a.h, first, options));
        // Waits until the chat listens to its conversation. Something published earlier could be
        // missed, and the test would fail for a reason that has nothing to do with switching.
        return spinUntil([this] { return listening(*vm); });
    }
};

// Agent A's chat, whose switch to agent B waits for `gate`; the other
// agents are made at once.
struct GatedChat {
    // As with the struct above, the order serves two purposes: the view model is destroyed before
    // the gate, the conversation and the harness, and the structured bindings in the tests name
    // these six members one by one.
    AgentsHarness a;
    OrivexConversationPtr first;
    std::shared_ptr<InProcessOrivexService> firstService;
    SwitchGate gate;
    GatedOptions options;
    std::unique_ptr<ConversationUIContainerViewModel> vm;

    // A's conversation active, the agent list known, the chat listening.
    bool open() {
        first = startListed(a.h, u"agent-a"_s);
        if (!first)
            return false;
        firstService = a.h.service();
        // The gate has to be in the table before the view model is made, since makeGatedViewModel
        // copies the table. Only B is held back; a switch to C finds no entry and goes ahead at
        // once.
        options.gates.insert(u"agent-b"_s, &gate);
        vm.reset(makeGatedViewModel(a.h, first, options));
        return spinUntil([this] { return listening(*vm); });
    }
    // The user says `utterance` to A and A answers `answer`.
    bool exchange(const QString& utterance, const QString& answer) {
        // The answer is queued first, so that it is ready when the utterance reaches the service.
        // The result is whether the conversation became idle again; the rows may follow a little
        // later, so callers wait for them separately.
        firstService->queueAnswer(InProcessOrivexService::textAnswer(answer));
        vm->submitUtterance(utterance);
        return waitUntilIdle(first, firstService);
    }
};

} // namespace

void TestSessionBinding::defaultAgentRules() {
    AgentsHarness a;
    // A conversation with an agent that is not listed: the list decides.
    auto conversation = a.h.start(u"unlisted"_s);
    // The list must be cached before the view model is built, because the next checks expect it to
    // be filled from the start, without waiting.
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QCOMPARE(vm->agentSelection()->agents().size(), 3);
    // The conversation's agent is not in the list, so it cannot serve as the default and the entry
    // marked as default is taken.
    QCOMPARE(vm->agentSelection()->defaultAgent()->agentId, u"agent-c"_s);

    // None marked default: the first one.
    ClientHarness other(ConfigurationValues{},
                        providerWith({AgentInfo(u"employee"_s, u"x"_s, {}, u"X"_s),
                                      AgentInfo(u"employee"_s, u"y"_s, {}, u"Y"_s, false)}));
    auto otherConversation = other.start(u"unlisted"_s);
    QTRY_VERIFY(other.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> otherVm(makeViewModel(other, otherConversation));
    // X carries no default mark and Y is explicitly marked false. Neither claims the role, so the
    // order of the list decides and X is used.
    QCOMPARE(otherVm->agentSelection()->defaultAgent()->agentId, u"x"_s);
    QTRY_VERIFY(listening(*otherVm));
    // Once the chat is listening, the default has also become the selection.
    QCOMPARE(otherVm->agentSelection()->selectedAgentId(), u"x"_s);
}

void TestSessionBinding::prefersTheConversationsOwnAgent() {
    AgentsHarness a;
    auto conversation = a.h.start(u"agent-b"_s);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QTRY_VERIFY(listening(*vm));
    // Not the default agent (agent-c): the chat shows its own agent.
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    // The agent's info reaches the conversation some time after the selection is made, hence the
    // wait before reading it.
    QTRY_VERIFY(conversation->selectedAgentInfo().has_value());
    QCOMPARE(conversation->selectedAgentInfo()->agentId, u"agent-b"_s);
    // The bot context is shared outside the view model, so it is checked separately from the
    // selector.
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-b"_s));
}

void TestSessionBinding::relabelsTheListedAgentOnce() {
    AgentsHarness a;
    // The third argument gives the conversation its own name for the agent, here Helper, which has
    // to replace the label in the agent list.
    auto started = a.h.client->startOrivexConversation(u"agent-b"_s, std::nullopt, u"Helper"_s);
    auto conversation = a.h.client->registeredConversation(*started);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    // Entry 1 is agent-b. Only its label is replaced: the description is still the listed one, and
    // the entry now counts as the default because the conversation belongs to it.
    const AgentInfo relabelled = vm->agentSelection()->agents().at(1);
    QCOMPARE(relabelled.label, u"Helper"_s);
    QCOMPARE(relabelled.isDefault, std::optional<bool>(true));
    QCOMPARE(relabelled.description, std::optional<QString>(u"Second"_s));
    QSignalSpy changes(vm->agentSelection(), &OrivexAgentSelectionViewModel::agentsChanged);
    // The label is already Helper, so a second pass finds nothing to change. Announcing it anyway
    // would make listeners rebuild the agent list for no reason.
    vm->sessionBinding()->syncSessionAgentName(conversation);
    QCOMPARE(changes.size(), 0);
}

void TestSessionBinding::emptyListFillsFromTheFirstPublication() {
    auto provider = providerWith(threeAgents());
    // The delay makes the list arrive after the view model exists. The empty check below confirms
    // that order, and the list then has to come in through the publication.
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-a"_s);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QVERIFY(vm->agentSelection()->agents().isEmpty());
    QTRY_COMPARE(vm->agentSelection()->agents().size(), 3);
    QCOMPARE(vm->agentSelection()->agents().first().agentId, u"agent-a"_s);
}

void TestSessionBinding::switchToANewAgentAndBack() {
    SwitchingChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"From A"_s));
    vm->submitUtterance(u"hello A"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));
    // Each conversation has its chat list; A's is kept while B shows.
    QPointer<MessageListModel> listOfA = vm->displayMessages();
    // The tester stays attached to A's list for the whole test, so wrong model signals are also
    // noticed while the list is kept off screen.
    QAbstractItemModelTester testerOfA(listOfA, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy listChanged(vm.get(), &ConversationUIContainerViewModel::displayMessagesChanged);

    // Events from opening the chat are dropped, so that the counts below cover only the switches
    // made here.
    a.h.instrumentation->events.clear();
    // A's manager publishes its own list after each message of the answer
    // (empty here), which on a loaded machine can land after this one: the
    // suggestion is offered until it is the one shown.
    QTRY_VERIFY((first->onUtterancesReceived()(QStringList{u"Suggested"_s}),
                 vm->recommendedUtterances() == QStringList{u"Suggested"_s}));
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // Suggestions belong to the conversation they came from. They are cleared within the call,
    // before B's conversation exists, so the user cannot pick one of A's meanwhile.
    QVERIFY(vm->recommendedUtterances().isEmpty());
    QVERIFY(!vm->recommendations()->utterancesLoading());
    // The selector names B at once; the chat keeps A's selection until B's
    // conversation is there.
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    // A new agent needs a new conversation, which arrives through the event loop. Until then the
    // current session is still A's.
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(second->agentId(), std::optional<QString>(u"agent-b"_s));
    QCOMPARE(options.plan->requested, QStringList{u"agent-b"_s});
    // A's two messages are kept under its agent id, which is what lets the way back show them
    // without loading.
    QCOMPARE(vm->sessionBinding()->conversations().value(u"agent-a"_s).size(), 2);
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    QTRY_VERIFY(second->selectedAgentInfo().has_value());
    QCOMPARE(second->selectedAgentInfo()->agentId, u"agent-b"_s);
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    // What A publishes now is not shown in B's chat.
    const bool loadingOfB = vm->recommendations()->utterancesLoading();
    first->onUtterancesReceived()(QStringList{u"Late from A"_s});
    // A publishes the opposite of B's present loading value. Had it sent the same value, an update
    // leaking into B's chat would go unnoticed.
    first->utterancesLoading()(!loadingOfB);
    QCoreApplication::processEvents();
    QVERIFY(!vm->recommendedUtterances().contains(u"Late from A"_s));
    QCOMPARE(vm->recommendations()->utterancesLoading(), loadingOfB);
    QVERIFY(vm->displayMessages() != listOfA);
    // The guarded pointer would be null if the switch had deleted A's list; its two rows must also
    // be untouched.
    QVERIFY(listOfA);
    QCOMPARE(listOfA->count(), 2);
    QVERIFY(!listChanged.isEmpty());
    QAbstractItemModelTester testerOfB(vm->displayMessages(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    // One switch gives one report, written when B's conversation was installed, with times in
    // order, no error and the new agent's id.
    QCOMPARE(events.size(), 1);
    QVERIFY(*events.first().eventInfo.endTime >= *events.first().eventInfo.startTime);
    QVERIFY(!events.first().eventInfo.error);
    QVERIFY(events.first().eventInfo.properties.value(u"botsId"_s).toString() == u"agent-b"_s);

    // Back to A: its conversation and messages come back at once.
    vm->sessionBinding()->switchAgentTo(u"agent-a"_s);
    // Checked without waiting: a kept conversation is installed inside the call. The list is the
    // same object as before and not a copy.
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(vm->displayMessages(), listOfA.data());
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));
    // The callback was not asked again, so the count stays at 1, yet the return is reported like
    // any other switch and brings the number of reports to 2.
    QCOMPARE(options.plan->requested.size(), 1);
    QCOMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    // A's updates reach the chat again; B's no longer do.
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Again A"_s));
    vm->submitUtterance(u"more"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Again A"_s);
}

void TestSessionBinding::failedSwitchKeepsTheChatWorking() {
    // The script lets the switch to B fail after a short delay, so the failure arrives while A's
    // chat is on screen.
    SwitchingChat chat({{u"agent-b"_s, SwitchScript{20, true}}});
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Before"_s));
    vm->submitUtterance(u"one"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);

    QSignalSpy failed(vm->agentSelection(), &OrivexAgentSelectionViewModel::agentSwitchFailed);
    a.h.instrumentation->events.clear();
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // The failure is signalled later from the event loop. The spy was set up before the switch, so
    // the signal cannot be missed.
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().toString(), u"agent-b"_s);
    QVERIFY(!vm->agentSelection()->lastAgentSwitchError().isEmpty());
    QVERIFY(a.h.logger->contains(u"Agent switch to agent-b failed"_s, Kestrin::LogLevel::error));
    // Same conversation, same rows, same selection; the switch report
    // carries the failure.
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:one"_s, u"agent:Before"_s}));
    // During the switch the selector named B as pending; the selection itself had not moved, so
    // after the failure A is still in place in the selector, the conversation and the bot context.
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-a"_s));
    const auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    QCOMPARE(events.size(), 1);
    // A failed switch is reported once as well, with the error in its event.
    QVERIFY(events.first().eventInfo.error);
    // The chat still follows its conversation.
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"After"_s));
    vm->submitUtterance(u"two"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:After"_s);
}

void TestSessionBinding::onlyTheLatestSwitchInstallsItsConversation() {
    // B takes 150 and C takes 0, so the switch chosen first finishes last. If the order of
    // finishing decided, B would replace C in the end.
    SwitchingChat chat({{u"agent-b"_s, SwitchScript{150, false}}, {u"agent-c"_s, SwitchScript{0, false}}});
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // The second argument names A, which is still the agent on screen because B's conversation has
    // not arrived.
    vm->sessionBinding()->switchAgent(u"agent-c"_s, u"agent-a"_s);
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"agent-c"_s));
    auto latest = vm->currentSession();
    // The slow switch ends later and changes nothing.
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    // The wait for the second report shows that B's slow switch is over. Without it these checks
    // could pass simply because B had not finished yet.
    QCOMPARE(vm->currentSession(), latest);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-c"_s);
    QTRY_VERIFY(latest->selectedAgentInfo().has_value());
    QCOMPARE(latest->selectedAgentInfo()->agentId, u"agent-c"_s);
    // The old conversation never got the new agent's info.
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
}

void TestSessionBinding::switchToAnUnlistedAgent() {
    SwitchingChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    vm->sessionBinding()->switchAgentTo(u"ghost"_s);
    // No list entry matches, so there is no selected agent right after the call. The switch still
    // goes through, and the conversation carries the unlisted id.
    QVERIFY(!vm->agentSelection()->selectedAgent());
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"ghost"_s));
    // The agent type comes with a listed agent, so here the context has none.
    QCOMPARE(currentBotContext().agentType, std::nullopt);
}

namespace {

// A theme whose name for the service agent can be changed between two view models. It hands over
// an entry whenever a name is set, even an empty one; only an unset name gives an empty
// collection. The test can thus tell an empty name from a missing one.
class NamingTheme : public OrivexDefaultThemeManager {
public:
    std::optional<QString> name;
    NamingTheme()
        : OrivexDefaultThemeManager(OrivexThemeMode::light, false) {}
    CustomAgentNames customAgentNames() const override {
        return name ? CustomAgentNames{{AgentNameType::serviceAIAgentName, name}} : CustomAgentNames{};
    }
};

} // namespace

void TestSessionBinding::serviceAgentTakesTheHostsName() {
    ClientHarness h;
    auto theme = std::make_shared<NamingTheme>();
    theme->name = u"Ada's Helper"_s;
    // Builds a new view model on each call, with the shared theme as it is at that moment. The
    // object lives only until the end of the comparison that uses it.
    auto makeWith = [&](const OrivexConversationPtr& conversation) {
        ConversationUIContainerViewModel::Creation creation;
        creation.conversation = conversation;
        creation.themeManager = theme;
        return std::unique_ptr<ConversationUIContainerViewModel>(
            ConversationUIContainerViewModel::create(std::move(creation)));
    };
    auto service = h.startService(u"Support_Bot"_s);
    QCOMPARE(makeWith(service)->sessionBinding()->alternateTitle(), u"Ada's Helper"_s);
    // An employee conversation ignores it; an empty name counts as none.
    QCOMPARE(makeWith(h.start())->sessionBinding()->alternateTitle(), QString());
    theme->name = QString();
    // A new view model is built after the name was emptied, so the check does not depend on how an
    // existing one would notice a change of theme.
    QCOMPARE(makeWith(service)->sessionBinding()->alternateTitle(), QString());
}

void TestSessionBinding::switchingBackCancelsThePendingSwitch() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    QVERIFY(chat.exchange(u"hello"_s, u"From A"_s));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From A"_s}));
    // Only the switches that follow should be counted, so events from opening and from the first
    // exchange are dropped.
    a.h.instrumentation->events.clear();

    // B's conversation is on its way: the selector names B, the chat is A's.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // Three values are kept apart while a switch waits: the pending agent and the current agent
    // are B, while the selected agent and the session are still A's. The selector can react at
    // once without the chat claiming a conversation it does not have.
    QCOMPARE(vm->agentSelection()->pendingAgentId(), std::optional<QString>(u"agent-b"_s));
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);

    // Back to A before B is there: A's choice stands.
    QSignalSpy currentChanges(vm->agentSelection(), &OrivexAgentSelectionViewModel::currentAgentChanged);
    // A is still installed, so going back asks for no conversation. It only withdraws the pending
    // choice, which changes the current agent from B to A and gives the one signal counted here.
    vm->sessionBinding()->switchAgentTo(u"agent-a"_s);
    QCOMPARE(currentChanges.size(), 1);
    QVERIFY(!vm->agentSelection()->pendingAgentId());
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-a"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Alpha"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);

    gate.open();
    // The withdrawn switch is not interrupted: it goes on once the gate opens and is reported when
    // it ends. Waiting for that report makes sure the late result has arrived before the checks
    // that nothing changed.
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    // The callback ran for B alone; the return to A added no request.
    QCOMPARE(*options.requested, QStringList{u"agent-b"_s});
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-a"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-a"_s));
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From A"_s}));
    // Reported as not taken effect, and not as a failure of the chat.
    const auto report = a.h.instrumentation->named(u"AgentSwitch"_s).first().eventInfo;
    // A withdrawn switch has an error in its report, which says cancelled, while the error text
    // offered to the chat stays empty so that the user sees no failure.
    QVERIFY(report.error);
    QVERIFY2(report.errorDescription().contains(u"cancelled"_s), qPrintable(report.errorDescription()));
    QVERIFY(*report.endTime >= *report.startTime);
    QVERIFY(vm->agentSelection()->lastAgentSwitchError().isEmpty());

    // The conversation made for B is closed once its session has started.
    const auto dropped = conversationsOf(a.h, u"agent-b"_s);
    QCOMPARE(dropped.size(), 1);
    // B's conversation was made although nobody wanted it any more. Its session has to be closed,
    // or it would stay open with no chat attached to it.
    QTRY_VERIFY(sessionClosed(dropped.first()));

    // The chat still follows A.
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Still A"_s));
    // Sent through the conversation and not the view model, so the new rows can appear only if the
    // chat is still subscribed to A.
    first->sendText(u"again"_s);
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Still A"_s);

    // A later switch to B makes a working conversation.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    // The dropped conversation is closed and must not be taken up again, so the later switch has
    // to make another one.
    QVERIFY(second != dropped.first());
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    // Nothing may be left over from the withdrawn switch: once B is installed, the pending value
    // is empty and current and selected agree.
    QVERIFY(!vm->agentSelection()->pendingAgentId());
}

void TestSessionBinding::supersededSwitchIsReportedAndReleased() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    a.h.instrumentation->events.clear();

    // B waits; C (made at once) replaces the choice and is shown.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // B is stopped at the gate and C has none, so C overtakes it although it was chosen second.
    vm->sessionBinding()->switchAgentTo(u"agent-c"_s);
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"agent-c"_s));
    const auto latest = vm->currentSession();
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    // With B still waiting, the first report can only be C's, and it carries no error.
    QVERIFY(!a.h.instrumentation->named(u"AgentSwitch"_s).first().eventInfo.error);

    gate.open();
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    // Reports are written in the order in which switches end: C's is entry 0, and B's follows as
    // entry 1 after the gate has opened.
    const auto superseded = a.h.instrumentation->named(u"AgentSwitch"_s).at(1).eventInfo;
    QVERIFY(superseded.error);
    QVERIFY(superseded.errorDescription().contains(u"cancelled"_s));
    QCOMPARE(vm->currentSession(), latest);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
    const auto dropped = conversationsOf(a.h, u"agent-b"_s);
    QCOMPARE(dropped.size(), 1);
    QTRY_VERIFY(sessionClosed(dropped.first()));
    // Releasing B's conversation must not touch the one on screen.
    QCOMPARE(latest->conversationState(), OrivexConversationState::Active);

    // A switch still running when the chat goes away lets its conversation go too.
    SwitchGate late;
    // Replaces B's gate for the next view model only. The existing one works with its own copy of
    // the table.
    options.gates.insert(u"agent-b"_s, &late);
    std::unique_ptr<ConversationUIContainerViewModel> gone(makeGatedViewModel(a.h, first, options));
    QTRY_VERIFY(listening(*gone));
    gone->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // The view model is destroyed while its switch waits at the gate. The switch itself goes on,
    // as the client and the gate are still there, so it makes a conversation for a chat that is
    // gone.
    gone.reset();
    late.open();
    // The first entry is the conversation dropped earlier in this test; the second comes from the
    // destroyed chat and has to be closed in the same way.
    QTRY_COMPARE(conversationsOf(a.h, u"agent-b"_s).size(), 2);
    QTRY_VERIFY(sessionClosed(conversationsOf(a.h, u"agent-b"_s).at(1)));
}

void TestSessionBinding::rowsCarryTheirConversationsAgentLabel() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    QVERIFY(chat.exchange(u"one"_s, u"From A"_s));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);
    QCOMPARE(answerLabels(*vm), QStringList{u"Alpha"_s});

    // An answer reaching A's chat while B's conversation is being made is A's.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // B is pending and already named by the selector, but A's conversation is still bound. A label
    // taken from the current agent would wrongly read Beta here.
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Late A"_s));
    vm->submitUtterance(u"two"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Late A"_s);
    QCOMPARE(vm->currentSession(), first);
    // Both answers read Alpha: the label follows the conversation that the row belongs to.
    QCOMPARE(answerLabels(*vm), (QStringList{u"Alpha"_s, u"Alpha"_s}));

    gate.open();
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    // Fetched after the switch, because the harness now returns the service of B's conversation;
    // firstService remains A's.
    const auto secondService = a.h.service();
    secondService->queueAnswer(InProcessOrivexService::textAnswer(u"From B"_s));
    vm->submitUtterance(u"three"_s);
    QVERIFY(waitUntilIdle(second, secondService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:From B"_s);
    QCOMPARE(answerLabels(*vm), QStringList{u"Beta"_s});

    // Back to A's kept messages: rebuilt at once with A's name.
    vm->sessionBinding()->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm).constLast(), u"agent:Late A"_s);
    QCOMPARE(answerLabels(*vm), (QStringList{u"Alpha"_s, u"Alpha"_s}));
    // And B's, when going back to B.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    QCOMPARE(vm->currentSession(), second);
    // B's rows are built again from its kept messages and must take Beta, even though A's label
    // was in use a moment ago.
    QCOMPARE(answerLabels(*vm), QStringList{u"Beta"_s});
}

void TestSessionBinding::formStaysOpenAfterSwitchingAwayAndBack() {
    AgentsHarness a;
    const OrivexConversationPtr first = startListed(a.h, u"agent-a"_s);
    QVERIFY(first);
    // Default options have no gates, so each switch makes its conversation without being held
    // back.
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(a.h, first, GatedOptions{}));
    QTRY_VERIFY(listening(*vm));
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Please fill in the form"_s));
    vm->submitUtterance(u"book a visit"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);
    // Counts the shown rows whose form can no longer be edited. It reads the rows anew on each
    // call, so the same helper serves before, during and after the switch.
    auto lockedRows = [&] {
        int locked = 0;
        for (const ChatRow& row : vm->displayRows())
            locked += row.formReadOnly ? 1 : 0;
        return locked;
    };
    QCOMPARE(lockedRows(), 0);

    // B's first list has other rows than A's; A's latest row must stay open.
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    QVERIFY(waitForState(vm->currentSession(), OrivexConversationState::Active));
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    QCOMPARE(lockedRows(), 0);
    vm->sessionBinding()->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm).constLast(), u"agent:Please fill in the form"_s);
    // Were A's latest row treated as outdated when B's list took its place, the form would return
    // locked and the user could not finish it.
    QCOMPARE(lockedRows(), 0);
}

void TestSessionBinding::currentAgentFallsBackToTheDefault() {
    // Not activated: nothing selected, the default (the conversation's own
    // agent) is the current one.
    {
        AgentsHarness a;
        auto conversation = a.h.start(u"agent-b"_s);
        QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
        GatedOptions options;
        // Without activation the selection stays empty, which leaves the default as the only
        // source for the current agent.
        options.activate = false;
        std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(a.h, conversation, options));
        QVERIFY(!vm->agentSelection()->selectedAgent());
        QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
        QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    }
    // The list arrives after activation: the agent activation would have
    // chosen is selected then and handed to the conversation.
    auto provider = providerWith(threeAgents());
    // The second case needs the list to arrive late, after activation has already been asked for.
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-b"_s);
    GatedOptions options;
    options.activate = false;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(h, conversation, options));
    QVERIFY(vm->agentSelection()->agents().isEmpty());
    // With an empty list there is nothing to select yet, so the selection and the current agent
    // both stay empty. The request is still remembered and takes effect when the list arrives.
    vm->sessionBinding()->activateDefaultAgent();
    QVERIFY(!vm->agentSelection()->selectedAgent());
    QCOMPARE(vm->agentSelection()->currentAgentId(), QString());
    QSignalSpy currentChanges(vm->agentSelection(), &OrivexAgentSelectionViewModel::currentAgentChanged);
    QTRY_COMPARE(vm->agentSelection()->agents().size(), 3);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    // At least one change is required and not exactly one, since the list and the selection may
    // each announce the new agent.
    QVERIFY(currentChanges.size() >= 1);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-b"_s));
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(conversation->selectedAgentInfo().has_value());
    QCOMPARE(conversation->selectedAgentInfo()->agentId, u"agent-b"_s);
}

// A conversation the host binds while a switch is on its way stays: the
// switch that finishes later installs nothing.
void TestSessionBinding::boundConversationWinsOverAPendingSwitch() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    // Confirms that the switch is really under way; otherwise the test would prove nothing about
    // the conflict.
    QVERIFY(vm->agentSelection()->pendingAgentId());

    auto bound = a.h.start(u"agent-c"_s);
    QVERIFY(waitForState(bound, OrivexConversationState::Active));
    // Binding a conversation withdraws the pending choice at once, even though the coroutine is
    // still waiting at the gate.
    vm->sessionBinding()->updateSession(bound);
    QVERIFY(!vm->agentSelection()->pendingAgentId());
    gate.open();
    // The report shows that the late switch has ended, so what follows is checked after its chance
    // to replace the bound conversation.
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    QCOMPARE(vm->currentSession(), bound);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
}

void TestSessionBinding::updateSessionRebindsAndStopsTheOldUpdates() {
    ClientHarness h;
    auto first = h.start(u"orivex-agent"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    auto firstService = h.service();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, first));
    QTRY_VERIFY(listening(*vm));
    // The first conversation's suggestions are shown and more are on their
    // way when the other one takes over.
    QTRY_VERIFY((first->onUtterancesReceived()(QStringList{u"Old"_s}),
                 vm->recommendedUtterances() == QStringList{u"Old"_s}));
    first->utterancesLoading()(true);
    // The loading flag is on and a suggestion is visible before the change, so the two checks
    // after it prove that both were cleared.
    QTRY_VERIFY(vm->recommendations()->utterancesLoading());
    auto second = h.start(u"other-agent"_s);
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    vm->sessionBinding()->updateSession(second);
    // Binding the same conversation again must add nothing: the list of sessions stays at 2, the
    // first and the second.
    vm->sessionBinding()->updateSession(second);
    QCOMPARE(vm->sessionBinding()->sessions().size(), 2);
    QCOMPARE(vm->currentSession(), second);
    QVERIFY(vm->recommendedUtterances().isEmpty());
    QVERIFY(!vm->recommendations()->utterancesLoading());
    first->onUtterancesReceived()(QStringList{u"Later from the first"_s});
    QCoreApplication::processEvents();
    QVERIFY(!vm->recommendedUtterances().contains(u"Later from the first"_s));
    // Taken after the rebinding and compared at the end, so a subscription added or lost by
    // traffic in the old conversation would show.
    const int subscriptions = vm->sessionBinding()->subscriptionCount();
    QSignalSpy rows(vm.get(), &ConversationUIContainerViewModel::displayMessagesUpdated);
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"old"_s));
    first->sendText(u"to the old conversation"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    // The old conversation has finished its exchange by now, yet the chat was never told to update
    // its rows.
    QCOMPARE(rows.size(), 0);
    QCOMPARE(vm->sessionBinding()->subscriptionCount(), subscriptions);
}

// A's answer streams on when the user switches to B: B's chat shows none of
// it, and A's chat, back on screen, shows the whole answer.
void TestSessionBinding::switchWhileAnAnswerStreamsAndBack() {
    auto provider = providerWith(threeAgents());
    // The delay spreads the service's events over time, so there is a moment at which the answer
    // is half done. The configurator is set before the chat is made, so it applies to A's service
    // too.
    provider->setServiceConfigurator([](InProcessOrivexService& service) { service.setEventDelay(40); });
    SwitchingChat chat({}, provider);
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    ClientHarness& h = a.h;
    ContainerSessionBinding* binding = vm->sessionBinding();
    QSignalSpy sessionChanges(binding, &ContainerSessionBinding::currentSessionChanged);

    const QString answer = u"A long answer from A that streams in many chunks"_s;
    InProcessOrivexService::TextAnswerOptions inChunks;
    // The answer has 48 characters, so pieces of 4 make 12 of them, enough for the switch to fall
    // in the middle.
    inChunks.chunkLength = 4;
    firstService->queueAnswer(InProcessOrivexService::textAnswer(answer, inChunks));
    vm->submitUtterance(u"hello A"_s);
    QTRY_VERIFY(!first->messages().isEmpty() &&
                first->messages().constLast().state.kind == OrivexMessageState::Kind::StreamingText);
    // Guards the setup: if no events were left, the switch would come after the answer and the
    // test would check nothing about streaming.
    QVERIFY(firstService->pendingEventCount() > 0);

    binding->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(binding->currentSession() != first);
    const auto second = binding->currentSession();
    // The session changes once, when B's conversation is installed, and not a second time when the
    // switch is requested.
    QCOMPARE(sessionChanges.size(), 1);
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    // A keeps streaming; none of it reaches B's chat.
    QSignalSpy shownRows(vm.get(), &ConversationUIContainerViewModel::displayMessagesUpdated);
    // A's stream has to run to its end while B is on screen; only then does the absence of row
    // updates mean anything.
    QVERIFY(waitUntilIdle(first, firstService));
    QCOMPARE(first->messages().constLast().message, std::optional<QString>(answer));
    QVERIFY(rowTexts(*vm).isEmpty());
    QCOMPARE(shownRows.size(), 0);

    binding->switchAgentTo(u"agent-a"_s);
    QCOMPARE(binding->currentSession(), first);
    QCOMPARE(sessionChanges.size(), 2);
    // A's conversation kept collecting while it was hidden, so its rows hold the full text at once
    // and not just the part seen before the switch.
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:"_s + answer}));
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QCOMPARE(h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
}

// A conversation of another client: the chat follows it and no longer the
// first one.
void TestSessionBinding::bindsAConversationOfAnotherClient() {
    ClientHarness h;
    auto first = h.start();
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    const auto firstService = h.service();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, first));
    QTRY_VERIFY(listening(*vm));
    ContainerSessionBinding* binding = vm->sessionBinding();

    ClientHarness other;
    auto bound = other.start();
    QVERIFY(waitForState(bound, OrivexConversationState::Active));
    QSignalSpy arrivals(binding, &ContainerSessionBinding::conversationArriving);
    // The bound conversation belongs to another client, so the binding has to follow the
    // conversation it is given and cannot look it up in the client it started with.
    binding->updateSession(bound);
    QCOMPARE(binding->currentSession(), bound);
    QCOMPARE(vm->currentSession(), bound);
    QCOMPARE(binding->sessions().size(), 2);
    QCOMPARE(arrivals.size(), 1);
    // The second signal argument tells how the conversation came in; Bound marks one handed in by
    // the host.
    QCOMPARE(arrivals.first().at(1).value<ContainerSessionBinding::Arrival>(),
             ContainerSessionBinding::Arrival::Bound);
    // The conversation is already active, so the chat listens as soon as the call returns and no
    // wait is needed.
    QVERIFY(listening(*vm));

    other.service()->queueAnswer(InProcessOrivexService::textAnswer(u"From the other client"_s));
    vm->submitUtterance(u"hello"_s);
    QVERIFY(waitUntilIdle(bound, other.service()));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From the other client"_s}));
    // The utterance went to the other client's service alone. Rows that look right would not show
    // it if the first service had been addressed as well.
    QVERIFY(firstService->utterances().isEmpty());

    // The first client's conversation goes on without the chat.
    QSignalSpy shownRows(vm.get(), &ConversationUIContainerViewModel::displayMessagesUpdated);
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Unseen"_s));
    first->sendText(u"to the first"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    // The exchange with the first client is complete at this point, so a subscription left behind
    // would have updated the rows.
    QCOMPARE(shownRows.size(), 0);
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From the other client"_s}));
}

// Unbound, the chat hears nothing of its conversation (no messages, no
// suggestions, no late agent list); bound again, it catches up.
void TestSessionBinding::unbindStopsFollowingTheConversation() {
    auto provider = providerWith(threeAgents());
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-a"_s);
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QTRY_VERIFY(listening(*vm));
    // The list has to be still on its way here, because its arrival after the unbinding is one of
    // the things to be ignored.
    QVERIFY(vm->agentSelection()->agents().isEmpty());
    QVERIFY(conversation->onUtterancesReceived());
    ContainerSessionBinding* binding = vm->sessionBinding();

    // Unbinding drops the subscriptions and takes the two suggestion handlers off the
    // conversation, but the conversation stays the current session. The chat keeps what it shows
    // and can be bound to it again.
    binding->unbind();
    QCOMPARE(binding->subscriptionCount(), 0);
    QCOMPARE(binding->currentSession(), conversation);
    QVERIFY(!conversation->onUtterancesReceived());
    QVERIFY(!conversation->utterancesLoading());
    const OrivexResponseState before = vm->responseState();
    QSignalSpy shownRows(vm.get(), &ConversationUIContainerViewModel::displayMessagesUpdated);
    QSignalSpy states(vm.get(), &ConversationUIContainerViewModel::containerStateChanged);
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Unheard"_s));
    conversation->sendText(u"hello"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // The client must have received the agent list before the checks, and the pending events are
    // then processed, so an update that still got through would be visible.
    QTRY_VERIFY(h.client->conversationService()->hasCachedAgentInfos());
    QCoreApplication::processEvents();
    QCOMPARE(shownRows.size(), 0);
    QCOMPARE(states.size(), 0);
    // Compared with the copy taken before the exchange: the answer arrived in the conversation
    // without changing the chat's indicator.
    QCOMPARE(vm->responseState(), before);
    QVERIFY(vm->agentSelection()->agents().isEmpty());

    // Bound again: the chat shows the conversation as it is now.
    binding->updateSession(conversation);
    QVERIFY(listening(*vm));
    // The same conversation comes back, so it is not listed twice.
    QCOMPARE(binding->sessions().size(), 1);
    QVERIFY(shownRows.size() > 0);
    // The indicator is worked out from the conversation's present state, so the answer missed
    // while unbound now counts as a new message.
    QCOMPARE(vm->responseState().kind, ResponseKind::NewMessage);
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:Unheard"_s}));
}

// B's conversation is made but its session does not start: B's chat shows
// the error screen, A's chat comes back working, and B's stays in error.
void TestSessionBinding::failedSessionOfANewAgentLeavesTheOthersWorking() {
    auto provider = providerWith(threeAgents());
    provider->setServiceConfigurator([](InProcessOrivexService& service) {
        // Only services made for agent-b are set to fail, so A's session starts normally with the
        // same provider.
        if (service.agentId() == u"agent-b"_s)
            service.failCall(u"startSession"_s,
                             OrivexError(OrivexError::Kind::RequestFailed, u"no capacity"_s), -1);
    });
    SwitchingChat chat({}, provider);
    QVERIFY(chat.open());
    auto& [a, first, firstService, options, vm] = chat;
    ContainerSessionBinding* binding = vm->sessionBinding();
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"From A"_s));
    vm->submitUtterance(u"hello A"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);

    QSignalSpy failed(vm->agentSelection(), &OrivexAgentSelectionViewModel::agentSwitchFailed);
    binding->switchAgentTo(u"agent-b"_s);
    // The conversation object is made and installed even though its session cannot start. The
    // failure belongs to the conversation and shows as its Error state, not as a failed switch.
    QTRY_VERIFY(binding->currentSession() != first);
    const auto second = binding->currentSession();
    QVERIFY(waitForState(second, OrivexConversationState::Error));
    QTRY_COMPARE(vm->containerState(), ContainerState::Error);
    QVERIFY(rowTexts(*vm).isEmpty());
    // The switch itself took effect: no switch failure.
    QCOMPARE(failed.size(), 0);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);

    binding->switchAgentTo(u"agent-a"_s);
    QCOMPARE(binding->currentSession(), first);
    // The error screen belongs to B's conversation, so returning to A has to replace it, and the
    // exchange that follows shows that A still works.
    QVERIFY(vm->containerState() != ContainerState::Error);
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Still A"_s));
    vm->submitUtterance(u"again"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Still A"_s);

    binding->switchAgentTo(u"agent-b"_s);
    // B's kept conversation is shown again and no new one is made, so its error comes back with it
    // straight away.
    QCOMPARE(binding->currentSession(), second);
    QCOMPARE(vm->containerState(), ContainerState::Error);
}

// Runs the tests with a core application and no GUI, which still provides the event loop that the
// waits and coroutines depend on.
QTEST_GUILESS_MAIN(TestSessionBinding)
#include "tst_sessionbinding.moc"
