/*
 * Paints the kit's icons: a glyph index becomes one character of an icon font, drawn with QPainter
 * into a square transparent image. Standard and custom icons pass through squareIcon, which puts a
 * rounded background under the glyph, while utility icons are the glyph alone. A font is loaded
 * from the Qt resources when it is first needed and stays registered for the process. If it cannot
 * be had, the glyph is left out and the rest of the image is still returned. Utility icons can
 * also be found by raw value or by design-system name.
 */
#include "theme/QuorIcons.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <array>

// Q_INIT_RESOURCE must be used outside any namespace, hence this global function. It makes the
// resource files reachable when the kit is linked as a static library, where they may not register
// themselves.
static void initThemeResources() {
    Q_INIT_RESOURCE(theme_resources);
}

namespace Orivex {

namespace {

// Code point of glyph 0, in Unicode's private use area. One UTF-16 unit is enough for the tables
// here: the last utility icon, index 228, is U+EAE5.
constexpr char16_t kFirstGlyph = 0xEA01;

// A name's position is its enum value and its glyph index, so the order must match
// QuorIconUtilType entry for entry. The compiler rejects more than 229 names, but a missing one
// still compiles and shifts the names after it.
const std::array<const char*, 229> kUtilityNames = {
    "utilityAdd",
    "utilityAdduser",
    "utilityAnnouncement",
    "utilityAnswer",
    "utilityOvra",
    "utilityApproval",
    "utilityApps",
    "utilityArrowdown",
    "utilityArrowup",
    "utilityAttach",
    "utilityBack",
    "utilityBan",
    "utilityBold",
    "utilityBookmark",
    "utilityBreadcrumbs",
    "utilityBroadcast",
    "utilityBrush",
    "utilityBucket",
    "utilityBuilder",
    "utilityCall",
    "utilityCapslock",
    "utilityCases",
    "utilityCenterAlignText",
    "utilityChangeOwner",
    "utilityChangeRecordType",
    "utilityChart",
    "utilityChat",
    "utilityCheck",
    "utilityCheckin",
    "utilityChevrondown",
    "utilityChevronleft",
    "utilityChevronright",
    "utilityChevronup",
    "utilityClear",
    "utilityClock",
    "utilityClose",
    "utilityComments",
    "utilityCompany",
    "utilityConnectedApps",
    "utilityContract",
    "utilityContractAlt",
    "utilityCopy",
    "utilityCrossfilter",
    "utilityCustomApps",
    "utilityCut",
    "utilityDash",
    "utilityDatabase",
    "utilityVestrel",
    "utilityDayview",
    "utilityDelete",
    "utilityDeprecate",
    "utilityDescription",
    "utilityDesktop",
    "utilityDislike",
    "utilityDockPanel",
    "utilityDown",
    "utilityDownload",
    "utilityEdit",
    "utilityEditForm",
    "utilityEmail",
    "utilityEndCall",
    "utilityErectWindow",
    "utilityError",
    "utilityEvent",
    "utilityExpand",
    "utilityExpandAlt",
    "utilityFallback",
    "utilityFavorite",
    "utilityFeed",
    "utilityFile",
    "utilityFilter",
    "utilityFilterlist",
    "utilityFlow",
    "utilityForward",
    "utilityFrozen",
    "utilityFullWidthView",
    "utilityGroups",
    "utilityHelp",
    "utilityHome",
    "utilityIdentity",
    "utilityImage",
    "utilityInbox",
    "utilityInfo",
    "utilityInfoAlt",
    "utilityInsertTagField",
    "utilityInsertTemplate",
    "utilityItalic",
    "utilityJumpToBottom",
    "utilityJumpToTop",
    "utilityJustifyText",
    "utilityKanban",
    "utilityKeyboardDismiss",
    "utilityKnowledgeBase",
    "utilityLayers",
    "utilityLayout",
    "utilityLeft",
    "utilityLeftAlignText",
    "utilityLevelUp",
    "utilityLike",
    "utilityLink",
    "utilityList",
    "utilityLocation",
    "utilityLock",
    "utilityLogACall",
    "utilityLogout",
    "utilityMagicwand",
    "utilityMarkAllAsRead",
    "utilityMatrix",
    "utilityMerge",
    "utilityMetrics",
    "utilityMinimizeWindow",
    "utilityMoneybag",
    "utilityMonthlyview",
    "utilityMove",
    "utilityMuted",
    "utilityNew",
    "utilityNewWindow",
    "utilityNews",
    "utilityNote",
    "utilityNotebook",
    "utilityNotification",
    "utilityOffice365",
    "utilityOffline",
    "utilityOpen",
    "utilityOpenFolder",
    "utilityOpenedFolder",
    "utilityOverflow",
    "utilityPackage",
    "utilityPackageOrg",
    "utilityPackageOrgBeta",
    "utilityPage",
    "utilityPalette",
    "utilityPaste",
    "utilityPeople",
    "utilityPhoneLandscape",
    "utilityPhonePortrait",
    "utilityPhoto",
    "utilityPicklist",
    "utilityPower",
    "utilityPreview",
    "utilityPriority",
    "utilityProcess",
    "utilityPush",
    "utilityPuzzle",
    "utilityQuestion",
    "utilityQuestionsAndAnswers",
    "utilityRecord",
    "utilityRecordCreate",
    "utilityRedo",
    "utilityRefresh",
    "utilityRelate",
    "utilityRemoveFormatting",
    "utilityRemoveLink",
    "utilityReplace",
    "utilityReply",
    "utilityReplyAll",
    "utilityResetPassword",
    "utilityResourceAbsence",
    "utilityResourceCapacity",
    "utilityResourceTerritory",
    "utilityRetweet",
    "utilityRichtextbulletedlist",
    "utilityRichtextindent",
    "utilityRichtextnumberedlist",
    "utilityRichtextoutdent",
    "utilityRight",
    "utilityRightAlignText",
    "utilityRotate",
    "utilityRows",
    "utilityKestrin1",
    "utilitySearch",
    "utilitySettings",
    "utilitySetup",
    "utilitySetupAssistantGuide",
    "utilityShare",
    "utilityShareMobile",
    "utilitySharePost",
    "utilityShield",
    "utilitySideList",
    "utilitySignpost",
    "utilitySms",
    "utilitySnippet",
    "utilitySocialshare",
    "utilitySort",
    "utilitySpinner",
    "utilityStandardObjects",
    "utilityStop",
    "utilityStrikethrough",
    "utilitySuccess",
    "utilitySummary",
    "utilitySummarydetail",
    "utilitySwitch",
    "utilitySync",
    "utilityTable",
    "utilityTabletLandscape",
    "utilityTabletPortrait",
    "utilityTabset",
    "utilityTask",
    "utilityTextBackgroundColor",
    "utilityTextColor",
    "utilityThreedots",
    "utilityThreedotsVertical",
    "utilityThunder",
    "utilityTileCardList",
    "utilityTopic",
    "utilityTouchAction",
    "utilityTrail",
    "utilityTurnOffNotifications",
    "utilityUndelete",
    "utilityUndeprecate",
    "utilityUnderline",
    "utilityUndo",
    "utilityUnlock",
    "utilityUnmuted",
    "utilityUp",
    "utilityUpload",
    "utilityUser",
    "utilityUserRole",
    "utilityVolumeHigh",
    "utilityVolumeLow",
    "utilityVolumeOff",
    "utilityWarning",
    "utilityWeeklyview",
    "utilityWifi",
    "utilityWorkOrderType",
    "utilityWorld",
    "utilityYubiKey",
    "utilityZoomin",
    "utilityZoomout",
};

// Channels run from 0 to 1. Being a plain literal type, it lets kHues be a compile-time constant.
struct Rgb {
    float r, g, b;
};

// Rows without a fixed colour cycle through the design system's hues.
constexpr std::array<Rgb, 12> kHues = {{{0.498f, 0.553f, 0.882f},
                                        {0.973f, 0.537f, 0.384f},
                                        {0.298f, 0.765f, 0.533f},
                                        {0.953f, 0.686f, 0.239f},
                                        {0.396f, 0.627f, 0.902f},
                                        {0.612f, 0.467f, 0.878f},
                                        {0.227f, 0.729f, 0.729f},
                                        {0.918f, 0.420f, 0.580f},
                                        {0.506f, 0.600f, 0.686f},
                                        {0.341f, 0.678f, 0.349f},
                                        {0.200f, 0.659f, 0.863f},
                                        {0.906f, 0.502f, 0.435f}}};

QColor rgb(const Rgb& c) {
    return QColor::fromRgbF(c.r, c.g, c.b, 1.0f);
}

// Looks for the icon among the fixed rows first and otherwise picks a hue by remainder. Standard
// icon 28 has a fixed row; standard icon 13 has none, and 13 % 12 = 1 gives the second hue.
QColor tableColor(int icon, std::initializer_list<std::pair<int, Rgb>> fixed) {
    for (const auto& [index, colour] : fixed) {
        if (index == icon)
            return rgb(colour);
    }
    // The cast to an unsigned type keeps the remainder within 0 to 11 even for a negative icon
    // number, so out-of-table icons get a colour too.
    return rgb(kHues[static_cast<size_t>(icon) % kHues.size()]);
}

// The size is in logical pixels and the buffer is scaled by the ratio: size 16 at ratio 1.5 gives
// 24 by 24 device pixels. A size of 0 or less gives a null image.
QImage blankImage(int size, qreal devicePixelRatio) {
    const int side = qMax(0, size);
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set on the image, QPainter works in logical coordinates, so the drawing code
    // can use the plain size.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted
    // on it.
    image.fill(Qt::transparent);
    return image;
}

// Changes the painter's font and pen and does not restore them, so it should be the last step of a
// drawing.
void drawGlyph(QPainter& painter, const QString& fontName, int index, const QColor& colour, int size) {
    // The font name functions register only on their first call, which may come before the
    // application object exists. Asking again here lets the font load later; once it is there,
    // this returns early.
    QuorFont::registerFont(fontName);
    // Without this check Qt would substitute another family, which would show an unrelated
    // character or an empty box.
    if (!QuorFont::isAvailable(fontName))
        return;
    QFont font(fontName);
    font.setPixelSize(qMax(1, size));
    painter.setFont(font);
    // Text is drawn with the pen, and squareIcon has set it to NoPen for the background.
    painter.setPen(colour);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignHCenter | Qt::AlignTop, quorGlyph(index));
}

// The background goes first so that the glyph lies on top of it. The corner radius is a tenth of
// the side, for example 2.4 for size 24.
QImage squareIcon(const QString& fontName, int index, const QColor& foreground, const QColor& background,
                  int size, qreal devicePixelRatio) {
    QImage image = blankImage(size, devicePixelRatio);
    // The image is null at this size, and a QPainter cannot be started on a null image.
    if (size <= 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 10.0, size / 10.0);
    drawGlyph(painter, fontName, index, foreground, size);
    return image;
}

} // namespace

