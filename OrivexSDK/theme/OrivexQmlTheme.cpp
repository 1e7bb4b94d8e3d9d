/*
 * Serves the current theme to QML and keeps its palette in step with the theme manager and the
 * host's appearance. A manager's changed signal, a swap of managers, a write to `dark` and an
 * application palette change all end in refresh(), which rebuilds the palette and emits
 * paletteChanged only if it differs. Where the manager follows the system, followHost() first
 * writes the host's scheme into it, so it has to run before refresh(). The remaining methods hand
 * out fonts, icons and texts or compute contrast, without touching that state.
 */
#include "theme/OrivexQmlTheme.h"

#include "core/OriVexLocalization.h"
#include "core/SharedQObject.h"
#include "theme/EngineLogger.h"
#include "theme/HexColor.h"
#include "theme/OrivexDefaultThemeManager.h"
#include "theme/QuorIcons.h"

#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QQmlEngine>
#include <cmath>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initThemeFonts() {
    Q_INIT_RESOURCE(theme_resources);
}

namespace Orivex {

void registerKitFonts() {
    static bool done = false;
    if (done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Set only after the application check, so a call made too early does not use up the single
    // registration.
    done = true;
    initThemeFonts();
    QDirIterator it(QStringLiteral(":/orivex/fonts"), {QStringLiteral("*.otf"), QStringLiteral("*.ttf")},
                    QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString family = QFileInfo(path).completeBaseName();
        if (family.startsWith(QLatin1String("KestrinDesignSystem")))
            QuorFont::registerFont(family);
        else
            QFontDatabase::addApplicationFont(path);
    }
}

// The manager comes last, and from then on m_manager is never null, which the other methods rely
// on when they use it unchecked. The event filter is installed only here, so the application must
// exist before the first instance() call for host palette changes to be noticed.
OrivexQmlTheme::OrivexQmlTheme()
    : m_fonts(std::make_shared<KestrinNimbralFonts>())
    , m_dimensions(std::make_shared<KestrinNimbralDimensions>())
    , m_shapes(std::make_shared<KestrinNimbralShapes>()) {
    registerKitFonts();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    setThemeManager(nullptr);
}

OrivexQmlTheme* OrivexQmlTheme::instance() {
    static OrivexQmlTheme* theme = new OrivexQmlTheme();
    return theme;
}

OrivexQmlTheme* OrivexQmlTheme::create(QQmlEngine*, QJSEngine*) {
    OrivexQmlTheme* theme = instance();
    // Without this the QML engine would own the singleton and delete it on its own destruction,
    // although instance() keeps handing out the same pointer.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void OrivexQmlTheme::setThemeManager(OrivexThemeManagingPtr manager) {
    if (!manager) {
        manager = OrivexThemeManagingPtr(new OrivexDefaultThemeManager(OrivexThemeMode::system, false),
                                         [](OrivexThemeManaging* made) { deleteQObjectLater(made); });
    }
    // The old manager can outlive this call, so its connection is cut first; otherwise its late
    // signals would still reach refresh().
    QObject::disconnect(m_managerConnection);
    // The host may swap managers from inside the old one's own signal: the
    // theme lets go of the old one only at the next turn of the event loop.
    if (OrivexThemeManagingPtr previous = std::exchange(m_manager, std::move(manager)))
        QMetaObject::invokeMethod(
            this, [previous = std::move(previous)] {}, Qt::QueuedConnection);
    m_managerConnection =
        connect(m_manager.get(), &OrivexThemeManaging::changed, this, &OrivexQmlTheme::refresh);
    // The host's scheme goes in before the palette is read. If that already triggered refresh()
    // through the new connection, the next call finds equal palettes and does nothing.
    followHost();
    refresh();
}

OrivexThemeManaging* OrivexQmlTheme::themeManager() const {
    return m_manager.get();
}

// Built from the kit's own colours on each read, so a host's manager has no influence on it.
OrivexPalette OrivexQmlTheme::lightPalette() const {
    return OrivexPalette::from(OrivexNimbralLightColors(), OrivexTheme::ColorScheme::light);
}

OrivexPalette OrivexQmlTheme::darkPalette() const {
    return OrivexPalette::from(OrivexNimbralDarkColors(), OrivexTheme::ColorScheme::dark);
}

OrivexPalette OrivexQmlTheme::basePalette() const {
    return OrivexPalette::from(KestrinNimbralColors(), OrivexTheme::ColorScheme::light);
}

bool OrivexQmlTheme::isDark() const {
    return m_manager->colorScheme() == OrivexTheme::ColorScheme::dark;
}

void OrivexQmlTheme::setDark(bool dark) {
    m_manager->setColorScheme(dark ? OrivexTheme::ColorScheme::dark : OrivexTheme::ColorScheme::light);
    refresh();
}

bool OrivexQmlTheme::followsSystem() const {
    return m_manager->overrideColorSchemeWithSystem();
}

// Lightness runs from 0 to 255: a window grey of 40 is dark, 240 is light, and exactly 128 counts
// as light.
bool OrivexQmlTheme::paletteIsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

void OrivexQmlTheme::followHost() {
    if (!m_manager->overrideColorSchemeWithSystem())
        return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    m_manager->setColorScheme(paletteIsDark(QGuiApplication::palette()) ? OrivexTheme::ColorScheme::dark
                                                                        : OrivexTheme::ColorScheme::light);
}

bool OrivexQmlTheme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of its other objects too, hence the check on
    // `watched`. The event is passed on, not consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        followHost();
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

void OrivexQmlTheme::refresh() {
    const auto colors = m_manager->colors();
    // A manager without colours leaves the last palette in place, and so emits nothing.
    const OrivexPalette next = colors ? OrivexPalette::from(*colors, m_manager->colorScheme()) : m_palette;
    if (next == m_palette)
        return;
    // Stored before the signal, so that handlers reading `palette` get the new one.
    m_palette = next;
    Q_EMIT paletteChanged();
}

QString OrivexQmlTheme::fontFamily() const {
    return kitFontFamily();
}

QString OrivexQmlTheme::utilityIconFontFamily() const {
    return QuorFont::utilityFontName();
}

QString OrivexQmlTheme::standardIconFontFamily() const {
    return QuorFont::standardFontName();
}

QString OrivexQmlTheme::customIconFontFamily() const {
    return QuorFont::customFontName();
}

void OrivexQmlTheme::logWarning(const QString& message, const QString& category) const {
    // The local keeps the bytes behind constData() alive for the whole log call.
    const QByteArray name = category.toLatin1();
    Kestrin::log(EngineLogger::of(qmlEngine(this)), Kestrin::LogLevel::warning, message,
                 Kestrin::categoryNamed(name.constData()));
}

QString OrivexQmlTheme::localized(const QString& key) const {
    return OriVexLocalization::localized(key);
}

QString OrivexQmlTheme::localizedWithFormat(const QString& key, const QVariantList& arguments) const {
    return OriVexLocalization::localizedStringWithFormat(key, arguments);
}

QColor OrivexQmlTheme::hex(const QString& hex) const {
    return colorFromHex(hex);
}

QString OrivexQmlTheme::iconGlyph(const QString& name) const {
    const auto type = quorIconUtilTypeForName(name).value_or(QuorIconUtilType::utilityCheck);
    return quorGlyph(static_cast<int>(type));
}

QString OrivexQmlTheme::glyphAt(int index) const {
    return quorGlyph(index);
}

namespace {
// Turns an sRGB channel from 0 to 1 into linear light: 0.5 becomes about 0.214.
double channelLuminance(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and black 0. Alpha is ignored.
double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channelLuminance(rgb.redF()) + 0.7152 * channelLuminance(rgb.greenF()) +
           0.0722 * channelLuminance(rgb.blueF());
}
} // namespace

// Argument order does not matter. White on black gives 1.05 / 0.05 = 21, equal colours give 1.
double OrivexQmlTheme::contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// For #808080, luminance about 0.216, white reaches about 3.9 and black about 5.3, so black is
// returned. A tie goes to white.
QColor OrivexQmlTheme::readableOn(const QColor& background) {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return contrastRatio(white, background) >= contrastRatio(black, background) ? white : black;
}

QColor OrivexQmlTheme::standardIconBackground(int icon) const {
    return QuorIconStandard::defaultBackground(icon);
}

QColor OrivexQmlTheme::customIconBackground(int icon) const {
    return QuorIconCustom::defaultBackground(icon);
}

QColor OrivexQmlTheme::defaultIconColor() const {
    return quorDefaultIconColor();
}

QString OrivexQmlTheme::iconFontFamily(const QString&) const {
    return QuorFont::utilityFontName();
}

} // namespace Orivex
