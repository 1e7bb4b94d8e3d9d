/*
 * Holds the working parts of the rich text model: it joins styled text into runs, makes ids, and
 * derives borders, list markers and plain text from finished sections. The parser fills the model
 * through the append and add methods, and the remaining functions only read it.
 */
#include "typemapping/RichTextModel.h"

#include <QRandomGenerator>
#include <QUuid>

namespace Orivex {

void RichTextAttributedString::append(const QString& text, const RichTextStyle& style) {
    if (text.isEmpty())
        return;
    // Text in the style of the last run lengthens that run: "ab" and "c" both bold give one run of
    // length 3, and a plain "d" then starts a new one at 3. The characters are added last because
    // the text's size is the new run's start.
    if (!m_runs.isEmpty() && m_runs.last().style == style)
        m_runs.last().length += text.size();
    else
        m_runs.append({m_text.size(), text.size(), style});
    m_text += text;
}

QString newRichTextId() {
    // A version-4 UUID from the fast generator: ids tell rows apart, they
    // guard nothing, and a streamed answer makes thousands per second.
    quint64 high = QRandomGenerator::global()->generate64();
    quint64 low = QRandomGenerator::global()->generate64();
    // Puts the version 4 into the top four bits of the third group: 0xABCD becomes 0x4BCD.
    high = (high & ~quint64(0xF000)) | quint64(0x4000);
    // Sets the two variant bits to binary 10, so the fourth group starts with 8, 9, A or B.
    low = (low & ~(quint64(0xC) << 60)) | (quint64(0x8) << 60);
    QUuid uuid(quint32(high >> 32), quint16(high >> 16), quint16(high), uchar(low >> 56), uchar(low >> 48),
               uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8),
               uchar(low));
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

void RichTextTableRow::addCell(RichTextContextPtr context, std::optional<RichTextStyleTable> styles) {
    cells.append({newRichTextId(), std::move(context), std::move(styles)});
}

// With "border" set to "none" and "border-style" to "solid" the answer is false, since the second
// key is not consulted.
bool RichTextTable::hasBorder() const {
    if (!styles)
        return false;
    auto it = styles->constFind(QStringLiteral("border"));
    if (it == styles->cend())
        it = styles->constFind(QStringLiteral("border-style"));
    return it != styles->cend() && it.value() != QLatin1String("none");
}

void RichTextTable::addRow() {
    rows.append({newRichTextId(), {}});
}

QString richTextListMarker(const QList<RichTextSection>& sections) {
    if (sections.isEmpty())
        return {};
    const auto* item = sections.first().listItem();
    if (!item)
        return {};
    // A number wins over the bullet for the depth. Without one, depth 0 is an item outside a list
    // and gets no marker.
    if (item->number)
        return QString::number(*item->number) + QLatin1Char('.');
    switch (item->indent) {
    case 0:
        return {};
    case 1:
        return QString(QChar(0x2022));
    case 2:
        return QString(QChar(0x25E6));
    case 3:
        // U+FE0E asks for the text form of the square, which could otherwise be drawn as an emoji.
        return QString(QChar(0x25FC)) + QChar(0xFE0E);
    case 4:
        return QString(QChar(0x25FB)) + QChar(0xFE0E);
    default:
        return QStringLiteral("-");
    }
}

QString richTextPlainText(const QList<RichTextChunk>& chunks) {
    QString out;
    for (const RichTextChunk& chunk : chunks) {
        for (const RichTextSection& section : chunk.sections) {
            // Pieces are joined without a separator, even between chunks. A table section must
            // hold a table, as its pointer is followed unchecked; the parser adds none without
            // one.
            if (const auto* text = section.text())
                out += text->text.string();
            else if (const auto* item = section.listItem())
                out += item->content.string();
            else if (const auto* image = section.image())
                out += image->src;
            else if (const auto* table = section.table())
                out += QStringLiteral("<table: ") + QString::number(table->table->rows.size()) +
                       QStringLiteral(" rows>");
        }
    }
    return out;
}

} // namespace Orivex
