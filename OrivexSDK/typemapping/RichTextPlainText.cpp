#include "typemapping/RichTextPlainText.h"

#include <QHash>
#include <QRegularExpression>

namespace Orivex {

namespace {

// Decodes one entity starting at `pos` (the '&'); answers the number of
// characters consumed, 0 when it is not a well-formed entity.
qsizetype decodeEntity(const QString& text, qsizetype pos, QString& out) {
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar(0x00A0))},
    };
    const qsizetype end = text.indexOf(QLatin1Char(';'), pos + 1);
    // Entities are short; a far-away semicolon belongs to other text.
    if (end < 0 || end - pos > 12)
        return 0;
    const QString body = text.mid(pos + 1, end - pos - 1);
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint codePoint =
            body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'))
                ? body.mid(2).toUInt(&ok, 16)
                : body.mid(1).toUInt(&ok, 10);
        const bool valid =
            ok && codePoint > 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (!valid)
            return 0;
        const char32_t character = codePoint;
        out += QString::fromUcs4(&character, 1);
        return end - pos + 1;
    }
    const auto it = named.constFind(body);
    if (it == named.cend())
        return 0;
    out += it.value();
    return end - pos + 1;
}

QString decodeEntities(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == QLatin1Char('&')) {
            const qsizetype used = decodeEntity(text, i, out);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

QString tagName(const QString& tag) {
    static const QRegularExpression name(QStringLiteral("^/?\\s*([A-Za-z][A-Za-z0-9]*)"));
    const auto match = name.match(tag);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString attribute(const QString& tag, const QString& attributeName) {
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(attributeName),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(tag);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group)
        if (match.capturedStart(group) >= 0)
            return decodeEntities(match.captured(group));
    return {};
}

} // namespace

QString richTextPlainText(const QString& markup) {
    QString out;
    out.reserve(markup.size());
    QString pendingText;
    auto flushText = [&] {
        out += decodeEntities(pendingText);
        pendingText.clear();
    };

    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup.at(i);
        if (c != QLatin1Char('<')) {
            pendingText += c;
            ++i;
            continue;
        }
        const qsizetype close = markup.indexOf(QLatin1Char('>'), i + 1);
        const QString tag = close < 0 ? QString() : markup.mid(i + 1, close - i - 1);
        const QString name = tagName(tag);
        if (close < 0 || name.isEmpty()) {
            // A lone '<' (a comparison, say) is text.
            pendingText += c;
            ++i;
            continue;
        }
        flushText();
        const bool closing = tag.trimmed().startsWith(QLatin1Char('/'));
        if (!closing && name == QLatin1String("br")) {
            out += QLatin1Char('\n');
        } else if (!closing && name == QLatin1String("img")) {
            out += attribute(tag, QStringLiteral("src"));
        } else if (!closing && name == QLatin1String("table")) {
            // The table is summarised; its content is skipped.
            const qsizetype tableEnd =
                markup.indexOf(QLatin1String("</table"), close + 1, Qt::CaseInsensitive);
            const QString body =
                tableEnd < 0 ? markup.mid(close + 1) : markup.mid(close + 1, tableEnd - close - 1);
            static const QRegularExpression row(QStringLiteral("<\\s*tr\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
            qsizetype rows = 0;
            for (auto it = row.globalMatch(body); it.hasNext(); it.next())
                ++rows;
            out += QStringLiteral("<table: ") + QString::number(rows) + QStringLiteral(" rows>");
            if (tableEnd < 0) {
                i = markup.size();
                continue;
            }
            const qsizetype tableClose = markup.indexOf(QLatin1Char('>'), tableEnd);
            i = tableClose < 0 ? markup.size() : tableClose + 1;
            continue;
        }
        i = close + 1;
    }
    flushText();
    return out;
}

} // namespace Orivex
