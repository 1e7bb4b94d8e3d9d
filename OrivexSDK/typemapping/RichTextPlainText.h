#pragma once

#include <QString>

namespace Orivex {

// Plain text of the kit's rich-text subset, for copy actions: tags are
// dropped, entities decoded, a line break tag becomes a line feed, an image
// stands as its source and a table as "<table: N rows>". Never fails; input
// that is not well-formed is kept as text.
QString richTextPlainText(const QString& markup);

} // namespace Orivex
