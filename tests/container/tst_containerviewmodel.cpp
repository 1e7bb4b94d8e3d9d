// The chat view model against the in-process agent service: phases, the
// answer indicator and its timers, the chat rows, service events and the
// user's actions.

#include "ContainerTestKit.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ContainerTestKit;

// Most tests drive one of the view model's handlers directly and read the result at once, since
// the handlers act synchronously. What passes through the service, the event loop or a timer is
// waited for with the QTRY macros. A chat that was made but not opened is not bound to its
// conversation yet, so tests that depend on the binding wait for it first. No state is shared
// between the tests.
class TestContainerViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stoppedUntilTheEventLoopRuns();
    void followsTheConversationFromInitializingToStarting();
    void activeBeforeSubscribingStarts();
    void welcomeMessageMakesReadyAndActiveKeepsIt();
    void errorShowsTheErrorScreenAndResetsTheIndicator();
    void endedAppendsTheEndedRowAndKeepsThePhase();
    void sendingAndReceivingChangeNothing();
    void emptyListShowsTheStandByRow();
    void userMessageGetsAStandByRowUntilTheAnswer();
    void sendRoundTripStreamsOneRowInPlace();
    void streamedChunksAnnounceOnlyTheirRow();
    void finishedAnswerFadesThenTurnsUnread();
    void progressDuringTheFadeStopsTheTimers();
    void twoFinishedAnswersKeepTheFirstFadeText();
    void openingTheChatClearsUnread();
    void aFormLeavingTheOpenChatSettlesTheAnswerIndicator_data();
    void aFormLeavingTheOpenChatSettlesTheAnswerIndicator();
    void lastConversationRowLeavesOutTheEndedRow();
    void suggestionsFollowTheInputBarsWrites();
    void operationsReachTheirConcern();
    void closingTheChatClearsSuggestions();
    void transcriptStaysEmptyWhileLoading();
    void participantJoinAndLeave();
    void participantRowsKeepTheirPlace();
    void typingIndicatorsExpirePerParticipant();
    void typingIgnoredOutsideHumanAgentMode();
    void queueTexts_data();
    void queueTexts();
    void estimatedWaitIsClearedByItsTimer();
    void agentJoinClearsTheQueueText();
    void systemStatusIsShownForItsDuration();
    void deliveryStatusForAnUnknownMessageLogs();
    void deliveryStatusReachesTheMessageRow();
    void usersOwnMessageIsNoNewAnswer();
    void progressTextIsToldFromNone();
    void appearingSettlesTheAnswerIndicator_data();
    void appearingSettlesTheAnswerIndicator();
    void anotherConversationStartsWithoutTheOldEvents();
    void delegateRewritesTheUtterance();
    void recommendedUtteranceReportsOneEvent();
    void resetChatClearsAndStartsANewSession();
    void releasedViewModelStopsItsTimers();
};

void TestContainerViewModel::stoppedUntilTheEventLoopRuns() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // These checks must not wait: a QTRY macro would run the event loop, and with it the binding
    // whose absence is being checked.
    QCOMPARE(vm->containerState(), ContainerState::Stopped);
    QVERIFY(vm->displayRows().isEmpty());
    QCOMPARE(vm->sessionBinding()->subscriptionCount(), 0);
    // Running the event loop is all it takes for the view model to subscribe.
    QTRY_VERIFY(listening(*vm));
}

void TestContainerViewModel::followsTheConversationFromInitializingToStarting() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    // The expected line includes the space and the newline at its end.
    QVERIFY(h.logger->contains(u"containerState = starting \n"_s, Kestrin::LogLevel::info));
    // A session that starts again (reset, refresh) shows the processing screen.
    vm->handleConversationState(OrivexConversationState::Ended);
    QVERIFY(vm->showConversationEndedMessage());
    // Refreshing does two things: it moves the phase to processing and takes back the ended notice
    // set just before.
    vm->handleConversationState(OrivexConversationState::Refreshing);
    QCOMPARE(vm->containerState(), ContainerState::Processing);
    QVERIFY(!vm->showConversationEndedMessage());
    QVERIFY(h.logger->contains(u"containerState = processing \n"_s, Kestrin::LogLevel::info));
    // Initializing during a restart keeps the processing screen up; the phase does not change.
    vm->handleConversationState(OrivexConversationState::Initializing);
    QCOMPARE(vm->containerState(), ContainerState::Processing);
    // Active ends the processing screen but leads to Starting. Ready takes a message, as the
    // welcome message test shows.
    vm->handleConversationState(OrivexConversationState::Active);
    QCOMPARE(vm->containerState(), ContainerState::Starting);
}

// The conversation is already active when the view model is made, so there is no change of state
// left to hear about. The binding has to pick up the current state by itself.
void TestContainerViewModel::activeBeforeSubscribingStarts() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    // Attached before the event loop runs, so it records the phases from the first change on. A
    // single entry means that no other phase flashed by on the way.
    StateLog log(vm.get());
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    QCOMPARE(log.states, QList<ContainerState>{ContainerState::Starting});
}

void TestContainerViewModel::welcomeMessageMakesReadyAndActiveKeepsIt() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    // A finished message from the agent, marked as the welcome. Its arrival takes the phase from
    // Starting to Ready.
    OrivexMessage welcome = agentMessage(u"w"_s, u"Hello there"_s, OrivexMessageState::finished());
    welcome.isWelcomeMessage = true;
    vm->handleSessionMessages({welcome});
    QCOMPARE(vm->containerState(), ContainerState::Ready);
    // The welcome counts as a new answer for the indicator as well. The second argument is false
    // because the message is finished; a streaming one gives true.
    QCOMPARE(vm->responseState(), OrivexResponseState::newMessage(u"Hello there"_s, false));
    // Active is reported more than once in a session. When the chat is Ready, a repeat must not
    // throw it back to Starting.
    vm->handleConversationState(OrivexConversationState::Active);
    vm->handleConversationState(OrivexConversationState::Active);
    QCOMPARE(vm->containerState(), ContainerState::Ready);
}

void TestContainerViewModel::errorShowsTheErrorScreenAndResetsTheIndicator() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    // Gives the indicator something to lose, so that neutral after the error is a real change.
    vm->setResponseState(OrivexResponseState::loading(u"Thinking"_s));
    // Lines from the start-up are dropped; the count below covers the error alone.
    h.logger->clear();
    vm->handleConversationState(OrivexConversationState::Error);
    // Sets the phase it already has.
    vm->setContainerState(ContainerState::Error);
    QCOMPARE(vm->containerState(), ContainerState::Error);
    QCOMPARE(vm->responseState(), OrivexResponseState::neutral());
    int lines = 0;
    for (const auto& line : h.logger->lines())
        lines += line.message == u"containerState = error \n"_s ? 1 : 0;
    // Two lines for one phase: the handler's change is logged and so is the repeated set, so
    // logging does not depend on the value being new.
    QCOMPARE(lines, 2);
    // A later active state brings the chat back.
    vm->handleConversationState(OrivexConversationState::Active);
    QCOMPARE(vm->containerState(), ContainerState::Starting);
}

