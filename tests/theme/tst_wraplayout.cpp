/*
 * Exercises the wrapping layout at two levels. The table tests feed plain sizes to the row
 * computation and check row lengths, total size and child positions by arithmetic. The item tests
 * put real QQuickItem children into the layout and call forceLayout() after each change, before
 * reading geometry, so results do not wait for a rendered frame. Rounded corner paths are probed
 * point by point.
 */
#include "theme/IconLoader.h"
#include "theme/WrapLayout.h"

#include <QPointer>
#include <QQuickWindow>
#include <QtTest>

using namespace Orivex;

class TestWrapLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noChildren() {
        const auto rows = WrapRows::compute({}, 100.0, 8);
        QVERIFY(rows.isEmpty());
        // No rows also means no gaps, so the spacing of 4 must not turn up in the total, not even
        // as a negative height.
        QCOMPARE(WrapRows::size(rows, 4), QSizeF(0, 0));
    }

    void breaking_data() {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("width"); // negative: no width proposed
        QTest::addColumn<QList<int>>("rowLengths");
        QTest::addColumn<QSizeF>("total");
        const QList<QSizeF> pair{{60, 20}, {50, 20}};
        // 60 + 8 + 50 is exactly 118, so the comparison with the width has to be inclusive.
        QTest::newRow("exact fit stays in one row") << pair << 118.0 << QList<int>{2} << QSizeF(118, 20);
        // The total is as wide as the widest row, 60, and as high as both rows with one gap: 20 +
        // 4 + 20 = 44.
        QTest::newRow("one short breaks") << pair << 117.0 << QList<int>{1, 1} << QSizeF(60, 44);
        QTest::newRow("no width: one row") << QList<QSizeF>{{60, 20}, {50, 30}, {70, 10}} << -1.0
                                           << QList<int>{3} << QSizeF(60 + 8 + 50 + 8 + 70, 30);
        // The first child of a row is accepted whatever its width; otherwise no row could ever
        // take it. The total then exceeds the proposed width.
        QTest::newRow("child wider than the width gets its own row")
            << QList<QSizeF>{{200, 10}} << 100.0 << QList<int>{1} << QSizeF(200, 10);
        // 40 + 8 + 40 = 88 fits into 90, a third child would need 136.
        QTest::newRow("each row as high as its tallest")
            << QList<QSizeF>{{40, 50}, {40, 10}, {40, 12}, {40, 8}} << 90.0 << QList<int>{2, 2}
            << QSizeF(88, 50 + 4 + 12);
    }

    void breaking() {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, width);
        QFETCH(QList<int>, rowLengths);
        QFETCH(QSizeF, total);
        // The table column is a plain double, so a negative entry becomes an empty optional here
        // and compute() receives no negative width.
        const auto rows = WrapRows::compute(sizes, width < 0 ? std::nullopt : std::optional<qreal>(width), 8);
        QList<int> lengths;
        for (const auto& row : rows)
            lengths.append(static_cast<int>(row.items.size()));
        QCOMPARE(lengths, rowLengths);
        QCOMPARE(WrapRows::size(rows, 4), total);
    }

    void placementAlignsToTheRowBottom() {
        const QList<QSizeF> sizes{{30, 40}, {30, 20}, {50, 10}};
        const auto rows = WrapRows::compute(sizes, 70.0, 5);
        // With the origin at (10, 10), the second child sits at x = 10 + 30 + 5 and is pushed down
        // by 40 - 20 to meet the row bottom.
        const auto points = WrapRows::positions(rows, 3, QPointF(10, 10), 5, 6);
        QCOMPARE(points.at(0), QPointF(10, 10));
        QCOMPARE(points.at(1), QPointF(45, 30));          // bottom of a 40-high row
        QCOMPARE(points.at(2), QPointF(10, 10 + 40 + 6)); // second row, leading edge
    }

    void itemLaysOutChildren() {
        WrapLayout layout;
        layout.setHorizontalSpacing(8);
        layout.setVerticalSpacing(4);
        QList<QQuickItem*> children;
        for (int i = 0; i < 3; ++i) {
            auto* child = new QQuickItem(&layout);
            child->setSize(QSizeF(50, 20));
            children.append(child);
        }
        layout.forceLayout();
        QCOMPARE(layout.rowCount(), 1);
        // Three children and two gaps: 3 * 50 + 2 * 8.
        QCOMPARE(layout.implicitWidth(), 166.0);
        // 110 holds two children (108), so the third starts a row at y = 20 + 4.
        layout.setWidth(110);
        layout.forceLayout();
        QCOMPARE(layout.rowCount(), 2);
        QCOMPARE(children.at(2)->position(), QPointF(0, 24));
        QCOMPARE(layout.implicitHeight(), 44.0);
        // A hidden child gives up its gap as well as its width, which lets the third child move up
        // to x = 50 + 8.
        children.at(1)->setVisible(false);
        layout.forceLayout();
        QCOMPARE(layout.rowCount(), 1);
        QCOMPARE(children.at(2)->position(), QPointF(58, 0));
    }

    // Image views clip with rounded chosen corners; the others stay square.
    void roundedCorners() {
        const QRectF rect(0, 0, 100, 60);
        // The point (1, 1) is about 15.6 from the arc centre at (12, 12), more than the radius of
        // 12, so it lies outside.
        const auto top = roundedCornerPath(rect, 12, TopLeft | TopRight);
        QVERIFY(!top.contains(QPointF(1, 1)));     // cut away by the top-left arc
        QVERIFY(!top.contains(QPointF(99, 1)));    // and by the top-right arc
        QVERIFY(top.contains(QPointF(12, 1)));     // where the arc ends
        QVERIFY(top.contains(QPointF(0.5, 59.5))); // square bottom corners
        QVERIFY(top.contains(QPointF(99.5, 59.5)));
        const auto all = roundedCornerPath(rect, 12, AllCorners);
        QVERIFY(!all.contains(QPointF(1, 59)));
        QVERIFY(!all.contains(QPointF(99, 59)));
        QCOMPARE(roundedCornerPath(rect, 0, TopLeft).boundingRect(), rect);
    }

    // Children lay out bottom-aligned. Destroying a hidden layout is quiet:
    // its children, set free as it goes, become visible on their own, and
    // that change must not reach the half-destroyed layout.
    void destroyedWhileHidden() {
        QQuickWindow window;
        window.resize(200, 100);
        auto* layout = new WrapLayout(window.contentItem());
        layout->setWidth(200);
        layout->setHorizontalSpacing(4);
        for (const qreal height : {20.0, 10.0}) {
            auto* child = new QQuickItem(layout);
            child->setImplicitWidth(30);
            child->setImplicitHeight(height);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        layout->forceLayout();
        const QList<QQuickItem*> children = layout->childItems();
        QCOMPARE(children.at(1)->position(), QPointF(34, 10));
        // The QPointer turns null when the child is destroyed, which shows below that the children
        // go with the layout.
        QPointer<QQuickItem> child = children.at(0);
        // Hiding must come before the delete: only children that are effectively invisible change
        // visibility when they are set free.
        layout->setVisible(false);
        QVERIFY(!child->isVisible());
        delete layout;
        QVERIFY(!child);
    }
};

QTEST_MAIN(TestWrapLayout)
#include "tst_wraplayout.moc"
