/*
 * Pins the values and rules of the theming code: sizes, fonts and colours, the managers that hand
 * them out, avatars, raw value lookups, system event presets and the QML theme. The early tests
 * read token objects directly and compare them with literals or with each other. Later ones change
 * a manager or the application palette and watch the change signals and the resulting colours. The
 * last two share the one OrivexQmlTheme instance, so each installs a manager first, and the final
 * one also restores the application palette it changes.
 */
#include "theme/NimbralPalettes.h"
#include "theme/NimbralTokens.h"
#include "theme/OrivexDefaultThemeManager.h"
#include "theme/OrivexDesignSystem.h"
#include "theme/OrivexPalette.h"
#include "theme/OrivexQmlTheme.h"
#include "theme/SystemEventConfiguration.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <thread>

using namespace Orivex;

namespace {

// Plays a host that supplies its own pictures. The map is public so that a test can change it
// between calls; the base class gets it through the virtual avatarConfiguration(), and a change
// counts from the next lookup without any signal.
class HostAvatars : public OrivexDefaultThemeManager {
public:
    HostAvatars()
        : OrivexDefaultThemeManager(OrivexThemeMode::light, false) {}
    AvatarConfiguration avatars;
    AvatarConfiguration avatarConfiguration() const override { return avatars; }
};

QImage solid(QColor color) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class TestTokens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metrics() {
        const KestrinNimbralDimensions dimensions;
        QCOMPARE(dimensions.space()->spacing4(), 16.0);
        // The number in a name is a step, not a factor: step 4 is 16, but step 9 is 40 and not 36.
        QCOMPARE(dimensions.space()->spacing9(), 40.0);
        QCOMPARE(dimensions.size()->sizing11(), 64.0);
        QCOMPARE(dimensions.size()->border3(), 3.0);
        const KestrinNimbralShapes shapes;
        QCOMPARE(shapes.radiusBorder1(), 4.0);
        QCOMPARE(shapes.radiusBorder4(), 20.0);
        QCOMPARE(shapes.radiusBorderCircle(), 100.0);
    }

    void fontsOfBothKindsAreEqual() {
        const KestrinNimbralFonts fixed;
        const KestrinNimbralDynamicFonts dynamic;
        QCOMPARE(fixed.bodyScaleNeg2Regular(), dynamic.bodyScaleNeg2Regular());
        QCOMPARE(fixed.displayScale8Light(), dynamic.displayScale8Light());
        // pixelSize() is -1 for a font sized in points, so these checks also hold the tokens to
        // pixel sizes.
        QCOMPARE(fixed.bodyScale1Semibold().pixelSize(), 14);
        QCOMPARE(fixed.bodyScale1Semibold().weight(), QFont::DemiBold);
        QCOMPARE(fixed.titlesScale3Regular().pixelSize(), 20);
        QCOMPARE(fixed.displayScale7Light().weight(), QFont::Light);
        QCOMPARE(fixed.bodyScaleBaseBold().pixelSize(), 13);
        // family() returns the requested name, so this passes whether or not the font is
        // installed.
        QCOMPARE(fixed.bodyScale2Bold().family(), u"Inter"_qs);
    }

    // Colours are copied into the rows, so the palette objects may go when this function ends.
    // Some rows compare two palettes instead of a literal: the dark palette keeps certain light
    // colours, and the base pair has the same surface1 and onSurface3 in both schemes.
    void palettes_data() {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        const OrivexNimbralLightColors light;
        const OrivexNimbralDarkColors dark;
        const KestrinNimbralColors base;
        const KestrinNimbralDarkColors baseDark;
        QTest::newRow("light surface1") << light.surface1() << QColor(u"#FFFFFF"_qs);
        QTest::newRow("dark surface1") << dark.surface1() << QColor(u"#1F1F1F"_qs);
        QTest::newRow("light accent1") << light.accent1() << QColor(u"#0176D3"_qs);
        QTest::newRow("dark accent1") << dark.accent1() << QColor(u"#008AF7"_qs);
        QTest::newRow("dark onError1") << dark.onError1() << QColor(u"#9B000F"_qs);
        QTest::newRow("light onDisabled2") << light.onDisabled2() << QColor(u"#DADADA"_qs);
        QTest::newRow("dark keeps white background") << dark.backgroundColor() << light.backgroundColor();
        QTest::newRow("dark keeps info1") << dark.info1() << light.info1();
        QTest::newRow("base accent3") << base.accent3() << QColor(u"#022AC0"_qs);
        QTest::newRow("base accent7") << base.accent7() << QColor(u"#022AC0"_qs);
        QTest::newRow("base disabledContainer1 white") << base.disabledContainer1() << QColor(Qt::white);
        QTest::newRow("base dark equals base surface1") << baseDark.surface1() << base.surface1();
        QTest::newRow("base dark equals base onSurface3") << baseDark.onSurface3() << base.onSurface3();
    }