void TestContainerViewModel::endedAppendsTheEndedRowAndKeepsThePhase() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    vm->handleConversationState(OrivexConversationState::Ended);
    // An ended chat keeps its phase; the end is shown by the flag and the extra row, not by
    // another screen.
    QCOMPARE(vm->containerState(), ContainerState::Starting);
    QVERIFY(vm->showConversationEndedMessage());
    const ChatRow last = vm->displayRows().constLast();
    QCOMPARE(last.kind, MessageRow::Kind::ConversationEnded);
    QVERIFY(!last.chatStatusTitle.isEmpty());
    // The ended row stands for no message of the conversation, so code that reads a row's message
    // has to check that there is one.
    QVERIFY(!last.message);
    // Updates of the list keep the row while it shows (no row is made anew
    // per update); shown again later, it is a new row.
    const QString firstId = last.id;
    // An unchanged id alone could hide a row that was removed and put back. The spy rules that out
    // by counting insertions.
    QSignalSpy inserted(vm->displayMessages(), &QAbstractItemModel::rowsInserted);
    vm->updateDisplayMessages();
    QCOMPARE(vm->displayRows().constLast().id, firstId);
    QCOMPARE(inserted.size(), 0);
    // A later active state takes the flag from the conversation.
    vm->handleConversationState(OrivexConversationState::Active);
    // Ended was handed to the handler directly, so the flag is compared with what the conversation
    // itself says and not with a fixed value.
    QCOMPARE(vm->showConversationEndedMessage(), conversation->hasEnded());
    // Hides the row whatever the line above left, which makes the next showing a new one with an
    // id of its own.
    vm->setShowConversationEndedMessage(false);
    QVERIFY(!rowKinds(*vm).contains(u"ended"_s));
    vm->setShowConversationEndedMessage(true);
    QCOMPARE(vm->displayRows().constLast().kind, MessageRow::Kind::ConversationEnded);
    QVERIFY(vm->displayRows().constLast().id != firstId);
}

// Sending and Receiving are steps within a running chat. The handler must neither rebuild the rows
// nor announce a phase for them, or each message would disturb the list twice.
void TestContainerViewModel::sendingAndReceivingChangeNothing() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    QSignalSpy rows(vm.get(), &ConversationUIContainerViewModel::displayMessagesUpdated);
    QSignalSpy states(vm.get(), &ConversationUIContainerViewModel::containerStateChanged);
    vm->handleConversationState(OrivexConversationState::Sending);
    vm->handleConversationState(OrivexConversationState::Receiving);
    QCOMPARE(rows.size(), 0);
    QCOMPARE(states.size(), 0);
}

void TestContainerViewModel::emptyListShowsTheStandByRow() {
    ClientHarness h;
    auto conversation = h.start();
    ViewModelOptions options;
    // The test binds the view model itself further down, to catch the session while it is still
    // initializing.
    options.activate = false;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation, options));
    // Bound while the session still starts: its welcome message may come.
    QCOMPARE(conversation->conversationState(), OrivexConversationState::Initializing);
    vm->sessionBinding()->activateDefaultAgent();
    // The conversation has no message yet; the one entry is the stand-by placeholder, which the
    // view model keeps in its own message list.
    QCOMPARE(vm->sessionMessages().size(), 1);
    QCOMPARE(rowKinds(*vm), QStringList{u"standBy"_s});
    // Loading without a progress text, which is not the same as loading with an empty one.
    QCOMPARE(vm->responseState(), OrivexResponseState::loading(std::nullopt));
    // The session runs without a message: nothing is on its way, the chat
    // waits for the user.
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // The conversation turns active first and the view model hears of it afterwards, hence the
    // wait. The placeholder and its row go in the same step, so the next two checks need none.
    QTRY_COMPARE(vm->responseState(), OrivexResponseState::neutral());
    QVERIFY(vm->sessionMessages().isEmpty());
    QVERIFY(rowKinds(*vm).isEmpty());
    // A later empty list (a cleared chat) loads nothing either.
    vm->setResponseState(OrivexResponseState::loading(std::nullopt));
    // Loading was set by hand just before, so the empty list has an indicator to clear.
    vm->handleSessionMessages({});
    QCOMPARE(vm->responseState(), OrivexResponseState::neutral());
    QVERIFY(rowKinds(*vm).isEmpty());
}

void TestContainerViewModel::userMessageGetsAStandByRowUntilTheAnswer() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    // The answer's events wait long enough for the stand-by row to be seen.
    h.service()->setEventDelay(200);
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello"_s));
    vm->submitUtterance(u"Hi"_s);
    // A passing state: the user's message is there and the answer is not. The stand-by row sits
    // below the message, where the answer will appear.
    QTRY_COMPARE(rowKinds(*vm), (QStringList{u"message"_s, u"standBy"_s}));
    QVERIFY(vm->responseState().isLoading());
    // Kept to tell the same row from a new one that looks alike.
    const QString standById = vm->displayRows().constLast().id;
    // Further updates of the same list keep the stand-by row as it is.
    vm->handleSessionMessages(conversation->messages());
    QCOMPARE(vm->displayRows().constLast().id, standById);
    // The answer replaces the stand-by row.
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // The texts carry the sender in front, so this checks order, sender and content in one
    // comparison.
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:Hi"_s, u"agent:Hello"_s}));
    // Two rows in total: the placeholder was replaced and not left standing beside the answer.
    QCOMPARE(vm->displayMessages()->count(), 2);
    QVERIFY(!rowKinds(*vm).contains(u"standBy"_s));
}

