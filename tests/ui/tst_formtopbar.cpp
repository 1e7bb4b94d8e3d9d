// The top bar while a form is open over the chat: which of close, options,
// Done and Cancel show for each form state, and where their taps go.

#include "../container/ContainerTestKit.h"
#include "theme/OrivexQmlTheme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Each test loads the top bar's QML over a real view model and shows it in a small window. Form
// state is changed through the view model's activeForm(), and the result is read from the bar by
// object name: which items are visible, how they look, and where a click ends up. The braces given
// to presentActiveForm hold the title, the secure flag, the read-only flag and the closure that a
// tap on the way out calls.
Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ContainerPlugin)

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;

class TestFormTopBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsFollowTheFormState_data();
    void itemsFollowTheFormState();
    void tapsGoToTheFormFirst();
    void barWithoutItemsStillHeadsAForm_data();
    void barWithoutItemsStillHeadsAForm();
    void formButtonsUseTheirOwnSize();
};

namespace {

// The members are destroyed in reverse order, so the window and engine go before the view model,
// and the view model before the conversation and harness it was made from.
struct Bar {
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    std::unique_ptr<ConversationUIContainerViewModel> vm;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem* item = nullptr;

    explicit Bar(bool showTopBar = true) {
        ViewModelOptions options;
        options.showTopBar = showTopBar;
        // The options are read when the view model is made, so a bar without items needs its own
        // Bar(false) rather than a later change.
        vm.reset(makeViewModel(h, conversation, options));
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine, QUrl(u"qrc:/Orivex/Container/ConversationTopBar.qml"_s));
        // Initial properties are set before the bindings are first evaluated, so the bar's
        // bindings find a view model from the start.
        QObject* object =
            component.createWithInitialProperties({{u"viewModel"_s, QVariant::fromValue(vm.get())}});
        item = qobject_cast<QQuickItem*>(object);
        // A QML error leaves item null and prints the reason. The tests therefore check bar.item
        // before they use child(), shows() or tap(), which dereference it.
        if (!item) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        window.resize(390, 80);
        // This sets the visual parent and does not pass ownership, which is why the destructor
        // deletes the item.
        item->setParentItem(window.contentItem());
        item->setWidth(390);
        window.show();
    }
    ~Bar() { delete item; }

