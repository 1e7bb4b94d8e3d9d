/*
 * Bundles a theme's colours into one copyable value that QML can read by name. The static from()
 * fills it from a colour source and a scheme, and the result keeps no link to that source, so a
 * later change there shows only in a newly built palette. Each colour appears twice, as the
 * property QML sees and as the public field behind it. The equality operators work on the fields
 * and let an owner find out whether a new palette really differs from the one it holds.
 */
#pragma once

#include "theme/OrivexThemeProtocols.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// A whole palette as one QML value: Theme.palette.surface1 and so on. A theme
// change replaces the value as a whole, so every binding on a colour updates
// from one notification.
class OrivexPalette {
    // A gadget has properties but no signals, so a single colour cannot announce a change.
    // CONSTANT states that, and the notification comes from the property that holds the palette,
    // such as `palette` of OrivexQmlTheme with its paletteChanged. MEMBER ties each property to
    // the field of that name, so renaming a field means changing its property line too.
    Q_GADGET
    QML_VALUE_TYPE(orivexPalette)
    Q_PROPERTY(QColor surface1 MEMBER surface1 CONSTANT)
    Q_PROPERTY(QColor surface2 MEMBER surface2 CONSTANT)
    Q_PROPERTY(QColor onSurface1 MEMBER onSurface1 CONSTANT)
    Q_PROPERTY(QColor onSurface2 MEMBER onSurface2 CONSTANT)
    Q_PROPERTY(QColor onSurface3 MEMBER onSurface3 CONSTANT)
    Q_PROPERTY(QColor surfaceContainer1 MEMBER surfaceContainer1 CONSTANT)
    Q_PROPERTY(QColor surfaceContainer2 MEMBER surfaceContainer2 CONSTANT)
    Q_PROPERTY(QColor surfaceContainer3 MEMBER surfaceContainer3 CONSTANT)
    Q_PROPERTY(QColor border1 MEMBER border1 CONSTANT)
    Q_PROPERTY(QColor border2 MEMBER border2 CONSTANT)
    Q_PROPERTY(QColor borderInverse2 MEMBER borderInverse2 CONSTANT)
    Q_PROPERTY(QColor borderDisabled1 MEMBER borderDisabled1 CONSTANT)
    Q_PROPERTY(QColor borderOrivex1 MEMBER borderOrivex1 CONSTANT)
    Q_PROPERTY(QColor accent1 MEMBER accent1 CONSTANT)
    Q_PROPERTY(QColor accent2 MEMBER accent2 CONSTANT)
    Q_PROPERTY(QColor accent3 MEMBER accent3 CONSTANT)
    Q_PROPERTY(QColor accent4 MEMBER accent4 CONSTANT)
    Q_PROPERTY(QColor accent5 MEMBER accent5 CONSTANT)
    Q_PROPERTY(QColor accent6 MEMBER accent6 CONSTANT)
    Q_PROPERTY(QColor accent7 MEMBER accent7 CONSTANT)
    Q_PROPERTY(QColor accent8 MEMBER accent8 CONSTANT)
    Q_PROPERTY(QColor accentContainer1 MEMBER accentContainer1 CONSTANT)
    Q_PROPERTY(QColor onAccent1 MEMBER onAccent1 CONSTANT)
    Q_PROPERTY(QColor error1 MEMBER error1 CONSTANT)
    Q_PROPERTY(QColor errorContainer1 MEMBER errorContainer1 CONSTANT)
    Q_PROPERTY(QColor onError1 MEMBER onError1 CONSTANT)
    Q_PROPERTY(QColor borderError1 MEMBER borderError1 CONSTANT)
    Q_PROPERTY(QColor successContainer1 MEMBER successContainer1 CONSTANT)
    Q_PROPERTY(QColor onSuccess1 MEMBER onSuccess1 CONSTANT)
    Q_PROPERTY(QColor borderSuccess1 MEMBER borderSuccess1 CONSTANT)
    Q_PROPERTY(QColor disabledContainer1 MEMBER disabledContainer1 CONSTANT)
    Q_PROPERTY(QColor disabledContainer2 MEMBER disabledContainer2 CONSTANT)
    Q_PROPERTY(QColor onDisabled1 MEMBER onDisabled1 CONSTANT)
    Q_PROPERTY(QColor onDisabled2 MEMBER onDisabled2 CONSTANT)
    Q_PROPERTY(QColor brandBase50 MEMBER brandBase50 CONSTANT)
    Q_PROPERTY(QColor errorBase50 MEMBER errorBase50 CONSTANT)
    Q_PROPERTY(QColor feedbackWarning1 MEMBER feedbackWarning1 CONSTANT)
    Q_PROPERTY(QColor feedbackWarningContainer1 MEMBER feedbackWarningContainer1 CONSTANT)
    Q_PROPERTY(QColor info1 MEMBER info1 CONSTANT)
    Q_PROPERTY(QColor infoContainer1 MEMBER infoContainer1 CONSTANT)
    Q_PROPERTY(QColor foregroundColor MEMBER foregroundColor CONSTANT)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor CONSTANT)
    Q_PROPERTY(QColor contrastTertiary MEMBER contrastTertiary CONSTANT)

public:
    // The colours of `colors`, with contrastTertiary for `scheme`.
    static OrivexPalette from(const OrivexTheme::Colors& colors, OrivexTheme::ColorScheme scheme);

    // Compares colour by colour, not by source: palettes built from two different colour sources
    // are equal when their fields match.
    bool operator==(const OrivexPalette& other) const;
    // Defined through operator== so that the field list is kept in one place and the two answers
    // cannot disagree.
    bool operator!=(const OrivexPalette& other) const { return !(*this == other); }

    // Public so that from() can assign the fields one at a time. A default-constructed palette
    // holds invalid QColors throughout and equals any other default one; OrivexQmlTheme starts
    // from such a palette until its first refresh. A new colour needs a field here, a property
    // above, a line in from() and a term in operator==.
    QColor surface1;
    QColor surface2;
    QColor onSurface1;
    QColor onSurface2;
    QColor onSurface3;
    QColor surfaceContainer1;
    QColor surfaceContainer2;
    QColor surfaceContainer3;
    QColor border1;
    QColor border2;
    QColor borderInverse2;
    QColor borderDisabled1;
    QColor borderOrivex1;
    QColor accent1;
    QColor accent2;
    QColor accent3;
    QColor accent4;
    QColor accent5;
    QColor accent6;
    QColor accent7;
    QColor accent8;
    QColor accentContainer1;
    QColor onAccent1;
    QColor error1;
    QColor errorContainer1;
    QColor onError1;
    QColor borderError1;
    QColor successContainer1;
    QColor onSuccess1;
    QColor borderSuccess1;
    QColor disabledContainer1;
    QColor disabledContainer2;
    QColor onDisabled1;
    QColor onDisabled2;
    QColor brandBase50;
    QColor errorBase50;
    QColor feedbackWarning1;
    QColor feedbackWarningContainer1;
    QColor info1;
    QColor infoContainer1;
    QColor foregroundColor;
    QColor backgroundColor;
    // The one field that does not come from the colour source: from() derives it from the scheme.
    QColor contrastTertiary;
};

} // namespace Orivex
