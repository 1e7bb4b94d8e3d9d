// The refresh of the initial error screen: the chat column shows at once,
// the chat is reset, and a reset that fails is logged and brings the error
// screen back instead of leaving an empty chat.

#include "ContainerTestKit.h"

#include <QTest>

using namespace ContainerTestKit;

class TestInitialErrorRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refreshResetsTheChat();
    void failedResetReturnsToTheErrorScreen();
};

void TestInitialErrorRefresh::refreshResetsTheChat() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    vm->setContainerState(ContainerState::Error);
    const int starts = int(h.service()->sessionStarts().size());
    StateLog log(vm.get());
    vm->retry();
    QVERIFY(!log.states.isEmpty());
    QCOMPARE(log.states.first(), ContainerState::Processing);
    QTRY_VERIFY(h.service()->sessionStarts().size() > starts);
    QVERIFY(vm->containerState() != ContainerState::Error);
    QVERIFY(!h.logger->contains(u"Refreshing the chat failed"_s));
}

void TestInitialErrorRefresh::failedResetReturnsToTheErrorScreen() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    vm->setContainerState(ContainerState::Error);
    h.service()->failCall(u"closeSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s));
    StateLog log(vm.get());
    vm->retry();
    QVERIFY(!log.states.isEmpty());
    QCOMPARE(log.states.first(), ContainerState::Processing);
    QTRY_COMPARE(vm->containerState(), ContainerState::Error);
    QVERIFY(h.logger->contains(u"Refreshing the chat failed"_s, Kestrin::LogLevel::error));
}

QTEST_MAIN(TestInitialErrorRefresh)
#include "tst_initialerrorrefresh.moc"
