// Agents of the chat view model: the default agent, relabelling, switching
// (kept conversations, new conversations, failures, races) and the switch
// report.

#include "ContainerTestKit.h"
#include "engine/ConversationManager.h"
#include "theme/OrivexDefaultThemeManager.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

// Drives the chat view model through choosing and switching agents against an in-process service,
// then checks the chat rows, the selector, the conversations and the reported events. A typical
// test starts a conversation, waits until the agent list is cached, makes the view model and waits
// for its subscriptions before it sends or switches anything. Switches are slowed down or made to
// fail by a script, or held by a gate, so that a test can act while one is under way. The
// AgentSwitch event marks the end of a switch, including one whose result is no longer wanted. The
// bot context is shared by the whole process, so a check on it concerns the chat that chose its
// agent last.
class TestContainerAgents : public QObject {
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
};

namespace {

// Holds the agent switch to one agent until the test opens it.
class SwitchGate : public QObject {
    Q_OBJECT
public:
    // Stays true after open(), so a switch that starts later does not wait for a signal that has
    // already been sent.
    bool isOpen = false;
    void open() {
        // Set before the signal, so that code run by the signal already finds the gate open.
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A coroutine that takes the agent id and the QPointer by value, because they must last in its
// frame across the wait; a reference to the caller's argument could dangle by then. The client is
// a raw pointer and has to outlive the wait.
QCoro::Task<OrivexConversationPtr> gatedSwitch(OrivexClient* client, QString agentId,
                                               QPointer<SwitchGate> gate) {
    // A missing, destroyed or open gate means no wait. Otherwise the coroutine stops here before
    // anything is started, so the agent's conversation does not exist until the gate opens.
    if (gate && !gate->isOpen)
        co_await qCoro(gate.data(), &SwitchGate::opened);
    const auto started = client->startOrivexConversation(agentId);
    co_return client->registeredConversation(*started);
}

// The gates are raw pointers that are looked up at each switch, so a gate must live as long as a
// view model may still switch to its agent.
struct GatedOptions {
    // Agents without a gate are made at once.
    QHash<QString, SwitchGate*> gates;
    // Shared, so that the callback's copy and the test's options see the same list and the test
    // can read ids added after the view model was made.
    std::shared_ptr<QStringList> requested = std::make_shared<QStringList>();
    // With false the view model has no selected agent until activateDefaultAgent() is called.
    bool activate = true;
};

// The caller owns the returned pointer; the tests put it into a unique_ptr at once. User, flags,
// service and instrumentation come from the harness's client, so events of the view model can be
// read back from the harness.
ConversationUIContainerViewModel*
makeGatedViewModel(ClientHarness& h, const OrivexConversationPtr& conversation, const GatedOptions& options) {
    ConversationUIContainerViewModel::Creation creation;
    const OrivexConfiguration& configuration = h.client->orivexConfiguration();
    creation.conversation = conversation;
    creation.flags = configuration.orivexFeatureFlagSettings;
    creation.user = configuration.user;
    creation.instrumentationHandler = configuration.instrumentationHandler;
    creation.logger = h.logger;
    creation.conversationService = h.client->conversationService();
    creation.timings = fastTimings();
    creation.activate = options.activate;
    OrivexClient* client = h.client.get();
    // The callback gets its own copy of the table. A gate added to the options later counts for
    // view models made after that, not for this one.
    const auto gates = options.gates;
    const auto requested = options.requested;
    creation.onAgentSwitch = [client, gates, requested](QString agentId) {
        // Noted before the gate is asked, so the list also names switches that are still waiting.
        requested->append(agentId);
        // An agent without an entry gives a null pointer, which gatedSwitch() takes as no gate.
        return gatedSwitch(client, agentId, gates.value(agentId));
    };
    return ConversationUIContainerViewModel::create(std::move(creation));
}

// The conversations of the client with that agent, oldest first.
QList<OrivexConversationPtr> conversationsOf(ClientHarness& h, const QString& agentId) {
    QList<OrivexConversationPtr> found;
    for (const auto& conversation : h.client->conversations()) {
        // The conversation's agent id is optional; one without an id equals no string and is left
        // out.
        if (conversation->agentId() == agentId)
            found.append(conversation);
    }
    return found;
}

// Tells a released conversation from other ends: the state must be Ended while hasEnded() is
// false, and the service must report its session closed. The last part matters to callers that
// poll, since the state alone does not show that the session is gone.
bool sessionClosed(const OrivexConversationPtr& conversation) {
    if (conversation->conversationState() != OrivexConversationState::Ended || conversation->hasEnded())
        return false;
    const auto manager = conversation->conversationManager();
    // A missing manager or a service of another type gives null, and the function then returns
    // false instead of following the pointer.
    const auto service =
        manager ? std::dynamic_pointer_cast<InProcessOrivexService>(manager->orivexService()) : nullptr;
    return service && !service->isSessionOpen();
}

// The agent label of every agent answer shown.
QStringList answerLabels(const ConversationUIContainerViewModel& vm) {
    QStringList labels;
    for (const ChatRow& row : vm.displayRows()) {
        // An answer without a label adds a placeholder instead of being skipped, so the list has
        // one entry for each answer and a lost label makes the comparison fail.
        if (row.kind == OrivexContainer::RowKind::Message && !row.message->isUserMessage)
            labels.append(row.agentLabel.value_or(u"<none>"_s));
    }
    return labels;
}

} // namespace

namespace {

// The tests count on this list: agent-a is Alpha, agent-b is Beta, and agent-c is the default as
// long as the conversation does not name a listed agent itself.
struct AgentsHarness {
    ClientHarness h{ConfigurationValues{}, providerWith(threeAgents())};
};

// Agent A's chat, whose switch to agent B waits for `gate`; the other
// agents are made at once.
struct GatedChat {
    // The order of the members matters. They are destroyed from last to first, so the view model
    // goes before the gate and the client, to which its switch callback holds pointers.
    AgentsHarness a;
    OrivexConversationPtr first;
    std::shared_ptr<InProcessOrivexService> firstService;
    SwitchGate gate;
    GatedOptions options;
    std::unique_ptr<ConversationUIContainerViewModel> vm;

