#pragma once

#include "client/OrivexHostHooks.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace Orivex {

// The theme as views and view models hold it. Every piece is an abstract
// class; the kit's own implementations are in NimbralTokens.h,
// NimbralPalettes.h and OrivexDefaultThemeManager.h. The kit never checks the
// concrete type of a theme it is given.
namespace OrivexTheme {

// The 42 colour tokens. Implementations return the same colour for the same
// token on every read.
class Colors {
public:
    virtual ~Colors() = default;
    virtual QColor surface1() const = 0;
    virtual QColor surface2() const = 0;
    virtual QColor onSurface1() const = 0;
    virtual QColor onSurface2() const = 0;
    virtual QColor onSurface3() const = 0;
    virtual QColor surfaceContainer1() const = 0;
    virtual QColor surfaceContainer2() const = 0;
    virtual QColor surfaceContainer3() const = 0;
    virtual QColor border1() const = 0;
    virtual QColor border2() const = 0;
    virtual QColor borderInverse2() const = 0;
    virtual QColor borderDisabled1() const = 0;
    virtual QColor borderOrivex1() const = 0;
    virtual QColor accent1() const = 0;
    virtual QColor accent2() const = 0;
    virtual QColor accent3() const = 0;
    virtual QColor accent4() const = 0;
    virtual QColor accent5() const = 0;
    virtual QColor accent6() const = 0;
    virtual QColor accent7() const = 0;
    virtual QColor accent8() const = 0;
    virtual QColor accentContainer1() const = 0;
    virtual QColor onAccent1() const = 0;
    virtual QColor error1() const = 0;
    virtual QColor errorContainer1() const = 0;
    virtual QColor onError1() const = 0;
    virtual QColor borderError1() const = 0;
    virtual QColor successContainer1() const = 0;
    virtual QColor onSuccess1() const = 0;
    virtual QColor borderSuccess1() const = 0;
    virtual QColor disabledContainer1() const = 0;
    virtual QColor disabledContainer2() const = 0;
    virtual QColor onDisabled1() const = 0;
    virtual QColor onDisabled2() const = 0;
    virtual QColor brandBase50() const = 0;
    virtual QColor errorBase50() const = 0;
    virtual QColor feedbackWarning1() const = 0;
    virtual QColor feedbackWarningContainer1() const = 0;
    virtual QColor info1() const = 0;
    virtual QColor infoContainer1() const = 0;
    virtual QColor foregroundColor() const = 0;
    virtual QColor backgroundColor() const = 0;
};

// The type scale: 22 fonts (family, pixel size, weight).
class Fonts {
public:
    virtual ~Fonts() = default;
    virtual QFont bodyScaleNeg2Regular() const = 0;
    virtual QFont bodyScaleNeg2Semibold() const = 0;
    virtual QFont bodyScaleNeg2Bold() const = 0;
    virtual QFont bodyScaleNeg1Regular() const = 0;
    virtual QFont bodyScaleNeg1Semibold() const = 0;
    virtual QFont bodyScaleNeg1Bold() const = 0;
    virtual QFont bodyScaleBaseRegular() const = 0;
    virtual QFont bodyScaleBaseSemibold() const = 0;
    virtual QFont bodyScaleBaseBold() const = 0;
    virtual QFont bodyScale1Regular() const = 0;
    virtual QFont bodyScale1Semibold() const = 0;
    virtual QFont bodyScale1Bold() const = 0;
    virtual QFont bodyScale2Regular() const = 0;
    virtual QFont bodyScale2Semibold() const = 0;
    virtual QFont bodyScale2Bold() const = 0;
    virtual QFont titlesScale3Regular() const = 0;
    virtual QFont titlesScale3Semibold() const = 0;
    virtual QFont titlesScale4Regular() const = 0;
    virtual QFont titlesScale5Regular() const = 0;
    virtual QFont titlesScale6Regular() const = 0;
    virtual QFont displayScale7Light() const = 0;
    virtual QFont displayScale8Light() const = 0;
};

// Lengths are logical pixels (the original's points).
class SpacingValues {
public:
    virtual ~SpacingValues() = default;
    virtual qreal spacing1() const = 0;
    virtual qreal spacing2() const = 0;
    virtual qreal spacing3() const = 0;
    virtual qreal spacing4() const = 0;
    virtual qreal spacing6() const = 0;
    virtual qreal spacing8() const = 0;
    virtual qreal spacing9() const = 0;
};

class Sizing {
public:
    virtual ~Sizing() = default;
    virtual qreal border1() const = 0;
    virtual qreal border2() const = 0;
    virtual qreal border3() const = 0;
    virtual qreal border4() const = 0;
    virtual qreal sizing5() const = 0;
    virtual qreal sizing6() const = 0;
    virtual qreal sizing7() const = 0;
    virtual qreal sizing8() const = 0;
    virtual qreal sizing9() const = 0;
    virtual qreal sizing10() const = 0;
    virtual qreal sizing11() const = 0;
};

class Dimensions {
public:
    virtual ~Dimensions() = default;
    virtual std::shared_ptr<const SpacingValues> space() const = 0;
    virtual std::shared_ptr<const Sizing> size() const = 0;
};

class Shapes {
public:
    virtual ~Shapes() = default;
    virtual qreal radiusBorder1() const = 0;
    virtual qreal radiusBorder2() const = 0;
    virtual qreal radiusBorder4() const = 0;
    virtual qreal radiusBorderCircle() const = 0;
};

enum class ColorScheme { light, dark };

class BaseUITheme {
public:
    virtual ~BaseUITheme() = default;
    virtual std::shared_ptr<const Colors> colors() const = 0;
    virtual ColorScheme colorScheme() const = 0;
    virtual void setColorScheme(ColorScheme scheme) = 0;
    virtual std::shared_ptr<const Fonts> fonts() const = 0;
    virtual std::shared_ptr<const Dimensions> dimensions() const = 0;
    virtual std::shared_ptr<const Shapes> shapes() const = 0;
};

} // namespace OrivexTheme

