/*
 * Holds the data behind one tappable action line and tells views when its icon changes. The
 * constructor fixes the title, subtitle and action; an icon found later arrives through the
 * handler from iconResolvedHandler(), which goes through setIconUrl() or setImage() so that
 * bindings update. A tap runs the stored action through trigger().
 */
#include "data/OrivexActionInfo.h"

#include "core/QmlOwnership.h"

#include <QPointer>

namespace Orivex {

OrivexActionInfo::OrivexActionInfo(QUuid id, QString title, std::optional<QString> subtitle,
                                   std::optional<OrivexImage> image, std::optional<QString> iconUrl,
                                   std::optional<QColor> imageBackgroundColor, bool isExternalLink,
                                   std::optional<QString> actionName,
                                   std::optional<QString> accessibilityButtonLabel, Action action,
                                   QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_image(std::move(image))
    , m_iconUrl(std::move(iconUrl))
    , m_imageBackgroundColor(std::move(imageBackgroundColor))
    , m_isExternalLink(isExternalLink)
    , m_actionName(std::move(actionName))
    , m_accessibilityButtonLabel(std::move(accessibilityButtonLabel))
    , m_action(std::move(action)) {
    keepCppOwnership(this);
}

// Emits even when the new image equals the old one. The setters of the background color and the
// accessibility label emit nothing and rely on this signal, so set those before the image.
void OrivexActionInfo::setImage(std::optional<OrivexImage> image) {
    m_image = std::move(image);
    Q_EMIT imageChanged();
}

void OrivexActionInfo::setIconUrl(std::optional<QString> iconUrl) {
    m_iconUrl = std::move(iconUrl);
    Q_EMIT iconUrlChanged();
}

QString OrivexActionInfo::imageName() const {
    if (!m_image)
        return {};
    if (const auto* glyph = std::get_if<OrivexGlyphImage>(&*m_image)) {
        static const QString utility = QStringLiteral("utility");
        // "utilityEdit" becomes "utility/edit", with the whole rest in lower case. A bare
        // "utility" has nothing after the prefix and is returned unchanged.
        if (glyph->glyph.startsWith(utility) && glyph->glyph.size() > utility.size())
            return utility + QLatin1Char('/') + glyph->glyph.mid(utility.size()).toLower();
        return glyph->glyph;
    }
    if (const auto* bundle = std::get_if<OrivexBundleImage>(&*m_image))
        return QStringLiteral("bundle:") + bundle->name;
    return {};
}

void OrivexActionInfo::trigger() const {
    if (m_action)
        m_action();
}

OrivexActionInfo::IconResolvedHandler OrivexActionInfo::iconResolvedHandler() {
    // Weak, because the icon may be resolved after the parent has deleted this line.
    QPointer<OrivexActionInfo> weak(this);
    return [weak](std::optional<QString> iconUrl, std::optional<OrivexImage> image) {
        if (!weak)
            return;
        if (iconUrl)
            weak->setIconUrl(std::move(iconUrl));
        else if (image)
            weak->setImage(std::move(image));
    };
}

} // namespace Orivex
