// What the cards show: the embeddable card's choice between the chat's
// latest row and its stand-by row, a response card's rows (its bound answer,
// also one made of components only, and its stand-by row), and the one-row
// model both draw from: the row of one id in a chat list.

#include "ContainerTestKit.h"
#include "container/OrivexCardMessage.h"
#include "container/OrivexResponseCardManager.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

// Checks the types that show a chat's rows outside the chat list. CardRowModel picks one row by id
// out of a MessageListModel and passes on its data and changes; OrivexCardMessage and
// OrivexResponseCard use such row models to show an answer or a stand-by row. Messages enter
// straight through the conversation or as answers queued on the in-process service, and pass
// through the chat view model before a card sees them. The tests therefore wait for a row, or for
// the conversation to be idle, before they compare.
class TestCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardRowFollowsItsRowInTheList();
    void latestMessageOrLoadingRow_data();
    void latestMessageOrLoadingRow();
    void cardMessageFollowsTheChat();
    void responseCardRowsFollowTheBoundAnswer();
    void answerOfComponentsOnlyEndsLoading();
    void heightsAndExpansionLiveInTheCard();
};

namespace {

// A chat ready for use: an active conversation and a view model without a top bar. Members are
// destroyed in reverse order, so the view model goes before the conversation and the client it was
// made on.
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
        // A message applied before the view model has subscribed could be missed, so the
        // constructor waits for the subscription.
        QTRY_VERIFY(listening(*viewModel));
    }
};

} // namespace

