// What the cards show: the embeddable card's choice between the chat's
// latest message and the loading row, and a response card's rows (its bound
// answer, also one made of components only, and its stand-by row).

#include "ContainerTestKit.h"
#include "container/OrivexCardMessage.h"
#include "container/OrivexResponseCardManager.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

class TestCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void latestMessageOrLoadingRow_data();
    void latestMessageOrLoadingRow();
    void cardMessageFollowsTheChat();
    void responseCardRowsFollowTheBoundAnswer();
    void answerOfComponentsOnlyEndsLoading();
    void heightsAndExpansionLiveInTheCard();
};

namespace {

ChatRow messageRow(const QString& id, bool isUser, bool isWelcome) {
    ChatRow row;
    row.id = id;
    OrivexMessage message = agentMessage(id, u"text"_s, OrivexMessageState::finished());
    message.isUserMessage = isUser;
    message.isWelcomeMessage = isWelcome;
    row.message = message;
    return row;
}

ChatRow participantRow(const QString& id) {
    ChatRow row;
    row.id = id;
    row.kind = OrivexContainer::RowKind::Participant;
    return row;
}

struct Chat {
    ClientHarness h;
    OrivexConversationPtr conversation;
    std::unique_ptr<ConversationUIContainerViewModel> viewModel;

    Chat() {
        conversation = h.start();
        waitForState(conversation, OrivexConversationState::Active);
        ViewModelOptions options;
        options.showTopBar = false;
        viewModel.reset(makeViewModel(h, conversation, options));
        QTRY_VERIFY(listening(*viewModel));
    }
};

} // namespace

void TestCards::latestMessageOrLoadingRow_data() {
    QTest::addColumn<QList<ChatRow>>("messages");
    QTest::addColumn<bool>("showsLatest");
    const ChatRow answer = messageRow(u"a"_s, false, false);
    const ChatRow question = messageRow(u"q"_s, true, false);
    const ChatRow welcome = messageRow(u"w"_s, false, true);
    QTest::newRow("empty") << QList<ChatRow>{} << false;
    QTest::newRow("answer last") << QList<ChatRow>{question, answer} << true;
    QTest::newRow("the user's message last") << QList<ChatRow>{answer, question} << false;
    QTest::newRow("welcome last") << QList<ChatRow>{welcome} << false;
    QTest::newRow("row without a message last") << QList<ChatRow>{question, participantRow(u"p"_s)} << true;
}

void TestCards::latestMessageOrLoadingRow() {
    QFETCH(QList<ChatRow>, messages);
    QFETCH(bool, showsLatest);
    QCOMPARE(OrivexCardMessage::showsLatestMessage(messages), showsLatest);
}

void TestCards::cardMessageFollowsTheChat() {
    Chat chat;
    OrivexCardMessage card;
    QAbstractItemModelTester tester(card.row(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    card.setViewModel(chat.viewModel.get());
    // A new chat lists its stand-by placeholder, or nothing yet: either
    // way the card shows a stand-by row.
    QCOMPARE(card.row()->count(), 1);
    QCOMPARE(card.row()->rows().constFirst().kind, OrivexContainer::RowKind::StandBy);

    chat.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"**Forty-two**"_s));
    chat.viewModel->submitUtterance(u"The answer?"_s);
    QVERIFY(waitUntilIdle(chat.conversation, chat.h.service()));
    QTRY_VERIFY(card.showsLatestMessage());
    QCOMPARE(card.row()->count(), 1);
    const ChatRow shown = card.row()->rows().constFirst();
    QCOMPARE(shown.kind, OrivexContainer::RowKind::Message);
    QCOMPARE(shown.text(), u"**Forty-two**"_s);
    QCOMPARE(shown.id, chat.viewModel->uiConvertedMessages().constLast().id);

    // Without a chat the loading row stands in; it is made once.
    QSignalSpy changed(&card, &OrivexCardMessage::rowChanged);
    card.setViewModel(nullptr);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!card.showsLatestMessage());
    const ChatRow loading = card.row()->rows().constFirst();
    QCOMPARE(loading.kind, OrivexContainer::RowKind::StandBy);
    card.setViewModel(chat.viewModel.get());
    card.setViewModel(nullptr);
    QCOMPARE(card.row()->rows().constFirst().id, loading.id);
}

