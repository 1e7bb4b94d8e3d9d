/*
 * Finds the links in a rich text item and tells where they are drawn, and remembers which item had
 * the keyboard before the present one. Both link queries get a document from documentOf: the one
 * the item laid out itself, or a cached replica built from the item's properties. The ranges that
 * the link list returns are document positions, which the box query takes back, measures in
 * document coordinates and then shifts into the item's coordinates. Focus tracking is separate
 * state, keyed by window, and a window has to be followed before it can be asked where the
 * keyboard came from.
 */
#include "theme/TextLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Orivex {

namespace {

// Text.NativeRendering and Text.MarkdownText, as QML gives them.
constexpr int nativeRendering = 1;
constexpr int markdownText = 3;
// The narrowest box a link is given.
constexpr qreal narrowestBox = 4;

// A property the item lacks reads as 0, so the padding sums work for items without padding.
qreal number(const QQuickItem* item, const char* name) {
    return item->property(name).toReal();
}

qreal availableWidth(const QQuickItem* text) {
    return text->width() - number(text, "leftPadding") - number(text, "rightPadding");
}

// Where `position` stands: the top left of its place on its line, in
// document coordinates.
QPointF cursorPoint(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    const QRectF blockBox = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (blockBox.isNull() || !lines)
        return {};
    // Text layouts count characters from the start of their own block, so the document position is
    // made relative before it is used.
    const QTextLine line = lines->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return blockBox.topLeft();
    return blockBox.topLeft() + QPointF(line.cursorToX(position - block.position()), line.y());
}

// How far `text` draws its document from its own top left.
QPointF documentOffset(QQuickItem* text, const QTextDocument& document, int position) {
    // An item with positionToRectangle, such as a TextEdit, reports where the character is in item
    // coordinates. Subtracting the same character's document point leaves the shift, whatever
    // padding or alignment caused it. Looking the method up first keeps invokeMethod from warning
    // about a Text, which has none.
    QRectF place;
    if (text->metaObject()->indexOfMethod("positionToRectangle(int)") >= 0 &&
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, place),
                                  Q_ARG(int, position)))
        return place.topLeft() - cursorPoint(document, position);
    // A Text: its padding, and its vertical alignment in the room left.
    const qreal top = number(text, "topPadding");
    const qreal room = text->height() - top - number(text, "bottomPadding");
    // With height 100, paddings of 10 above and below and content 40 high, room is 80 and spare
    // 40: the document starts at 10 for top, 30 for centre and 50 for bottom alignment.
    const qreal spare = room - number(text, "contentHeight");
    const int alignment = text->property("verticalAlignment").toInt();
    const qreal aligned = (alignment & Qt::AlignBottom)    ? spare
                          : (alignment & Qt::AlignVCenter) ? spare / 2
                                                           : 0;
    return {number(text, "leftPadding"), top + aligned};
}

} // namespace

QList<TextLink> textLinks(const QTextDocument& document) {
    QList<TextLink> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        // The last link found runs on up to here.
        bool running = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (!fragment.isValid() || href.isEmpty()) {
                running = false;
                continue;
            }
            const int start = fragment.position();
            const int end = start + fragment.length();
            // Fragments split wherever the character format changes, so a link with a bold word in
            // it arrives in pieces. Pieces [5, 9) and [9, 13) with one target become [5, 13); two
            // links to the same target with plain text between them stay apart. The running flag
            // is also what makes links.last() valid here.
            if (running && links.last().link == href && links.last().end == start)
                links.last().end = end;
            else
                links.append({href, start, end});
            running = true;
        }
    }
    return links;
}

QRectF firstLineBox(const QTextDocument& document, int start, int end) {
    const QTextBlock block = document.findBlock(start);
    if (!block.isValid() || end <= start)
        return {};
    // Asking for the block's box makes the layout reach this paragraph, so it has to come before
    // the lines are read.
    const QRectF blockBox = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (blockBox.isNull() || !lines)
        return {};
    const int from = start - block.position();
    const QTextLine line = lines->lineForTextPosition(from);
    if (!line.isValid())
        return {};
    const int lineEnd = line.textStart() + line.textLength();
    // For a line holding characters 0 to 20 and a link [15, 30), the link goes on, so the box ends
    // with the line at 20 and the rest on later lines is left out.
    const bool goesOn = end - block.position() > lineEnd;
    const qreal left = line.cursorToX(from);
    qreal right = line.cursorToX(goesOn ? lineEnd : end - block.position());
    // Spaces where the line breaks are not drawn.
    if (goesOn)
        right = std::min(right, line.x() + line.naturalTextWidth());
    // In right-to-left text the end lies left of the start: x from 80 to 30 gives a box at 30 that
    // is 50 wide.
    return {blockBox.x() + std::min(left, right), blockBox.y() + line.y(), std::abs(right - left),
            line.height()};
}