    void palettes() {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QCOMPARE(actual, expected);
    }

    void paletteValueCarriesEveryToken() {
        const auto light = OrivexPalette::from(OrivexNimbralLightColors(), OrivexTheme::ColorScheme::light);
        const auto dark = OrivexPalette::from(OrivexNimbralDarkColors(), OrivexTheme::ColorScheme::dark);
        QCOMPARE(light.feedbackWarningContainer1, QColor(u"#F9E3B6"_qs));
        QCOMPARE(dark.surfaceContainer2, QColor(u"#777777"_qs));
        QVERIFY(light != dark);
        // The tint of icons without a colour of their own is never invisible.
        QCOMPARE(light.contrastTertiary.alpha(), 255);
        QCOMPARE(dark.contrastTertiary.alpha(), 255);
        // Lightness runs from 0 to 255. On the white surface1, 255, the tint must be below 175; on
        // the dark #1F1F1F, 31, it must be above 111. Being opaque alone would not make an icon
        // stand out.
        QVERIFY(qAbs(light.contrastTertiary.lightness() - light.surface1.lightness()) > 80);
        QVERIFY(qAbs(dark.contrastTertiary.lightness() - dark.surface1.lightness()) > 80);
    }

    void tokenReadsFromManyThreadsAgree() {
        const QColor expected = OrivexNimbralDarkColors().accentContainer1();
        std::array<QColor, 8> reads;
        std::vector<std::thread> threads;
        // Each thread writes only its own element, and the array never changes size, so the
        // references stay valid and no lock is needed.
        for (auto& read : reads)
            threads.emplace_back([&read] { read = OrivexNimbralDarkColors().accentContainer1(); });
        // Joining comes before the comparisons: a failed QCOMPARE leaves the function, and
        // destroying a thread that is still joinable ends the process.
        for (auto& thread : threads)
            thread.join();
        for (const auto& read : reads)
            QCOMPARE(read, expected);
    }

    void defaultManagerModes() {
        OrivexDefaultThemeManager system(OrivexThemeMode::system, false);
        QCOMPARE(system.colorScheme(), OrivexTheme::ColorScheme::light);
        QVERIFY(system.overrideColorSchemeWithSystem());
        OrivexDefaultThemeManager dark(OrivexThemeMode::dark, true);
        QCOMPARE(dark.colorScheme(), OrivexTheme::ColorScheme::dark);
        QVERIFY(!dark.overrideColorSchemeWithSystem());
        QCOMPARE(dark.colors()->surface1(), QColor(u"#1F1F1F"_qs));
        QCOMPARE(dark.fonts()->bodyScale1Regular(), system.fonts()->bodyScale1Regular());
        OrivexDefaultThemeManager light(OrivexThemeMode::light, false);
        // The mode only picks the starting scheme: a manager made light can still be switched to
        // dark, and its colours follow.
        light.setColorScheme(OrivexTheme::ColorScheme::dark);
        QCOMPARE(light.colors()->surface1(), QColor(u"#1F1F1F"_qs));
        QVERIFY(light.avatarConfiguration().isEmpty());
        QVERIFY(light.customAgentNames().isEmpty());
    }

    // Scheme and font kind are compared with the present value, so setting them again is silent.
    // Dimensions and shapes are not: handing back the same object still counts as a change. Over
    // the five calls the count goes 0, 0, 1, 2, 3.
    void managerNotifiesOnlyRealChanges() {
        OrivexDefaultThemeManager manager(OrivexThemeMode::light, false);
        QSignalSpy changed(&manager, &OrivexThemeManaging::changed);
        manager.setColorScheme(OrivexTheme::ColorScheme::light);
        manager.setDynamicFonts(false);
        QCOMPARE(changed.count(), 0);
        manager.setColorScheme(OrivexTheme::ColorScheme::dark);
        QCOMPARE(changed.count(), 1);
        manager.setDimensions(manager.dimensions());
        manager.setShapes(manager.shapes());
        QCOMPARE(changed.count(), 3);
    }

    void baseThemeDarkEqualsLight() {
        KestrinNimbral base;
        const QColor light = base.colors()->accent1();
        base.setColorScheme(OrivexTheme::ColorScheme::dark);
        QCOMPARE(base.colors()->accent1(), light);
        QCOMPARE(base.dimensions()->space()->spacing4(), 16.0);
    }

