// The cards draw their one row with the chat list's own delegate, over the
// chat's own rows: the embeddable card shows the chat's latest row (an
// answer's text, an answer of components only, a participant notice) or its
// stand-by row; a response card made by the manager shows its answer as it
// streams, in the same row item, and follows the chat list's roles.

#include "container/ContainerTestKit.h"
#include "container/OrivexCardMessage.h"
#include "container/OrivexResponseCardManager.h"
#include "support/Await.h"
#include "support/QuickItems.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)

using namespace ContainerTestKit;
using namespace Orivex;
using TestSupport::findItem;

class TestCardRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardShowsTheChatsLatestRow_data();
    void cardShowsTheChatsLatestRow();
    void responseCardFollowsItsStreamedAnswer();
};

namespace {

struct Fixture : ChatWindow {
    Fixture()
        : ChatWindow(800) {
        QTRY_VERIFY(viewModel->sessionBinding()->subscriptionCount() > 0);
        QVERIFY(viewModel->displayMessages());
    }

    // An embeddable card over the chat, as a host writes it in QML.
    std::unique_ptr<QQuickItem> card() {
        QQmlComponent component(&engine);
        component.setData("import Orivex.Container\nOrivexCard {}", QUrl(u"qrc:/cardrows/Card.qml"_s));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"viewModel"_s, QVariant::fromValue(viewModel)}})));
        if (!item) {
            qWarning() << component.errorString();
            return item;
        }
        item->setParentItem(window.contentItem());
        item->setWidth(400);
        return item;
    }
};

// The text of the first item named `name` under `root`; empty without one.
QString textOf(QQuickItem* root, const QString& name) {
    QQuickItem* item = findItem(root, name);
    return item ? item->property("text").toString() : QString();
}

} // namespace

void TestCardRows::cardShowsTheChatsLatestRow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shownItem");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("stand-by row of an empty chat") << u"none"_s << u"marvane_response_status"_s << QString();
    QTest::newRow("Markdown answer, rendered") << u"text"_s << u"orivex_message"_s << u"Forty-two"_s;
    QTest::newRow("answer of components only") << u"components"_s << u"formLinkView"_s << QString();
    QTest::newRow("participant notice")
        << u"participant"_s << u"participantStatusText"_s << u"Sam has joined."_s;
}

void TestCardRows::cardShowsTheChatsLatestRow() {
    QFETCH(QString, kind);
    QFETCH(QString, shownItem);
    QFETCH(QString, shownText);
    Fixture f;
    std::unique_ptr<QQuickItem> card = f.card();
    QVERIFY(card);
    if (kind == u"text"_s) {
        f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"**Forty-two**"_s));
        f.viewModel->submitUtterance(u"The answer?"_s);
    } else if (kind == u"components"_s) {
        f.h.service()->queueAnswer(InProcessOrivexService::messagesAnswer({emailFormMessage(u"form-1"_s)}));
        f.viewModel->submitUtterance(u"update my e-mail"_s);
    } else if (kind == u"participant"_s) {
        f.h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    }
    QVERIFY(waitUntilIdle(f.conversation, f.h.service()));
    QTRY_VERIFY(findItem(card.get(), shownItem));
    if (!shownText.isEmpty())
        QTRY_VERIFY2(textOf(card.get(), shownItem).contains(shownText),
                     qPrintable(textOf(card.get(), shownItem)));
    QVERIFY(!textOf(card.get(), shownItem).contains(u"**"_s));

    // The row is the chat list's own delegate over the row of that id.
    QQuickItem* rowView = findItem(card.get(), u"orivex_card_row"_s);
    QVERIFY(rowView);
    QList<QQuickItem*> delegates;
    for (QQuickItem* child : rowView->childItems()) {
        if (child->objectName().startsWith(u"orivex_row_"_s))
            delegates.append(child);
    }
    QCOMPARE(delegates.size(), 1);
    QQuickItem* delegate = delegates.constFirst();
    const QString rowId = delegate->property("rowId").toString();
    QCOMPARE(delegate->objectName(), u"orivex_row_"_s + rowId);
    QVERIFY(findItem(delegate, shownItem));
    const MessageListModel* list = f.viewModel->displayMessages();
    const bool latest = card->property("showsLatestMessage").toBool();
    // A new chat may list its own stand-by row already: the card shows it.
    if (kind != u"none"_s)
        QVERIFY(latest);
    if (latest) {
        const int at = list->rowOf(rowId);
        QVERIFY(at >= 0);
        QCOMPARE(delegate->property("viewModel").value<QObject*>(), list->viewModelAt(at));
        QCOMPARE(delegate->property("kind").toInt(),
                 list->data(list->index(at), MessageListModel::KindRole).toInt());
    } else {
        // The card's own stand-by row.
        QCOMPARE(list->rowOf(rowId), -1);
    }
    if (kind == u"none"_s) {
        // An agent response at work, named after the chat's agent (none is
        // selected here: the service's default one).
        QCOMPARE(delegate->property("kind").toInt(), int(MessageRow::Kind::AgentResponse));
        QVERIFY(findItem(delegate, u"responseAvatar"_s));
        const auto agent = f.viewModel->agentSelection()->defaultAgent();
        QVERIFY(agent);
        QVERIFY(!agent->label.isEmpty());
        QCOMPARE(textOf(delegate, u"marvane_name"_s), agent->label);
    }
}

