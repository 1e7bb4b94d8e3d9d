// The form over the chat on its own: which top-bar items its state asks for,
// when its sheet covers the chat, its close action, and the transformer's
// presenter that stops acting once the presenter is gone.

#include "container/OrivexActiveFormPresenter.h"
#include "messages/MessageTransformer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Drives an OrivexActiveFormPresenter with no chat around it: through its own present, flag, close
// and dismiss calls first, and in the last test through the FormSheetPresenter it hands out. A
// form goes in as one value of title, secure flag, read-only flag, close action and form data, and
// the tests read back what the presenter derives from it. Every test makes its own presenter, so
// no form carries over from one to the next. barItems() runs once for each row of barItems_data().
class TestActiveFormPresenter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barItems_data();
    void barItems();
    void sheetCoversTheChatOnceItHasContent();
    void closeRunsTheFormsAction();
    void transformersPresenterDrivesThePresenter();
};

// The first four columns are what the test sets, the last three what it expects. In these rows
// Done belongs to a secure read-only form and Cancel to a secure editable one that is neither
// submitting nor sent; a plain form gets neither item.
void TestActiveFormPresenter::barItems_data() {
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("submitting");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("secureOpen");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("plain form") << false << false << false << false << false << false << false;
    QTest::newRow("plain read-only form") << false << true << false << false << false << false << false;
    QTest::newRow("secure editable") << true << false << false << false << true << false << true;
    QTest::newRow("secure read-only") << true << true << false << false << true << true << false;
    QTest::newRow("secure submitting") << true << false << true << false << true << false << false;
    QTest::newRow("secure sent") << true << false << false << true << true << false << false;
}

void TestActiveFormPresenter::barItems() {
    QFETCH(bool, secure);
    QFETCH(bool, readOnly);
    QFETCH(bool, submitting);
    QFETCH(bool, success);
    OrivexActiveFormPresenter presenter;
    QVERIFY(!presenter.secureFormOpen());
    presenter.presentActiveForm({u"Form"_s, secure, readOnly, {}, nullptr});
    presenter.setActiveFormSubmitting(submitting);
    presenter.setActiveFormSuccess(success);
    QTEST(presenter.secureFormOpen(), "secureOpen");
    QTEST(presenter.showsDone(), "done");
    QTEST(presenter.showsCancel(), "cancel");
    // The flags of the row are still set here, so the checks below cover dismissal in the middle
    // of a submission and after a success too.
    presenter.dismissActiveForm();
    QVERIFY(!presenter.secureFormOpen());
    QVERIFY(!presenter.showsDone());
    QVERIFY(!presenter.showsCancel());
    QCOMPARE(presenter.activeFormTitle(), QString());
}

void TestActiveFormPresenter::sheetCoversTheChatOnceItHasContent() {
    QQmlEngine engine;
    QQmlComponent content(&engine);
    ChatMessageFormData form;
    OrivexActiveFormPresenter presenter;
    presenter.presentActiveForm({std::nullopt, true, false, {}, nullptr});
    QVERIFY(!presenter.coversChat());
    // Presenting again replaces the first form without a dismissal between; form data alone is
    // still not enough to cover the chat.
    presenter.presentActiveForm({std::nullopt, true, false, {}, &form});
    QVERIFY(!presenter.coversChat());
    // The sheet content comes once the row is bound.
    QSignalSpy changed(&presenter, &OrivexActiveFormPresenter::activeFormChanged);
    form.setContentForSheet(&content);
    QCOMPARE(changed.count(), 1);
    QVERIFY(presenter.coversChat());
    presenter.dismissActiveForm();
    QVERIFY(!presenter.coversChat());
    // A dismissed form's later changes are not this presenter's.
    changed.clear();
    form.setContentForSheet(nullptr);
    QCOMPARE(changed.count(), 0);
}

void TestActiveFormPresenter::closeRunsTheFormsAction() {
    OrivexActiveFormPresenter presenter;
    QVERIFY(!presenter.closeActiveForm());
    int closed = 0;
    // The action dismisses the form from inside closeActiveForm(), so the presenter must cope with
    // the form going away while its action runs.
    presenter.presentActiveForm({u"Form"_s, false, false, [&] {
                                     ++closed;
                                     presenter.dismissActiveForm();
                                 }});
    QVERIFY(presenter.closeActiveForm());
    QCOMPARE(closed, 1);
    QVERIFY(!presenter.activeFormOpen());
    QVERIFY(!presenter.closeActiveForm());
}

void TestActiveFormPresenter::transformersPresenterDrivesThePresenter() {
    ChatMessageFormData form;
    // Declared outside the block so that this pointer outlives the presenter, as the last calls
    // need.
    std::shared_ptr<FormSheetPresenter> sheet;
    {
        OrivexActiveFormPresenter presenter;
        sheet = presenter.formSheetPresenter();
        sheet->presentForm(&form, {}, u"Billing"_s, true, false);
        QVERIFY(presenter.activeFormOpen());
        QCOMPARE(presenter.activeFormTitle(), u"Billing"_s);
        QCOMPARE(presenter.activeFormData(), &form);
        sheet->setActiveFormSubmissionFlags(true, false);
        QVERIFY(presenter.activeFormIsSubmitting());
        QVERIFY(!presenter.showsCancel());
        sheet->clearActiveForm();
        QVERIFY(!presenter.activeFormOpen());
        // An empty title is no title.
        sheet->presentForm(&form, {}, QString(), false, true);
        QCOMPARE(presenter.activeFormTitle(), QString());
        QVERIFY(presenter.activeFormIsReadOnly());
    }
    // The transformer outlives the presenter: its calls go nowhere.
    sheet->presentForm(&form, {}, u"Late"_s, true, false);
    sheet->setOnCloseActiveForm([] {});
    // Nothing is compared after the block: the test passes when these calls return without
    // touching the destroyed presenter.
    sheet->clearActiveForm();
}

QTEST_GUILESS_MAIN(TestActiveFormPresenter)
#include "tst_activeformpresenter.moc"
