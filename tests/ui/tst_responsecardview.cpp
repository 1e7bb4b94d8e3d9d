// A response card's view as a host makes it with createCardView(): the
// stand-by row while loading, the error line after the time-out, the same
// state in every view of one card, and a view that outlives its card.

#include "container/ContainerTestKit.h"
#include "container/OrivexResponseCardManager.h"
#include "core/OriVexLocalization.h"
#include "support/QuickItems.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)

using namespace ClientTestKit;
using namespace Orivex;
using TestSupport::findItem;

class TestResponseCardView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewsShowTheCardsStateUntilTheTimeOut();
    void viewOutlivesItsCard();
};

namespace {

// The view's content values (OrivexResponseCardView.Content).
enum Content { Error, Loading, Response, Waiting };

struct Fixture : ContainerTestKit::ChatWindow {
    Fixture()
        : ChatWindow(600) {}
};

} // namespace

void TestResponseCardView::viewsShowTheCardsStateUntilTheTimeOut() {
    Fixture f;
    OrivexResponseCard card(0, 0, f.viewModel, CardDisplayMode::Collapsible, 200);
    std::unique_ptr<QQuickItem> first(card.createCardView(f.engine, f.window.contentItem()));
    std::unique_ptr<QQuickItem> second(card.createCardView(f.engine, f.window.contentItem()));
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first.get() != second.get());
    first->setWidth(400);
    second->setWidth(300);

    QCOMPARE(first->property("content").toInt(), int(Loading));
    // The stand-by row: an agent response at work, drawn by the chat's delegate.
    QTRY_VERIFY(findItem(first.get(), u"marvane_response_status"_s));
    QVERIFY(findItem(first.get(), u"chatListRow"_s));
    // A new collapsible card is at least 100 tall.
    auto* area = findItem(first.get(), u"orivex_response_card_area"_s);
    QVERIFY(area);
    QCOMPARE(area->height(), qMax(100.0, card.contentHeight()));

    QTRY_VERIFY(card.hasError());
    for (QQuickItem* view : {first.get(), second.get()}) {
        QCOMPARE(view->property("content").toInt(), int(Error));
        auto* text = findItem(view, u"orivex_response_card_error_text"_s);
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QCOMPARE(text->property("text").toString(),
                 OriVexLocalization::localized(u"QX_ERROR_STREAMING_TIMEOUT"_s));
    }
    // The error line is measured into the card.
    QTRY_VERIFY(card.contentHeight() > 0);
    QCOMPARE(area->height(), qMax(100.0, card.contentHeight()));
}

void TestResponseCardView::viewOutlivesItsCard() {
    Fixture f;
    auto* card = new OrivexResponseCard(0, 0, f.viewModel, CardDisplayMode::Fixed, 60000);
    std::unique_ptr<QQuickItem> view(card->createCardView(f.engine, f.window.contentItem()));
    QVERIFY(view);
    QCOMPARE(view->property("card").value<QObject*>(), card);
    delete card;
    QTRY_COMPARE(view->property("content").toInt(), int(Waiting));
    auto* waiting = findItem(view.get(), u"orivex_response_card_waiting"_s);
    QVERIFY(waiting);
    QCOMPARE(waiting->property("text").toString(), u"Waiting for response..."_s);
}

QTEST_MAIN(TestResponseCardView)
#include "tst_responsecardview.moc"