void TestCardRows::responseCardFollowsItsStreamedAnswer() {
    Fixture f;
    OrivexResponseCardManager manager;
    manager.setViewModel(f.viewModel);
    InProcessOrivexService::TextAnswerOptions slow;
    slow.chunkLength = 4;
    f.h.service()->setEventDelay(5);
    const QString answer = u"A streamed answer that comes in chunks"_s;
    f.h.service()->queueAnswer(InProcessOrivexService::textAnswer(answer, slow));
    OrivexResponseCard* card = awaitTask(manager.sendQueryAndCreateCard(u"q"_s, CardDisplayMode::Fixed));
    QVERIFY(card);
    QAbstractItemModelTester tester(card->responseRow(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::unique_ptr<QQuickItem> view(card->createCardView(f.engine, f.window.contentItem()));
    QVERIFY(view);
    view->setWidth(400);

    // The first chunk brings the row; every later one reaches the same row
    // item as a change of its data.
    QTRY_VERIFY(card->hasResponse());
    QSignalSpy changed(card->responseRow(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(card->responseRow(), &QAbstractItemModel::rowsRemoved);
    QTRY_VERIFY(findItem(view.get(), u"chatListRow"_s));
    const QPointer<QQuickItem> row = findItem(view.get(), u"chatListRow"_s);
    QVERIFY(waitUntilIdle(f.conversation, f.h.service()));
    QTRY_VERIFY(textOf(view.get(), u"orivex_message"_s).contains(answer));
    QVERIFY(row);
    QCOMPARE(findItem(view.get(), u"chatListRow"_s), row.data());
    QVERIFY(changed.size() >= 1);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(card->responseText(), answer);
    QVERIFY(card->responseFinished());

    // The card's row carries the chat list's roles for the same row.
    const MessageListModel* list = f.viewModel->displayMessages();
    const QModelIndex shown = card->responseRow()->index(0);
    const int at = list->rowOf(card->responseRow()->rowId());
    QVERIFY(at >= 0);
    for (int role :
         {int(MessageListModel::RowIdRole), int(MessageListModel::KindRole),
          int(MessageListModel::SelectedAgentNameRole), int(MessageListModel::HasSelectedAgentRole),
          int(MessageListModel::ButtonAlignmentRole), int(MessageListModel::ButtonStyleRole)})
        QCOMPARE(card->responseRow()->data(shown, role), list->data(list->index(at), role));
    QCOMPARE(card->responseRow()->roleNames(), list->roleNames());
}

QTEST_MAIN(TestCardRows)
#include "tst_cardrows.moc"