    // The lookups return an optional and match the exact spelling, case included; anything else
    // gives an empty optional rather than a default.
    void rawValues() {
        QCOMPARE(themeModeFromRawValue(u"system"_qs), OrivexThemeMode::system);
        QVERIFY(!themeModeFromRawValue(u"System"_qs));
        QCOMPARE(avatarTypeFromRawValue(u"repDarkMode"_qs), AvatarType::repDarkMode);
        QVERIFY(!avatarTypeFromRawValue(u"AiAgentLightMode"_qs));
        QCOMPARE(agentNameTypeFromRawValue(u"serviceAIAgentName"_qs), AgentNameType::serviceAIAgentName);
        QVERIFY(!agentNameTypeFromRawValue(u"serviceaiagentname"_qs));
    }

    void avatars() {
        HostAvatars theme;
        const QImage darkOnly = solid(Qt::red);
        theme.avatars.insert(AvatarType::aiAgentDarkMode, darkOnly);
        // One configured image serves both schemes and counts as configured.
        auto [image, configured] = theme.resolvedAgentAvatar(OrivexTheme::ColorScheme::light);
        QCOMPARE(image, darkOnly);
        QVERIFY(configured);

        theme.avatars.clear();
        // An entry whose image is null counts as not configured, so the lookup falls back as if
        // the map were empty.
        theme.avatars.insert(AvatarType::aiAgentLightMode, QImage());
        std::tie(image, configured) = theme.resolvedAgentAvatar(OrivexTheme::ColorScheme::dark);
        QVERIFY(!configured);
        QVERIFY(!image.isNull()); // the kit's own avatar
        // The rep avatar has no such fallback: with nothing configured both schemes give a null
        // image, which a caller has to expect.
        QVERIFY(theme.repAvatarImage(OrivexTheme::ColorScheme::light).isNull());
        QVERIFY(theme.repAvatarImage(OrivexTheme::ColorScheme::dark).isNull());

        const QImage repLight = solid(Qt::green);
        const QImage repDark = solid(Qt::blue);
        theme.avatars.insert(AvatarType::repLightMode, repLight);
        theme.avatars.insert(AvatarType::repDarkMode, repDark);
        QCOMPARE(theme.repAvatarImage(OrivexTheme::ColorScheme::light), repLight);
        QCOMPARE(theme.repAvatarImage(OrivexTheme::ColorScheme::dark), repDark);
    }

