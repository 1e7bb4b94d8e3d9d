/*
 * Implements the two themes and the conversions and avatar choices that go with them.
 * OrivexDefaultThemeManager keeps its font, dimension and shape objects and builds palettes on
 * read, while KestrinNimbral keeps only a scheme and a font flag and builds all its tokens on
 * read. Setters store the new value before they emit changed(), so a handler that reads the theme
 * again gets the new tokens. The avatar functions choose between light and dark images and fall
 * back when one or both are absent.
 */
#include "theme/OrivexDefaultThemeManager.h"

#include "theme/OrivexBundleFinder.h"

#include <QImage>

namespace Orivex {

QString themeModeRawValue(OrivexThemeMode mode) {
    switch (mode) {
    case OrivexThemeMode::light:
        return QStringLiteral("light");
    case OrivexThemeMode::dark:
        return QStringLiteral("dark");
    case OrivexThemeMode::system:
        break;
    }
    // Reached by the system mode, and also by a value outside the enumeration.
    return QStringLiteral("system");
}

std::optional<OrivexThemeMode> themeModeFromRawValue(const QString& rawValue) {
    // Searches through the forward mapping, so the strings are written only once. A new mode must
    // be added to this list to be found. The match is exact: "dark" gives the dark mode, "Dark"
    // gives nothing.
    for (auto mode : {OrivexThemeMode::light, OrivexThemeMode::dark, OrivexThemeMode::system}) {
        if (themeModeRawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

// Makes both font sets up front, so fonts() only chooses between them and repeated reads share the
// same object.
OrivexDefaultThemeManager::OrivexDefaultThemeManager(OrivexThemeMode themeMode, bool dynamicFonts,
                                                     QObject* parent)
    : OrivexThemeManaging(parent)
    , m_fixedSizeFonts(std::make_shared<KestrinNimbralFonts>())
    , m_dynamicSizeFonts(std::make_shared<KestrinNimbralDynamicFonts>())
    , m_dimensions(std::make_shared<KestrinNimbralDimensions>())
    , m_shapes(std::make_shared<KestrinNimbralShapes>())
    , m_dynamicFonts(dynamicFonts)
    , m_colorScheme(themeMode == OrivexThemeMode::dark ? OrivexTheme::ColorScheme::dark
                                                       : OrivexTheme::ColorScheme::light)
    , m_themeMode(themeMode) {}

bool OrivexDefaultThemeManager::overrideColorSchemeWithSystem() const {
    // Asks the virtual themeMode() and not the field, so a subclass that overrides the mode is
    // followed here too.
    return themeMode() == OrivexThemeMode::system;
}

void OrivexDefaultThemeManager::setColorScheme(OrivexTheme::ColorScheme scheme) {
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT changed();
}

void OrivexDefaultThemeManager::setDynamicFonts(bool dynamicFonts) {
    if (dynamicFonts == m_dynamicFonts)
        return;
    m_dynamicFonts = dynamicFonts;
    Q_EMIT changed();
}

std::shared_ptr<const OrivexTheme::Colors> OrivexDefaultThemeManager::lightModeColors() const {
    return std::make_shared<OrivexNimbralLightColors>();
}

std::shared_ptr<const OrivexTheme::Colors> OrivexDefaultThemeManager::darkModeColors() const {
    return std::make_shared<OrivexNimbralDarkColors>();
}

std::shared_ptr<const OrivexTheme::Colors> OrivexDefaultThemeManager::colors() const {
    // Goes through the virtual palette methods, so a subclass that replaces one of them changes
    // what colors() returns for that scheme.
    return colorScheme() == OrivexTheme::ColorScheme::light ? lightModeColors() : darkModeColors();
}

std::shared_ptr<const OrivexTheme::Fonts> OrivexDefaultThemeManager::fonts() const {
    return dynamicFonts() ? m_dynamicSizeFonts : m_fixedSizeFonts;
}

void OrivexDefaultThemeManager::setDimensions(std::shared_ptr<const OrivexTheme::Dimensions> dimensions) {
    // The former object lives on while a reader still holds it. A null pointer would be stored and
    // handed to readers by dimensions().
    m_dimensions = std::move(dimensions);
    Q_EMIT changed();
}

void OrivexDefaultThemeManager::setShapes(std::shared_ptr<const OrivexTheme::Shapes> shapes) {
    m_shapes = std::move(shapes);
    Q_EMIT changed();
}

KestrinNimbral::KestrinNimbral(QObject* parent)
    : QObject(parent) {}

void KestrinNimbral::setColorScheme(OrivexTheme::ColorScheme scheme) {
    // Unlike the manager above, emits even when the value stays the same, so a handler of
    // changed() must not set the scheme again unconditionally, or it would call itself without
    // end.
    m_colorScheme = scheme;
    Q_EMIT changed();
}

void KestrinNimbral::setDynamicFonts(bool dynamicFonts) {
    m_dynamicFonts = dynamicFonts;
    Q_EMIT changed();
}

std::shared_ptr<const OrivexTheme::Colors> KestrinNimbral::lightColors() const {
    return std::make_shared<KestrinNimbralColors>();
}

std::shared_ptr<const OrivexTheme::Colors> KestrinNimbral::colors() const {
    // An override of lightColors() affects the light scheme only; the dark palette is made
    // directly below.
    if (m_colorScheme == OrivexTheme::ColorScheme::light)
        return lightColors();
    return std::make_shared<KestrinNimbralDarkColors>();
}

std::shared_ptr<const OrivexTheme::Fonts> KestrinNimbral::fonts() const {
    if (m_dynamicFonts)
        return std::make_shared<KestrinNimbralDynamicFonts>();
    return std::make_shared<KestrinNimbralFonts>();
}

std::shared_ptr<const OrivexTheme::Dimensions> KestrinNimbral::dimensions() const {
    return std::make_shared<KestrinNimbralDimensions>();
}

std::shared_ptr<const OrivexTheme::Shapes> KestrinNimbral::shapes() const {
    return std::make_shared<KestrinNimbralShapes>();
}

// ---- avatars and raw values of the protocol enumerations

QString avatarTypeRawValue(AvatarType type) {
    switch (type) {
    case AvatarType::aiAgentLightMode:
        return QStringLiteral("aiAgentLightMode");
    case AvatarType::aiAgentDarkMode:
        return QStringLiteral("aiAgentDarkMode");
    case AvatarType::repLightMode:
        return QStringLiteral("repLightMode");
    case AvatarType::repDarkMode:
        break;
    }
    // Shared by repDarkMode and any value outside the enumeration.
    return QStringLiteral("repDarkMode");
}

std::optional<AvatarType> avatarTypeFromRawValue(const QString& rawValue) {
    // Must list each type: one left out would still turn into a string but never be found again
    // from it.
    for (auto type : {AvatarType::aiAgentLightMode, AvatarType::aiAgentDarkMode, AvatarType::repLightMode,
                      AvatarType::repDarkMode}) {
        if (avatarTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

// Ignores its argument and gives the same string for any value.
QString agentNameTypeRawValue(AgentNameType) {
    return QStringLiteral("serviceAIAgentName");
}

std::optional<AgentNameType> agentNameTypeFromRawValue(const QString& rawValue) {
    if (rawValue == agentNameTypeRawValue(AgentNameType::serviceAIAgentName))
        return AgentNameType::serviceAIAgentName;
    return std::nullopt;
}

// The scheme decides only when both images are set. With one set, that one serves both schemes: a
// light image alone is also shown in dark. The fallback is used when neither is set.
QImage OrivexAvatarCustomizable::avatarImage(AvatarType lightKey, AvatarType darkKey,
                                             OrivexTheme::ColorScheme scheme, const QImage& fallback) const {
    const QImage light = avatarConfiguration().value(lightKey);
    const QImage dark = avatarConfiguration().value(darkKey);
    if (!light.isNull() && !dark.isNull())
        return scheme == OrivexTheme::ColorScheme::light ? light : dark;
    if (!light.isNull())
        return light;
    if (!dark.isNull())
        return dark;
    return fallback;
}

QImage OrivexAvatarCustomizable::agentAvatarImage(OrivexTheme::ColorScheme scheme) const {
    // Looked up on the first call and kept for the life of the process, a null result included.
    static const QImage builtIn = OrivexBundleFinder::image(QStringLiteral("avatar"));
    return avatarImage(AvatarType::aiAgentLightMode, AvatarType::aiAgentDarkMode, scheme, builtIn);
}

QImage OrivexAvatarCustomizable::repAvatarImage(OrivexTheme::ColorScheme scheme) const {
    // Has no built-in picture: without a configured image the result is null, which callers must
    // handle.
    return avatarImage(AvatarType::repLightMode, AvatarType::repDarkMode, scheme, QImage());
}

std::pair<QImage, bool> OrivexAvatarCustomizable::resolvedAgentAvatar(OrivexTheme::ColorScheme scheme) const {
    const AvatarConfiguration configuration = avatarConfiguration();
    // Tells a configured picture from the built-in one, which the image alone does not show. One
    // image is enough: with only a light image set, the dark scheme returns that image and true;
    // with none set, the result is the built-in image and false.
    const bool configured = !configuration.value(AvatarType::aiAgentLightMode).isNull() ||
                            !configuration.value(AvatarType::aiAgentDarkMode).isNull();
    return {agentAvatarImage(scheme), configured};
}

} // namespace Orivex
