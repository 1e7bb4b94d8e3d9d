// Agents of the chat view model: the default agent, relabelling, switching
// (kept conversations, new conversations, failures, races) and the switch
// report.

#include "ContainerTestKit.h"
#include "theme/OrivexDefaultThemeManager.h"

#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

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
};

namespace {

struct AgentsHarness {
    ClientHarness h{ConfigurationValues{}, providerWith(threeAgents())};
};

} // namespace

void TestContainerAgents::defaultAgentRules() {
    AgentsHarness a;
    // A conversation with an agent that is not listed: the list decides.
    auto conversation = a.h.start(u"unlisted"_s);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QCOMPARE(vm->agents().size(), 3);
    QCOMPARE(vm->defaultAgent()->agentId, u"agent-c"_s);

    // None marked default: the first one.
    ClientHarness other(ConfigurationValues{},
                        providerWith({AgentInfo(u"employee"_s, u"x"_s, {}, u"X"_s),
                                      AgentInfo(u"employee"_s, u"y"_s, {}, u"Y"_s, false)}));
    auto otherConversation = other.start(u"unlisted"_s);
    QTRY_VERIFY(other.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> otherVm(makeViewModel(other, otherConversation));
    QCOMPARE(otherVm->defaultAgent()->agentId, u"x"_s);
    QTRY_VERIFY(otherVm->subscriptionCount() > 0);
    QCOMPARE(otherVm->selectedAgentId(), u"x"_s);
}

void TestContainerAgents::prefersTheConversationsOwnAgent() {
    AgentsHarness a;
    auto conversation = a.h.start(u"agent-b"_s);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    // Not the default agent (agent-c): the chat shows its own agent.
    QCOMPARE(vm->selectedAgentId(), u"agent-b"_s);
    QTRY_VERIFY(conversation->selectedAgentInfo().has_value());
    QCOMPARE(conversation->selectedAgentInfo()->agentId, u"agent-b"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-b"_s));
}

void TestContainerAgents::relabelsTheListedAgentOnce() {
    AgentsHarness a;
    auto started = a.h.client->startOrivexConversation(u"agent-b"_s, std::nullopt, u"Helper"_s);
    auto conversation = a.h.client->registeredConversation(*started);
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, conversation));
    const AgentInfo relabelled = vm->agents().at(1);
    QCOMPARE(relabelled.label, u"Helper"_s);
    QCOMPARE(relabelled.isDefault, std::optional<bool>(true));
    QCOMPARE(relabelled.description, std::optional<QString>(u"Second"_s));
    QSignalSpy changes(vm.get(), &ConversationUIContainerViewModel::agentsChanged);
    vm->syncSessionAgentName(conversation);
    QCOMPARE(changes.size(), 0);
}

void TestContainerAgents::emptyListFillsFromTheFirstPublication() {
    auto provider = providerWith(threeAgents());
    provider->setAgentsDelay(50);
    ClientHarness h(ConfigurationValues{}, provider);
    auto conversation = h.start(u"agent-a"_s);
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QVERIFY(vm->agents().isEmpty());
    QTRY_COMPARE(vm->agents().size(), 3);
    QCOMPARE(vm->agents().first().agentId, u"agent-a"_s);
}