    // -1 stands for a value that is no step of that scale. The other expected numbers are
    // enumerators turned into int, not lengths: the row for 16 expects the number of
    // Spacing::medium. Only exact values match, so 15 is not rounded to 16, and NaN, which equals
    // nothing, finds nothing. The value 2 is on all three scales, under a different name on each.
    void designSystemScales_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("width");
        QTest::newRow("16") << 16.0 << int(OrivexDesignSystem::Spacing::medium) << -1 << -1;
        QTest::newRow("15") << 15.0 << -1 << -1 << -1;
        QTest::newRow("0.5") << 0.5 << -1 << -1 << -1;
        QTest::newRow("64") << 64.0 << -1 << -1 << -1;
        QTest::newRow("nan") << qQNaN() << -1 << -1 << -1;
        QTest::newRow("2") << 2.0 << int(OrivexDesignSystem::Spacing::xxxSmall)
                           << int(OrivexDesignSystem::BorderRadius::small)
                           << int(OrivexDesignSystem::BorderWidth::thick);
        QTest::newRow("20") << 20.0 << -1 << int(OrivexDesignSystem::BorderRadius::xxLarge) << -1;
    }

    void designSystemScales() {
        QFETCH(double, value);
        QFETCH(int, spacing);
        QFETCH(int, radius);
        QFETCH(int, width);
        const auto s = OrivexDesignSystem::spacingFromRawValue(value);
        const auto r = OrivexDesignSystem::borderRadiusFromRawValue(value);
        const auto w = OrivexDesignSystem::borderWidthFromRawValue(value);
        QCOMPARE(s ? int(*s) : -1, spacing);
        QCOMPARE(r ? int(*r) : -1, radius);
        QCOMPARE(w ? int(*w) : -1, width);
        QCOMPARE(OrivexDesignSystem::rawValue(OrivexDesignSystem::Spacing::xxLarge), 48.0);
    }

    void systemEventPresets() {
        const auto d = SystemEventConfiguration::defaultConfiguration();
        const auto sdk = SystemEventConfiguration::sdkControlled();
        const auto consumer = SystemEventConfiguration::consumerControlled();
        // The tuples compare the five flags in order, so the default preset has to match the SDK
        // one in each of them.
        QCOMPARE(std::tuple(d.forwardParticipantEvents, d.forwardEscalationEvents, d.showSystemMessagesInline,
                            d.renderTypingIndicators, d.handleConversationStateAutomatically),
                 std::tuple(sdk.forwardParticipantEvents, sdk.forwardEscalationEvents,
                            sdk.showSystemMessagesInline, sdk.renderTypingIndicators,
                            sdk.handleConversationStateAutomatically));
        QVERIFY(consumer.forwardParticipantEvents && consumer.forwardEscalationEvents);
        QVERIFY(!consumer.showSystemMessagesInline && !consumer.renderTypingIndicators);
        QVERIFY(consumer.handleConversationStateAutomatically);
        // Only the last flag is set, and that alone must not ask for system or status events.
        const SystemEventConfiguration quiet{false, false, false, false, true};
        QVERIFY(!quiet.wantsSystemEvents());
        QVERIFY(!quiet.wantsStatusEvents());
        const SystemEventUIPreferences prefs{TypingIndicatorAnimation::none, -1.0, 0.0, true, false,
                                             SystemMessageStyle::Badge};
        QCOMPARE(prefs.temporaryMessageDuration, -1.0);
        QCOMPARE(SystemEventUIPreferences::chatDefaults().typingIndicatorTimeout, 10.0);
        QCOMPARE(std::size(kAllTypingIndicatorAnimations), size_t(4));
        QCOMPARE(kAllSystemMessageStyles[3], SystemMessageStyle::Badge);
    }

    // A host swaps its manager from inside the old manager's own change
    // signal, holding no other reference: the old manager outlives the signal
    // and goes with the event loop.
    void themeManagerSwappedInsideItsOwnSignalOutlivesIt() {
        auto* theme = OrivexQmlTheme::instance();
        auto host = std::make_shared<OrivexDefaultThemeManager>(OrivexThemeMode::light, false);
        const QPointer<OrivexThemeManaging> watched = host.get();
        theme->setThemeManager(host);
        bool aliveAfterSwap = false;
        QObject::connect(host.get(), &OrivexThemeManaging::changed, theme, [&] {
            // After the swap the theme holds another manager, so a further signal from the old one
            // is ignored and the swap happens once.
            if (!watched || watched != theme->themeManager())
                return;
            theme->setThemeManager(nullptr);
            aliveAfterSwap = !watched.isNull();
        });
        // A plain pointer does not keep the manager alive. After host.reset() the theme's
        // reference is what holds it, and the slot drops that one while setColorScheme() is still
        // running on this very object.
        OrivexDefaultThemeManager* raw = host.get();
        host.reset();
        raw->setColorScheme(OrivexTheme::ColorScheme::dark);
        QVERIFY(aliveAfterSwap);
        // No events have been processed since the swap, so the old manager is still there;
        // QTRY_VERIFY then runs the event loop until it is deleted.
        QVERIFY(watched);
        QTRY_VERIFY(!watched);
        // Setting null does not leave the theme without a manager; it puts another in place.
        QVERIFY(theme->themeManager());
    }

    // The QML theme follows the host's application palette while its manager
    // asks for that, and keeps a host-chosen scheme otherwise.
    void qmlThemeFollowsApplicationPalette() {
        auto* theme = OrivexQmlTheme::instance();
        // Null brings in a manager that follows the system, whatever an earlier test left
        // installed in the shared instance.
        theme->setThemeManager(nullptr);
        QVERIFY(theme->followsSystem());
        const QPalette original = QGuiApplication::palette();
        QSignalSpy swapped(theme, &OrivexQmlTheme::paletteChanged);

        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(u"#202020"_qs));
        QGuiApplication::setPalette(dark);
        QTRY_VERIFY(theme->isDark());
        QCOMPARE(theme->palette().surface1, QColor(u"#1F1F1F"_qs));
        QCOMPARE(swapped.count(), 1);

        QGuiApplication::setPalette(original);
        QTRY_VERIFY(!theme->isDark());

        auto fixed = std::make_shared<OrivexDefaultThemeManager>(OrivexThemeMode::light, false);
        theme->setThemeManager(fixed);
        QGuiApplication::setPalette(dark);
        // Gives a palette change the chance to arrive; without this the next check could pass only
        // because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(!theme->isDark());
        // A change made on the manager itself takes effect at once, without the event loop, even
        // though the application palette is being ignored.
        fixed->setColorScheme(OrivexTheme::ColorScheme::dark);
        QVERIFY(theme->isDark());
        // Palette and manager go back to where they began, since both are shared by the whole
        // process.
        QGuiApplication::setPalette(original);
        theme->setThemeManager(nullptr);
    }
};

QTEST_MAIN(TestTokens)
#include "tst_tokens.moc"
