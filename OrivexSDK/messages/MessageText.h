#pragma once

#include <QString>
#include <QUrl>

namespace Orivex::MessageText {

// Every HTML anchor (<a href="...">text</a>, any letter case, text may span
// lines) becomes the Markdown link [text](address); other attributes are
// dropped. A text without anchors comes back unchanged.
QString convertHTMLLinksToMarkdown(const QString& text);

// Whether a link that came with a message may leave the kit: only http,
// https, mailto and tel.
bool isAllowedExternalLink(const QUrl& url);

// Whether a link is one of the kit's citation links ("citation://n").
bool isCitationLink(const QUrl& url);

// Renders Markdown to the HTML a Qt text item shows: raw HTML in the
// Markdown is not interpreted (it stays visible as text), and images are kept
// only when they are the kit's own resources ("qrc:" or ":/"); any other
// image is dropped, so rendering never fetches anything. Markdown that would
// keep Qt's reader busy too long is shown as plain text from the paragraph
// where it would (setBoundedMarkdown).
// Link colour is applied to the anchors.
QString renderMarkdown(const QString& markdown, const QString& linkColor);

} // namespace Orivex::MessageText