    // A's conversation active, the agent list known, the chat listening.
    bool open() {
        // A null result makes open() return false, so the test stops at its own check and does not
        // go on with an empty conversation.
        first = startListed(a.h, u"agent-a"_s);
        if (!first)
            return false;
        // Kept now, because after a switch the harness's service() gives the service of the newer
        // conversation.
        firstService = a.h.service();
        // Has to happen before the view model is made, since the callback copies the table at that
        // moment.
        options.gates.insert(u"agent-b"_s, &gate);
        vm.reset(makeGatedViewModel(a.h, first, options));
        // The subscriptions can come after the creation. The chat counts as open when it listens,
        // so that no answer is sent before that.
        return spinUntil([this] { return vm->subscriptionCount() > 0; });
    }
    // The user says `utterance` to A and A answers `answer`.
    bool exchange(const QString& utterance, const QString& answer) {
        // Queued before the utterance goes out, so that the answer is there when the service needs
        // one.
        firstService->queueAnswer(InProcessOrivexService::textAnswer(answer));
        vm->submitUtterance(utterance);
        // True means that the conversation is idle, not that the rows are up to date; callers
        // still poll the rows.
        return waitUntilIdle(first, firstService);
    }
};

} // namespace

void TestContainerAgents::defaultAgentRules() {
    AgentsHarness a;
    // A conversation with an agent that is not listed: the list decides.
    auto conversation = a.h.start(u"unlisted"_s);
    // With the list cached first, the view model has its agents as soon as it is made, and the
    // checks below need no polling.
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QCOMPARE(vm->agentSelection()->agents().size(), 3);
    QCOMPARE(vm->agentSelection()->defaultAgent()->agentId, u"agent-c"_s);

    // None marked default: the first one.
    ClientHarness other(ConfigurationValues{},
                        providerWith({AgentInfo(u"employee"_s, u"x"_s, {}, u"X"_s),
                                      AgentInfo(u"employee"_s, u"y"_s, {}, u"Y"_s, false)}));
    auto otherConversation = other.start(u"unlisted"_s);
    QTRY_VERIFY(other.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> otherVm(makeViewModel(other, otherConversation));
    // Neither entry is marked as default, so the order decides and x, the first, is taken.
    QCOMPARE(otherVm->agentSelection()->defaultAgent()->agentId, u"x"_s);
    QTRY_VERIFY(otherVm->subscriptionCount() > 0);
    // Activation falls back to the default because the conversation's own agent, "unlisted", is
    // not in the list.
    QCOMPARE(otherVm->agentSelection()->selectedAgentId(), u"x"_s);
}

void TestContainerAgents::prefersTheConversationsOwnAgent() {
    AgentsHarness a;
    auto conversation = a.h.start(u"agent-b"_s);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    // Not the default agent (agent-c): the chat shows its own agent.
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    // Polled, because the conversation can get the agent's info later than the selector shows the
    // selection.
    QTRY_VERIFY(conversation->selectedAgentInfo().has_value());
    QCOMPARE(conversation->selectedAgentInfo()->agentId, u"agent-b"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-b"_s));
}

void TestContainerAgents::relabelsTheListedAgentOnce() {
    AgentsHarness a;
    // The third argument gives this conversation its own name for the agent, which is to replace
    // the listed label Beta.
    auto started = a.h.client->startOrivexConversation(u"agent-b"_s, std::nullopt, u"Helper"_s);
    auto conversation = a.h.client->registeredConversation(*started);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    // Index 1 is agent-b. Its label becomes Helper and it carries the default mark, as the
    // conversation's own agent does, while its description stays as listed.
    const AgentInfo relabelled = vm->agentSelection()->agents().at(1);
    QCOMPARE(relabelled.label, u"Helper"_s);
    QCOMPARE(relabelled.isDefault, std::optional<bool>(true));
    QCOMPARE(relabelled.description, std::optional<QString>(u"Second"_s));
    // Made after the first relabelling, so it counts changes from the second call alone. Syncing
    // the same name again must announce nothing, or views would refresh without cause.
    QSignalSpy changes(vm->agentSelection(), &OrivexAgentSelectionViewModel::agentsChanged);
    vm->syncSessionAgentName(conversation);
    QCOMPARE(changes.size(), 0);
}

void TestContainerAgents::emptyListFillsFromTheFirstPublication() {
    auto provider = providerWith(threeAgents());
    // The delay keeps the list away while the view model is made, so that it starts empty and has
    // to be filled by the publication.
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-a"_s);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QVERIFY(vm->agentSelection()->agents().isEmpty());
    QTRY_COMPARE(vm->agentSelection()->agents().size(), 3);
    QCOMPARE(vm->agentSelection()->agents().first().agentId, u"agent-a"_s);
}

void TestContainerAgents::switchToANewAgentAndBack() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    // Fetched while A's is the only conversation; after the switch service() would no longer give
    // A's.
    auto firstService = a.h.service();
    ViewModelOptions options;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first, options));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"From A"_s));
    vm->submitUtterance(u"hello A"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));
    // Each conversation has its chat list; A's is kept while B shows.
    QPointer<MessageListModel> listOfA = vm->displayMessages();
    QAbstractItemModelTester testerOfA(listOfA, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Made before the switch, so that the change of the list object itself is seen and not just
    // changes within a list.
    QSignalSpy listChanged(vm.get(), &ConversationUIContainerViewModel::displayMessagesChanged);

    // Drops earlier events, so that the counts below are about the switches of this test.
    a.h.instrumentation->events.clear();
    // A's manager publishes its own list after each message of the answer
    // (empty here), which on a loaded machine can land after this one: the
    // suggestion is offered until it is the one shown.
    QTRY_VERIFY((first->onUtterancesReceived()(QStringList{u"Suggested"_s}),
                 vm->recommendedUtterances() == QStringList{u"Suggested"_s}));
    vm->switchAgentTo(u"agent-b"_s);
    // Not polled: the call itself must clear A's suggestions and loading state, without waiting
    // for B's conversation.
    QVERIFY(vm->recommendedUtterances().isEmpty());
    QVERIFY(!vm->recommendations()->utterancesLoading());
    // The selector names B at once; the chat keeps A's selection until B's
    // conversation is there.
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(second->agentId(), std::optional<QString>(u"agent-b"_s));
    QCOMPARE(options.plan->requested, QStringList{u"agent-b"_s});
    // A's two entries, the question and the answer, stay stored under its agent id while the chat
    // shows B's empty list.
    QCOMPARE(vm->conversations().value(u"agent-a"_s).size(), 2);
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    QTRY_VERIFY(second->selectedAgentInfo().has_value());
    QCOMPARE(second->selectedAgentInfo()->agentId, u"agent-b"_s);
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    // What A publishes now is not shown in B's chat.
    const bool loadingOfB = vm->recommendations()->utterancesLoading();
    first->onUtterancesReceived()(QStringList{u"Late from A"_s});
    // Sends the opposite of what B's chat shows, for instance true when B's value is false. The
    // same value would hide a leak from A.
    first->utterancesLoading()(!loadingOfB);
    // Lets queued deliveries run before the checks; without this a late update from A could go
    // unnoticed.
    QCoreApplication::processEvents();
    QVERIFY(!vm->recommendedUtterances().contains(u"Late from A"_s));
    QCOMPARE(vm->recommendations()->utterancesLoading(), loadingOfB);
    QVERIFY(vm->displayMessages() != listOfA);
    // The QPointer would have become null if the switch had deleted A's list, so this shows that
    // the list was kept.
    QVERIFY(listOfA);
    QCOMPARE(listOfA->count(), 2);
    QVERIFY(!listChanged.isEmpty());
    QAbstractItemModelTester testerOfB(vm->displayMessages(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    QCOMPARE(events.size(), 1);
    QVERIFY(*events.first().eventInfo.endTime >= *events.first().eventInfo.startTime);
    QVERIFY(!events.first().eventInfo.error);
    QVERIFY(events.first().eventInfo.properties.value(u"botsId"_s).toString() == u"agent-b"_s);

    // Back to A: its conversation and messages come back at once.
    vm->switchAgentTo(u"agent-a"_s);
    // Not polled: a kept conversation is installed within the call. The plan is not asked for a
    // new one either, so it still lists one request although two switches are reported.
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(vm->displayMessages(), listOfA.data());
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));
    QCOMPARE(options.plan->requested.size(), 1);
    QCOMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    // A's updates reach the chat again; B's no longer do.
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Again A"_s));
    vm->submitUtterance(u"more"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Again A"_s);
}

void TestContainerAgents::failedSwitchKeepsTheChatWorking() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    ViewModelOptions options;
    // Makes the switch to B fail, and not until a short delay has passed.
    options.plan->scripts.insert(u"agent-b"_s, SwitchScript{20, true});
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first, options));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Before"_s));
    vm->submitUtterance(u"one"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);

    // wait() notices only signals sent while it runs. The delay in the script makes the failure
    // come after switchAgentTo() has returned, so it cannot be missed.
    QSignalSpy failed(vm->agentSelection(), &OrivexAgentSelectionViewModel::agentSwitchFailed);
    a.h.instrumentation->events.clear();
    vm->switchAgentTo(u"agent-b"_s);
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().toString(), u"agent-b"_s);
    QVERIFY(!vm->agentSelection()->lastAgentSwitchError().isEmpty());
    QVERIFY(a.h.logger->contains(u"Agent switch to agent-b failed"_s, Kestrin::LogLevel::error));
    // Same conversation, same rows, same selection; the switch report
    // carries the failure.
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:one"_s, u"agent:Before"_s}));
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
    // The failed switch must not leave B in the shared context, or whoever reads it would see an
    // agent that the chat does not use.
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-a"_s));
    const auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    QCOMPARE(events.size(), 1);
    QVERIFY(events.first().eventInfo.error);
    // The chat still follows its conversation.
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"After"_s));
    // The answer above was queued on the harness's current service, which is still A's because the
    // failed switch has put no other in its place.
    vm->submitUtterance(u"two"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:After"_s);
}

