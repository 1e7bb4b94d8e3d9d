#pragma once

#include <QColor>
#include <QString>

namespace Orivex {

// Reads a colour written as hexadecimal digits ("747E96", "#FF0000", "abc").
// Everything that is not a letter or digit is trimmed from both ends; the rest
// is read as a hexadecimal number: 8 digits are alpha, red, green, blue; 6 are
// red, green, blue (opaque); 3 are one digit per component, each times 17
// (opaque). Any other length gives the colour (1, 1, 0, alpha 1). Never fails.
QColor colorFromHex(const QString& hex);

} // namespace Orivex