    // Searches the whole object tree below the bar and finds hidden items too; null when no item
    // has the name.
    QQuickItem* child(const QString& name) const { return item->findChild<QQuickItem*>(name); }
    // An item that was never created and one that is hidden both count as not shown. isVisible()
    // also takes the parents into account, so an item in a hidden bar is not shown either.
    bool shows(const QString& name) const {
        QQuickItem* found = child(name);
        return found && found->isVisible();
    }
    void tap(const QString& name) {
        QQuickItem* target = child(name);
        // In this helper a failed QVERIFY marks the test as failed but returns from tap() alone;
        // the calling test runs on.
        QVERIFY(target);
        // Mouse events take window coordinates. The item's centre is mapped to the scene, which
        // matches the window because the bar hangs under its content item.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

void TestFormTopBar::itemsFollowTheFormState_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("submitting");
    QTest::addColumn<bool>("success");
    // The five columns before this one are the state to set up; this one and the next two are what
    // the bar must show. formButton names the one form button expected, and an empty string means
    // neither.
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("options");
    QTest::addColumn<QString>("formButton");
    QTest::newRow("no form") << false << false << false << false << false << true << true << QString();
    // A plain form keeps the close button and loses the options; the secure rows below lose both.
    QTest::newRow("plain form") << true << false << false << false << false << true << false << QString();
    QTest::newRow("secure read-only")
        << true << true << true << false << false << false << false << u"form_done"_s;
    QTest::newRow("secure editable") << true << true << false << false << false << false << false
                                     << u"secure_form_cancel"_s;
    // While a secure form is submitting, and after it has succeeded, the bar offers no button at
    // all.
    QTest::newRow("secure submitting")
        << true << true << false << true << false << false << false << QString();
    QTest::newRow("secure succeeded")
        << true << true << false << false << true << false << false << QString();
}

void TestFormTopBar::itemsFollowTheFormState() {
    QFETCH(bool, open);
    QFETCH(bool, secure);
    QFETCH(bool, readOnly);
    QFETCH(bool, submitting);
    QFETCH(bool, success);
    QFETCH(bool, close);
    QFETCH(bool, options);
    QFETCH(QString, formButton);
    Bar bar;
    QVERIFY(bar.item);
    // Without a form the submitting and success flags are not applied; the "no form" row has both
    // false anyway.
    if (open) {
        bar.vm->activeForm()->presentActiveForm({u"Update the case"_s, secure, readOnly, nullptr});
        bar.vm->activeForm()->setActiveFormSubmitting(submitting);
        bar.vm->activeForm()->setActiveFormSuccess(success);
    }
    QCOMPARE(bar.shows(u"marvane_close"_s), close);
    QCOMPARE(bar.shows(u"conversation_options_button"_s), options);
    // The expected value is itself a comparison. For the "secure editable" row formButton is
    // secure_form_cancel, so this line expects false and the next one true; with an empty
    // formButton both expect false.
    QCOMPARE(bar.shows(u"form_done"_s), formButton == u"form_done"_s);
    QCOMPARE(bar.shows(u"secure_form_cancel"_s), formButton == u"secure_form_cancel"_s);
    if (open)
        QCOMPARE(bar.vm->activeForm()->activeFormTitle(), u"Update the case"_s);
    // Leaving the form brings the plain bar back.
    bar.vm->activeForm()->dismissActiveForm();
    // The dismissal above also runs in the "no form" row, so dismissing with nothing open has to
    // leave the plain bar as it was.
    QVERIFY(bar.shows(u"marvane_close"_s));
    QVERIFY(bar.shows(u"conversation_options_button"_s));
    QVERIFY(!bar.shows(u"form_done"_s) && !bar.shows(u"secure_form_cancel"_s));
}

void TestFormTopBar::tapsGoToTheFormFirst() {
    Bar bar;
    QVERIFY(bar.item);
    // The clicks below are delivered through the window, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    // closeRequested is looked up by its text signature, since the item is known here just as a
    // QQuickItem, which has no such signal to point to.
    QSignalSpy closed(bar.item, SIGNAL(closeRequested()));
    // Counts across the whole test and is not reset, so the expected values run 1, 2, 3.
    int formClosed = 0;
    // A plain form: the close button leaves the form, not the chat.
    bar.vm->activeForm()->presentActiveForm({std::nullopt, false, false, [&formClosed] { ++formClosed; }});
    bar.tap(u"marvane_close"_s);
    QCOMPARE(formClosed, 1);
    QCOMPARE(closed.size(), 0);
    // A secure form's Cancel and Done call the same closure.
    bar.vm->activeForm()->presentActiveForm({std::nullopt, true, false, [&formClosed] { ++formClosed; }});
    bar.tap(u"secure_form_cancel"_s);
    QCOMPARE(formClosed, 2);
    // This closure also closes the form from within the tap that called it. That leaves no form
    // open, so the next tap on the close button reaches the chat.
    bar.vm->activeForm()->presentActiveForm({std::nullopt, true, true, [&bar, &formClosed] {
                                                 ++formClosed;
                                                 bar.vm->activeForm()->dismissActiveForm();
                                             }});
    bar.tap(u"form_done"_s);
    QCOMPARE(formClosed, 3);
    QVERIFY(!bar.vm->activeForm()->activeFormOpen());
    // Without a form the close button closes the chat.
    bar.tap(u"marvane_close"_s);
    QCOMPARE(closed.size(), 1);
    // A form without a closure: Done does nothing and fails nothing.
    bar.vm->activeForm()->presentActiveForm({std::nullopt, true, true, nullptr});
    bar.tap(u"form_done"_s);
    // With no closure to call, the form stays open and the tap is not passed on as a request to
    // close the chat.
    QVERIFY(bar.vm->activeForm()->activeFormOpen());
    QCOMPARE(closed.size(), 1);
}

void TestFormTopBar::barWithoutItemsStillHeadsAForm_data() {
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("plain form") << false << false;
    QTest::newRow("secure read-only") << true << true;
    QTest::newRow("secure editable") << true << false;
}

// A chat made without a top bar has none until a form opens; then the bar is
// there with the surface colour and nothing in it.
void TestFormTopBar::barWithoutItemsStillHeadsAForm() {
    QFETCH(bool, secure);
    QFETCH(bool, readOnly);
    Bar bar(false);
    QVERIFY(bar.item);
    QVERIFY(!bar.item->isVisible());
    // A closure is given, so the buttons missing below cannot be put down to a form that has
    // nothing to call.
    bar.vm->activeForm()->presentActiveForm({u"Update the case"_s, secure, readOnly, [] {}});
    QVERIFY(bar.item->isVisible());
    // A visible item of zero height would draw nothing, so the height is checked as well.
    QVERIFY(bar.item->height() > 0);
    QCOMPARE(bar.item->property("color").value<QColor>(), OrivexQmlTheme::instance()->palette().surface1);
    // The name is the failure message, so a failing run tells which of the five items showed up.
    for (const QString& name : {u"marvane_close"_s, u"conversation_options_button"_s, u"form_done"_s,
                                u"secure_form_cancel"_s, u"orivex_agent_selector"_s})
        QVERIFY2(!bar.shows(name), qPrintable(name));
    bar.vm->activeForm()->dismissActiveForm();
    QVERIFY(!bar.item->isVisible());
}

// Done and Cancel are 17 px text in the accent colour, not the body size.
void TestFormTopBar::formButtonsUseTheirOwnSize() {
    Bar bar;
    QVERIFY(bar.item);
    // Read-only gives Done and editable gives Cancel. The second form is presented over the first
    // without a dismissal between them.
    for (const bool readOnly : {true, false}) {
        bar.vm->activeForm()->presentActiveForm({std::nullopt, true, readOnly, [] {}});
        QQuickItem* button = bar.child(readOnly ? u"form_done"_s : u"secure_form_cancel"_s);
        QVERIFY(button && button->isVisible());
        const QFont font = button->property("font").value<QFont>();
        // pixelSize() is -1 for a font sized in points, so this also proves that the size was set
        // in pixels.
        QCOMPARE(font.pixelSize(), 17);
        QCOMPARE(font.weight(), QFont::Normal);
        QCOMPARE(button->property("color").value<QColor>(), OrivexQmlTheme::instance()->palette().accent1);
    }
}

QTEST_MAIN(TestFormTopBar)
#include "tst_formtopbar.moc"
