#pragma once

#include "typemapping/RichTextModel.h"

#include <optional>

namespace Orivex {

class RichTextParser;

// One tag's text taken apart.
struct ScannedTag {
    QString name;
    bool isClosing = false;
    // Absent when no attribute was recognised, never empty.
    std::optional<QHash<QString, QString>> attributes;
    bool operator==(const ScannedTag&) const = default;
};

// Reads a tag text (up to, not including, its ">"; with or without the "<"):
// an optional "/", the name (the longest run of letters, marks and digits)
// and the attributes name='value' / name="value" (values taken as written, a
// later name wins). No name (a comment, an empty text) gives none. Linear in
// the text.
std::optional<ScannedTag> scanRichTextTag(QStringView tagText);

// scanRichTextTag, then the parser's tag handler when there is a name.
void scanTag(QStringView tagText, RichTextParser& parser, double fontSize);

// "a: b; c: d" split into declarations; pieces that are not exactly one name
// and one value (a value holding ":") are skipped; names and values trimmed.
RichTextStyleTable parseStyleAttribute(const QString& style);

} // namespace Orivex