class OrivexThemeControllable {
public:
    virtual ~OrivexThemeControllable() = default;
    // True when colorScheme is to follow the host's light or dark appearance.
    virtual bool overrideColorSchemeWithSystem() const = 0;
};

enum class AvatarType { aiAgentLightMode, aiAgentDarkMode, repLightMode, repDarkMode };
QString avatarTypeRawValue(AvatarType type);
// Exact, case-sensitive match of the raw value.
std::optional<AvatarType> avatarTypeFromRawValue(const QString& rawValue);

enum class AgentNameType { serviceAIAgentName };
QString agentNameTypeRawValue(AgentNameType type);
std::optional<AgentNameType> agentNameTypeFromRawValue(const QString& rawValue);

// A missing entry and an entry with a null image count the same.
using AvatarConfiguration = QHash<AvatarType, QImage>;
using CustomAgentNames = QHash<AgentNameType, std::optional<QString>>;

class OrivexAvatarCustomizable {
public:
    virtual ~OrivexAvatarCustomizable() = default;
    virtual AvatarConfiguration avatarConfiguration() const = 0;

    // The light or dark image, whichever exists when only one does; else the
    // fallback (which may be null).
    QImage avatarImage(AvatarType lightKey, AvatarType darkKey, OrivexTheme::ColorScheme scheme,
                       const QImage& fallback) const;
    // The configured agent avatar, else the kit's built-in "avatar" image.
    QImage agentAvatarImage(OrivexTheme::ColorScheme scheme) const;
    QImage repAvatarImage(OrivexTheme::ColorScheme scheme) const;
    // The agent avatar and whether the host configured one.
    std::pair<QImage, bool> resolvedAgentAvatar(OrivexTheme::ColorScheme scheme) const;
};

class OrivexAgentNameCustomizable {
public:
    virtual ~OrivexAgentNameCustomizable() = default;
    virtual CustomAgentNames customAgentNames() const = 0;
};

// The theme a host passes to the client. Observable through changed(): every
// change of a property views read (colour scheme, fonts, dimensions, shapes)
// emits it. Lives on the UI thread.
class OrivexThemeManaging : public QObject,
                            public OrivexAgentNameCustomizable,
                            public OrivexAvatarCustomizable,
                            public OrivexThemeControllable,
                            public OrivexTheme::BaseUITheme {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

} // namespace Orivex
