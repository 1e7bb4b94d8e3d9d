/*
 * Declares accessors for fixed colours, returned by reference to objects that last until static
 * destruction at exit, so callers need not copy them.
 */
#pragma once

#include "data/HexColor.h"

#include <QColor>
#include <QString>

namespace Orivex {

// Fixed colours some views use outside the palette; each parsed once.
const QColor& colorHexEEF4FF();
const QColor& colorHex05628a();
const QColor& colorHexcfe9fe();
const QColor& colorHex0176d3();
const QColor& colorHex2E844A();
const QColor& colorHex181818();
const QColor& colorHex747474();
const QColor& colorHexA0A0A0();
const QColor& colorHexF6F2FB();
const QColor& colorHexe5e5e5();
const QColor& colorHexEA001E();
// These three return the very objects of colorHex2E844A, colorHex747474 and colorHexEA001E, while
// the markdown pair below has its own.
const QColor& uiColorHex2E844A();
const QColor& uiColorHex747474();
const QColor& uiColorHexEA001E();
const QColor& markdownColorHex0176D3();
const QColor& markdownColorHexFFFFFF();
const QColor& colorHex939393();
const QColor& colorHexD2D2D2();
const QColor& colorHexB9B9B9();
const QColor& colorHexDADADA();

} // namespace Orivex