QTextDocument* laidOutDocument(QQuickItem* text) {
    if (!text)
        return nullptr;
    // A Text has no textDocument property, so the cast gives null and the search among its
    // children follows.
    if (auto* edit = qobject_cast<QQuickTextDocument*>(text->property("textDocument").value<QObject*>()))
        return edit->textDocument();
    // A Text keeps the document it lays rich text out in as its own child.
    return text->findChild<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly);
}

std::unique_ptr<QTextDocument> layOutLike(const QQuickItem* text) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // QTextDocument has a margin of its own by default, which would shift every box; the item's
    // padding is added later, in documentOffset.
    document->setDocumentMargin(0);
    document->setDefaultFont(text->property("font").value<QFont>());
    QTextOption option;
    option.setAlignment(Qt::Alignment(text->property("effectiveHorizontalAlignment").toInt()));
    const auto wrap = QTextOption::WrapMode(text->property("wrapMode").toInt());
    option.setWrapMode(wrap);
    option.setUseDesignMetrics(text->property("renderType").toInt() != nativeRendering);
    document->setDefaultTextOption(option);
    const QString source = text->property("text").toString();
    if (text->property("textFormat").toInt() == markdownText)
        document->setMarkdown(source);
    else
        document->setHtml(source);
    // A width of -1 leaves the document without a fixed width, so unwrapped lines keep their
    // natural length.
    document->setTextWidth(wrap == QTextOption::NoWrap ? -1 : availableWidth(text));
    return document;
}

TextLinks::TextLinks(QObject* parent)
    : QObject(parent) {}

TextLinks::~TextLinks() = default;

bool TextLinks::follow(QQuickWindow* window) {
    if (!window)
        return false;
    if (m_trails.contains(window))
        return true;
    // The trail starts with the item that has the keyboard now, so the first move after this
    // already has a previous item.
    m_trails.insert(window, {window->activeFocusItem(), nullptr});
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
        FocusTrail& moved = m_trails[window];
        QQuickItem* now = window->activeFocusItem();
        // A repeated signal for the same item must not push it into previous, or the item the
        // keyboard really came from would be lost.
        if (moved.current == now)
            return;
        moved.previous = moved.current;
        moved.current = now;
    });
    // The key is a bare pointer, so the entry has to go with the window; a later window at the
    // same address then starts a trail of its own.
    connect(window, &QObject::destroyed, this, [this, window] { m_trails.remove(window); });
    return true;
}

// When the keyboard moves from A to B and B asks, the trail is either already (B, A), giving
// previous, or still at A, giving current. Both orders answer A.
QQuickItem* TextLinks::cameFrom(QQuickItem* item) const {
    if (!item || !item->window())
        return nullptr;
    const auto trail = m_trails.constFind(item->window());
    if (trail == m_trails.cend())
        return nullptr;
    // The item's own change of focus may be told before the window's.
    return trail->current == item ? trail->previous.data() : trail->current.data();
}

// The replica belongs to this object and is replaced when another item, text, width or font is
// asked for, so the returned pointer should not be kept across calls. Only one is held: asking
// about two such items in turn lays out anew each time.
const QTextDocument* TextLinks::documentOf(QQuickItem* text) {
    if (!text)
        return nullptr;
    if (const QTextDocument* own = laidOutDocument(text))
        return own;
    const QString source = text->property("text").toString();
    const qreal width = availableWidth(text);
    const QFont font = text->property("font").value<QFont>();
    if (m_replica.item != text || m_replica.text != source || m_replica.width != width ||
        m_replica.font != font)
        m_replica = {text, source, width, font, layOutLike(text)};
    return m_replica.document.get();
}

QVariantList TextLinks::of(QQuickItem* text) {
    QVariantList found;
    const QTextDocument* document = documentOf(text);
    if (!document)
        return found;
    const QList<TextLink> links = textLinks(*document);
    found.reserve(links.size());
    for (const TextLink& link : links)
        found.append(QVariantMap{{QStringLiteral("link"), link.link},
                                 {QStringLiteral("start"), link.start},
                                 {QStringLiteral("end"), link.end}});
    return found;
}

QRectF TextLinks::box(QQuickItem* text, int start, int end) {
    const QTextDocument* document = documentOf(text);
    if (!document)
        return {};
    QRectF box = firstLineBox(*document, start, end);
    if (box.isNull())
        return {};
    box.translate(documentOffset(text, *document, start));
    // A link of no width still has its line's height, so it passes the null check and is widened
    // here to stay visible.
    box.setWidth(std::max(box.width(), narrowestBox));
    return box;
}

} // namespace Orivex