void TestContainerAgents::onlyTheLatestSwitchInstallsItsConversation() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    ViewModelOptions options;
    // B gets the longer delay, so the switches end in the reverse order of their start: C is
    // installed first, and B comes in when C is already shown.
    options.plan->scripts.insert(u"agent-b"_s, SwitchScript{150, false});
    options.plan->scripts.insert(u"agent-c"_s, SwitchScript{0, false});
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first, options));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    vm->switchAgentTo(u"agent-b"_s);
    vm->switchAgent(u"agent-c"_s, u"agent-a"_s);
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"agent-c"_s));
    auto latest = vm->currentSession();
    // The slow switch ends later and changes nothing.
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    // Two reports mean that both switches have ended. Checked any earlier, this would pass even if
    // B's conversation took over later.
    QCOMPARE(vm->currentSession(), latest);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-c"_s);
    QTRY_VERIFY(latest->selectedAgentInfo().has_value());
    QCOMPARE(latest->selectedAgentInfo()->agentId, u"agent-c"_s);
    // The old conversation never got the new agent's info.
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
}

void TestContainerAgents::switchToAnUnlistedAgent() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    vm->switchAgentTo(u"ghost"_s);
    // For a listed agent the old selection stays until the new conversation is there. An unlisted
    // one has no entry to select, so the selection is empty as soon as the call returns.
    QVERIFY(!vm->agentSelection()->selectedAgent());
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"ghost"_s));
    // The type comes with the list entry, and without one the context must not keep the type of
    // the previous agent.
    QCOMPARE(currentBotContext().agentType, std::nullopt);
}

