/*
 * Copies the colours a theme supplies into a self-contained palette value and tells whether two
 * such values differ. OrivexQmlTheme builds a candidate through from(), compares it with the
 * palette it already holds and replaces that one only when they are unequal. Both functions spell
 * out the complete field list by hand, so they have to stay in step with each other and with the
 * fields in the header.
 */
#include "theme/OrivexPalette.h"

#include "theme/NimbralPalettes.h"

namespace Orivex {

// Reads each colour once and stores it by value, so `colors` may be a temporary that dies right
// after the call. `scheme` decides contrastTertiary alone; the other fields come from `colors`. A
// field added to the class but not assigned here would stay an invalid QColor.
OrivexPalette OrivexPalette::from(const OrivexTheme::Colors& colors, OrivexTheme::ColorScheme scheme) {
    OrivexPalette p;
    p.surface1 = colors.surface1();
    p.surface2 = colors.surface2();
    p.onSurface1 = colors.onSurface1();
    p.onSurface2 = colors.onSurface2();
    p.onSurface3 = colors.onSurface3();
    p.surfaceContainer1 = colors.surfaceContainer1();
    p.surfaceContainer2 = colors.surfaceContainer2();
    p.surfaceContainer3 = colors.surfaceContainer3();
    p.border1 = colors.border1();
    p.border2 = colors.border2();
    p.borderInverse2 = colors.borderInverse2();
    p.borderDisabled1 = colors.borderDisabled1();
    p.borderOrivex1 = colors.borderOrivex1();
    p.accent1 = colors.accent1();
    p.accent2 = colors.accent2();
    p.accent3 = colors.accent3();
    p.accent4 = colors.accent4();
    p.accent5 = colors.accent5();
    p.accent6 = colors.accent6();
    p.accent7 = colors.accent7();
    p.accent8 = colors.accent8();
    p.accentContainer1 = colors.accentContainer1();
    p.onAccent1 = colors.onAccent1();
    p.error1 = colors.error1();
    p.errorContainer1 = colors.errorContainer1();
    p.onError1 = colors.onError1();
    p.borderError1 = colors.borderError1();
    p.successContainer1 = colors.successContainer1();
    p.onSuccess1 = colors.onSuccess1();
    p.borderSuccess1 = colors.borderSuccess1();
    p.disabledContainer1 = colors.disabledContainer1();
    p.disabledContainer2 = colors.disabledContainer2();
    p.onDisabled1 = colors.onDisabled1();
    p.onDisabled2 = colors.onDisabled2();
    p.brandBase50 = colors.brandBase50();
    p.errorBase50 = colors.errorBase50();
    p.feedbackWarning1 = colors.feedbackWarning1();
    p.feedbackWarningContainer1 = colors.feedbackWarningContainer1();
    p.info1 = colors.info1();
    p.infoContainer1 = colors.infoContainer1();
    p.foregroundColor = colors.foregroundColor();
    p.backgroundColor = colors.backgroundColor();
    // The namespace is spelled out because the field of the same name hides the free function
    // inside this class.
    p.contrastTertiary = Orivex::contrastTertiary(scheme);
    return p;
}

// A field left out of this chain would make two palettes that differ only in it count as equal,
// and OrivexQmlTheme::refresh() would then drop the change without emitting paletteChanged. QColor
// compares its colour specification as well as its components, so an RGB and an HSV colour that
// look alike are unequal.
bool OrivexPalette::operator==(const OrivexPalette& o) const {
    return surface1 == o.surface1 && surface2 == o.surface2 && onSurface1 == o.onSurface1 &&
           onSurface2 == o.onSurface2 && onSurface3 == o.onSurface3 &&
           surfaceContainer1 == o.surfaceContainer1 && surfaceContainer2 == o.surfaceContainer2 &&
           surfaceContainer3 == o.surfaceContainer3 && border1 == o.border1 && border2 == o.border2 &&
           borderInverse2 == o.borderInverse2 && borderDisabled1 == o.borderDisabled1 &&
           borderOrivex1 == o.borderOrivex1 && accent1 == o.accent1 && accent2 == o.accent2 &&
           accent3 == o.accent3 && accent4 == o.accent4 && accent5 == o.accent5 && accent6 == o.accent6 &&
           accent7 == o.accent7 && accent8 == o.accent8 && accentContainer1 == o.accentContainer1 &&
           onAccent1 == o.onAccent1 && error1 == o.error1 && errorContainer1 == o.errorContainer1 &&
           onError1 == o.onError1 && borderError1 == o.borderError1 &&
           successContainer1 == o.successContainer1 && onSuccess1 == o.onSuccess1 &&
           borderSuccess1 == o.borderSuccess1 && disabledContainer1 == o.disabledContainer1 &&
           disabledContainer2 == o.disabledContainer2 && onDisabled1 == o.onDisabled1 &&
           onDisabled2 == o.onDisabled2 && brandBase50 == o.brandBase50 && errorBase50 == o.errorBase50 &&
           feedbackWarning1 == o.feedbackWarning1 &&
           feedbackWarningContainer1 == o.feedbackWarningContainer1 && info1 == o.info1 &&
           infoContainer1 == o.infoContainer1 && foregroundColor == o.foregroundColor &&
           backgroundColor == o.backgroundColor && contrastTertiary == o.contrastTertiary;
}

} // namespace Orivex