void TestContainerAgents::switchToANewAgentAndBack() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    auto firstService = a.h.service();
    ViewModelOptions options;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first, options));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    firstService->queueAnswer(InProcessOrivexService::textAnswer(u"From A"_s));
    vm->submitUtterance(u"hello A"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello A"_s, u"agent:From A"_s}));

    a.h.instrumentation->events.clear();
    first->onUtterancesReceived()(QStringList{u"Suggested"_s});
    QTRY_COMPARE(vm->recommendedUtterances(), QStringList{u"Suggested"_s});
    vm->switchAgentTo(u"agent-b"_s);
    QVERIFY(vm->recommendedUtterances().isEmpty());
    QCOMPARE(vm->selectedAgentId(), u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    auto second = vm->currentSession();
    QCOMPARE(second->agentId(), std::optional<QString>(u"agent-b"_s));
    QCOMPARE(options.plan->requested, QStringList{u"agent-b"_s});
    QCOMPARE(vm->conversations().value(u"agent-a"_s).size(), 2);
    QVERIFY(waitForState(second, OrivexConversationState::active));
    QTRY_VERIFY(second->selectedAgentInfo().has_value());
    QCOMPARE(second->selectedAgentInfo()->agentId, u"agent-b"_s);
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
    auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    QCOMPARE(events.size(), 1);
    QVERIFY(*events.first().eventInfo.endTime >= *events.first().eventInfo.startTime);
    QVERIFY(!events.first().eventInfo.error);
    QVERIFY(events.first().eventInfo.properties.value(u"botsId"_s).toString() == u"agent-b"_s);

    // Back to A: its conversation and messages come back at once.
    vm->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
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
    QVERIFY(waitForState(first, OrivexConversationState::active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    ViewModelOptions options;
    options.plan->scripts.insert(u"agent-b"_s, SwitchScript{20, true});
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first, options));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Before"_s));
    vm->submitUtterance(u"one"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);

    QSignalSpy failed(vm.get(), &ConversationUIContainerViewModel::agentSwitchFailed);
    a.h.instrumentation->events.clear();
    vm->switchAgentTo(u"agent-b"_s);
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().toString(), u"agent-b"_s);
    QVERIFY(!vm->lastAgentSwitchError().isEmpty());
    QVERIFY(a.h.logger->contains(u"Agent switch to agent-b failed"_s, Kestrin::LogLevel::error));
    // Same conversation, same rows, same selection; the switch report
    // carries the failure.
    QCOMPARE(vm->currentSession(), first);
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:one"_s, u"agent:Before"_s}));
    QCOMPARE(vm->selectedAgentId(), u"agent-a"_s);
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
    QCOMPARE(currentBotContext().botsId, std::optional<QString>(u"agent-a"_s));
    const auto events = a.h.instrumentation->named(u"AgentSwitch"_s);
    QCOMPARE(events.size(), 1);
    QVERIFY(events.first().eventInfo.error);
    // The chat still follows its conversation.
    a.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"After"_s));
    vm->submitUtterance(u"two"_s);
    QVERIFY(waitUntilIdle(first, a.h.service()));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:After"_s);
}

void TestContainerAgents::onlyTheLatestSwitchInstallsItsConversation() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    ViewModelOptions options;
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
    QCOMPARE(vm->currentSession(), latest);
    QCOMPARE(vm->selectedAgentId(), u"agent-c"_s);
    QTRY_VERIFY(latest->selectedAgentInfo().has_value());
    QCOMPARE(latest->selectedAgentInfo()->agentId, u"agent-c"_s);
    // The old conversation never got the new agent's info.
    QVERIFY(first->selectedAgentInfo().has_value());
    QCOMPARE(first->selectedAgentInfo()->agentId, u"agent-a"_s);
}

void TestContainerAgents::switchToAnUnlistedAgent() {
    AgentsHarness a;
    auto first = a.h.start(u"agent-a"_s);
    QVERIFY(waitForState(first, OrivexConversationState::active));
    QTRY_VERIFY(a.h.client->conversationService()->hasCachedAgentInfos());
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(a.h, first));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
    vm->switchAgentTo(u"ghost"_s);
    QVERIFY(!vm->selectedAgent());
    QTRY_COMPARE(vm->currentSession()->agentId(), std::optional<QString>(u"ghost"_s));
    QCOMPARE(currentBotContext().agentType, std::nullopt);
}

namespace {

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
    theme->name = QString();
    QCOMPARE(makeWith(service)->alternateTitle(), QString());
}

QTEST_GUILESS_MAIN(TestContainerAgents)
#include "tst_containeragents.moc"
