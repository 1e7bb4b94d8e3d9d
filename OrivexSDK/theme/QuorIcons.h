/*
 * Offers the icon fonts by name and three classes that turn an icon number into a QImage. Standard
 * and custom icons are plain integers drawn on a coloured square, while utility icons have their
 * own enum and are drawn without a background. The image functions fetch and register the font
 * they need, so callers need no set-up beyond a running QGuiApplication. Everything is static or a
 * free function; the only state kept is the process-wide font registration and lookup tables.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace Orivex {

// The design system's three icon fonts (shipped with the kit, glyphs at
// U+EA01 onward) and the drawing of one glyph into a square image.

class QuorFont {
public:
    // Each of the three name functions also tries to register its font on the first call. The name
    // is returned whether or not that worked, so use isAvailable to find out.
    static QString standardFontName();
    static QString customFontName();
    static QString utilityFontName();
    // Registers the named font file of the kit's resources with the
    // application's font database unless a family of that name is already
    // there. Never throws; a missing or broken file leaves it unregistered.
    static void registerFont(const QString& name);
    // Whether a family of that name can be used.
    static bool isAvailable(const QString& name);
};

// The utility icons; the value is the glyph index (code point U+EA01 + value).
enum class QuorIconUtilType : int {
    // Values are implicit and count up from 0. Adding, removing or moving an entry changes the
    // glyph of those after it, so the order must follow the font and the name table in
    // QuorIcons.cpp.
    utilityAdd,
    utilityAdduser,
    utilityAnnouncement,
    utilityAnswer,
    // Value 4, so U+EA05. The design-system name "sparkles" leads here as well, through an alias
    // in quorIconUtilTypeForName.
    utilityOvra,
    utilityApproval,
    utilityApps,
    // Arrowdown, Chevrondown and Down are separate glyphs. The name lookup wants the whole name,
    // so "down" finds only utilityDown.
    utilityArrowdown,
    utilityArrowup,
    utilityAttach,
    utilityBack,
    utilityBan,
    utilityBold,
    utilityBookmark,
    utilityBreadcrumbs,
    utilityBroadcast,
    utilityBrush,
    utilityBucket,
    utilityBuilder,
    utilityCall,
    utilityCapslock,
    utilityCases,
    utilityCenterAlignText,
    utilityChangeOwner,
    utilityChangeRecordType,
    utilityChart,
    utilityChat,
    utilityCheck,
    utilityCheckin,
    utilityChevrondown,
    utilityChevronleft,
    utilityChevronright,
    utilityChevronup,
    utilityClear,
    utilityClock,
    utilityClose,
    utilityComments,
    utilityCompany,
    utilityConnectedApps,
    utilityContract,
    utilityContractAlt,
    utilityCopy,
    utilityCrossfilter,
    utilityCustomApps,
    utilityCut,
    utilityDash,
    utilityDatabase,
    utilityVestrel,
    utilityDayview,
    utilityDelete,
    utilityDeprecate,
    utilityDescription,
    utilityDesktop,
    utilityDislike,
    utilityDockPanel,
    // Value 55, so U+EA38.
    utilityDown,
    utilityDownload,
    utilityEdit,
    utilityEditForm,
    utilityEmail,
    utilityEndCall,
    utilityErectWindow,
    utilityError,
    utilityEvent,
    utilityExpand,
    utilityExpandAlt,
    utilityFallback,
    utilityFavorite,
    utilityFeed,
    utilityFile,
    utilityFilter,
    utilityFilterlist,
    utilityFlow,
    utilityForward,
    utilityFrozen,
    utilityFullWidthView,
    utilityGroups,
    utilityHelp,
    utilityHome,
    utilityIdentity,
    utilityImage,
    utilityInbox,
    utilityInfo,
    utilityInfoAlt,
    utilityInsertTagField,
    utilityInsertTemplate,
    utilityItalic,
    utilityJumpToBottom,
    utilityJumpToTop,
    utilityJustifyText,
    utilityKanban,
    utilityKeyboardDismiss,
    utilityKnowledgeBase,
    utilityLayers,
    utilityLayout,
    utilityLeft,
    utilityLeftAlignText,
    utilityLevelUp,
    utilityLike,
    utilityLink,
    utilityList,
    utilityLocation,
    utilityLock,
    utilityLogACall,
    utilityLogout,
    utilityMagicwand,
    utilityMarkAllAsRead,
    utilityMatrix,
    utilityMerge,
    utilityMetrics,
    utilityMinimizeWindow,
    utilityMoneybag,
    utilityMonthlyview,
    utilityMove,
    utilityMuted,
    utilityNew,
    // Value 116, so U+EA75. Found by name from "new_window", "new-window" or "New Window", since
    // case, separators and spaces drop out.
    utilityNewWindow,
    utilityNews,
    utilityNote,
    utilityNotebook,
    utilityNotification,
    utilityOffice365,
    utilityOffline,
    utilityOpen,
    utilityOpenFolder,
    utilityOpenedFolder,
    utilityOverflow,
    utilityPackage,
    utilityPackageOrg,
    utilityPackageOrgBeta,
    utilityPage,
    utilityPalette,
    utilityPaste,
    utilityPeople,
    utilityPhoneLandscape,
    utilityPhonePortrait,
    utilityPhoto,
    utilityPicklist,
    utilityPower,
    utilityPreview,
    utilityPriority,
    utilityProcess,
    utilityPush,
    utilityPuzzle,
    utilityQuestion,
    utilityQuestionsAndAnswers,
    utilityRecord,
    utilityRecordCreate,
    utilityRedo,
    utilityRefresh,
    utilityRelate,
    utilityRemoveFormatting,
    utilityRemoveLink,
    utilityReplace,
    utilityReply,
    utilityReplyAll,
    utilityResetPassword,
    utilityResourceAbsence,
    utilityResourceCapacity,
    utilityResourceTerritory,
    utilityRetweet,
    utilityRichtextbulletedlist,
    utilityRichtextindent,
    utilityRichtextnumberedlist,
    utilityRichtextoutdent,
    utilityRight,
    utilityRightAlignText,
    utilityRotate,
    utilityRows,
    utilityKestrin1,
    utilitySearch,
    utilitySettings,
    utilitySetup,
    utilitySetupAssistantGuide,
    utilityShare,
    utilityShareMobile,
    utilitySharePost,
    utilityShield,
    utilitySideList,
    utilitySignpost,
    utilitySms,
    utilitySnippet,
    utilitySocialshare,
    utilitySort,
    utilitySpinner,
    utilityStandardObjects,
    utilityStop,
    utilityStrikethrough,
    utilitySuccess,
    utilitySummary,
    utilitySummarydetail,
    utilitySwitch,
    utilitySync,
    utilityTable,
    utilityTabletLandscape,
    utilityTabletPortrait,
    utilityTabset,
    utilityTask,
    utilityTextBackgroundColor,
    utilityTextColor,
    utilityThreedots,
    utilityThreedotsVertical,
    utilityThunder,
    utilityTileCardList,
    utilityTopic,
    utilityTouchAction,
    utilityTrail,
    utilityTurnOffNotifications,
    utilityUndelete,
    utilityUndeprecate,
    utilityUnderline,
    utilityUndo,
    utilityUnlock,
    utilityUnmuted,
    utilityUp,
    utilityUpload,
    utilityUser,
    utilityUserRole,
    utilityVolumeHigh,
    utilityVolumeLow,
    utilityVolumeOff,
    utilityWarning,
    utilityWeeklyview,
    utilityWifi,
    utilityWorkOrderType,
    utilityWorld,
    utilityYubiKey,
    utilityZoomin,
    // The last value, 228, at U+EAE5. A new entry after it needs a matching name and a larger
    // array size in QuorIcons.cpp, or the range check will refuse its raw value.
    utilityZoomout,
};
// Accepts 0 to 228 and returns nullopt for anything else. Use it for numbers from outside instead
// of a cast, as quorIconUtilTypeName throws on a value outside the table.
std::optional<QuorIconUtilType> quorIconUtilTypeFromRawValue(int rawValue);
// "utilityNewWindow"
QString quorIconUtilTypeName(QuorIconUtilType type);
// The utility icon for a design-system name such as "utility/new_window",
// "utility:down" or "new-window": letters compared without case, "-" and
// "_" ignored.
std::optional<QuorIconUtilType> quorIconUtilTypeForName(const QString& name);

// One glyph of a font's table (U+EA01 + index).
QString quorGlyph(int index);

// The default icon colour (0.329, 0.412, 0.553).
QColor quorDefaultIconColor();

// Icons are numbered by glyph position and not named. A colour left out falls back to white for
// the glyph and to defaultBackground for the square.
class QuorIconStandard {
public:
    // Upper bound of the range check in image(): icon 100 still gets its glyph, icon 101 only the
    // square.
    static constexpr int count = 101;
    // Index 0..100; default background from the standard table, white glyph.
    static QImage image(int icon, std::optional<QColor> foregroundColor,
                        std::optional<QColor> backgroundColor, int size, qreal devicePixelRatio = 1.0);
    // Takes any number, even one outside the table. Icons 0, 28, 98 and 100 have fixed colours and
    // the others share twelve repeating hues, so icons 1 and 13 look alike.
    static QColor defaultBackground(int icon);
};

// Works like QuorIconStandard, but with its own font, glyph count and fixed colours, so the same
// number gives a different icon.
class QuorIconCustom {
public:
    static constexpr int count = 100;
    static constexpr int backgroundCount = 83;
    // Valid icons are 0 to 99. The size is the side in logical pixels, and 0 or less returns a
    // null image; a ratio of 0 or less is taken as 1.
    static QImage image(int icon, std::optional<QColor> foregroundColor,
                        std::optional<QColor> backgroundColor, int size, qreal devicePixelRatio = 1.0);
    static QColor defaultBackground(int icon);
};

class QuorIconUtility {
public:
    // Without a colour the glyph is drawn in quorDefaultIconColor. If the font is not available,
    // the result is a fully transparent image of the requested size, not a null one.
    static QImage image(QuorIconUtilType icon, std::optional<QColor> color, int size,
                        qreal devicePixelRatio = 1.0);
};

} // namespace Orivex
