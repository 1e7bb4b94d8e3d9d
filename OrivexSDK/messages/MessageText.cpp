#include "messages/MessageText.h"

#include "components/MarkdownBudget.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace Orivex::MessageText {

using namespace Qt::StringLiterals;

namespace {

bool isAsciiSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isLetter(QChar c, char16_t lower) {
    return c.unicode() == lower || c.unicode() == lower - (u'a' - u'A');
}

// The first index at or after `from` whose character satisfies `accept`, or
// -1. Queries whose `from` never decreases (one forward pass) cost O(n) in
// total: an answer is reused for every `from` up to it, and "none" for every
// later `from`.
template <typename Accept> class ForwardFinder {
public:
    ForwardFinder(const QString& text, Accept accept)
        : m_text(text)
        , m_accept(accept) {}

    qsizetype next(qsizetype from) {
        if (m_searched && from >= m_from && (m_found < 0 || from <= m_found))
            return m_found;
        m_searched = true;
        m_from = from;
        m_found = -1;
        for (qsizetype i = from; i < m_text.size(); ++i) {
            if (m_accept(i)) {
                m_found = i;
                break;
            }
        }
        return m_found;
    }

private:
    const QString& m_text;
    Accept m_accept;
    bool m_searched = false;
    qsizetype m_from = 0;
    qsizetype m_found = -1;
};

template <typename Accept> ForwardFinder<Accept> forwardFinder(const QString& text, Accept accept) {
    return ForwardFinder<Accept>(text, accept);
}

} // namespace

// One forward pass over the text, equivalent to the global, leftmost,
// non-overlapping matches of
//   <a\s+href=['"]([^'"]*)['"][^>]*>(.*?)</a>   (case-insensitive, dot-all)
// where every part after "href=" is fixed by the first quote, the first '>'
// after it and the first "</a>" after that. Those three searches only move
// forward, so a text full of unclosed anchors costs linear time, and the
// result is appended piece by piece instead of rewriting the tail.
QString convertHTMLLinksToMarkdown(const QString& text) {
    if (!text.contains(u'<'))
        return text;
    const qsizetype size = text.size();
    auto quote = forwardFinder(text, [&text](qsizetype i) { return text[i] == u'"' || text[i] == u'\''; });
    auto close = forwardFinder(text, [&text](qsizetype i) { return text[i] == u'>'; });
    auto end = forwardFinder(text, [&text, size](qsizetype i) {
        return i + 3 < size && text[i] == u'<' && text[i + 1] == u'/' && isLetter(text[i + 2], u'a') &&
               text[i + 3] == u'>';
    });
    static constexpr char16_t href[] = u"href=";

    QString result;
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0 && i < size; i = text.indexOf(u'<', i + 1)) {
        qsizetype at = i + 1;
        if (at >= size || !isLetter(text[at], u'a'))
            continue;
        ++at;
        const qsizetype spaces = at;
        while (at < size && isAsciiSpace(text[at]))
            ++at;
        if (at == spaces || size - at < 6)
            continue;
        bool isHref = true;
        for (int k = 0; k < 5 && isHref; ++k)
            isHref = k == 4 ? text[at + k] == u'=' : isLetter(text[at + k], href[k]);
        at += 5;
        if (!isHref || (text[at] != u'"' && text[at] != u'\''))
            continue;
        const qsizetype addressStart = at + 1;
        const qsizetype addressEnd = quote.next(addressStart);
        if (addressEnd < 0)
            break;
        const qsizetype tagEnd = close.next(addressEnd + 1);
        if (tagEnd < 0)
            break;
        const qsizetype linkEnd = end.next(tagEnd + 1);
        if (linkEnd < 0)
            break;
        if (result.isNull())
            result.reserve(size);
        result.append(QStringView(text).sliced(copied, i - copied));
        result.append(u'[');
        result.append(QStringView(text).sliced(tagEnd + 1, linkEnd - tagEnd - 1));
        result.append(u"]("_s);
        result.append(QStringView(text).sliced(addressStart, addressEnd - addressStart));
        result.append(u')');
        copied = linkEnd + 4;
        i = copied - 1;
    }
    if (result.isNull())
        return text;
    result.append(QStringView(text).sliced(copied));
    return result;
}

bool isAllowedExternalLink(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s || scheme == u"tel"_s;
}

bool isCitationLink(const QUrl& url) {
    return url.isValid() && url.scheme() == u"citation"_s;
}

namespace {

bool isKitImage(const QString& name) {
    return name.startsWith(u"qrc:"_s) || name.startsWith(u":/"_s);
}

} // namespace

QString renderMarkdown(const QString& markdown, const QString& linkColor) {
    QTextDocument document;
    setBoundedMarkdown(document, markdown,
                       QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML);
    // One edit block for every change, and no undo: a cursor positioned
    // outside an edit block lays the document out up to its position, and a
    // change then throws that layout away again, which made each anchor or
    // image cost the length of its paragraph.
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Remote or file images are removed before anything could load them;
    // from the last, so the positions found stay valid.
    QList<std::pair<int, int>> foreignImages;
    QList<std::pair<int, int>> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && !isKitImage(format.toImageFormat().name()))
                foreignImages.append({fragment.position(), fragment.length()});
            else if (!linkColor.isEmpty() && format.isAnchor())
                anchors.append({fragment.position(), fragment.length()});
        }
    }
    // Anchors first: their positions are from before any image goes.
    QTextCharFormat linkFormat;
    linkFormat.setForeground(QColor(linkColor));
    for (const auto& [position, length] : std::as_const(anchors)) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(linkFormat);
    }
    for (auto it = foreignImages.crbegin(); it != foreignImages.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    // The view's font, text colour and link colour apply: the document's own
    // defaults go (Markdown sets no colours of its own).
    static const QRegularExpression bodyStyle(uR"(<body style="[^"]*">)"_s);
    static const QRegularExpression colour(uR"( ?color:#[0-9a-fA-F]{6};)"_s);
    QString html = document.toHtml().replace(bodyStyle, u"<body>"_s);
    if (linkColor.isEmpty())
        html.replace(colour, QString());
    return html;
}

} // namespace Orivex::MessageText