// The chat list while an answer streams after some history: every update the
// conversation makes to the answer (the manager may coalesce chunks) is one
// dataChanged of the answer's row naming the roles that changed; no other row
// is announced and the model is never reset. A participant notice is one
// inserted row.
void TestContainerViewModel::streamedChunksAnnounceOnlyTheirRow() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    MessageListModel* model = vm->displayMessages();
    QVERIFY(model);
    // Checks the model's signals and indexes against Qt's rules while the test runs, and reports a
    // breach as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two rounds of question and answer give four rows of history, which the streaming below must
    // leave alone.
    for (const QString& question : {u"First"_s, u"Second"_s}) {
        h.service()->queueAnswer(InProcessOrivexService::textAnswer(question + u" answer."_s));
        vm->submitUtterance(question);
        QVERIFY(waitUntilIdle(conversation, h.service()));
    }
    QTRY_COMPARE(model->count(), 4);

    // What the model said about a row at the moment it said it; id and text may differ later.
    struct Announcement {
        QString id;
        int rows;
        QList<int> roles;
        QString text;
    };
    QList<Announcement> announced;
    int resets = 0;
    // The row is read inside the slot. Read after the stream, each entry would show the finished
    // answer and the growing text would be lost.
    connect(model, &QAbstractItemModel::dataChanged, vm.get(),
            [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                announced.append({model->idAt(first.row()), last.row() - first.row() + 1, roles,
                                  first.data(MessageListModel::TextRole).toString()});
            });
    connect(model, &QAbstractItemModel::modelReset, vm.get(), [&] { ++resets; });
    int answerUpdates = 0;
    // Marks where the new exchange begins. With four messages of history, the question is row 4
    // and the answer row 5, and only changes of the answer are counted below.
    const int history = conversation->messageCount();
    connect(conversation.data(), &OrivexConversation::messageChanged, vm.get(),
            [&](int row, OrivexMessageChanges) {
                if (row >= history && !conversation->messageAt(row).isUserMessage)
                    ++answerUpdates;
            });
    InProcessOrivexService::TextAnswerOptions options;
    // Three characters a chunk cut the 50-character answer into 17 pieces, the first being "A l".
    // Fewer updates than that may arrive, since chunks can be merged.
    options.chunkLength = 3;
    const QString answer = u"A longer answer that arrives in many small chunks."_s;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(answer, options));
    vm->submitUtterance(u"Third"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QTRY_COMPARE(rowTexts(*vm).constLast(), u"agent:"_s + answer);
    // Read after the stream has ended, so it is the id the answer's row finally has.
    const QString answerId = vm->displayRows().constLast().id;

    // The roles a content update may name. A role outside this set would make the views refresh
    // something that streaming can't have changed.
    const QSet<int> contentRoles{MessageListModel::TextRole,
                                 MessageListModel::MessageStateRole,
                                 MessageListModel::IsStreamingRole,
                                 MessageListModel::IsFinishedRole,
                                 MessageListModel::ComponentCountRole,
                                 MessageListModel::ActionCountRole,
                                 MessageListModel::PropertiesRole,
                                 MessageListModel::TimestampRole,
                                 MessageListModel::ShouldShowChatStatusRole,
                                 MessageListModel::IsResponseRole};
    int chunkSignals = 0;
    QStringList shownTexts;
    for (const Announcement& a : std::as_const(announced)) {
        QCOMPARE(a.rows, 1);
        // In Qt an empty role list means that any role may have changed, which would make a view
        // refresh the whole row.
        QVERIFY2(!a.roles.isEmpty(), qPrintable(a.id));
        // An announcement of the id alone is left out of the count, because it is no update of the
        // answer's text and would upset the comparison with the conversation's own updates.
        if (a.roles == QList<int>{MessageListModel::RowIdRole})
            continue; // a message taking the service's id keeps its row
        QCOMPARE(a.id, answerId);
        for (int role : a.roles)
            QVERIFY2(contentRoles.contains(role), qPrintable(QString::number(role)));
        shownTexts.append(a.text);
        ++chunkSignals;
    }
    // The row showed the first chunk (3 characters), then took every update
    // after it: at least the newest chunk's and the finished answer's.
    QVERIFY(shownTexts.contains(answer.left(options.chunkLength)));
    QCOMPARE(shownTexts.constLast(), answer);
    // Makes the next comparison worth something: without it, 0 announcements for 0 updates would
    // pass.
    QVERIFY2(answerUpdates >= 2, qPrintable(QString::number(answerUpdates)));
    // One announcement for one update: none dropped, none doubled.
    QCOMPARE(chunkSignals, answerUpdates);
    QCOMPARE(resets, 0);

    // A new spy and an emptied list, so that the checks below see nothing but the participant
    // notice.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    announced.clear();
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QTRY_COMPARE(inserted.size(), 1);
    QVERIFY(rowKinds(*vm).contains(u"participant"_s));
    QVERIFY(announced.isEmpty());
    QCOMPARE(resets, 0);

    // Clearing the chat is the one reset; the tester checks it too.
    awaitTask(vm->resetChat());
    // Clearing may reset the model, since no row is left to keep in place. The count goes from 0
    // to 1.
    QTRY_COMPARE(resets, 1);
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
}

void TestContainerViewModel::sendRoundTripStreamsOneRowInPlace() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    QAbstractItemModelTester tester(vm->displayMessages(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    InProcessOrivexService::TextAnswerOptions options;
    // Four characters a chunk cut the 21-character answer into 6 pieces, enough for its row to be
    // updated while it streams.
    options.chunkLength = 4;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"I can help with that."_s, options));
    // An answer row that already shows text is never removed (no jump).
    int answerRowsRemoved = 0;
    int answerUpdates = 0;
    MessageListModel* model = vm->displayMessages();
    // Listens before the removal, while the rows can still be read; after it their text would be
    // gone. The range includes both ends.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, vm.get(),
            [&](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    const QModelIndex at = model->index(row);
                    // A response row without text may be replaced. Only one that already shows
                    // something counts, because the user would see it jump.
                    if (at.data(MessageListModel::IsResponseRole).toBool() &&
                        !at.data(MessageListModel::TextRole).toString().isEmpty())
                        ++answerRowsRemoved;
                }
            });
    // Counts the changes of all rows, so the check below asks for more than one and not for an
    // exact number.
    connect(model, &QAbstractItemModel::dataChanged, vm.get(), [&] { ++answerUpdates; });
    // The indicator's fade timer is short here, so read the kinds it passed
    // through rather than the one it holds after the waits below.
    QList<ResponseKind> kinds;
    // Records the sequence of kinds. A later look at the current kind would depend on how far the
    // timers had come.
    connect(vm->response(), &OrivexResponseStateViewModel::responseStateChanged, vm.get(),
            [&] { kinds.append(vm->response()->responseKind()); });
    // The spaces around the text are cut off here: the row and the service both get "hello".
    vm->submitUtterance(u"  hello  "_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QTRY_COMPARE(rowTexts(*vm), (QStringList{u"user:hello"_s, u"agent:I can help with that."_s}));
    QCOMPARE(answerRowsRemoved, 0);
    QVERIFY(answerUpdates > 1);
    QCOMPARE(h.service()->utterances().constLast().utterance, u"hello"_s);
    // The finished answer is announced as new; nothing streams after it.
    const qsizetype announcedAt = kinds.lastIndexOf(ResponseKind::NewMessage);
    QVERIFY2(announcedAt >= 0, "the answer never became the new message");
    for (qsizetype i = announcedAt + 1; i < kinds.size(); ++i)
        QVERIFY(kinds.at(i) == ResponseKind::NewMessageFade || kinds.at(i) == ResponseKind::UnreadMessage);
}