namespace {

// Lets the test change the host's name for the service agent between view models. Without a name
// it returns an empty map, so there is no entry at all.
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

void TestContainerAgents::serviceAgentTakesTheHostsName() {
    ClientHarness h;
    auto theme = std::make_shared<NamingTheme>();
    theme->name = u"Ada's Helper"_s;
    // Makes a new view model on each call, so a name changed in the shared theme is picked up by
    // the next one. Only the conversation and the theme are set, which is all that the title
    // needs.
    auto makeWith = [&](const OrivexConversationPtr& conversation) {
        ConversationUIContainerViewModel::Creation creation;
        creation.conversation = conversation;
        creation.themeManager = theme;
        return std::unique_ptr<ConversationUIContainerViewModel>(
            ConversationUIContainerViewModel::create(std::move(creation)));
    };
    auto service = h.startService(u"Support_Bot"_s);
    QCOMPARE(makeWith(service)->alternateTitle(), u"Ada's Helper"_s);
    // An employee conversation ignores it; an empty name counts as none.
    QCOMPARE(makeWith(h.start())->alternateTitle(), QString());
    // Assigning an empty string still fills the optional, so the theme returns an entry whose name
    // is empty. This is a different case from having no entry.
    theme->name = QString();
    QCOMPARE(makeWith(service)->alternateTitle(), QString());
}

void TestContainerAgents::switchingBackCancelsThePendingSwitch() {
    GatedChat chat;
    QVERIFY(chat.open());
    // The names are references to the members of chat, bound by position. Adding or reordering
    // members of GatedChat means changing each of these lines.
    auto& [a, first, firstService, gate, options, vm] = chat;
    QVERIFY(chat.exchange(u"hello"_s, u"From A"_s));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From A"_s}));
    a.h.instrumentation->events.clear();

    // B's conversation is on its way: the selector names B, the chat is A's.
    vm->switchAgentTo(u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->pendingAgentId(), std::optional<QString>(u"agent-b"_s));
    // Two ids are told apart here: the current agent follows the user's choice at once, while the
    // selected agent follows the conversation that is installed.
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);

