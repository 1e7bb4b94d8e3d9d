/*
 * Holds the colour tokens in one macro table and declares from it the light, dark and base
 * palettes, which share the OrivexTheme::Colors interface. A row gives a token's name and its
 * three values; the macro passed as X decides what the row becomes, here a getter declaration, and
 * in NimbralPalettes.cpp an index, parsing code or a getter body. Adding a row therefore adds the
 * token to each palette at once, and Colors must have a virtual of the same name. Code that holds
 * a Colors pointer can read whichever palette the theme hands over without knowing which one it
 * is.
 */
#pragma once

#include "theme/OrivexThemeProtocols.h"

// Token name, then its value in the light palette, the dark palette and the
// base palette of the cards (whose dark set repeats its light one).
// token, light, dark, base (light and dark base sets are equal)
#define ORIVEX_COLOR_TOKENS(X)                                                                               \
    X(surface1, "#FFFFFF", "#1F1F1F", "#FFFFFF")                                                             \
    X(surface2, "#F3F3F3", "#302D2D", "#F3F3F3")                                                             \
    X(onSurface1, "#000000", "#FFFFFF", "#5C5C5C")                                                           \
    X(onSurface2, "#222222", "#E8E8E8", "#2E2E2E")                                                           \
    X(onSurface3, "#939393", "#E0E0E0", "#03234D")                                                           \
    X(surfaceContainer1, "#F3F3F3", "#2E2E2E", "#FFFFFF")                                                    \
    X(surfaceContainer2, "#F5F5F5", "#777777", "#F3F3F3")                                                    \
    X(surfaceContainer3, "#D8D8D8", "#BEBEBE", "#E5E5E5")                                                    \
    X(border1, "#DEDFE1", "#6E6D6D", "#C9C9C9")                                                              \
    X(border2, "#DADCE0", "#5F6368", "#5C5C5C")                                                              \
    X(borderInverse2, "#032D60", "#032D60", "#032D60")                                                       \
    X(borderDisabled1, "#C9C9C9", "#C9C9C9", "#C9C9C9")                                                      \
    X(borderOrivex1, "#C29EF1", "#C29EF1", "#C29EF1")                                                        \
    X(accent1, "#0176D3", "#008AF7", "#066AFE")                                                              \
    X(accent2, "#F2F2F2", "#777777", "#0250D9")                                                              \
    X(accent3, "#D6E6FF", "#3A3A3A", "#022AC0")                                                              \
    X(accent4, "#05628A", "#FFFFFF", "#022AC0")                                                              \
    X(accent5, "#EAF5FE", "#3A3A3A", "#022AC0")                                                              \
    X(accent6, "#56D4B5", "#56D4B5", "#022AC0")                                                              \
    X(accent7, "#4892E7", "#4892E7", "#022AC0")                                                              \
    X(accent8, "#0176D3", "#008AF7", "#066AFE")                                                              \
    X(accentContainer1, "#E9F5FF", "#0077D9", "#066AFE")                                                     \
    X(onAccent1, "#FFFFFF", "#FFFFFF", "#FFFFFF")                                                            \
    X(error1, "#BA0517", "#EC4152", "#B60554")                                                               \
    X(errorContainer1, "#FCE8E6", "#FEB8AB", "#FDDDE3")                                                      \
    X(onError1, "#EA4335", "#9B000F", "#B60554")                                                             \
    X(borderError1, "#BA0517", "#9B000F", "#B60554")                                                         \
    X(successContainer1, "#E6F4EA", "#2D3B2F", "#ACF3E4")                                                    \
    X(onSuccess1, "#34A853", "#81C995", "#056764")                                                           \
    X(borderSuccess1, "#34A853", "#34A853", "#056764")                                                       \
    X(disabledContainer1, "#EBEBEB", "#2D2D30", "#FFFFFF")                                                   \
    X(disabledContainer2, "#E8EAED", "#484848", "#C9C9C9")                                                   \
    X(onDisabled1, "#898A8D", "#C1C1C1", "#C9C9C9")                                                          \
    X(onDisabled2, "#DADADA", "#666666", "#939393")                                                          \
    X(brandBase50, "#066AFE", "#066AFE", "#066AFE")                                                          \
    X(errorBase50, "#E3066A", "#E3066A", "#E3066A")                                                          \
    X(feedbackWarning1, "#8C4B02", "#8C4B02", "#8C4B02")                                                     \
    X(feedbackWarningContainer1, "#F9E3B6", "#F9E3B6", "#F9E3B6")                                            \
    X(info1, "#0B5CAB", "#0B5CAB", "#0B5CAB")                                                                \
    X(infoContainer1, "#D8E6FE", "#D8E6FE", "#D8E6FE")                                                       \
    X(foregroundColor, "#E5E5E5", "#E5E5E5", "#E5E5E5")                                                      \
    X(backgroundColor, "#FFFFFF", "#FFFFFF", "#FFFFFF")

namespace Orivex {

// Uses only the name from a row: the surface1 row becomes the declaration QColor surface1() const
// override. The three value parameters must stay, because the table passes four arguments to
// whatever macro it is given. With override, a token that has no virtual counterpart in Colors
// stops the build, so a misspelt name cannot silently become an extra getter. The macro is
// undefined after the last palette, while ORIVEX_COLOR_TOKENS stays defined for files that include
// this header.
#define ORIVEX_DECLARE_COLOR_GETTER(name, light, dark, base) QColor name() const override;

// The default theme's palettes. Stateless; the colours behind them are parsed
// once per process and shared.
class OrivexNimbralLightColors : public OrivexTheme::Colors {
public:
    // The getters declared here read the table's second field, so accent1 gives #0176D3.
    ORIVEX_COLOR_TOKENS(ORIVEX_DECLARE_COLOR_GETTER)
};

// Offers the same tokens from the dark column. Some rows repeat one value for both schemes, as
// borderInverse2 does with #032D60, so comparing a single colour does not tell which palette is in
// use.
class OrivexNimbralDarkColors : public OrivexTheme::Colors {
public:
    // Here accent1 gives #008AF7, and surface1 gives #1F1F1F where the light palette has #FFFFFF.
    ORIVEX_COLOR_TOKENS(ORIVEX_DECLARE_COLOR_GETTER)
};

// The base palette of the embeddable and response cards.
class KestrinNimbralColors : public OrivexTheme::Colors {
public:
    // The getters read the table's last field, which may differ from both others: onSurface1 is
    // #5C5C5C here, against #000000 in light and #FFFFFF in dark. The dark class below inherits
    // them unchanged, so an edit to a base value shows in both schemes of the cards.
    ORIVEX_COLOR_TOKENS(ORIVEX_DECLARE_COLOR_GETTER)
};

// Same colours as KestrinNimbralColors.
class KestrinNimbralDarkColors : public KestrinNimbralColors {};

#undef ORIVEX_DECLARE_COLOR_GETTER

// The tint of icons that have no colour of their own; the palettes above do
// not carry it, so it is defined per scheme here and never transparent.
QColor contrastTertiary(OrivexTheme::ColorScheme scheme);

} // namespace Orivex
