#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QTextDocument;

namespace Orivex {

// A link of a text document: a run of characters of one paragraph that share
// one anchor target, [start, end) in document positions.
struct TextLink {
    QString link;
    int start = 0;
    int end = 0;

    friend bool operator==(const TextLink&, const TextLink&) = default;
};

// The links of `document` in the order of its characters (its reading
// order). One pass over its fragments; nothing is laid out. An anchor
// without a target (a named place) is no link.
QList<TextLink> textLinks(const QTextDocument& document);

// The box of the first line that the characters [start, end) reach, in
// document coordinates: from the first character to the last one on that
// line (to the end of the line's text when they go on to the next line),
// the line's height. Lays the document out only as far as that paragraph.
// Null when the range is not laid out (an empty or hidden paragraph).
QRectF firstLineBox(const QTextDocument& document, int start, int end);

// The document `text` (a Text or a TextEdit that shows rich text) has laid
// its text out in, or null when it keeps none that can be reached: a text
// edit's own document; for a Text, the document it keeps among its children
// for its rich text. Read only, never changed: the text draws from it.
QTextDocument* laidOutDocument(QQuickItem* text);

// A document laid out as the Text `text` lays out its rich text: its text,
// font, wrapping and alignment at its width less its padding. The way to the
// links of a Text that keeps no document among its children (a Qt that
// keeps it elsewhere); as dear as laying the text out again.
std::unique_ptr<QTextDocument> layOutLike(const QQuickItem* text);

// Where a Text or a TextEdit that shows rich text draws its links, for the
// keyboard's way through them (LinkStepper). Nothing is read before a call,
// so a text that the keyboard never reaches costs nothing here. In QML:
// `TextLinks.of(text)` gives [{ link, start, end }] in reading order,
// `TextLinks.box(text, start, end)` the box of a link's first line in the
// text's coordinates.
//
// Where the keyboard came from: `TextLinks.follow(window)` starts following
// which item of `window` has the keyboard (once per window, however many
// texts ask; true once followed), and `TextLinks.cameFrom(item)`, as the
// keyboard comes to `item`, gives the item that had it before in that window
// (null when none had it, or it is gone). One watch per window, so a move
// of the keyboard costs the same however many texts with links it holds.
class TextLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TextLinks(QObject* parent = nullptr);
    ~TextLinks() override;

    Q_INVOKABLE QVariantList of(QQuickItem* text);
    Q_INVOKABLE QRectF box(QQuickItem* text, int start, int end);

    Q_INVOKABLE bool follow(QQuickWindow* window);
    Q_INVOKABLE QQuickItem* cameFrom(QQuickItem* item) const;

private:
    const QTextDocument* documentOf(QQuickItem* text);

    // The window's item with the keyboard and the one before it.
    struct FocusTrail {
        QPointer<QQuickItem> current;
        QPointer<QQuickItem> previous;
    };
    QHash<const QQuickWindow*, FocusTrail> m_trails;

    // The last document made for a Text that keeps none, with what it was
    // made from.
    struct Replica {
        QPointer<QQuickItem> item;
        QString text;
        qreal width = -1;
        QFont font;
        std::unique_ptr<QTextDocument> document;
    };
    Replica m_replica;
};

} // namespace Orivex