void TestCards::responseCardRowsFollowTheBoundAnswer() {
    Chat chat;
    OrivexResponseCard card(0, 0, chat.viewModel.get(), CardDisplayMode::Collapsible, 60000);
    QAbstractItemModelTester tester(card.responseRow(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(card.loadingRow()->count(), 1);
    QCOMPARE(card.loadingRow()->rows().constFirst().kind, OrivexContainer::RowKind::StandBy);
    QVERIFY(!card.hasResponse());
    QCOMPARE(card.responseRow()->count(), 0);

    InProcessOrivexService::TextAnswerOptions slow;
    slow.chunkLength = 4;
    chat.h.service()->setEventDelay(5);
    chat.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"A streamed answer"_s, slow));
    chat.viewModel->submitUtterance(u"q"_s);
    QTRY_VERIFY(card.hasResponse());
    const QString id = card.responseRow()->idAt(0);
    QVERIFY(waitUntilIdle(chat.conversation, chat.h.service()));
    // Streaming changed the one row in place.
    QCOMPARE(card.responseRow()->count(), 1);
    QCOMPARE(card.responseRow()->idAt(0), id);
    QTRY_COMPARE(card.responseRow()->rows().constFirst().text(), u"A streamed answer"_s);
    QVERIFY(!card.isLoading());
}

void TestCards::answerOfComponentsOnlyEndsLoading() {
    Chat chat;
    OrivexResponseCard card(0, 0, chat.viewModel.get(), CardDisplayMode::Fixed, 60000);
    OrivexCardMessage embedded;
    embedded.setViewModel(chat.viewModel.get());
    chat.h.service()->queueAnswer(InProcessOrivexService::messagesAnswer({emailFormMessage(u"form-1"_s)}));
    chat.viewModel->submitUtterance(u"update my e-mail"_s);
    QTRY_VERIFY(!card.isLoading());
    QVERIFY(!card.hasError());
    const ChatRow answer = card.responseRow()->rows().constFirst();
    QVERIFY(answer.text().isEmpty());
    QVERIFY(!answer.message->components.isEmpty());
    // The embeddable card shows the same row, not the loading row.
    QTRY_VERIFY(embedded.showsLatestMessage());
    QCOMPARE(embedded.row()->idAt(0), answer.id);
}

void TestCards::heightsAndExpansionLiveInTheCard() {
    OrivexResponseCard collapsible(0, 0, nullptr, CardDisplayMode::Collapsible, 60000);
    OrivexResponseCard fixed(1, 0, nullptr, CardDisplayMode::Fixed, 60000);
    QVERIFY(!collapsible.isExpanded());
    QVERIFY(fixed.isExpanded());
    QCOMPARE(collapsible.fixedHeight(), 196);
    QCOMPARE(collapsible.contentHeight(), 0.0);
    QCOMPARE(collapsible.footerHeight(), 0.0);
    QSignalSpy content(&collapsible, &OrivexResponseCard::contentHeightChanged);
    QSignalSpy footer(&collapsible, &OrivexResponseCard::footerHeightChanged);
    collapsible.setContentHeight(500);
    collapsible.setContentHeight(500);
    collapsible.setFooterHeight(60);
    QCOMPARE(content.count(), 1);
    QCOMPARE(footer.count(), 1);
    QCOMPARE(collapsible.contentHeight(), 500.0);
    QCOMPARE(collapsible.footerHeight(), 60.0);
    QVERIFY(collapsible.toastHandler());
    QVERIFY(collapsible.toastHandler() != fixed.toastHandler());
    QCOMPARE(OrivexResponseCard::cardViewUrl(), QUrl(u"qrc:/Orivex/Container/OrivexResponseCardView.qml"_s));
}

QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
