// Feeds arbitrary text to the rich-text parser, the tag scanner, the style
// splitter and the entity decoder. The first byte chooses streaming or not.
#include "typemapping/HTMLEntities.h"
#include "typemapping/RichTextParser.h"
#include "typemapping/RichTextTagScanner.h"

#include <cstddef>
#include <cstdint>

using namespace Orivex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool partial = data[0] & 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    RichTextParser parser;
    const QList<RichTextChunk> chunks = parser.parse(text, partial, 16.0);
    const QString plain = richTextPlainText(chunks);
    for (const RichTextChunk& chunk : chunks) {
        if (chunk.sections.isEmpty())
            __builtin_trap();
        richTextListMarker(chunk.sections);
    }
    scanRichTextTag(text);
    parseStyleAttribute(text);
    HTMLEntities::decode(text);
    HTMLEntities::collapseWhitespace(text);
    return 0;
}
