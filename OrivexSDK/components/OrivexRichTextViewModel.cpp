/*
 * Turns a rich text value, which may still be streaming in, into rows for a QML view: flow rows
 * carry HTML, a plain text and a list prefix, table rows carry nested rows for each cell. The
 * setters for text and appearance call reparse(), which resumes the parser at m_checkpoint when it
 * can, builds rows for the chunks after it and reports only the differences. A small streamed
 * addition may be left to the m_catchUp timer, so rows and plainText() can lag behind m_value.
 * m_chunks, m_rows and m_checkpoint belong to one parse and must change together.
 */
#include "components/OrivexRichTextViewModel.h"

#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"
#include "typemapping/RichTextParser.h"

namespace Orivex {

namespace {

// Bounds the recursion of rowsOf(). Tables at depths 0 to 15 become table rows; one at depth 16
// becomes a flow row that only names its number of rows.
constexpr int maximumTableDepth = 16;

QString runHtml(const QString& text, const RichTextStyle& style, const QString& linkColor);

// A run's leading spaces go outside its link and decorations.
QString runHtmlSplit(const QString& text, const RichTextStyle& style, const QString& linkColor) {
    qsizetype spaces = 0;
    while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
        ++spaces;
    // Splitting pays only if there are spaces before other text and something would be drawn under
    // them. "  Hi" underlined becomes two undecorated spaces and an underlined "Hi"; a run of
    // spaces alone keeps its style.
    if (spaces == 0 || spaces == text.size() || (style.link.isEmpty() && !style.underline && !style.strike))
        return runHtml(text, style, linkColor);
    RichTextStyle plain;
    plain.fontSize = style.fontSize;
    return runHtml(text.left(spaces), plain, linkColor) + runHtml(text.mid(spaces), style, linkColor);
}

QString runHtml(const QString& text, const RichTextStyle& style, const QString& linkColor) {
    // Escaping comes first; done after the replacement, it would turn the <br/> tags into visible
    // text.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    QString css = QStringLiteral("font-size:%1px;").arg(qRound(style.fontSize));
    css += style.bold ? QStringLiteral("font-weight:bold;") : QStringLiteral("font-weight:normal;");
    if (style.italic)
        css += QStringLiteral("font-style:italic;");
    // Collected into one declaration, because a second text-decoration would override the first.
    // Underline and strike together give "underline line-through".
    QString decorations;
    if (style.underline)
        decorations += QStringLiteral(" underline");
    if (style.strike)
        decorations += QStringLiteral(" line-through");
    if (!decorations.isEmpty())
        css += QStringLiteral("text-decoration:") + decorations.trimmed() + QLatin1Char(';');
    QString body = escaped;
    if (style.baselineOffset > 0)
        body = QStringLiteral("<sup>") + body + QStringLiteral("</sup>");
    else if (style.baselineOffset < 0)
        body = QStringLiteral("<sub>") + body + QStringLiteral("</sub>");
    QString html =
        QStringLiteral("<span style=\"") + css + QStringLiteral("\">") + body + QStringLiteral("</span>");
    if (!style.link.isEmpty())
        html = QStringLiteral("<a href=\"") + style.link.toString(QUrl::FullyEncoded).toHtmlEscaped() +
               QStringLiteral("\"><span style=\"color:") + linkColor.toHtmlEscaped() +
               QStringLiteral(";\">") + html + QStringLiteral("</span></a>");
    return html;
}

bool sameLink(const QUrl& a, const QUrl& b) {
    // QUrl is implicitly shared, so copies of one link usually hold the same data pointer and the
    // comparison by content is skipped. The cast is there because data_ptr() is not const; nothing
    // is modified.
    return const_cast<QUrl&>(a).data_ptr() == const_cast<QUrl&>(b).data_ptr() || a == b;
}

// `skipLeadingBreaks`: line breaks at the very start of a row are not drawn
// (the rows themselves stand one below the other).
// Neighbouring runs of one link are drawn inside one anchor, so the URL is
// written once however many styles the link's text has.
QString attributedHtml(const RichTextAttributedString& string, bool& skipLeadingBreaks,
                       const QString& linkColor) {
    QString html;
    const auto& runs = string.runs();
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const auto& run = runs.at(r);
        QString text = string.string().mid(run.start, run.length);
        // The flag belongs to the caller and spans all sections of a row. A run made only of
        // breaks is dropped and leaves it set, so the runs "\n\n" and "\nHi" together give just
        // "Hi".
        if (skipLeadingBreaks) {
            qsizetype start = 0;
            while (start < text.size() && text.at(start) == QLatin1Char('\n'))
                ++start;
            text = text.mid(start);
            if (text.isEmpty())
                continue;
            skipLeadingBreaks = false;
        }
        if (run.style.link.isEmpty()) {
            html += runHtmlSplit(text, run.style, linkColor);
            continue;
        }
        // The group's leading spaces go before the anchor, as for one run.
        qsizetype spaces = 0;
        while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
            ++spaces;
        // The anchor is written once around the whole group, so the runs inside it are drawn
        // without their link.
        RichTextStyle unlinked = run.style;
        unlinked.link = QUrl();
        // A linked run of spaces alone gets no anchor but keeps its other styles. A following run
        // with the same link then opens its own group.
        if (spaces == text.size()) {
            html += runHtml(text, unlinked, linkColor);
            continue;
        }
        if (spaces > 0) {
            RichTextStyle plain;
            plain.fontSize = run.style.fontSize;
            html += runHtml(text.left(spaces), plain, linkColor);
        }
        // The encoded URL is HTML-escaped as well, since it stands inside an attribute: "?a=1&b=2"
        // is written as "?a=1&amp;b=2". The inner span gives the link its colour.
        html += QStringLiteral("<a href=\"") + run.style.link.toString(QUrl::FullyEncoded).toHtmlEscaped() +
                QStringLiteral("\"><span style=\"color:") + linkColor.toHtmlEscaped() +
                QStringLiteral(";\">");
        html += runHtml(text.mid(spaces), unlinked, linkColor);
        // Advances the outer index too, so the for loop goes on after the group. A bold "see " and
        // an italic "docs" with one link become two spans in one anchor. Leading breaks need no
        // check here, as the group's first run has already ended the skipping.
        while (r + 1 < runs.size() && sameLink(runs.at(r + 1).style.link, run.style.link)) {
            const auto& next = runs.at(++r);
            RichTextStyle inner = next.style;
            inner.link = QUrl();
            html += runHtml(string.string().mid(next.start, next.length), inner, linkColor);
        }
        html += QStringLiteral("</span></a>");
    }
    return html;
}

// The characters a flow row shows, for its spoken name: its text and list
// item sections (an image shows no words).
QString flowPlainText(const RichTextChunk& chunk) {
    QString plain;
    for (const RichTextSection& section : chunk.sections) {
        if (const auto* text = section.text())
            plain += text->text.string();
        else if (const auto* item = section.listItem())
            plain += item->content.string();
    }
    return plain.trimmed();
}

QString prefixOf(const RichTextChunk& chunk) {
    // The first section alone decides whether the row is a list item. Each indent level adds four
    // spaces, so an item at indent 2 has eight before its marker.
    if (chunk.sections.isEmpty() || !chunk.sections.first().listItem())
        return {};
    return QString(4 * chunk.sections.first().listItem()->indent, QLatin1Char(' ')) +
           richTextListMarker(chunk.sections);
}

} // namespace

