#pragma once

#include "theme/NimbralPalettes.h"
#include "theme/NimbralTokens.h"
#include "theme/OrivexThemeProtocols.h"

namespace Orivex {

enum class OrivexThemeMode { light, dark, system };
QString themeModeRawValue(OrivexThemeMode mode);
std::optional<OrivexThemeMode> themeModeFromRawValue(const QString& rawValue);

// The kit's ready theme. `system` mode starts light; ColorSchemeFollower (or
// the host) writes the host's scheme into it. Setting a property to its
// current value emits nothing; dimensions and shapes always emit.
class OrivexDefaultThemeManager : public OrivexThemeManaging {
    Q_OBJECT
public:
    OrivexDefaultThemeManager(OrivexThemeMode themeMode, bool dynamicFonts, QObject* parent = nullptr);

    virtual OrivexThemeMode themeMode() const { return m_themeMode; }
    bool overrideColorSchemeWithSystem() const override;

    OrivexTheme::ColorScheme colorScheme() const override { return m_colorScheme; }
    void setColorScheme(OrivexTheme::ColorScheme scheme) override;

    virtual bool dynamicFonts() const { return m_dynamicFonts; }
    virtual void setDynamicFonts(bool dynamicFonts);

    // A new palette object on every read.
    virtual std::shared_ptr<const OrivexTheme::Colors> lightModeColors() const;
    virtual std::shared_ptr<const OrivexTheme::Colors> darkModeColors() const;

    std::shared_ptr<const OrivexTheme::Colors> colors() const override;
    std::shared_ptr<const OrivexTheme::Fonts> fonts() const override;

    std::shared_ptr<const OrivexTheme::Dimensions> dimensions() const override { return m_dimensions; }
    virtual void setDimensions(std::shared_ptr<const OrivexTheme::Dimensions> dimensions);
    std::shared_ptr<const OrivexTheme::Shapes> shapes() const override { return m_shapes; }
    virtual void setShapes(std::shared_ptr<const OrivexTheme::Shapes> shapes);

    AvatarConfiguration avatarConfiguration() const override { return {}; }
    CustomAgentNames customAgentNames() const override { return {}; }

private:
    std::shared_ptr<const OrivexTheme::Fonts> m_fixedSizeFonts;
    std::shared_ptr<const OrivexTheme::Fonts> m_dynamicSizeFonts;
    std::shared_ptr<const OrivexTheme::Dimensions> m_dimensions;
    std::shared_ptr<const OrivexTheme::Shapes> m_shapes;
    bool m_dynamicFonts = false;
    OrivexTheme::ColorScheme m_colorScheme = OrivexTheme::ColorScheme::light;
    OrivexThemeMode m_themeMode = OrivexThemeMode::system;
};

// The small base theme the embeddable and response cards make for
// themselves: fresh token objects on every read; dark colours equal light.
class KestrinNimbral : public QObject, public OrivexTheme::BaseUITheme {
    Q_OBJECT
public:
    explicit KestrinNimbral(QObject* parent = nullptr);

    OrivexTheme::ColorScheme colorScheme() const override { return m_colorScheme; }
    void setColorScheme(OrivexTheme::ColorScheme scheme) override;
    bool dynamicFonts() const { return m_dynamicFonts; }
    void setDynamicFonts(bool dynamicFonts);

    virtual std::shared_ptr<const OrivexTheme::Colors> lightColors() const;
    std::shared_ptr<const OrivexTheme::Colors> colors() const override;
    std::shared_ptr<const OrivexTheme::Fonts> fonts() const override;
    std::shared_ptr<const OrivexTheme::Dimensions> dimensions() const override;
    std::shared_ptr<const OrivexTheme::Shapes> shapes() const override;

Q_SIGNALS:
    void changed();

private:
    OrivexTheme::ColorScheme m_colorScheme = OrivexTheme::ColorScheme::light;
    bool m_dynamicFonts = false;
};

} // namespace Orivex
