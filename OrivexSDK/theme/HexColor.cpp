/*
 * Defines the colour accessors, a macro writing the body of those that own a colour. Such a colour
 * is parsed by colorFromHex on the accessor's first call and kept in a function-local static, so
 * later calls return a reference to the same object. The three ui accessors at the end forward to
 * an existing accessor and hold no colour of their own.
 */
#include "theme/HexColor.h"

namespace Orivex {

// The empty u"" joins the adjacent literal and makes it UTF-16: "#181818" becomes u"#181818". The
// argument must therefore be a string literal, not a variable.
#define ORIVEX_HEX_CONSTANT(name, literal)                                                                   \
    const QColor& name() {                                                                                   \
        static const QColor color = colorFromHex(u"" literal);                                               \
        return color;                                                                                        \
    }

ORIVEX_HEX_CONSTANT(colorHexEEF4FF, "#EEF4FF")
ORIVEX_HEX_CONSTANT(colorHex05628a, "#05628a")
ORIVEX_HEX_CONSTANT(colorHexcfe9fe, "#cfe9fe")
ORIVEX_HEX_CONSTANT(colorHex0176d3, "#0176d3")
ORIVEX_HEX_CONSTANT(colorHex2E844A, "#2E844A")
ORIVEX_HEX_CONSTANT(colorHex181818, "#181818")
ORIVEX_HEX_CONSTANT(colorHex747474, "#747474")
ORIVEX_HEX_CONSTANT(colorHexA0A0A0, "#A0A0A0")
ORIVEX_HEX_CONSTANT(colorHexF6F2FB, "#F6F2FB")
ORIVEX_HEX_CONSTANT(colorHexe5e5e5, "#e5e5e5")
ORIVEX_HEX_CONSTANT(colorHexEA001E, "#EA001E")
ORIVEX_HEX_CONSTANT(markdownColorHex0176D3, "#0176D3")
ORIVEX_HEX_CONSTANT(markdownColorHexFFFFFF, "#FFFFFF")
ORIVEX_HEX_CONSTANT(colorHex939393, "#939393")
ORIVEX_HEX_CONSTANT(colorHexD2D2D2, "#D2D2D2")
ORIVEX_HEX_CONSTANT(colorHexB9B9B9, "#B9B9B9")
ORIVEX_HEX_CONSTANT(colorHexDADADA, "#DADADA")

#undef ORIVEX_HEX_CONSTANT

const QColor& uiColorHex2E844A() {
    return colorHex2E844A();
}
const QColor& uiColorHex747474() {
    return colorHex747474();
}
const QColor& uiColorHexEA001E() {
    return colorHexEA001E();
}

} // namespace Orivex