QString richTextFlowHtml(const RichTextChunk& chunk, const QString& sparkleColor) {
    QString html;
    // Starts afresh for each chunk, because each chunk is a row of its own.
    bool skipLeadingBreaks = true;
    for (const RichTextSection& section : chunk.sections) {
        if (const auto* text = section.text()) {
            html += attributedHtml(text->text, skipLeadingBreaks, sparkleColor);
        } else if (const auto* item = section.listItem()) {
            html += attributedHtml(item->content, skipLeadingBreaks, sparkleColor);
        } else if (const auto* image = section.image()) {
            // Only the kit's own marker is drawn; an image the agent names is
            // never fetched.
            skipLeadingBreaks = false;
            if (image->isSparkle)
                html += QStringLiteral(" <span style=\"color:%1;\">\u2726</span>")
                            .arg(sparkleColor.toHtmlEscaped());
        } else if (const auto* table = section.table()) {
            // Reached for a table that is not the chunk's first section or lies too deep for
            // rowsOf(). The escaped brackets appear as ordinary characters.
            html += QStringLiteral("&lt;table with %1 rows&gt;").arg(table->table->rows.size());
        }
    }
    return html;
}

OrivexRichTextViewModel::OrivexRichTextViewModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_catchUp(new QTimer(this)) {
    // Single shot: one timeout reads everything deferred so far, and the next deferral starts the
    // timer again.
    m_catchUp->setSingleShot(true);
    m_catchUp->setInterval(kCatchUpMs);
    connect(m_catchUp, &QTimer::timeout, this, [this] { reparse(); });
}

void OrivexRichTextViewModel::setValue(const QString& value) {
    if (value == m_value)
        return;
    m_value = value;
    // Only a new value may be deferred. The other setters change how the existing text is read or
    // drawn and do not ask for a delay.
    reparse(true);
}