// Follows the indicator through its whole course. A finished answer starts the first timer, whose
// end turns it to the fade and starts the second, whose end turns it to unread.
void TestContainerViewModel::finishedAnswerFadesThenTurnsUnread() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // The start-up has to be over first, or the binding's own updates could change the indicator
    // in the middle of the test.
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    vm->updateResponseState({agentMessage(u"a"_s, u"Done"_s, OrivexMessageState::finished())});
    QCOMPARE(vm->responseState(), OrivexResponseState::newMessage(u"Done"_s, false));
    // The timer is reachable while it is pending, so the interval can be compared with the
    // configured one and needs no measuring.
    QVERIFY(vm->response()->newMessageTimer());
    QCOMPARE(vm->response()->newMessageTimer()->interval(), fastTimings().newMessageFade);
    QTRY_COMPARE(vm->responseState(), OrivexResponseState::newMessageFade(u"Done"_s));
    QVERIFY(vm->response()->unreadMessageTimer());
    QCOMPARE(vm->response()->unreadMessageTimer()->interval(), fastTimings().unreadMessage);
    QTRY_COMPARE(vm->responseState(), OrivexResponseState::unreadMessage());
    // Streaming keeps the indicator without timers.
    vm->updateResponseState({agentMessage(u"b"_s, u"Part"_s, OrivexMessageState::streamingText(4))});
    // The second argument is true while the text still streams. This state replaces unread at
    // once.
    QCOMPARE(vm->responseState(), OrivexResponseState::newMessage(u"Part"_s, true));
    // An initializing message changes nothing.
    vm->updateResponseState({agentMessage(u"c"_s, u"x"_s, OrivexMessageState::initializing())});
    QCOMPARE(vm->responseState(), OrivexResponseState::newMessage(u"Part"_s, true));
}

void TestContainerViewModel::progressDuringTheFadeStopsTheTimers() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    ContainerTimings slowUnread = fastTimings();
    // Unread would otherwise follow the fade so quickly that the test might miss the moment to
    // interrupt it.
    slowUnread.unreadMessage = 200;
    vm->setTimings(slowUnread);
    vm->updateResponseState({agentMessage(u"a"_s, u"Done"_s, OrivexMessageState::finished())});
    QTRY_COMPARE(vm->response()->responseKind(), ResponseKind::NewMessageFade);
    // A guarded pointer, because the view model may delete the timer when it stops it. The pointer
    // then becomes null and does not dangle.
    QPointer<QTimer> unread = vm->response()->unreadMessageTimer();
    QVERIFY(unread && unread->isActive());
    // A progress message has no text of its own; the text in its state becomes the indicator's
    // loading text.
    vm->updateResponseState(
        {agentMessage(u"p"_s, QString(), OrivexMessageState::progressIndicator(u"Thinking"_s))});
    QCOMPARE(vm->responseState(), OrivexResponseState::loading(u"Thinking"_s));
    // Deleted or merely stopped, both are fine. What matters is that the old timer can't turn the
    // loading indicator to unread later.
    QVERIFY(!unread || !unread->isActive());
    QVERIFY(!vm->response()->unreadMessageTimer());
    QVERIFY(!vm->response()->newMessageTimer());
}

void TestContainerViewModel::twoFinishedAnswersKeepTheFirstFadeText() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    vm->updateResponseState({agentMessage(u"a"_s, u"First"_s, OrivexMessageState::finished())});
    // Arrives while the first answer's timer is still pending. That timer is not replaced, so the
    // fade shows "First", and the course still ends in unread.
    vm->updateResponseState({agentMessage(u"b"_s, u"Second"_s, OrivexMessageState::finished())});
    QTRY_COMPARE(vm->response()->responseKind(), ResponseKind::NewMessageFade);
    QCOMPARE(vm->response()->responseText(), u"First"_s);
    QTRY_COMPARE(vm->responseState(), OrivexResponseState::unreadMessage());
}

// The answer indicator is about the agent's answers: the user's own
// message, last while a human agent has not answered, changes nothing.
void TestContainerViewModel::usersOwnMessageIsNoNewAnswer() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    // A known starting point, so that an unwanted change would show.
    vm->setResponseState(OrivexResponseState::neutral());
    vm->updateResponseState({userMessage(u"u"_s, u"Are you there?"_s)});
    QCOMPARE(vm->responseState(), OrivexResponseState::neutral());
    // No timer either, or the user's own message would turn up as unread a little later.
    QVERIFY(!vm->response()->newMessageTimer());
    vm->updateResponseState({agentMessage(u"a"_s, u"Yes"_s, OrivexMessageState::streamingText(3))});
    // The user's message is last in the list, behind an answer that still streams. The indicator
    // stays on the answer as it was.
    vm->updateResponseState({agentMessage(u"a"_s, u"Yes"_s, OrivexMessageState::streamingText(3)),
                             userMessage(u"u2"_s, u"Great"_s)});
    QCOMPARE(vm->responseState(), OrivexResponseState::newMessage(u"Yes"_s, true));
}

// Coming on screen settles a fading or unread answer indicator; a loading
// or streaming one stays.
void TestContainerViewModel::appearingSettlesTheAnswerIndicator_data() {
    QTest::addColumn<OrivexResponseState>("before");
    QTest::addColumn<OrivexResponseState>("after");
    QTest::newRow("fading") << OrivexResponseState::newMessageFade(u"x"_s) << OrivexResponseState::neutral();
    QTest::newRow("unread") << OrivexResponseState::unreadMessage() << OrivexResponseState::neutral();
    // Before and after are equal in this row and the next: an answer on its way must stay visible
    // when the chat appears.
    QTest::newRow("loading") << OrivexResponseState::loading(std::nullopt)
                             << OrivexResponseState::loading(std::nullopt);
    QTest::newRow("streaming") << OrivexResponseState::newMessage(u"x"_s, true)
                               << OrivexResponseState::newMessage(u"x"_s, true);
}

// A present progress text, even an empty one, is told from none.
void TestContainerViewModel::progressTextIsToldFromNone() {
    ClientHarness h;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start()));
    vm->setResponseState(OrivexResponseState::loading(std::nullopt));
    QVERIFY(!vm->response()->responseHasText());
    // A null QString inside an optional is still a present text. Callers therefore have to ask
    // responseHasText(), since the text itself reads empty in both cases.
    vm->setResponseState(OrivexResponseState::loading(QString()));
    QVERIFY(vm->response()->responseHasText());
    QCOMPARE(vm->response()->responseText(), QString());
}

