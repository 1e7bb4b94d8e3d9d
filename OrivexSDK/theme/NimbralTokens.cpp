/*
 * Builds the type scale and the default dimensions. Each font token is a one-line getter that
 * passes its pixel size and weight to nimbralSystemFont(), so family, rounding and fallback are
 * decided in one place.
 */
#include "theme/NimbralTokens.h"

namespace Orivex {

// Delegates to the two-pointer constructor, so each default instance owns a new spacing and sizing
// object.
KestrinNimbralDimensions::KestrinNimbralDimensions()
    : KestrinNimbralDimensions(std::make_shared<KestrinNimbralSpacing>(),
                               std::make_shared<KestrinNimbralSizing>()) {}

QString kitFontFamily() {
    return QStringLiteral("Inter");
}

QFont nimbralSystemFont(qreal pixelSize, QFont::Weight weight) {
    QFont font(kitFontFamily());
    // QFont takes whole pixels, so 12.4 becomes 12 and 12.6 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    // Steers the font matching to a sans-serif face when the family is not available.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The weight is pasted in after QFont::, so an entry must name an enumerator such as DemiBold, not
// a number.
#define ORIVEX_FONT_TOKEN(name, size, weight)                                                                \
    QFont KestrinNimbralFonts::name() const {                                                                \
        return nimbralSystemFont(size, QFont::weight);                                                       \
    }

ORIVEX_FONT_TOKEN(bodyScaleNeg2Regular, 10, Normal)
ORIVEX_FONT_TOKEN(bodyScaleNeg2Semibold, 10, DemiBold)
ORIVEX_FONT_TOKEN(bodyScaleNeg2Bold, 10, Bold)
ORIVEX_FONT_TOKEN(bodyScaleNeg1Regular, 12, Normal)
ORIVEX_FONT_TOKEN(bodyScaleNeg1Semibold, 12, DemiBold)
ORIVEX_FONT_TOKEN(bodyScaleNeg1Bold, 12, Bold)
ORIVEX_FONT_TOKEN(bodyScaleBaseRegular, 13, Normal)
ORIVEX_FONT_TOKEN(bodyScaleBaseSemibold, 13, DemiBold)
ORIVEX_FONT_TOKEN(bodyScaleBaseBold, 13, Bold)
ORIVEX_FONT_TOKEN(bodyScale1Regular, 14, Normal)
ORIVEX_FONT_TOKEN(bodyScale1Semibold, 14, DemiBold)
ORIVEX_FONT_TOKEN(bodyScale1Bold, 14, Bold)
ORIVEX_FONT_TOKEN(bodyScale2Regular, 16, Normal)
ORIVEX_FONT_TOKEN(bodyScale2Semibold, 16, DemiBold)
ORIVEX_FONT_TOKEN(bodyScale2Bold, 16, Bold)
ORIVEX_FONT_TOKEN(titlesScale3Regular, 20, Normal)
ORIVEX_FONT_TOKEN(titlesScale3Semibold, 20, DemiBold)
ORIVEX_FONT_TOKEN(titlesScale4Regular, 24, Normal)
ORIVEX_FONT_TOKEN(titlesScale5Regular, 28, Normal)
ORIVEX_FONT_TOKEN(titlesScale6Regular, 32, Normal)
ORIVEX_FONT_TOKEN(displayScale7Light, 40, Light)
ORIVEX_FONT_TOKEN(displayScale8Light, 48, Light)

#undef ORIVEX_FONT_TOKEN

} // namespace Orivex