void OrivexRichTextViewModel::setHasValue(bool hasValue) {
    if (hasValue == m_hasValue)
        return;
    m_hasValue = hasValue;
    reparse();
}

void OrivexRichTextViewModel::setFontSize(double size) {
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    reparse();
}

void OrivexRichTextViewModel::setIsPartial(bool partial) {
    if (partial == m_isPartial)
        return;
    m_isPartial = partial;
    reparse();
}

void OrivexRichTextViewModel::setSparkleColor(const QString& color) {
    if (color == m_sparkleColor)
        return;
    m_sparkleColor = color;
    // The colour is written into the HTML of each row, so rows kept by a resumed parse would still
    // show the old one. This flag forces a reading from the start.
    m_rowsStale = true;
    reparse();
}

void OrivexRichTextViewModel::setViewProvider(ComponentViewProvider* provider) {
    if (provider == m_viewProvider)
        return;
    // No new parse is needed: rows do not depend on the provider, which serves only as the source
    // of the parser's logger and of the navigation for links.
    m_viewProvider = provider;
    Q_EMIT viewProviderChanged();
}

// Expects m_chunks to be up to date and `kept` to be no larger than its size. The result is the
// length of the part that was written out again, which reparse() counts as work.
qsizetype OrivexRichTextViewModel::updatePlainText(qsizetype kept) {
    // The chunks before `kept` are those of the parse before: their text is
    // kept and extended, never read again.
    if (kept < m_plainChunks) {
        m_keptPlainText.clear();
        m_plainChunks = 0;
    }
    m_keptPlainText +=
        richTextPlainText(QList<RichTextChunk>(m_chunks.begin() + m_plainChunks, m_chunks.begin() + kept));
    m_plainChunks = kept;
    m_restPlainText = richTextPlainText(QList<RichTextChunk>(m_chunks.begin() + kept, m_chunks.end()));
    return m_restPlainText.size();
}

QString OrivexRichTextViewModel::plainText() const {
    return m_keptPlainText + m_restPlainText;
}

QVariantList OrivexRichTextViewModel::rowsOf(const QList<RichTextChunk>& chunks, const QString& sparkleColor,
                                             int depth) {
    QVariantList rows;
    for (const RichTextChunk& chunk : chunks) {
        QVariantMap row;
        const auto* table = chunk.sections.isEmpty() ? nullptr : chunk.sections.first().table();
        // A table becomes a table row only as the first section of its chunk. Both kinds of row
        // fill the same keys, so a delegate finds a value of the expected type for each role.
        if (table && depth < maximumTableDepth) {
            QVariantList tableRows;
            for (const auto& tableRow : table->table->rows) {
                QVariantList cells;
                for (const auto& cell : tableRow.cells)
                    cells.append(QVariant(rowsOf(cell.context->chunks, sparkleColor, depth + 1)));
                tableRows.append(QVariant(cells));
            }
            row.insert(QStringLiteral("kind"), QStringLiteral("table"));
            row.insert(QStringLiteral("rows"), tableRows);
            row.insert(QStringLiteral("hasBorder"), table->table->hasBorder());
            row.insert(QStringLiteral("html"), QString());
            row.insert(QStringLiteral("plain"), QString());
            row.insert(QStringLiteral("prefix"), QString());
        } else {
            row.insert(QStringLiteral("kind"), QStringLiteral("flow"));
            row.insert(QStringLiteral("html"), richTextFlowHtml(chunk, sparkleColor));
            row.insert(QStringLiteral("plain"), flowPlainText(chunk));
            row.insert(QStringLiteral("prefix"), prefixOf(chunk));
            row.insert(QStringLiteral("rows"), QVariantList());
            row.insert(QStringLiteral("hasBorder"), false);
        }
        rows.append(row);
    }
    return rows;
}