void TestContainerViewModel::appearingSettlesTheAnswerIndicator() {
    QFETCH(OrivexResponseState, before);
    QFETCH(OrivexResponseState, after);
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    // Set directly, without a message, so that the appearance alone can change it before the
    // comparison.
    vm->setResponseState(before);
    vm->chatAppeared();
    QCOMPARE(vm->responseState(), after);
}

void TestContainerViewModel::openingTheChatClearsUnread() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(listening(*vm));
    vm->setResponseState(OrivexResponseState::newMessageFade(u"x"_s));
    // Opening during the fade leaves it running; its timer still leads on to unread.
    vm->setContainerOpen(true);
    QCOMPARE(vm->response()->responseKind(), ResponseKind::NewMessageFade);
    QTRY_COMPARE(vm->responseState(), OrivexResponseState::unreadMessage());
    // The chat is already open, yet the call must not be skipped as no change: it is what clears
    // the unread mark.
    vm->setContainerOpen(true);
    QCOMPARE(vm->responseState(), OrivexResponseState::neutral());
}

// The three rows show that both conditions are needed. The chat must be open and a form must
// really have gone; with one of them missing the fade stays.
void TestContainerViewModel::aFormLeavingTheOpenChatSettlesTheAnswerIndicator_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("formShown");
    QTest::addColumn<ResponseKind>("after");
    QTest::newRow("open chat, form leaves") << true << true << ResponseKind::Neutral;
    QTest::newRow("closed chat, form leaves") << false << true << ResponseKind::NewMessageFade;
    QTest::newRow("open chat, no form was there") << true << false << ResponseKind::NewMessageFade;
}

// The chat shows again when the form that covered it goes: a fading answer
// indicator settles as on any appearance, only while the chat is open.
void TestContainerViewModel::aFormLeavingTheOpenChatSettlesTheAnswerIndicator() {
    QFETCH(bool, open);
    QFETCH(bool, formShown);
    ClientHarness h;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start()));
    QTRY_VERIFY(listening(*vm));
    vm->setContainerOpen(open);
    // In the row without a form, the dismissal below finds nothing to dismiss and must not pass
    // for an appearance.
    if (formShown)
        vm->activeForm()->presentActiveForm({u"Billing"_s, true, false, {}});
    // Set after the chat was opened and the form shown, so that of these steps only the dismissal
    // can settle it.
    vm->setResponseState(OrivexResponseState::newMessageFade(u"x"_s));
    vm->activeForm()->dismissActiveForm();
    // Compares with the "after" column of the current row directly, so that column needs no fetch.
    QTEST(vm->response()->responseKind(), "after");
}

void TestContainerViewModel::lastConversationRowLeavesOutTheEndedRow() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // Without rows there is no last one, and the answer is -1 and not 0.
    QCOMPARE(vm->lastConversationRow(), -1);
    QTRY_COMPARE(vm->containerState(), ContainerState::Starting);
    vm->submitUtterance(u"Hi"_s);
    QTRY_VERIFY(vm->displayMessages()->count() > 0);
    // Read instead of assumed, because a stand-by row may or may not be there at this moment.
    const int rows = vm->displayMessages()->count();
    QCOMPARE(vm->lastConversationRow(), rows - 1);
    // Adds the ended row at the bottom. With 2 rows before, the count becomes 3 while the last
    // conversation row stays at index 1.
    vm->handleConversationState(OrivexConversationState::Ended);
    QCOMPARE(vm->displayMessages()->count(), rows + 1);
    QCOMPARE(vm->lastConversationRow(), rows - 1);
}

// Suggestions show while two things hold: there are chips, and the input is empty. The test
// switches one at a time; typing hides the chips without dropping them, so emptying the input
// brings them back.
void TestContainerViewModel::suggestionsFollowTheInputBarsWrites() {
    ClientHarness h;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start()));
    OrivexRecommendationsViewModel* recommendations = vm->recommendations();
    QVERIFY(!recommendations->showsSuggestions());
    vm->setRecommendedUtterances({u"Show my cases"_s});
    QVERIFY(recommendations->showsSuggestions());
    vm->recommendations()->setInputTextEmpty(false);
    QVERIFY(!recommendations->showsSuggestions());
    vm->recommendations()->setInputTextEmpty(true);
    QVERIFY(recommendations->showsSuggestions());
    vm->clearRecommendedUtterances();
    QVERIFY(!recommendations->showsSuggestions());
}

// The chat's own operations act on the view model that owns the concern.
void TestContainerViewModel::operationsReachTheirConcern() {
    ClientHarness h;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start()));
    vm->handleQueuePosition(2);
    QVERIFY(vm->status()->showsQueueStatus());
    // The queue position and the waiting time share one status text, so a missing time clears the
    // text that the position had set.
    vm->handleEstimatedWaitTime(std::nullopt);
    QVERIFY(!vm->status()->showsQueueStatus());
    SystemStatusMessage notice;
    notice.id = u"s1"_s;
    notice.message = u"Reconnecting"_s;
    vm->handleSystemStatus(notice);
    QCOMPARE(vm->status()->temporarySystemMessageTexts(), QStringList{u"Reconnecting"_s});
    // Without a transcriber the microphone refuses like a blocked one.
    bool refused = false;
    // The refusal is reported through the callback before the call returns, which is why it can be
    // checked right away. An exception pointer that isn't null means refused.
    vm->startTranscription([&refused](std::exception_ptr error) { refused = bool(error); });
    QVERIFY(refused);
    QVERIFY(!vm->dictation()->isTranscribing());
}

void TestContainerViewModel::closingTheChatClearsSuggestions() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    // The conversation's recommendation callback reaches the chips (offered
    // until shown: the manager's own list for the welcome may land later).
    QTRY_VERIFY((conversation->onUtterancesReceived()(QStringList{u"Show my cases"_s}),
                 vm->recommendedUtterances() == QStringList{u"Show my cases"_s}));
    // Closing empties the chips at once, so the next check needs no wait.
    vm->setContainerOpen(false);
    QVERIFY(vm->recommendedUtterances().isEmpty());
}

void TestContainerViewModel::transcriptStaysEmptyWhileLoading() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // While an answer is loading, a transcript that is set gets dropped. The same call is repeated
    // after the indicator turns neutral to show that nothing else stood in the way.
    vm->setResponseState(OrivexResponseState::loading(std::nullopt));
    vm->dictation()->setTranscript(u"dictated"_s);
    QCOMPARE(vm->dictation()->transcript(), QString());
    vm->setResponseState(OrivexResponseState::neutral());
    vm->dictation()->setTranscript(u"dictated"_s);
    QCOMPARE(vm->dictation()->transcript(), u"dictated"_s);
}

