#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// Row breaking of the wrap layout, kept apart from the item so it can be
// checked without a scene.
struct WrapRows {
    struct Item {
        int index = 0;
        QSizeF size;
    };
    struct Row {
        QSizeF size; // width without the spacing after the last item
        QList<Item> items;
    };

    // Flows `sizes` left to right; a new row starts when the next child would
    // pass `width` (never on an empty row, so a child wider than `width` gets a
    // row of its own). Without a width everything stays in one row.
    static QList<Row> compute(const QList<QSizeF>& sizes, std::optional<qreal> width,
                              qreal horizontalSpacing);
    // Widest row by the sum of row heights plus the spacing between rows.
    static QSizeF size(const QList<Row>& rows, qreal verticalSpacing);
    // Top-left of every child by index: rows leading-aligned from `origin`,
    // items aligned to the bottom edge of their row.
    static QList<QPointF> positions(const QList<Row>& rows, int count, QPointF origin,
                                    qreal horizontalSpacing, qreal verticalSpacing);
};

// Flows its visible children into rows like words in a paragraph. Children
// keep their implicit (or set) sizes. With a width set by its parent the
// rows break at that width; otherwise all children share one row. Its
// implicit size is the size of the rows.
class WrapLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing NOTIFY
                   horizontalSpacingChanged)
    Q_PROPERTY(
        qreal verticalSpacing READ verticalSpacing WRITE setVerticalSpacing NOTIFY verticalSpacingChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY layoutDone)

public:
    explicit WrapLayout(QQuickItem* parent = nullptr);
    ~WrapLayout() override;

    qreal horizontalSpacing() const { return m_horizontalSpacing; }
    void setHorizontalSpacing(qreal spacing);
    qreal verticalSpacing() const { return m_verticalSpacing; }
    void setVerticalSpacing(qreal spacing);
    int rowCount() const { return m_rowCount; }

    // Lays out now instead of at the next polish.
    Q_INVOKABLE void forceLayout();

Q_SIGNALS:
    void horizontalSpacingChanged();
    void verticalSpacingChanged();
    void layoutDone();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void watch(QQuickItem* child);
    void scheduleLayout();

    qreal m_horizontalSpacing = 0;
    qreal m_verticalSpacing = 0;
    int m_rowCount = 0;
    bool m_laying = false;
};

} // namespace Orivex
