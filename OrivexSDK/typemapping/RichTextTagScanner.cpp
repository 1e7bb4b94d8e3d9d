/*
 * Takes one tag's text apart and reports it to the parser. scanTag passes the text to
 * scanRichTextTag, which reads the slash and name by moving one index forward and leaves the rest
 * to scanAttributes; the result goes to the parser's handleTag, or nowhere when there is no name.
 * Splitting a style value into declarations is a separate step that shares no state with this
 * path.
 */
#include "typemapping/RichTextTagScanner.h"

#include "typemapping/RichTextParser.h"

namespace Orivex {

namespace {

bool isSkippable(QChar c) {
    return c.isSpace();
}

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// Unlike a tag name, an attribute name may hold "_".
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isQuote(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Every name=QvalueQ in `text`, as the unanchored search for
// \s*(\w+)=(['"])([^'"]*)\2 finds them, in one pass.
std::optional<QHash<QString, QString>> scanAttributes(QStringView text) {
    QHash<QString, QString> attributes;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        if (text.at(i) != QLatin1Char('=')) {
            ++i;
            continue;
        }
        // The name is found by walking back from "=", so it starts after the nearest non-word
        // character: data-id="7" is stored as "id" with value "7".
        qsizetype nameStart = i;
        while (nameStart > 0 && isWordCharacter(text.at(nameStart - 1)))
            --nameStart;
        if (nameStart == i || i + 1 >= size || !isQuote(text.at(i + 1))) {
            ++i;
            continue;
        }
        const QChar quote = text.at(i + 1);
        qsizetype j = i + 2;
        while (j < size && !isQuote(text.at(j)))
            ++j;
        if (j >= size || text.at(j) != quote) {
            // The run stops at a quote of the other kind or at the end: no
            // match here; the search goes on after this "=".
            ++i;
            continue;
        }
        attributes.insert(text.mid(nameStart, i - nameStart).toString(),
                          text.mid(i + 2, j - i - 2).toString());
        // Going on past the closing quote keeps an "=" inside the value from being read as another
        // attribute.
        i = j + 1;
    }
    if (attributes.isEmpty())
        return std::nullopt;
    return attributes;
}

} // namespace

std::optional<ScannedTag> scanRichTextTag(QStringView tagText) {
    qsizetype i = 0;
    const qsizetype size = tagText.size();
    auto skip = [&] {
        while (i < size && isSkippable(tagText.at(i)))
            ++i;
    };
    skip();
    if (i < size && tagText.at(i) == QLatin1Char('<'))
        ++i;
    skip();
    ScannedTag tag;
    if (i < size && tagText.at(i) == QLatin1Char('/')) {
        tag.isClosing = true;
        ++i;
    }
    skip();
    const qsizetype nameStart = i;
    // A trailing slash ends the name without setting isClosing: "br/" gives "br" as an opening tag
    // with no attributes.
    while (i < size && isNameCharacter(tagText.at(i)))
        ++i;
    if (i == nameStart)
        return std::nullopt;
    tag.name = tagText.mid(nameStart, i - nameStart).toString();
    skip();
    qsizetype end = i;
    while (end < size && tagText.at(end) != QLatin1Char('>'))
        ++end;
    if (end > i)
        tag.attributes = scanAttributes(tagText.mid(i, end - i));
    return tag;
}

void scanTag(QStringView tagText, RichTextParser& parser, double fontSize) {
    if (auto tag = scanRichTextTag(tagText))
        parser.handleTag(tag->name, tag->isClosing, tag->attributes, fontSize);
}

RichTextStyleTable parseStyleAttribute(const QString& style) {
    RichTextStyleTable table;
    const auto pieces = QStringView(style).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QStringView piece : pieces) {
        // Empty parts are dropped before counting, so "color:" has one part and is skipped, while
        // "color::red" still has two and is kept.
        const auto parts = piece.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        table.insert(parts.at(0).trimmed().toString(), parts.at(1).trimmed().toString());
    }
    return table;
}

} // namespace Orivex
