#pragma once

#include "theme/OrivexThemeProtocols.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace Orivex {

// The kit's own resources (never the host's): images under
// ":/orivex/images/<name>.png" and the named colours the palettes lack.
class OrivexBundleFinder {
public:
    // The named image, or a null image when the kit has none.
    static QImage image(const QString& name);
    // The named colour for a scheme ("contrastTertiary"), or nothing.
    static std::optional<QColor> color(const QString& name, OrivexTheme::ColorScheme scheme);
};

} // namespace Orivex
