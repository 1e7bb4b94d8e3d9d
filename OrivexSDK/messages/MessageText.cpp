#include "messages/MessageText.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace Orivex::MessageText {

using namespace Qt::StringLiterals;

QString convertHTMLLinksToMarkdown(const QString& text) {
    static const QRegularExpression anchor(uR"(<a\s+href=['"]([^'"]*)['"][^>]*>(.*?)</a>)"_s,
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    if (!anchor.isValid() || !text.contains(u'<'))
        return text;
    QList<QRegularExpressionMatch> matches;
    for (auto it = anchor.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString result = text;
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const auto& match = *it;
        if (match.capturedStart(1) < 0 || match.capturedStart(2) < 0)
            continue;
        result.replace(match.capturedStart(0), match.capturedLength(0),
                       u"["_s + match.captured(2) + u"]("_s + match.captured(1) + u")"_s);
    }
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
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                   QTextDocument::MarkdownNoHTML));
    // Remote or file images are removed before anything could load them.
    QList<std::pair<int, int>> foreignImages;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            if (!isKitImage(fragment.charFormat().toImageFormat().name()))
                foreignImages.append({fragment.position(), fragment.length()});
        }
    }
    for (auto it = foreignImages.crbegin(); it != foreignImages.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!linkColor.isEmpty()) {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                    continue;
                QTextCursor cursor(&document);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                QTextCharFormat format;
                format.setForeground(QColor(linkColor));
                cursor.mergeCharFormat(format);
            }
        }
    }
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