// The static is set up once, even with several threads, so later calls only return the name. The
// name serves both as the resource file's base name and as the font family.
QString QuorFont::standardFontName() {
    static const QString name = [] {
        const QString n = QStringLiteral("KestrinDesignSystemIconsStandard");
        registerFont(n);
        return n;
    }();
    return name;
}

QString QuorFont::customFontName() {
    static const QString name = [] {
        const QString n = QStringLiteral("KestrinDesignSystemIconsCustom");
        registerFont(n);
        return n;
    }();
    return name;
}

QString QuorFont::utilityFontName() {
    static const QString name = [] {
        const QString n = QStringLiteral("KestrinDesignSystemIconsUtility");
        registerFont(n);
        return n;
    }();
    return name;
}

bool QuorFont::isAvailable(const QString& name) {
    return QFontDatabase::hasFamily(name);
}

// The lock covers the check and the loading together, so two threads cannot add the same font
// twice.
void QuorFont::registerFont(const QString& name) {
    static QMutex mutex;
    static QHash<QString, bool> attempted;
    // The font database needs a QGuiApplication. Returning before the name is marked as attempted
    // leaves a later call free to load the font.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QMutexLocker lock(&mutex);
    if (attempted.value(name) || QFontDatabase::hasFamily(name))
        return;
    // Marked before the file is opened, so a missing or broken file is tried once and not again at
    // each drawing.
    attempted.insert(name, true);
    initThemeResources();
    QFile file(QStringLiteral(":/orivex/fonts/%1.ttf").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The family name comes from inside the font data. The glyphs are only found if it equals the
    // file's base name, since isAvailable asks for that name.
    QFontDatabase::addApplicationFontFromData(file.readAll());
}

std::optional<QuorIconUtilType> quorIconUtilTypeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(kUtilityNames.size()))
        return std::nullopt;
    return static_cast<QuorIconUtilType>(rawValue);
}

