#include "components/OrivexMarkdownViewModel.h"

#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"
#include "components/MarkdownBudget.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace Orivex {

namespace {
const QString sparkleName = QStringLiteral("sparkle_streaming");
}

QString markdownToSafeHtml(const QString& markdown, const QString& sparkleColor, const QString& fontFamily,
                           int pixelSize, const QString& linkColor, QString* plainText) {
    QTextDocument document;
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    document.setDefaultFont(font);
    MarkdownSplit split = splitMarkdownForReader(markdown);
    // The streaming sparkle at the end of a text shown plain is still drawn
    // as the glyph, not as its Markdown.
    static const QString sparkleImage = QStringLiteral("![image](") + sparkleName + u')';
    const bool plainSparkle = split.plainText.endsWith(sparkleImage);
    if (plainSparkle)
        split.plainText.chop(sparkleImage.size());
    setBoundedMarkdown(document, split, QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML);
    if (plainSparkle) {
        QTextCursor end(&document);
        end.beginEditBlock();
        end.movePosition(QTextCursor::End);
        QTextCharFormat format;
        format.setForeground(QColor(sparkleColor));
        end.insertText(QString(QChar(0x2726)), format);
        end.endEditBlock();
    }
    // Every image goes: the sparkle becomes a glyph, anything else (a remote
    // or local file) is dropped so nothing is ever fetched.
    struct Found {
        int position;
        int length;
        bool sparkle;
    };
    QList<Found> images;
    struct Anchor {
        int position;
        int length;
    };
    QList<Anchor> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor())
                anchors.append({fragment.position(), fragment.length()});
            if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
                const QString name = fragment.charFormat().toImageFormat().name();
                images.append({fragment.position(), fragment.length(), name == sparkleName});
            }
        }
    }
    // One edit block for every change, and no undo: a cursor positioned
    // outside an edit block lays the document out up to its position, and a
    // change then throws that layout away again, which made each anchor or
    // image cost the length of its paragraph.
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Links take the view's link colour.
    for (const Anchor& anchor : std::as_const(anchors)) {
        cursor.setPosition(anchor.position);
        cursor.setPosition(anchor.position + anchor.length, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.clearForeground();
        cursor.setCharFormat(format);
    }
    QTextCharFormat sparkleFormat;
    sparkleFormat.setForeground(QColor(sparkleColor));
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        if (it->sparkle)
            cursor.insertText(QString(QChar(0x2726)), sparkleFormat);
    }
    cursor.endEditBlock();
    if (plainText) {
        // The sparkle ends a partial text: the last glyph of its kind.
        *plainText = document.toPlainText();
        const bool sparkle = plainSparkle || std::any_of(images.cbegin(), images.cend(),
                                                         [](const Found& f) { return f.sparkle; });
        const qsizetype at = sparkle ? plainText->lastIndexOf(QChar(0x2726)) : -1;
        if (at >= 0)
            plainText->remove(at, 1);
        *plainText = plainText->trimmed();
    }
    QString html = document.toHtml();
    // The importer colours links with the application palette; the view's
    // own link colour applies instead.
    static const QRegularExpression anchorOpen(QStringLiteral("(<a [^>]*>)"));
    html.replace(anchorOpen, QStringLiteral("\\1<span style=\"color:") + linkColor + QStringLiteral(";\">"));
    html.replace(QStringLiteral("</a>"), QStringLiteral("</span></a>"));
    return html;
}

void OrivexMarkdownViewModel::setValue(const QString& value) {
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void OrivexMarkdownViewModel::setHasValue(bool hasValue) {
    if (hasValue == m_hasValue)
        return;
    m_hasValue = hasValue;
    update();
}

void OrivexMarkdownViewModel::setIsPartialResult(bool partial) {
    if (partial == m_partial)
        return;
    m_partial = partial;
    update();
}

void OrivexMarkdownViewModel::setSparkleColor(const QString& color) {
    if (color == m_sparkleColor)
        return;
    m_sparkleColor = color;
    update();
}

void OrivexMarkdownViewModel::setFontFamily(const QString& family) {
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    update();
}

void OrivexMarkdownViewModel::setViewProvider(ComponentViewProvider* provider) {
    if (provider == m_viewProvider)
        return;
    m_viewProvider = provider;
    Q_EMIT changed();
}

QString OrivexMarkdownViewModel::text() const {
    if (!m_hasValue)
        return {};
    return m_partial ? m_value + QStringLiteral(" ![image](sparkle_streaming)") : m_value;
}

void OrivexMarkdownViewModel::update() {
    m_plainText.clear();
    m_html = m_hasValue
                 ? markdownToSafeHtml(text(), m_sparkleColor, m_fontFamily, 16, m_sparkleColor, &m_plainText)
                 : QString();
    Q_EMIT changed();
}

bool OrivexMarkdownViewModel::openLink(const QString& url) const {
    auto* provider = m_viewProvider.data();
    return openContentLink(QUrl(url), provider ? provider->provider().navigation : nullptr,
                           provider ? provider->provider().logger : nullptr);
}

} // namespace Orivex