void TestCards::cardRowFollowsItsRowInTheList() {
    Chat chat;
    MessageListModel* list = chat.viewModel->displayMessages();
    CardRowModel row;
    // The tester watches the row model for the rest of the test and reports a failure when a
    // signal or index breaks the QAbstractItemModel contract.
    QAbstractItemModelTester tester(&row, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Equal roles let the same delegate draw a chat row and a card row.
    QCOMPARE(row.roleNames(), list->roleNames());
    QSignalSpy count(&row, &CardRowModel::countChanged);

    // An id the list does not have yet: no row until the list has it, here
    // when a progress line becomes the answer with that id.
    row.show(list, u"later"_s);
    QCOMPARE(row.count(), 0);
    QVERIFY(!row.viewModel());
    // The progress line is a row with another id, and the row model must stay empty while it
    // shows.
    chat.conversation->applyAgentMessage(
        agentMessage(u"progress"_s, QString(), OrivexMessageState::progressIndicator(u"Looking"_s)));
    QTRY_VERIFY(list->rowOf(u"progress"_s) >= 0);
    QCOMPARE(row.count(), 0);
    chat.conversation->applyAgentMessage(
        agentMessage(u"later"_s, u"Wor"_s, OrivexMessageState::streamingText(0)));
    QTRY_VERIFY(list->rowOf(u"progress"_s) < 0);
    QTRY_COMPARE(row.count(), 1);
    // Going from no row to one is a single count change, although the list swapped its progress
    // row to get there.
    QCOMPARE(count.count(), 1);
    QCOMPARE(row.data(row.index(0), MessageListModel::RowIdRole).toString(), u"later"_s);
    QCOMPARE(row.viewModel(), list->viewModelForId(u"later"_s));

    // A change of that row is a dataChanged of the one row with its roles;
    // other rows do not reach it.
    QSignalSpy changed(&row, &QAbstractItemModel::dataChanged);
    chat.conversation->applyAgentMessage(
        agentMessage(u"later"_s, u"Words"_s, OrivexMessageState::finished()));
    QTRY_VERIFY(!changed.isEmpty());
    // The third argument of dataChanged is the list of changed roles. A view updates its bindings
    // by these, so the text role has to be among them.
    QVERIFY(changed.constLast().at(2).value<QList<int>>().contains(MessageListModel::TextRole));
    QCOMPARE(row.data(row.index(0), MessageListModel::TextRole).toString(), u"Words"_s);
    changed.clear();
    chat.conversation->applyAgentMessage(
        agentMessage(u"other"_s, u"Other"_s, OrivexMessageState::finished()));
    QTRY_VERIFY(list->rowOf(u"other"_s) >= 0);
    chat.conversation->applyAgentMessage(
        agentMessage(u"other"_s, u"Other 2"_s, OrivexMessageState::finished()));
    // The second text of the other row has to reach the list first; otherwise the empty spy would
    // prove nothing.
    QTRY_COMPARE(list->data(list->index(list->rowOf(u"other"_s)), MessageListModel::TextRole).toString(),
                 u"Other 2"_s);
    QVERIFY(changed.isEmpty());
    QCOMPARE(row.count(), 1);
    // Another id replaces the row.
    row.show(list, u"other"_s);
    QCOMPARE(row.count(), 1);
    QCOMPARE(row.data(row.index(0), MessageListModel::RowIdRole).toString(), u"other"_s);

    // The row leaves with the list's row and comes back with it; a list
    // deleted under the model leaves it empty.
    auto* own = new MessageListModel({}, list->transformer());
    // Rows made by hand set just an id, which is what the row model searches for.
    auto rowOf = [](const QString& id) {
        ConversationUIMessage made;
        made.id = id;
        return made;
    };
    own->setTrailingRows({rowOf(u"a"_s)});
    row.show(own, u"a"_s);
    QCOMPARE(row.count(), 1);
    own->setTrailingRows({rowOf(u"b"_s)});
    QCOMPARE(row.count(), 0);
    // Row a returns at position 1 of the list, but in the row model it is again the one row at
    // index 0.
    own->setTrailingRows({rowOf(u"b"_s), rowOf(u"a"_s)});
    QCOMPARE(row.count(), 1);
    // The row model does not own its list and must let go of the pointer when the list is
    // destroyed.
    delete own;
    QCOMPARE(row.count(), 0);
    QVERIFY(!row.list());
    row.show(nullptr, u"a"_s);
    QCOMPARE(row.count(), 0);
}

// The latest row is shown when there is one and its message is neither the user's nor a welcome
// message. A row without a message, as in the last case, is shown too.
void TestCards::latestMessageOrLoadingRow_data() {
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<bool>("hasMessage");
    QTest::addColumn<bool>("isUser");
    QTest::addColumn<bool>("isWelcome");
    QTest::addColumn<bool>("showsLatest");
    QTest::newRow("empty") << false << false << false << false << false;
    QTest::newRow("answer last") << true << true << false << false << true;
    QTest::newRow("the user's message last") << true << true << true << false << false;
    QTest::newRow("welcome last") << true << true << false << true << false;
    QTest::newRow("row without a message last") << true << false << false << false << true;
}

void TestCards::latestMessageOrLoadingRow() {
    QFETCH(bool, hasRow);
    QFETCH(bool, hasMessage);
    QFETCH(bool, isUser);
    QFETCH(bool, isWelcome);
    QFETCH(bool, showsLatest);
    std::optional<OrivexMessage> message;
    if (hasMessage) {
        message = agentMessage(u"m"_s, u"text"_s, OrivexMessageState::finished());
        message->isUserMessage = isUser;
        message->isWelcomeMessage = isWelcome;
    }
    QCOMPARE(OrivexCardMessage::showsLatestMessage(hasRow, message), showsLatest);
}

namespace {

// The stand-by row: an agent response at work with the chat's roles, made
// by the chat list's transformer and not listed in the chat.
void checkStandBy(const CardRowModel& row, const MessageListModel& list) {
    QCOMPARE(row.count(), 1);
    const QModelIndex at = row.index(0);
    QCOMPARE(row.data(at, MessageListModel::KindRole).value<MessageRow::Kind>(),
             MessageRow::Kind::AgentResponse);
    QCOMPARE(row.data(at, MessageListModel::MessageStateRole).toInt(),
             int(OrivexMessageState::Kind::ProgressIndicator));
    QVERIFY(row.viewModel());
    QCOMPARE(row.viewModel()->loadingState(), ContainerState::Processing);
    QCOMPARE(list.rowOf(row.rowId()), -1);
}

} // namespace

void TestCards::cardMessageFollowsTheChat() {
    Chat chat;
    OrivexCardMessage card;
    QAbstractItemModelTester tester(card.row(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    card.setViewModel(chat.viewModel.get());
    MessageListModel* list = chat.viewModel->displayMessages();
    // A new chat lists its stand-by placeholder, or nothing yet: either
    // way the card shows a stand-by row.
    QCOMPARE(card.row()->count(), 1);
    QCOMPARE(card.row()->data(card.row()->index(0), MessageListModel::MessageStateRole).toInt(),
             int(OrivexMessageState::Kind::ProgressIndicator));

    chat.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"**Forty-two**"_s));
    chat.viewModel->submitUtterance(u"The answer?"_s);
    QVERIFY(waitUntilIdle(chat.conversation, chat.h.service()));
    QTRY_VERIFY(card.showsLatestMessage());
    QCOMPARE(card.row()->count(), 1);
    QCOMPARE(card.row()->list(), list);
    // The card follows the last row of the list, here the answer, because the user's own message
    // came before it.
    QCOMPARE(card.row()->rowId(), list->idAt(list->count() - 1));
    QCOMPARE(card.row()->data(card.row()->index(0), MessageListModel::TextRole).toString(),
             u"**Forty-two**"_s);

    // Without a chat the stand-by row stands in; it is made once.
    QSignalSpy changed(&card, &OrivexCardMessage::rowChanged);
    card.setViewModel(nullptr);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!card.showsLatestMessage());
    checkStandBy(*card.row(), *list);
    // The id is kept to show that leaving the chat a second time brings back the same stand-by row
    // and not a new one.
    const QString loading = card.row()->rowId();
    card.setViewModel(chat.viewModel.get());
    card.setViewModel(nullptr);
    QCOMPARE(card.row()->rowId(), loading);
}

