// The chat's toast keeps every style of the kit's toast that rows and the
// input bar ask for.

#include "container/ContainerTypes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Shows a toast on a fresh handler for each row of a style table and checks the resulting style,
// message and presented flag. The data function pairs a requested number with the style expected,
// and the test function runs once per row. Requests are plain ints, so rows can also hold numbers
// outside the enum.
class TestToastHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void themeStyles_data();
    void themeStyles();
};

void TestToastHandler::themeStyles_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<ToastStyle::Style>("shown");
    QTest::newRow("info") << int(ToastStyle::Style::Info) << ToastStyle::Style::Info;
    QTest::newRow("info without icon")
        << int(ToastStyle::Style::InfoWithNoIcon) << ToastStyle::Style::InfoWithNoIcon;
    QTest::newRow("error") << int(ToastStyle::Style::Error) << ToastStyle::Style::Error;
    QTest::newRow("success") << int(ToastStyle::Style::Success) << ToastStyle::Style::Success;
    QTest::newRow("warning") << int(ToastStyle::Style::Warning) << ToastStyle::Style::Warning;
    // A value outside the toast's styles shows as info.
    QTest::newRow("unknown") << 99 << ToastStyle::Style::Info;
    QTest::newRow("negative") << -1 << ToastStyle::Style::Info;
}

void TestToastHandler::themeStyles() {
    QFETCH(int, asked);
    QFETCH(ToastStyle::Style, shown);
    ContainerToastHandler handler;
    // The starting style is Success, so the 99 and -1 rows pass only if show() really switches to
    // Info.
    QCOMPARE(handler.toastStyle(), ToastStyle::Style::Success);
    QSignalSpy presented(&handler, &ContainerToastHandler::toastPresentedChanged);
    handler.show(asked, u"Copied"_s);
    QCOMPARE(handler.toastStyle(), shown);
    QCOMPARE(handler.toastMessage(), u"Copied"_s);
    QVERIFY(handler.toastPresented());
    // The spy was attached before show(), so one call must announce the change exactly once.
    QCOMPARE(presented.count(), 1);
}

QTEST_GUILESS_MAIN(TestToastHandler)
#include "tst_toasthandler.moc"
