/*
 * Turns markup into plain text by parsing it whole and flattening the resulting chunks.
 */
#include "typemapping/RichTextPlainText.h"

#include "typemapping/RichTextParser.h"

namespace Orivex {

QString richTextPlainText(const QString& markup, const Kestrin::LoggerPtr& logger) {
    RichTextParser parser(logger);
    return richTextPlainText(parser.parse(markup, false, 16.0));
}

} // namespace Orivex