void OrivexRichTextViewModel::reparse(bool mayDefer) {
    // Defers only if the streamed text merely grew, the last reading was costly and the addition
    // is small against it. Growth is measured from the last parsed value, so two deferred
    // additions of 50 characters count as 100 and steady streaming reaches the limit although each
    // start() restarts the timer. The prefix comparison walks the text and therefore comes last.
    if (mayDefer && m_hasValue && m_isPartial && m_parsed && !m_rowsStale &&
        m_value.size() > m_parsedValue.size() && m_lastWork > kEagerWork &&
        (m_value.size() - m_parsedValue.size()) * kWorkPerCharacter < m_lastWork &&
        m_value.startsWith(m_parsedValue)) {
        m_catchUp->start();
        Q_EMIT valueChanged();
        return;
    }
    // This reading covers whatever was deferred, so a pending timeout would only repeat it.
    m_catchUp->stop();
    // Taken before m_checkpoint is replaced below, as the cost needs the old position. With 10000
    // characters, a start at 9000 and 1500 characters of rewritten plain text, m_lastWork is 1000
    // + 2 * 1500 = 4000.
    const qsizetype readFrom =
        !m_rowsStale && m_hasValue && RichTextParser::resumable(m_checkpoint, m_value, m_fontSize)
            ? m_checkpoint.position
            : 0;
    m_parsedValue = m_value;
    m_parsed = true;
    // Rows of the chunks a resumed parse kept are left as they are.
    qsizetype kept = 0;
    if (m_hasValue) {
        auto* provider = m_viewProvider.data();
        RichTextParser parser(provider ? provider->provider().logger : nullptr);
        const bool resume = !m_rowsStale && RichTextParser::resumable(m_checkpoint, m_value, m_fontSize);
        RichTextParser::Checkpoint next;
        const QList<RichTextChunk> chunks =
            parser.parse(m_value, m_isPartial, m_fontSize, resume ? &m_checkpoint : nullptr, &next);
        // A resumed parse returns only the chunks after the checkpoint. With 6 old chunks, 4 of
        // them kept and 3 returned, the list ends with 7 and the first 4 are untouched. The count
        // must be read before the new checkpoint is moved in.
        kept = resume ? m_checkpoint.chunkCount : 0;
        m_chunks.resize(kept);
        m_chunks.append(chunks);
        m_checkpoint = std::move(next);
    } else {
        m_chunks.clear();
        // The checkpoint counts into m_chunks, so it cannot outlive them.
        m_checkpoint = {};
    }
    m_rowsStale = false;
    // What this reading cost: the text read again, and the chunks written
    // out again (their rows are several times their text).
    m_lastWork = (m_value.size() - readFrom) + 2 * updatePlainText(kept);
    // Rows and chunks correspond one to one, so row i of the model is element i - kept of this
    // list.
    const QVariantList next =
        rowsOf(QList<RichTextChunk>(m_chunks.begin() + kept, m_chunks.end()), m_sparkleColor, 0);
    const qsizetype total = kept + next.size();
    const qsizetype common = std::min(total, m_rows.size());
    // Only rows that really differ are reported, so the view leaves the others alone. With 5 old
    // rows, 3 kept and 4 new ones, total is 7: rows 3 and 4 are compared here, and 5 and 6 are
    // inserted below.
    for (qsizetype i = kept; i < common; ++i) {
        if (m_rows.at(i) != next.at(i - kept)) {
            m_rows[i] = next.at(i - kept);
            Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
        }
    }
    if (total > m_rows.size()) {
        // The view must be told before m_rows changes, and the last index is inclusive. Inserting
        // or removing at the end, rather than resetting the model, lets the view keep its existing
        // delegates.
        beginInsertRows({}, static_cast<int>(m_rows.size()), static_cast<int>(total - 1));
        for (qsizetype i = m_rows.size(); i < total; ++i)
            m_rows.append(next.at(i - kept));
        endInsertRows();
    } else if (total < m_rows.size()) {
        beginRemoveRows({}, static_cast<int>(total), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(total);
        endRemoveRows();
    }
    // Sent after the rows are complete, so a handler that reads plainText() or the model sees the
    // new state.
    Q_EMIT valueChanged();
}

int OrivexRichTextViewModel::rowCount(const QModelIndex& parent) const {
    // The list is flat; rows inside table cells travel as data in RowsRole, not as child indexes.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant OrivexRichTextViewModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, foreign and out-of-range indexes, which at() below would not tolerate.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap row = m_rows.at(index.row()).toMap();
    switch (role) {
    case KindRole:
        return row.value(QStringLiteral("kind"));
    case HtmlRole:
        return row.value(QStringLiteral("html"));
    case PlainRole:
        return row.value(QStringLiteral("plain"));
    case PrefixRole:
        return row.value(QStringLiteral("prefix"));
    case RowsRole:
        return row.value(QStringLiteral("rows"));
    case HasBorderRole:
        return row.value(QStringLiteral("hasBorder"));
    }
    return {};
}

QHash<int, QByteArray> OrivexRichTextViewModel::roleNames() const {
    // These names are what QML delegates bind to, and they match the keys rowsOf() writes.
    return {{KindRole, "kind"},     {HtmlRole, "html"}, {PlainRole, "plain"},
            {PrefixRole, "prefix"}, {RowsRole, "rows"}, {HasBorderRole, "hasBorder"}};
}

bool OrivexRichTextViewModel::openLink(const QString& url) const {
    // The QPointer turns null when the provider is destroyed; the link is then passed on without a
    // navigation.
    auto* provider = m_viewProvider.data();
    return openContentLink(QUrl(url), provider ? provider->provider().navigation : nullptr);
}

} // namespace Orivex