    // Back to A before B is there: A's choice stands.
    QSignalSpy currentChanges(vm->agentSelection(), &OrivexAgentSelectionViewModel::currentAgentChanged);
    vm->switchAgentTo(u"agent-a"_s);
    // Going back must announce one change, from B to A, and not a separate one for dropping the
    // pending choice.
    QCOMPARE(currentChanges.size(), 1);
    QVERIFY(!vm->agentSelection()->pendingAgentId());
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-a"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Alpha"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);

    // B's switch still runs to its end after it was given up. Its report shows that it is over,
    // and only then do the unchanged values below prove anything.
    gate.open();
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    // Going back to A asks for no conversation, since A's is still the one in the chat.
    QCOMPARE(*options.requested, QStringList{u"agent-b"_s});
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-a"_s);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-a"_s);
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-a"_s));
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:From A"_s}));
    // Reported as not taken effect, and not as a failure of the chat.
    const auto report = a.h.instrumentation->named(u"AgentSwitch"_s).first().eventInfo;
    QVERIFY(report.error);
    QVERIFY2(report.errorDescription().contains(u"cancelled"_s), qPrintable(report.errorDescription()));
    QVERIFY(*report.endTime >= *report.startTime);
    QVERIFY(vm->agentSelection()->lastAgentSwitchError().isEmpty());

    // The conversation made for B is closed once its session has started.
    const auto dropped = conversationsOf(a.h, u"agent-b"_s);
    // The conversation was made although it was never shown, so somebody has to close it, or its
    // session would stay open.
    QCOMPARE(dropped.size(), 1);
    QTRY_VERIFY(sessionClosed(dropped.first()));

    // The chat still follows A.
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Still A"_s));
    // Sent through the conversation and not the view model, so the rows can change only if the
    // chat is still subscribed to A.
    first->sendText(u"again"_s);
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Still A"_s);

    // A later switch to B makes a working conversation.
    vm->switchAgentTo(u"agent-b"_s);
    // The gate is already open, so this switch does not wait for it.
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    // The earlier conversation for B is closed. Taking it up again would give a chat that cannot
    // answer, so a new one is needed.
    QVERIFY(second != dropped.first());
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QVERIFY(!vm->agentSelection()->pendingAgentId());
}

