#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The play triangle and the pause bars of the media controls, painted with QPainter into the
// item's image, which every scene graph renderer shows. Not a QtQuick.Shapes path: Qt Quick's
// OpenGL renderer on Mesa's software rasteriser (llvmpipe, a machine without a GPU) draws no
// fill of a Shape, only its stroke.
// The glyph fills a square of `size` at the item's top-left corner, the item's implicit size.
class MediaGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Glyph glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)

public:
    enum Glyph { Play, Pause };
    Q_ENUM(Glyph)

    explicit MediaGlyph(QQuickItem* parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal size() const { return m_size; }
    void setSize(qreal size);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void glyphChanged();
    void colorChanged();
    void sizeChanged();

private:
    Glyph m_glyph = Play;
    QColor m_color = Qt::black;
    qreal m_size = 14;
};

} // namespace Orivex