void TestContainerViewModel::participantJoinAndLeave() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    // Goes the whole way from the service to the view model, so the first check waits; the rest is
    // set in the same step.
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QTRY_COMPARE(vm->status()->currentParticipantName(), std::optional<QString>(u"Sam"_s));
    QCOMPARE(vm->status()->currentParticipantRole(), std::optional<ParticipantRole>(ParticipantRole::agent));
    QVERIFY(rowKinds(*vm).contains(u"participant"_s));
    QVERIFY(h.logger->contains(u"Human agent joined with name: Sam"_s));
    // A join without a name still logs, with "nil".
    ParticipantMessage nameless;
    nameless.id = u"p-2"_s;
    nameless.participantRole = ParticipantRole::agent;
    // The handler is called directly this time. A join without a name replaces the earlier "Sam"
    // with no name instead of leaving the old one.
    vm->handleParticipantChange(nameless, true);
    QCOMPARE(vm->status()->currentParticipantName(), std::nullopt);
    QVERIFY(h.logger->contains(u"Human agent joined with name: nil"_s));
    // Leaving clears the role as well, so the status no longer speaks of an agent.
    vm->handleParticipantChange(nameless, false);
    QCOMPARE(vm->status()->currentParticipantRole(), std::nullopt);
    QVERIFY(h.logger->contains(u"Participant left, role and name reset to nil"_s));
    // The same event id gives the same row id; participant rows survive
    // further message lists.
    QCOMPARE(vm->makeParticipantStatusMessage(nameless, true).id, nameless.id);
    // A message list knows nothing of participants, so the rows have to be merged in again
    // whenever it is applied.
    vm->handleSessionMessages(conversation->messages());
    QVERIFY(rowKinds(*vm).contains(u"participant"_s));
}

// A participant row keeps its place in time: messages that came after it
// stay below it.
void TestContainerViewModel::participantRowsKeepTheirPlace() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    QAbstractItemModelTester tester(vm->displayMessages(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Let me get someone."_s));
    vm->submitUtterance(u"A person, please"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QTRY_COMPARE(vm->displayMessages()->count(), 2);
    // Puts a few milliseconds between the answer and the join. Rows are ordered by time, and equal
    // times would leave their order open.
    QTest::qWait(5);
    ParticipantMessage sam;
    sam.id = u"p-1"_s;
    sam.participantRole = ParticipantRole::agent;
    sam.participantName = u"Sam"_s;
    vm->handleParticipantChange(sam, true);
    // The same gap on the other side, so that the next question is clearly later than the join.
    QTest::qWait(5);
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hi, I am Sam."_s));
    vm->submitUtterance(u"Hello Sam"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // Two messages, the participant row and two more messages. The participant therefore belongs
    // at index 2.
    QTRY_COMPARE(vm->displayMessages()->count(), 5);
    QStringList kinds = rowKinds(*vm);
    QCOMPARE(kinds.at(2), u"participant"_s);
    QCOMPARE(vm->displayRows().at(2).id, u"p-1"_s);
    // Lists messages only: four texts for five rows.
    QCOMPARE(rowTexts(*vm), (QStringList{u"user:A person, please"_s, u"agent:Let me get someone."_s,
                                         u"user:Hello Sam"_s, u"agent:Hi, I am Sam."_s}));
}

void TestContainerViewModel::typingIndicatorsExpirePerParticipant() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    // Typing is ignored until a human agent is in the chat, so the mode has to be reached first.
    QTRY_VERIFY(conversation->isHumanAgentMode());
    TypingIndicatorMessage typing;
    typing.participantId = u"p-1"_s;
    typing.participantName = u"Sam"_s;
    typing.isTyping = true;
    vm->status()->handleTypingIndicator(typing);
    QCOMPARE(vm->status()->typingParticipants(), QStringList{u"Sam"_s});
    // The timer is kept by participant id, while the list above shows names.
    QCOMPARE(vm->status()->typingTimerInterval(u"p-1"_s), 80);
    TypingIndicatorMessage other = typing;
    // A second person gets a separate timer. Reporting that typing stopped removes it at once and
    // leaves the first person's timer running.
    other.participantId = u"p-9"_s;
    other.participantName = u"Kim"_s;
    vm->status()->handleTypingIndicator(other);
    other.isTyping = false;
    vm->status()->handleTypingIndicator(other);
    QVERIFY(!vm->status()->hasTypingTimer(u"p-9"_s));
    // No stop is ever reported for the first person; the timer alone ends the indicator, so a lost
    // event can't leave it standing.
    QTRY_VERIFY(vm->status()->activeTypingIndicators().isEmpty());
    QVERIFY(!vm->status()->hasTypingTimer(u"p-1"_s));
}

// The chat was only made and no agent has joined, so the event is dropped: it neither shows now
// nor later.
void TestContainerViewModel::typingIgnoredOutsideHumanAgentMode() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    TypingIndicatorMessage typing;
    typing.participantId = u"p-1"_s;
    typing.isTyping = true;
    vm->status()->handleTypingIndicator(typing);
    QVERIFY(vm->status()->activeTypingIndicators().isEmpty());
}

// A row uses either the position or the seconds; -1 marks the one that is not used. An empty bold
// text means that the message has no bold part.
void TestContainerViewModel::queueTexts_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("bold");
    // The limit itself still counts as under a minute, so no number of minutes is shown.
    QTest::newRow("wait of 60 s is under a minute")
        << -1 << 60 << u"QX_SHOW_ESTIMATED_WAIT_TIME_LESS_THAN_MINUTE"_s << QString();
    QTest::newRow("wait of 0 s") << -1 << 0 << u"QX_SHOW_ESTIMATED_WAIT_TIME_LESS_THAN_MINUTE"_s << QString();
    // Minutes are rounded up: 61 seconds are one minute and one second, shown as 2.
    QTest::newRow("wait of 61 s is two minutes") << -1 << 61 << u"QX_SHOW_ESTIMATED_WAIT_TIME"_s << u"2"_s;
    // The first place is shown as a word in lower case, the other places as a number with a hash
    // sign, such as "#4".
    QTest::newRow("position 1 is next") << 1 << -1 << u"QX_SHOW_QUEUE_POSITION"_s
                                        << OriVexLocalization::localized(u"QX_SHOW_NEXT"_s).toLower();
    QTest::newRow("position 4") << 4 << -1 << u"QX_SHOW_QUEUE_POSITION"_s << u"#4"_s;
}