void TestContainerAgents::supersededSwitchIsReportedAndReleased() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    a.h.instrumentation->events.clear();

    // B waits; C (made at once) replaces the choice and is shown.
    vm->switchAgentTo(u"agent-b"_s);
    // C has no gate, so its switch can finish while B's is held.
    vm->switchAgentTo(u"agent-c"_s);
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"agent-c"_s));
    const auto latest = vm->currentSession();
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    // B is still behind the gate, so this first report is C's; the one read at index 1 below is
    // therefore B's.
    QVERIFY(!a.h.instrumentation->named(u"AgentSwitch"_s).first().eventInfo.error);

    gate.open();
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 2);
    const auto superseded = a.h.instrumentation->named(u"AgentSwitch"_s).at(1).eventInfo;
    QVERIFY(superseded.error);
    QVERIFY(superseded.errorDescription().contains(u"cancelled"_s));
    QCOMPARE(vm->currentSession(), latest);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
    const auto dropped = conversationsOf(a.h, u"agent-b"_s);
    QCOMPARE(dropped.size(), 1);
    QTRY_VERIFY(sessionClosed(dropped.first()));
    // Releasing B's conversation must leave the one in use alone.
    QCOMPARE(latest->conversationState(), OrivexConversationState::Active);

    // A switch still running when the chat goes away lets its conversation go too.
    SwitchGate late;
    // Replaces the gate for B in view models made from now on. The first view model keeps its own
    // copy of the table with the open gate.
    options.gates.insert(u"agent-b"_s, &late);
    std::unique_ptr<ConversationUIContainerViewModel> gone(makeGatedViewModel(a.h, first, options));
    QTRY_VERIFY(gone->subscriptionCount() > 0);
    gone->switchAgentTo(u"agent-b"_s);
    // Destroyed while its switch waits at the gate. The waiting coroutine holds the client and the
    // gate but not the view model, so it can go on and make a conversation that nobody will show.
    gone.reset();
    late.open();
    // One conversation for B is left from the first part, so the new one is the second and stands
    // at index 1.
    QTRY_COMPARE(conversationsOf(a.h, u"agent-b"_s).size(), 2);
    QTRY_VERIFY(sessionClosed(conversationsOf(a.h, u"agent-b"_s).at(1)));
}

void TestContainerAgents::rowsCarryTheirConversationsAgentLabel() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    QVERIFY(chat.exchange(u"one"_s, u"From A"_s));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);
    QCOMPARE(answerLabels(*vm), QStringList{u"Alpha"_s});

    // An answer reaching A's chat while B's conversation is being made is A's.
    vm->switchAgentTo(u"agent-b"_s);
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"Late A"_s));
    vm->submitUtterance(u"two"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:Late A"_s);
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(answerLabels(*vm), (QStringList{u"Alpha"_s, u"Alpha"_s}));

    gate.open();
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    // After the switch the harness gives B's service; A's stays reachable through firstService.
    const auto secondService = a.h.service();
    secondService->queueAnswer(InProcessOrivexService::textAnswer(u"From B"_s));
    vm->submitUtterance(u"three"_s);
    QVERIFY(waitUntilIdle(second, secondService));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:From B"_s);
    // One label, not three: A's two answers belong to the other list and do not move into B's
    // chat.
    QCOMPARE(answerLabels(*vm), QStringList{u"Beta"_s});

    // Back to A's kept messages: rebuilt at once with A's name.
    vm->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm).constLast(), u"agent:Late A"_s);
    QCOMPARE(answerLabels(*vm), (QStringList{u"Alpha"_s, u"Alpha"_s}));
    // And B's, when going back to B.
    vm->switchAgentTo(u"agent-b"_s);
    // B's conversation is kept as well, so returning brings back the same one and not a second
    // conversation for B.
    QCOMPARE(vm->currentSession(), second);
    QCOMPARE(answerLabels(*vm), QStringList{u"Beta"_s});
}