void TestCards::responseCardRowsFollowTheBoundAnswer() {
    Chat chat;
    OrivexResponseCard card(0, 0, chat.viewModel.get(), CardDisplayMode::Collapsible, 60000);
    QAbstractItemModelTester tester(card.responseRow(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    checkStandBy(*card.loadingRow(), *chat.viewModel->displayMessages());
    QVERIFY(!card.hasResponse());
    QCOMPARE(card.responseRow()->count(), 0);

    InProcessOrivexService::TextAnswerOptions slow;
    slow.chunkLength = 4;
    // With a chunk length of 4 and a delay between events, the 17 characters of the answer arrive
    // in several pieces, so that hasResponse() can turn true while the text is still growing.
    chat.h.service()->setEventDelay(5);
    chat.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"A streamed answer"_s, slow));
    chat.viewModel->submitUtterance(u"q"_s);
    QTRY_VERIFY(card.hasResponse());
    const QString id = card.responseRow()->rowId();
    // Attached once the answer is bound: the later pieces must update the row rather than remove
    // and insert it, which would make a view drop its delegate.
    QSignalSpy removed(card.responseRow(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(waitUntilIdle(chat.conversation, chat.h.service()));
    // Streaming changed the one row in place.
    QCOMPARE(card.responseRow()->count(), 1);
    QCOMPARE(card.responseRow()->rowId(), id);
    QCOMPARE(removed.count(), 0);
    QTRY_COMPARE(card.responseText(), u"A streamed answer"_s);
    QCOMPARE(card.responseRow()->data(card.responseRow()->index(0), MessageListModel::TextRole).toString(),
             u"A streamed answer"_s);
    QVERIFY(!card.isLoading());
}

// An answer may carry a form and no text at all. The card must then stop loading because of the
// components, not wait for text that never comes.
void TestCards::answerOfComponentsOnlyEndsLoading() {
    Chat chat;
    OrivexResponseCard card(0, 0, chat.viewModel.get(), CardDisplayMode::Fixed, 60000);
    OrivexCardMessage embedded;
    embedded.setViewModel(chat.viewModel.get());
    chat.h.service()->queueAnswer(InProcessOrivexService::messagesAnswer({emailFormMessage(u"form-1"_s)}));
    chat.viewModel->submitUtterance(u"update my e-mail"_s);
    QTRY_VERIFY(!card.isLoading());
    QVERIFY(!card.hasError());
    const auto answer = card.responseMessage();
    QVERIFY(answer);
    // The text may be absent or empty; both count as no text here.
    QVERIFY(answer->message.value_or(QString()).isEmpty());
    QVERIFY(!answer->components.isEmpty());
    QVERIFY(
        card.responseRow()->data(card.responseRow()->index(0), MessageListModel::ComponentCountRole).toInt() >
        0);
    // The embeddable card shows the same row, not the stand-by row.
    QTRY_VERIFY(embedded.showsLatestMessage());
    QCOMPARE(embedded.row()->rowId(), card.responseRow()->rowId());
}

void TestCards::heightsAndExpansionLiveInTheCard() {
    // Both cards are made without a chat view model, so this state must work with nothing bound.
    // The display mode decides the start: Collapsible begins closed, Fixed begins expanded.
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
    // Setting the same height again must not signal, which is why one change is counted for two
    // calls.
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
