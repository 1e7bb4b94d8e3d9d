/*
 * Turns the palette's token table into working colour getters. The same list is expanded several
 * times: into an index enum, into the code that fills a three-column table, and into the getters
 * of the light, dark and base palettes, so a position means the same token in each expansion. A
 * getter goes through column(), whose first call parses all three columns; later calls only index
 * the stored colours.
 */
#include "theme/NimbralPalettes.h"

#include "theme/HexColor.h"

#include <array>

namespace Orivex {

namespace {

// The values index the outer array of three in column(), so they must stay 0 to 2.
enum Column { LightColumn, DarkColumn, BaseColumn };

// Follows the table's order: surface1 is 0, surface2 is 1. TokenCount comes last and so equals the
// number of rows.
#define ORIVEX_COLOR_INDEX(name, light, dark, base) Index_##name,
enum TokenIndex { ORIVEX_COLOR_TOKENS(ORIVEX_COLOR_INDEX) TokenCount };
#undef ORIVEX_COLOR_INDEX

using ColumnValues = std::array<QColor, TokenCount>;

// Parsed once per column, on first use, under the static-initialisation guard.
const ColumnValues& column(Column which) {
    static const std::array<ColumnValues, 3> columns = [] {
        std::array<ColumnValues, 3> result;
        int i = 0;
#define ORIVEX_COLOR_PARSE(name, light, dark, base)                                                          \
    result[LightColumn][i] = colorFromHex(u"" light);                                                        \
    result[DarkColumn][i] = colorFromHex(u"" dark);                                                          \
    result[BaseColumn][i] = colorFromHex(u"" base);                                                          \
    ++i;
        // Rows are parsed in the order that numbered the enumerators, so i matches Index_ plus the
        // name: surface1 fills slot 0 of each column.
        ORIVEX_COLOR_TOKENS(ORIVEX_COLOR_PARSE)
#undef ORIVEX_COLOR_PARSE
        return result;
    }();
    return columns[which];
}

} // namespace

#define ORIVEX_DEFINE_GETTER_light(name, light, dark, base)                                                  \
    QColor OrivexNimbralLightColors::name() const {                                                          \
        return column(LightColumn)[Index_##name];                                                            \
    }
#define ORIVEX_DEFINE_GETTER_dark(name, light, dark, base)                                                   \
    QColor OrivexNimbralDarkColors::name() const {                                                           \
        return column(DarkColumn)[Index_##name];                                                             \
    }
#define ORIVEX_DEFINE_GETTER_base(name, light, dark, base)                                                   \
    QColor KestrinNimbralColors::name() const {                                                              \
        return column(BaseColumn)[Index_##name];                                                             \
    }

ORIVEX_COLOR_TOKENS(ORIVEX_DEFINE_GETTER_light)
ORIVEX_COLOR_TOKENS(ORIVEX_DEFINE_GETTER_dark)
ORIVEX_COLOR_TOKENS(ORIVEX_DEFINE_GETTER_base)

QColor contrastTertiary(OrivexTheme::ColorScheme scheme) {
    static const QColor light = colorFromHex(u"#5C6B80");
    static const QColor dark = colorFromHex(u"#B4BDCA");
    // A scheme other than light gets the dark tint.
    return scheme == OrivexTheme::ColorScheme::light ? light : dark;
}

} // namespace Orivex
