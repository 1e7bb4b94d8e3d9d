#pragma once

#include <QColor>
#include <QString>

namespace Orivex {

// Parses "#RRGGBB", "RRGGBB", "#RGB", "#AARRGGBB" (case-insensitive, an
// optional 0x prefix) into an sRGB colour; never fails. Non-alphanumeric
// characters are trimmed from both ends first. The number of remaining
// characters picks the form: 8 is ARGB, 6 RGB, 3 short RGB (each digit times
// 17); any other count gives red 1/255, green 1/255, blue 0, alpha 1/255.
// Digits that do not scan count as 0, so "GGGGGG" is opaque black.
QColor colorFromHex(QStringView hex);

} // namespace Orivex
