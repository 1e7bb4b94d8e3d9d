// The permission alert's settings button: the application's settings page
// opens through QDesktopServices (a scheme handler stands in for the system)
// and the outcome is logged; without a page nothing happens.

#include "ContainerTestKit.h"

#include <QDesktopServices>
#include <QTest>

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;

// Runs openAppSettings() with and without a settings URL and looks at what reached the URL handler
// and the logger. This object is the handler: QDesktopServices calls its open slot for the scheme
// it is registered for, and the slot records the URL.
class SettingsPage : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TestAppSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The settings URL is static and would carry over to the next test; Qt Test runs cleanup()
    // after each test function, also a failed one.
    void cleanup() { ConversationUIContainerViewModel::setAppSettingsUrl({}); }
    void withoutAPageNothingOpens();
    void thePageOpensAndTheOutcomeIsLogged();
};

void TestAppSettings::withoutAPageNothingOpens() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    SettingsPage page;
    // The handler is registered although no URL is set, so that an unexpected open would be
    // recorded here.
    QDesktopServices::setUrlHandler(u"orivex-settings"_s, &page, "open");
    vm->openAppSettings();
    QVERIFY(page.opened.isEmpty());
    QVERIFY(!h.logger->contains(u"goToSettings()"_s));
    QDesktopServices::unsetUrlHandler(u"orivex-settings"_s);
}

void TestAppSettings::thePageOpensAndTheOutcomeIsLogged() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    SettingsPage page;
    QDesktopServices::setUrlHandler(u"orivex-settings"_s, &page, "open");
    const QUrl url(u"orivex-settings:privacy/microphone"_s);
    ConversationUIContainerViewModel::setAppSettingsUrl(url);
    vm->openAppSettings();
    QCOMPARE(page.opened, QList<QUrl>{url});
    QVERIFY(h.logger->contains(u"goToSettings(), settings opened: true"_s, Kestrin::LogLevel::info));
    QDesktopServices::unsetUrlHandler(u"orivex-settings"_s);
}

QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