// The checked at() throws std::out_of_range for a value cast from outside the enum; a negative one
// becomes a huge index and throws as well.
QString quorIconUtilTypeName(QuorIconUtilType type) {
    return QString::fromLatin1(kUtilityNames.at(static_cast<size_t>(type)));
}

std::optional<QuorIconUtilType> quorIconUtilTypeForName(const QString& name) {
    // Built on the first call and then shared. Keys are the full names in lower case, such as
    // "utilitynewwindow".
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> result;
        for (size_t i = 0; i < kUtilityNames.size(); ++i)
            result.insert(QString::fromLatin1(kUtilityNames[i]).toLower(), static_cast<int>(i));
        return result;
    }();
    QString key = name;
    key.replace(u':', u'/');
    // Only the part after the last separator counts and the category before it is dropped, so
    // "utility/new_window" becomes "new_window" here and "newwindow" after the removals below.
    key = key.section(u'/', -1).toLower();
    key.remove(u'-');
    key.remove(u'_');
    key.remove(u' ');
    // Names the design system uses for a glyph that the font carries under
    // another name.
    static const QHash<QString, QString> aliases{{QStringLiteral("sparkles"), QStringLiteral("ovra")}};
    // Runs after the clean-up, so alias keys must be in lower case without separators.
    // "utility:sparkles" ends up as utilityOvra.
    key = aliases.value(key, key);
    // The prefix is added here, so callers pass "down" and not "utilityDown". An empty name leaves
    // just "utility", which matches no entry.
    const auto it = byKey.constFind(QStringLiteral("utility") + key);
    if (it == byKey.constEnd())
        return std::nullopt;
    return static_cast<QuorIconUtilType>(*it);
}