void TestContainerViewModel::queueTexts() {
    QFETCH(int, position);
    QFETCH(int, seconds);
    QFETCH(QString, key);
    QFETCH(QString, bold);
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    if (position >= 0)
        vm->status()->handleQueuePosition(position);
    else
        vm->status()->handleEstimatedWaitTime(seconds);
    QVERIFY(vm->status()->queueStatusMessage());
    const QString text = *vm->status()->queueStatusMessage();
    // The status text is HTML, which is why the plain wording is compared in its escaped form.
    if (bold.isEmpty()) {
        QVERIFY(!text.contains(u"<b>"_s));
        QCOMPARE(text, OriVexLocalization::localizedStringWithFormat(key, QVariantList{}).toHtmlEscaped());
    } else {
        QVERIFY2(text.contains(u"<b>"_s) && text.contains(bold), qPrintable(text));
    }
    // A waiting time goes stale and gets a timer. A position stays until something replaces or
    // clears it.
    QCOMPARE(vm->status()->queueStatusTimerActive(), position < 0);
    // A missing position clears the text, also one that came from a waiting time.
    vm->status()->handleQueuePosition(std::nullopt);
    QVERIFY(!vm->status()->queueStatusMessage());
}

void TestContainerViewModel::estimatedWaitIsClearedByItsTimer() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    RoutingResultMessage noEstimate;
    noEstimate.isEWTAvailable = false;
    // A plausible number, but the flag above says that no estimate is available. The flag decides
    // and the number is ignored.
    noEstimate.estimatedWaitTimeInSeconds = 120;
    vm->handleServiceEvent(eventOf(noEstimate));
    QVERIFY(!vm->status()->queueStatusMessage());
    RoutingResultMessage routing;
    routing.isEWTAvailable = true;
    routing.estimatedWaitTimeInSeconds = 300;
    vm->handleServiceEvent(eventOf(routing));
    QVERIFY(vm->status()->queueStatusMessage());
    QVERIFY(vm->status()->queueStatusTimerActive());
    // Nothing else arrives, so it is the timer that removes the text.
    QTRY_VERIFY(!vm->status()->queueStatusMessage());
}

void TestContainerViewModel::agentJoinClearsTheQueueText() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // A position has no timer, so the text can't run out during the test; only a join can remove
    // it.
    vm->status()->handleQueuePosition(3);
    // A chatbot joining does not end the wait for a person, so the text stays.
    vm->handleServiceEvent(eventOf(participantJoined(ParticipantRole::chatbot)));
    QVERIFY(vm->status()->queueStatusMessage());
    vm->handleServiceEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QVERIFY(!vm->status()->queueStatusMessage());
}

void TestContainerViewModel::systemStatusIsShownForItsDuration() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    SystemStatusMessage status;
    status.id = u"s-1"_s;
    status.message = u"Reconnecting"_s;
    vm->status()->handleSystemStatus(status);
    // The same status twice is kept as two entries with the same id; duplicates are not merged.
    vm->status()->handleSystemStatus(status);
    QCOMPARE(vm->status()->temporarySystemMessages(), (QStringList{u"s-1"_s, u"s-1"_s}));
    QCOMPARE(vm->status()->temporarySystemMessageTexts().first(), u"Reconnecting"_s);
    // A dismissal removes every copy at once; the text stays until the timer.
    vm->status()->dismissSystemMessage(u"s-1"_s);
    QVERIFY(vm->status()->temporarySystemMessages().isEmpty());
    QCOMPARE(vm->status()->systemMessageText(u"s-1"_s), u"Reconnecting"_s);
    vm->status()->handleSystemStatus(status);
    // Shown once more after the dismissal, it now leaves by its timer, and the text follows it.
    QTRY_VERIFY(vm->status()->temporarySystemMessages().isEmpty());
    QTRY_COMPARE(vm->status()->systemMessageText(u"s-1"_s), QString());
}

void TestContainerViewModel::deliveryStatusForAnUnknownMessageLogs() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // The id belongs to no message. The update is dropped with a warning that names the id, which
    // helps to trace a status that comes before its message.
    vm->handleDeliveryStatus(
        MessageDeliveryStatusEvent(u"nope"_s, MessageDeliveryStatus::DeliveryStatus::read, 0));
    QVERIFY(h.logger->contains(u"No message found for delivery status update, ID: nope"_s,
                               Kestrin::LogLevel::warning));
}

// The message row that draws a user message gets its delivered and read
// line; "delivered" after "read" changes nothing.
void TestContainerViewModel::deliveryStatusReachesTheMessageRow() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Hello."_s));
    vm->submitUtterance(u"hi"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // Checks for a row, then for its message, then for the sender; the order keeps the expression
    // from reading a message that isn't there yet.
    QTRY_VERIFY(!vm->uiConvertedMessages().isEmpty() && vm->uiConvertedMessages().first().message &&
                vm->uiConvertedMessages().first().message->isUserMessage);
    const ChatRow userRow = vm->uiConvertedMessages().first();
    // Rows can have view models of different types, so the cast may give null and is checked
    // before use.
    auto* row = qobject_cast<ConversationUIMessageViewModel*>(vm->rowViewModel(userRow.id));
    QVERIFY(row);
    QVERIFY(row->presentation()->deliveryStatusText().isEmpty());
    using Status = MessageDeliveryStatus::DeliveryStatus;
    // The clock counts milliseconds while the event takes seconds.
    const qint64 seconds = nowMilliseconds() / 1000;
    // The message is found by its response id, not by the id of the row.
    vm->handleDeliveryStatus(
        MessageDeliveryStatusEvent(userRow.message->responseId, Status::delivered, seconds));
    QCOMPARE(row->presentation()->deliveryStatusText(),
             OriVexLocalization::localized(u"QX_MESSAGE_DELIVERED"_s));
    vm->handleDeliveryStatus(MessageDeliveryStatusEvent(userRow.message->responseId, Status::read, seconds));
    QCOMPARE(row->presentation()->deliveryStatusText(), OriVexLocalization::localized(u"QX_MESSAGE_READ"_s));
    QVERIFY(!row->presentation()->deliveryTimeText().isEmpty());
    vm->handleDeliveryStatus(
        MessageDeliveryStatusEvent(userRow.message->responseId, Status::delivered, seconds));
    QCOMPARE(row->presentation()->deliveryStatusText(), OriVexLocalization::localized(u"QX_MESSAGE_READ"_s));
}

