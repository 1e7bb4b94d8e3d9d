#pragma once

#include "theme/IconSize.h"
#include "theme/OrivexPalette.h"
#include "theme/OrivexThemeProtocols.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Orivex {

class OrivexDefaultThemeManager;

// The theme as QML sees it: `import Orivex.Theme`, then `Theme.spacing4`,
// `Theme.bodyScale1Regular`, `Theme.palette.accent1`, `Theme.localized(key)`.
// One instance per process, shared by every engine; it reads the palette from
// the current theme manager (the host's, or a default one following the
// host's appearance) and swaps `palette` whole when the scheme changes.
// Metrics and fonts are the design language's constants. UI thread only.
class OrivexQmlTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(Orivex::OrivexPalette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(Orivex::OrivexPalette lightPalette READ lightPalette CONSTANT)
    Q_PROPERTY(Orivex::OrivexPalette darkPalette READ darkPalette CONSTANT)
    // The palette of the cards' own base theme (always its light scheme).
    Q_PROPERTY(Orivex::OrivexPalette basePalette READ basePalette CONSTANT)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY paletteChanged)
    Q_PROPERTY(bool followsSystem READ followsSystem NOTIFY paletteChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // The platform glass design does not exist here.
    Q_PROPERTY(bool isGlassEnabled READ isGlassEnabled CONSTANT)
    Q_PROPERTY(QString utilityIconFontFamily READ utilityIconFontFamily CONSTANT)
    Q_PROPERTY(QString standardIconFontFamily READ standardIconFontFamily CONSTANT)
    Q_PROPERTY(QString customIconFontFamily READ customIconFontFamily CONSTANT)
    Q_PROPERTY(qreal spacing1 READ spacing1 CONSTANT)
    Q_PROPERTY(qreal spacing2 READ spacing2 CONSTANT)
    Q_PROPERTY(qreal spacing3 READ spacing3 CONSTANT)
    Q_PROPERTY(qreal spacing4 READ spacing4 CONSTANT)
    Q_PROPERTY(qreal spacing6 READ spacing6 CONSTANT)
    Q_PROPERTY(qreal spacing8 READ spacing8 CONSTANT)
    Q_PROPERTY(qreal spacing9 READ spacing9 CONSTANT)
    Q_PROPERTY(qreal border1 READ border1 CONSTANT)
    Q_PROPERTY(qreal border2 READ border2 CONSTANT)
    Q_PROPERTY(qreal border3 READ border3 CONSTANT)
    Q_PROPERTY(qreal border4 READ border4 CONSTANT)
    Q_PROPERTY(qreal sizing5 READ sizing5 CONSTANT)
    Q_PROPERTY(qreal sizing6 READ sizing6 CONSTANT)
    Q_PROPERTY(qreal sizing7 READ sizing7 CONSTANT)
    Q_PROPERTY(qreal sizing8 READ sizing8 CONSTANT)
    Q_PROPERTY(qreal sizing9 READ sizing9 CONSTANT)
    Q_PROPERTY(qreal sizing10 READ sizing10 CONSTANT)
    Q_PROPERTY(qreal sizing11 READ sizing11 CONSTANT)
    Q_PROPERTY(qreal radiusBorder1 READ radiusBorder1 CONSTANT)
    Q_PROPERTY(qreal radiusBorder2 READ radiusBorder2 CONSTANT)
    Q_PROPERTY(qreal radiusBorder4 READ radiusBorder4 CONSTANT)
    Q_PROPERTY(qreal radiusBorderCircle READ radiusBorderCircle CONSTANT)
    Q_PROPERTY(qreal iconXxxSmall READ iconXxxSmall CONSTANT)
    Q_PROPERTY(qreal iconXxSmall READ iconXxSmall CONSTANT)
    Q_PROPERTY(qreal iconXSmall READ iconXSmall CONSTANT)
    Q_PROPERTY(qreal iconSmall READ iconSmall CONSTANT)
    Q_PROPERTY(qreal iconMedium READ iconMedium CONSTANT)
    Q_PROPERTY(qreal iconLarge READ iconLarge CONSTANT)
    Q_PROPERTY(qreal iconXLarge READ iconXLarge CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg2Regular READ bodyScaleNeg2Regular CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg2Semibold READ bodyScaleNeg2Semibold CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg2Bold READ bodyScaleNeg2Bold CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg1Regular READ bodyScaleNeg1Regular CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg1Semibold READ bodyScaleNeg1Semibold CONSTANT)
    Q_PROPERTY(QFont bodyScaleNeg1Bold READ bodyScaleNeg1Bold CONSTANT)
    Q_PROPERTY(QFont bodyScaleBaseRegular READ bodyScaleBaseRegular CONSTANT)
    Q_PROPERTY(QFont bodyScaleBaseSemibold READ bodyScaleBaseSemibold CONSTANT)
    Q_PROPERTY(QFont bodyScaleBaseBold READ bodyScaleBaseBold CONSTANT)
    Q_PROPERTY(QFont bodyScale1Regular READ bodyScale1Regular CONSTANT)
    Q_PROPERTY(QFont bodyScale1Semibold READ bodyScale1Semibold CONSTANT)
    Q_PROPERTY(QFont bodyScale1Bold READ bodyScale1Bold CONSTANT)
    Q_PROPERTY(QFont bodyScale2Regular READ bodyScale2Regular CONSTANT)
    Q_PROPERTY(QFont bodyScale2Semibold READ bodyScale2Semibold CONSTANT)
    Q_PROPERTY(QFont bodyScale2Bold READ bodyScale2Bold CONSTANT)
    Q_PROPERTY(QFont titlesScale3Regular READ titlesScale3Regular CONSTANT)
    Q_PROPERTY(QFont titlesScale3Semibold READ titlesScale3Semibold CONSTANT)
    Q_PROPERTY(QFont titlesScale4Regular READ titlesScale4Regular CONSTANT)
    Q_PROPERTY(QFont titlesScale5Regular READ titlesScale5Regular CONSTANT)
    Q_PROPERTY(QFont titlesScale6Regular READ titlesScale6Regular CONSTANT)
    Q_PROPERTY(QFont displayScale7Light READ displayScale7Light CONSTANT)
    Q_PROPERTY(QFont displayScale8Light READ displayScale8Light CONSTANT)

public:
    static OrivexQmlTheme* instance();
    static OrivexQmlTheme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The theme whose palette QML shows; null restores the kit's default
    // manager (which follows the host's appearance).
    void setThemeManager(OrivexThemeManagingPtr manager);
    OrivexThemeManaging* themeManager() const;

    OrivexPalette palette() const { return m_palette; }
    OrivexPalette lightPalette() const;
    OrivexPalette darkPalette() const;
    OrivexPalette basePalette() const;
    bool isDark() const;
    // Writes the scheme into the current manager.
    void setDark(bool dark);
    bool followsSystem() const;

    QString fontFamily() const;
    bool isGlassEnabled() const { return false; }
    QString utilityIconFontFamily() const;
    QString standardIconFontFamily() const;
    QString customIconFontFamily() const;

    qreal spacing1() const { return m_dimensions->space()->spacing1(); }
    qreal spacing2() const { return m_dimensions->space()->spacing2(); }
    qreal spacing3() const { return m_dimensions->space()->spacing3(); }
    qreal spacing4() const { return m_dimensions->space()->spacing4(); }
    qreal spacing6() const { return m_dimensions->space()->spacing6(); }
    qreal spacing8() const { return m_dimensions->space()->spacing8(); }
    qreal spacing9() const { return m_dimensions->space()->spacing9(); }
    qreal border1() const { return m_dimensions->size()->border1(); }
    qreal border2() const { return m_dimensions->size()->border2(); }
    qreal border3() const { return m_dimensions->size()->border3(); }
    qreal border4() const { return m_dimensions->size()->border4(); }
    qreal sizing5() const { return m_dimensions->size()->sizing5(); }
    qreal sizing6() const { return m_dimensions->size()->sizing6(); }
    qreal sizing7() const { return m_dimensions->size()->sizing7(); }
    qreal sizing8() const { return m_dimensions->size()->sizing8(); }
    qreal sizing9() const { return m_dimensions->size()->sizing9(); }
    qreal sizing10() const { return m_dimensions->size()->sizing10(); }
    qreal sizing11() const { return m_dimensions->size()->sizing11(); }
    qreal radiusBorder1() const { return m_shapes->radiusBorder1(); }
    qreal radiusBorder2() const { return m_shapes->radiusBorder2(); }
    qreal radiusBorder4() const { return m_shapes->radiusBorder4(); }
    qreal radiusBorderCircle() const { return m_shapes->radiusBorderCircle(); }
    qreal iconXxxSmall() const { return rawValue(IconSize::xxxSmall); }
    qreal iconXxSmall() const { return rawValue(IconSize::xxSmall); }
    qreal iconXSmall() const { return rawValue(IconSize::xSmall); }
    qreal iconSmall() const { return rawValue(IconSize::small); }
    qreal iconMedium() const { return rawValue(IconSize::medium); }
    qreal iconLarge() const { return rawValue(IconSize::large); }
    qreal iconXLarge() const { return rawValue(IconSize::xLarge); }
    QFont bodyScaleNeg2Regular() const { return m_fonts->bodyScaleNeg2Regular(); }
    QFont bodyScaleNeg2Semibold() const { return m_fonts->bodyScaleNeg2Semibold(); }
    QFont bodyScaleNeg2Bold() const { return m_fonts->bodyScaleNeg2Bold(); }
    QFont bodyScaleNeg1Regular() const { return m_fonts->bodyScaleNeg1Regular(); }
    QFont bodyScaleNeg1Semibold() const { return m_fonts->bodyScaleNeg1Semibold(); }
    QFont bodyScaleNeg1Bold() const { return m_fonts->bodyScaleNeg1Bold(); }
    QFont bodyScaleBaseRegular() const { return m_fonts->bodyScaleBaseRegular(); }
    QFont bodyScaleBaseSemibold() const { return m_fonts->bodyScaleBaseSemibold(); }
    QFont bodyScaleBaseBold() const { return m_fonts->bodyScaleBaseBold(); }
    QFont bodyScale1Regular() const { return m_fonts->bodyScale1Regular(); }
    QFont bodyScale1Semibold() const { return m_fonts->bodyScale1Semibold(); }
    QFont bodyScale1Bold() const { return m_fonts->bodyScale1Bold(); }
    QFont bodyScale2Regular() const { return m_fonts->bodyScale2Regular(); }
    QFont bodyScale2Semibold() const { return m_fonts->bodyScale2Semibold(); }
    QFont bodyScale2Bold() const { return m_fonts->bodyScale2Bold(); }
    QFont titlesScale3Regular() const { return m_fonts->titlesScale3Regular(); }
    QFont titlesScale3Semibold() const { return m_fonts->titlesScale3Semibold(); }
    QFont titlesScale4Regular() const { return m_fonts->titlesScale4Regular(); }
    QFont titlesScale5Regular() const { return m_fonts->titlesScale5Regular(); }
    QFont titlesScale6Regular() const { return m_fonts->titlesScale6Regular(); }
    QFont displayScale7Light() const { return m_fonts->displayScale7Light(); }
    QFont displayScale8Light() const { return m_fonts->displayScale8Light(); }

    // The kit's text for `key`; the key itself when no table has it.
    Q_INVOKABLE QString localized(const QString& key) const;
    // The text for `key` used as a printf-style format over `arguments`.
    Q_INVOKABLE QString localizedWithFormat(const QString& key, const QVariantList& arguments) const;
    Q_INVOKABLE QColor hex(const QString& hex) const;
    // Writes a warning of the kit's views (`category` such as "orivex.theme")
    // to the host logger of this theme's engine, else to that Qt category.
    Q_INVOKABLE void logWarning(const QString& message,
                                const QString& category = QStringLiteral("orivex.theme")) const;
    // The glyph (one character) of a design-system icon name such as
    // "utility/down" or "utility:down"; the check mark for an unknown name.
    Q_INVOKABLE QString iconGlyph(const QString& name) const;
    // The font family drawing that name's glyph (utility, standard, custom).
    Q_INVOKABLE QString iconFontFamily(const QString& name) const;
    // Glyph `index` of a design-system icon font (U+EA01 + index).
    Q_INVOKABLE QString glyphAt(int index) const;
    // Default backgrounds of the numbered standard and custom icons.
    Q_INVOKABLE QColor standardIconBackground(int icon) const;
    Q_INVOKABLE QColor customIconBackground(int icon) const;
    // The utility icon colour used when none is given.
    Q_INVOKABLE QColor defaultIconColor() const;
    // The contrast ratio of two opaque colours (1 to 21), by relative
    // luminance; the ratio text and controls are measured by.
    Q_INVOKABLE static double contrastRatio(const QColor& a, const QColor& b);
    // White or black, whichever reads better on `background`.
    Q_INVOKABLE static QColor readableOn(const QColor& background);

    // Scheme of a host palette: dark when its window colour is dark.
    static bool paletteIsDark(const QPalette& palette);

Q_SIGNALS:
    void paletteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OrivexQmlTheme();
    void followHost();
    void refresh();

    OrivexThemeManagingPtr m_manager;
    QMetaObject::Connection m_managerConnection;
    std::shared_ptr<const OrivexTheme::Fonts> m_fonts;
    std::shared_ptr<const OrivexTheme::Dimensions> m_dimensions;
    std::shared_ptr<const OrivexTheme::Shapes> m_shapes;
    OrivexPalette m_palette;
};

// Registers the kit's text and icon fonts with the application's font
// database (once per process; later calls do nothing). Needs a
// QGuiApplication.
void registerKitFonts();

} // namespace Orivex
