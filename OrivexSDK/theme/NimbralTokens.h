/*
 * Supplies the shape, spacing, sizing and font values of the theme behind the OrivexTheme
 * interfaces, so that views read them through base pointers. Radii, spacings and sizes are
 * constants written inline, while the fonts are built in NimbralTokens.cpp from a shared helper.
 * KestrinNimbralDimensions joins one spacing and one sizing object and hands them out as shared
 * pointers.
 */
#pragma once

#include "theme/OrivexThemeProtocols.h"

namespace Orivex {

// The design language's non-colour tokens. Stateless: every instance returns
// the same constants.

class KestrinNimbralShapes : public OrivexTheme::Shapes {
public:
    qreal radiusBorder1() const override { return 4; }
    qreal radiusBorder2() const override { return 8; }
    qreal radiusBorder4() const override { return 20; }
    // A fixed radius, not half of an item's side: a square wider than 200 keeps straight stretches
    // between its corners.
    qreal radiusBorderCircle() const override { return 100; }
};

class KestrinNimbralSpacing : public OrivexTheme::SpacingValues {
public:
    qreal spacing1() const override { return 4; }
    qreal spacing2() const override { return 8; }
    qreal spacing3() const override { return 12; }
    qreal spacing4() const override { return 16; }
    qreal spacing6() const override { return 24; }
    qreal spacing8() const override { return 32; }
    // Up to spacing8 the value is four times the number in the name; here it is 40, not 36, so
    // values cannot be computed from names.
    qreal spacing9() const override { return 40; }
};

class KestrinNimbralSizing : public OrivexTheme::Sizing {
public:
    qreal border1() const override { return 1; }
    qreal border2() const override { return 2; }
    qreal border3() const override { return 3; }
    qreal border4() const override { return 4; }
    // From here the number in the name is a step, not a size: steps 5 to 9 go from 16 to 32 by 4,
    // then follow 48 and 64.
    qreal sizing5() const override { return 16; }
    qreal sizing6() const override { return 20; }
    qreal sizing7() const override { return 24; }
    qreal sizing8() const override { return 28; }
    qreal sizing9() const override { return 32; }
    qreal sizing10() const override { return 48; }
    qreal sizing11() const override { return 64; }
};

class KestrinNimbralDimensions : public OrivexTheme::Dimensions {
public:
    // Takes over the caller's pointers as they are; a null one would be returned unchanged by
    // space() or size().
    KestrinNimbralDimensions(std::shared_ptr<const OrivexTheme::SpacingValues> space,
                             std::shared_ptr<const OrivexTheme::Sizing> size)
        : m_space(std::move(space))
        , m_size(std::move(size)) {}
    // A new spacing and sizing of the design language.
    KestrinNimbralDimensions();
    // Returns a shared pointer, so the spacing outlives this object for as long as a reader holds
    // it.
    std::shared_ptr<const OrivexTheme::SpacingValues> space() const override { return m_space; }
    std::shared_ptr<const OrivexTheme::Sizing> size() const override { return m_size; }

private:
    // Pointers to const, since the same objects are shared with the readers, who must not change
    // them for each other.
    std::shared_ptr<const OrivexTheme::SpacingValues> m_space;
    std::shared_ptr<const OrivexTheme::Sizing> m_size;
};

// The kit's text font family ("Inter", shipped with the kit and registered
// by registerKitFonts()).
QString kitFontFamily();

// The kit's text font at `pixelSize` and `weight`. Used by every type-scale
// token; fonts do not scale with a user text-size setting.
QFont nimbralSystemFont(qreal pixelSize, QFont::Weight weight);

// Each call builds a new QFont, so a caller may adjust the one it gets without affecting other
// readers.
class KestrinNimbralFonts : public OrivexTheme::Fonts {
public:
    QFont bodyScaleNeg2Regular() const override;
    QFont bodyScaleNeg2Semibold() const override;
    QFont bodyScaleNeg2Bold() const override;
    QFont bodyScaleNeg1Regular() const override;
    QFont bodyScaleNeg1Semibold() const override;
    QFont bodyScaleNeg1Bold() const override;
    QFont bodyScaleBaseRegular() const override;
    QFont bodyScaleBaseSemibold() const override;
    QFont bodyScaleBaseBold() const override;
    QFont bodyScale1Regular() const override;
    QFont bodyScale1Semibold() const override;
    QFont bodyScale1Bold() const override;
    QFont bodyScale2Regular() const override;
    QFont bodyScale2Semibold() const override;
    QFont bodyScale2Bold() const override;
    QFont titlesScale3Regular() const override;
    QFont titlesScale3Semibold() const override;
    QFont titlesScale4Regular() const override;
    QFont titlesScale5Regular() const override;
    QFont titlesScale6Regular() const override;
    QFont displayScale7Light() const override;
    QFont displayScale8Light() const override;
};

// Same fonts as KestrinNimbralFonts.
class KestrinNimbralDynamicFonts : public KestrinNimbralFonts {};

} // namespace Orivex