// Stands in for the host's delegate: it changes each utterance in a way the tests can recognise
// and records what the view model tells it.
class RewritingDelegate : public OrivexUIDelegate {
public:
    QList<OrivexUtterance> sent;
    // A coroutine that finishes without suspending. The attachment is passed on unchanged; only
    // the text gets the suffix.
    QCoro::Task<OrivexUtterance> modifyUtteranceBeforeSending(OrivexUtterance utterance) override {
        co_return OrivexUtterance(utterance.utterance + u" (rewritten)"_s, utterance.attachment);
    }
    // Receives the utterance after the rewriting, so the list shows what was really sent.
    void didSendUtterance(const OrivexUtterance& utterance) override { sent.append(utterance); }
    QList<QSharedPointer<AgentConversation>> voiceStarts;
    void userInitiatedVoice(QSharedPointer<AgentConversation> conversation) override {
        voiceStarts.append(std::move(conversation));
    }
};

void TestContainerViewModel::delegateRewritesTheUtterance() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    auto delegate = std::make_shared<RewritingDelegate>();
    ViewModelOptions options;
    options.delegate = delegate;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation, options));
    // Returns when the send task is done, so the delegate's record can be read without a wait.
    awaitTask(vm->sendUtterance(u"hello"_s, std::nullopt));
    QCOMPARE(delegate->sent.size(), 1);
    QCOMPARE(delegate->sent.first().utterance, u"hello (rewritten)"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    // The rewritten text has to reach the service too, not just the delegate.
    QCOMPARE(h.service()->utterances().constLast().utterance, u"hello (rewritten)"_s);
    // The voice mode reaches the host's delegate with the shown conversation.
    vm->userInitiatedVoice();
    QCOMPARE(delegate->voiceStarts.size(), 1);
    // Cast to the base type, so that both sides are pointers of the same type and their identity
    // is compared.
    QCOMPARE(delegate->voiceStarts.first(), qSharedPointerCast<AgentConversation>(conversation));
}

void TestContainerViewModel::recommendedUtteranceReportsOneEvent() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    auto delegate = std::make_shared<RewritingDelegate>();
    ViewModelOptions options;
    options.delegate = delegate;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation, options));
    awaitTask(vm->sendRecommendedUtterance(u"Show my cases"_s));
    const auto events = h.instrumentation->named(u"user_click_recommended"_s);
    // A tapped recommendation is reported once; the send that follows it adds no second click.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().kind, OrivexInstrumentationEvent::Kind::userInteractionEvent);
    // The label is the chip's text as the user saw it, while the utterance below carries the
    // delegate's rewriting.
    QCOMPARE(events.first().eventInfo.properties.value(u"buttonLabel"_s).toString(), u"Show my cases"_s);
    QCOMPARE(delegate->sent.first().utterance, u"Show my cases (rewritten)"_s);
}

void TestContainerViewModel::resetChatClearsAndStartsANewSession() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Answer"_s));
    vm->submitUtterance(u"question"_s);
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QTRY_COMPARE(rowTexts(*vm).size(), 2);
    // Gives the reset a participant to clear besides the messages.
    vm->handleParticipantChange(ParticipantMessage{u"p"_s, {}, u"Sam"_s, ParticipantRole::agent, 0}, true);
    QSignalSpy finished(vm.get(), &ConversationUIContainerViewModel::chatResetFinished);
    // The first part of the reset happens inside this call: the content is marked for clearing and
    // the participant is gone before the event loop runs. The session is replaced later, and the
    // signal reports the end.
    vm->resetChatLater();
    QVERIFY(vm->shouldClearContent());
    QCOMPARE(vm->status()->currentParticipantName(), std::nullopt);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), QString());
    QVERIFY(!vm->isChatResetting());
    // The conversation object stays the same and becomes active again with its new session.
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    QTRY_VERIFY(rowTexts(*vm).isEmpty());
}

// Who was typing, the queue position and the escalation belong to the
// conversation the service reported them for.
void TestContainerViewModel::anotherConversationStartsWithoutTheOldEvents() {
    ClientHarness h;
    auto first = h.start(u"orivex-agent"_s);
    QVERIFY(waitForState(first, OrivexConversationState::Active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, first));
    QTRY_VERIFY(listening(*vm));
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QTRY_VERIFY(first->isHumanAgentMode());
    TypingIndicatorMessage typing;
    typing.participantId = u"p-1"_s;
    typing.participantName = u"Sam"_s;
    typing.isTyping = true;
    // From here the first conversation leaves three things behind: a typing person with a running
    // timer, a queue text and an escalation. They are confirmed below, so that their absence later
    // means something.
    vm->status()->handleTypingIndicator(typing);
    vm->status()->handleQueuePosition(3);
    EscalationStatusMessage escalation;
    escalation.message = u"Connecting you to an agent"_s;
    vm->handleServiceEvent(eventOf(AbstractResponseMessage(escalation)));
    QVERIFY(!vm->status()->activeTypingIndicators().isEmpty());
    QVERIFY(vm->status()->queueStatusMessage());
    QTRY_VERIFY(vm->status()->currentEscalationStatus());

    auto second = h.start(u"other-agent"_s);
    QVERIFY(waitForState(second, OrivexConversationState::Active));
    // The old state is dropped inside this call; the checks that follow don't wait.
    vm->sessionBinding()->updateSession(second);
    QVERIFY(vm->status()->activeTypingIndicators().isEmpty());
    // The timer has to go with the indicator, or it would fire while the second conversation is
    // shown.
    QVERIFY(!vm->status()->hasTypingTimer(u"p-1"_s));
    QVERIFY(!vm->status()->queueStatusMessage());
    QVERIFY(!vm->status()->queueStatusTimerActive());
    QVERIFY(!vm->status()->currentEscalationStatus());
}

void TestContainerViewModel::releasedViewModelStopsItsTimers() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    // A plain pointer, because the test deletes the view model itself while the conversation and
    // the service live on.
    auto* vm = makeViewModel(h, conversation);
    QTRY_VERIFY(listening(*vm));
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    QTRY_VERIFY(conversation->isHumanAgentMode());
    TypingIndicatorMessage typing;
    typing.participantId = u"p-1"_s;
    typing.isTyping = true;
    // Starts a typing timer, and the finished answer below starts the fade timer, so both are
    // pending when the view model is deleted.
    vm->status()->handleTypingIndicator(typing);
    vm->updateResponseState({agentMessage(u"a"_s, u"Done"_s, OrivexMessageState::finished())});
    delete vm;
    // Events and timers after the release find nothing to change.
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    // The conversation outlives the view model, so callbacks left on it would reach into a deleted
    // object. Both have to be empty.
    QVERIFY(!conversation->onUtterancesReceived());
    QVERIFY(!conversation->utterancesLoading());
    // Runs the event loop once more, which gives a leftover event or timer the chance to strike
    // before the test ends.
    QVERIFY(waitUntilIdle(conversation, h.service()));
}

// These tests touch no window, so a core application without a GUI platform is enough to run them.
QTEST_GUILESS_MAIN(TestContainerViewModel)
#include "tst_containerviewmodel.moc"
