/*
 * Finds the kit's images in its Qt resources and answers for the one named colour kept outside the
 * palettes.
 */
#include "theme/OrivexBundleFinder.h"

#include "theme/NimbralPalettes.h"

#include <QFile>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initBundleResources() {
    Q_INIT_RESOURCE(theme_resources);
}

namespace Orivex {

QImage OrivexBundleFinder::image(const QString& name) {
    initBundleResources();
    // A name with two dots could lead out of the images folder.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return QImage();
    const QString path = QStringLiteral(":/orivex/images/%1.png").arg(name);
    if (!QFile::exists(path))
        return QImage();
    return QImage(path);
}

std::optional<QColor> OrivexBundleFinder::color(const QString& name, OrivexTheme::ColorScheme scheme) {
    if (name == QLatin1String("contrastTertiary"))
        return contrastTertiary(scheme);
    return std::nullopt;
}

} // namespace Orivex