// The index is not checked here; callers keep it within their font's table. Index 4 gives U+EA05.
QString quorGlyph(int index) {
    return QString(QChar(static_cast<char16_t>(kFirstGlyph + index)));
}

QColor quorDefaultIconColor() {
    return QColor::fromRgbF(0.329f, 0.412f, 0.553f, 1.0f);
}

QColor QuorIconStandard::defaultBackground(int icon) {
    return tableColor(icon, {{0, {0.498f, 0.553f, 0.882f}},
                             {28, {0.506f, 0.600f, 0.686f}},
                             {98, {0.204f, 0.745f, 0.804f}},
                             {100, {0.200f, 0.659f, 0.863f}}});
}

// Icons 0, 65 and 82 have their own colours and the others cycle: icon 83 takes 83 % 12 = 11, the
// last hue.
QColor QuorIconCustom::defaultBackground(int icon) {
    return tableColor(
        icon,
        {{0, {1.000f, 0.482f, 0.518f}}, {65, {0.949f, 0.412f, 0.475f}}, {82, {0.906f, 0.502f, 0.435f}}});
}

// Out-of-table icon numbers draw the background alone.
QImage QuorIconStandard::image(int icon, std::optional<QColor> foregroundColor,
                               std::optional<QColor> backgroundColor, int size, qreal devicePixelRatio) {
    // Chosen before the range check, because an out-of-table number still needs a background.
    const QColor background = backgroundColor.value_or(defaultBackground(icon));
    if (icon < 0 || icon >= count)
        return squareIcon(QString(), icon, Qt::white, background, size, devicePixelRatio);
    return squareIcon(QuorFont::standardFontName(), icon, foregroundColor.value_or(QColor(Qt::white)),
                      background, size, devicePixelRatio);
}

QImage QuorIconCustom::image(int icon, std::optional<QColor> foregroundColor,
                             std::optional<QColor> backgroundColor, int size, qreal devicePixelRatio) {
    const QColor background = backgroundColor.value_or(defaultBackground(icon));
    if (icon < 0 || icon >= count)
        return squareIcon(QString(), icon, Qt::white, background, size, devicePixelRatio);
    return squareIcon(QuorFont::customFontName(), icon, foregroundColor.value_or(QColor(Qt::white)),
                      background, size, devicePixelRatio);
}

// Leaves the area around the glyph transparent, so the icon can lie on any surface.
QImage QuorIconUtility::image(QuorIconUtilType icon, std::optional<QColor> color, int size,
                              qreal devicePixelRatio) {
    QImage image = blankImage(size, devicePixelRatio);
    if (size <= 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawGlyph(painter, QuorFont::utilityFontName(), static_cast<int>(icon),
              color.value_or(quorDefaultIconColor()), size);
    return image;
}

} // namespace Orivex
