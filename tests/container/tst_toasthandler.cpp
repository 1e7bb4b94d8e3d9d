// The chat's toast takes the styles rows and the input bar ask for in the
// theme's ToastStyle and hands its own style back to the theme's toast.

#include "container/ContainerTypes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

class TestToastHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void themeStyles_data();
    void themeStyles();
};

void TestToastHandler::themeStyles_data() {
    QTest::addColumn<ToastStyle::Style>("asked");
    QTest::addColumn<OrivexContainer::ToastStyle>("shown");
    QTest::addColumn<ToastStyle::Style>("drawn");
    QTest::newRow("info") << ToastStyle::Style::Info << OrivexContainer::ToastStyle::ToastInfo
                          << ToastStyle::Style::Info;
    QTest::newRow("info without icon") << ToastStyle::Style::InfoWithNoIcon
                                       << OrivexContainer::ToastStyle::ToastInfo << ToastStyle::Style::Info;
    QTest::newRow("error") << ToastStyle::Style::Error << OrivexContainer::ToastStyle::ToastError
                           << ToastStyle::Style::Error;
    QTest::newRow("success") << ToastStyle::Style::Success << OrivexContainer::ToastStyle::ToastSuccess
                             << ToastStyle::Style::Success;
    QTest::newRow("warning") << ToastStyle::Style::Warning << OrivexContainer::ToastStyle::ToastInfo
                             << ToastStyle::Style::Info;
}

void TestToastHandler::themeStyles() {
    QFETCH(ToastStyle::Style, asked);
    QFETCH(OrivexContainer::ToastStyle, shown);
    QFETCH(ToastStyle::Style, drawn);
    ContainerToastHandler handler;
    QSignalSpy presented(&handler, &ContainerToastHandler::toastPresentedChanged);
    handler.showInThemeStyle(int(asked), u"Copied"_s);
    QCOMPARE(handler.toastStyle(), shown);
    QCOMPARE(handler.themeStyle(), int(drawn));
    QCOMPARE(handler.toastMessage(), u"Copied"_s);
    QVERIFY(handler.toastPresented());
    QCOMPARE(presented.count(), 1);
    // A value outside the theme's styles shows as info.
    handler.showInThemeStyle(99, u"Odd"_s);
    QCOMPARE(handler.toastStyle(), OrivexContainer::ToastStyle::ToastInfo);
}

QTEST_GUILESS_MAIN(TestToastHandler)
#include "tst_toasthandler.moc"