void TestContainerAgents::formStaysOpenAfterSwitchingAwayAndBack() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    // The temporary options may end with this statement, because the callback has copied the table
    // and shares ownership of the list.
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(a.h, first, GatedOptions{}));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Please fill in the form"_s));
    vm->submitUtterance(u"book a visit"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);
    // Counts anew on each call over the rows shown at that moment, so the same helper serves for
    // A's rows, for B's and for A's again.
    auto lockedRows = [&] {
        int locked = 0;
        for (const ChatRow& row : vm->displayRows())
            locked += row.formReadOnly ? 1 : 0;
        return locked;
    };
    QCOMPARE(lockedRows(), 0);

    // B's first list has other rows than A's; A's latest row must stay open.
    vm->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    QVERIFY(waitForState(vm->currentSession(), OrivexConversationState::Active));
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    QCOMPARE(lockedRows(), 0);
    vm->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm).constLast(), u"agent:Please fill in the form"_s);
    // The check that matters: A's two rows are back, and neither may have been locked by comparing
    // them with B's empty list.
    QCOMPARE(lockedRows(), 0);
}

void TestContainerAgents::currentAgentFallsBackToTheDefault() {
    // Not activated: nothing selected, the default (the conversation's own
    // agent) is the current one.
    {
        AgentsHarness a;
        auto conversation = a.h.start(u"agent-b"_s);
        QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
        GatedOptions options;
        // Leaves out the selection at creation, so that the fallback can be seen by itself.
        options.activate = false;
        std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(a.h, conversation, options));
        QVERIFY(!vm->agentSelection()->selectedAgent());
        // The current agent is the pending one, else the selected one, else the default. The first
        // two are empty here, so agent-b can come from the default alone.
        QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
        QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    }
    // The list arrives after activation: the agent activation would have
    // chosen is selected then and handed to the conversation.
    auto provider = providerWith(threeAgents());
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-b"_s);
    GatedOptions options;
    options.activate = false;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeGatedViewModel(h, conversation, options));
    QVERIFY(vm->agentSelection()->agents().isEmpty());
    // There is no list to choose from yet, so nothing is selected. The request must be remembered,
    // because no further call is made before the selection is checked.
    vm->activateDefaultAgent();
    QVERIFY(!vm->agentSelection()->selectedAgent());
    QCOMPARE(vm->agentSelection()->currentAgentId(), QString());
    // Made after the activation, so what it counts comes from the arrival of the list.
    QSignalSpy currentChanges(vm->agentSelection(), &OrivexAgentSelectionViewModel::currentAgentChanged);
    QTRY_COMPARE(vm->agentSelection()->agents().size(), 3);
    QCOMPARE(vm->agentSelection()->selectedAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-b"_s);
    QCOMPARE(vm->agentSelection()->currentAgentLabel(), u"Beta"_s);
    // The exact number is left open; views need at least one signal to replace the empty name.
    QVERIFY(currentChanges.size() >= 1);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-b"_s));
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(conversation->selectedAgentInfo().has_value());
    QCOMPARE(conversation->selectedAgentInfo()->agentId, u"agent-b"_s);
}

// Test functions are found through the class's private slots, so the one defined below this line
// runs too. No GUI is needed, but the application object provides the event loop that the polling
// relies on.
QTEST_GUILESS_MAIN(TestContainerAgents)
// A conversation the host binds while a switch is on its way stays: the
// switch that finishes later installs nothing.
void TestContainerAgents::boundConversationWinsOverAPendingSwitch() {
    GatedChat chat;
    QVERIFY(chat.open());
    auto& [a, first, firstService, gate, options, vm] = chat;
    vm->switchAgentTo(u"agent-b"_s);
    QVERIFY(vm->agentSelection()->pendingAgentId());

    // Made directly through the harness, so the view model knows nothing of it until
    // updateSession().
    auto bound = a.h.start(u"agent-c"_s);
    QVERIFY(waitForState(bound, OrivexConversationState::Active));
    vm->updateSession(bound);
    // Binding drops the pending choice at once. That is how B's switch finds itself outdated when
    // the gate opens.
    QVERIFY(!vm->agentSelection()->pendingAgentId());
    gate.open();
    // The one report is that of B's late switch; binding a conversation is not reported as a
    // switch. Waiting for it makes sure that B has had its chance to replace the bound
    // conversation.
    QTRY_COMPARE(a.h.instrumentation->named(u"AgentSwitch"_s).size(), 1);
    QCOMPARE(vm->currentSession(), bound);
    QCOMPARE(vm->agentSelection()->currentAgentId(), u"agent-c"_s);
}

#include "tst_containeragents.moc"
