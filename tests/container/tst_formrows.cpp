// Forms in the chat list: the form of an answer is locked once a newer
// message arrives after it, and the row's own form data learns it.

#include "ContainerTestKit.h"

#include "forms/ChatMessageFormData.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"
#include "messages/MessageTransformer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;

class TestFormRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderAnswersFormsBecomeReadOnly();
    void submittedPreChatFormLeavesTheListForTheOptions();
    void transformerPresentsFormsOnTheChatScreen();
    void formInputSurvivesASwitchToAnotherAgentAndBack();
};

namespace {

QObject* formOf(const ConversationUIContainerViewModel& vm, const QString& id) {
    ConversationUIMessageViewModel* row = vm.rowViewModel(id);
    return row ? row->formData() : nullptr;
}

QString lastAnswerId(const ConversationUIContainerViewModel& vm) {
    const auto& rows = vm.displayRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->message && !it->message->isUserMessage && it->isMessage())
            return it->id;
    }
    return {};
}

} // namespace

void TestFormRows::olderAnswersFormsBecomeReadOnly() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"First answer."_s));
    vm->submitUtterance(u"one"_s);
    QTRY_VERIFY(rowTexts(*vm).contains(u"agent:First answer."_s));
    QVERIFY(waitUntilIdle(conversation, h.service()));
    const QString first = lastAnswerId(*vm);
    QVERIFY(!first.isEmpty());
    QTRY_VERIFY(formOf(*vm, first));
    // The latest answer's form stays editable.
    QVERIFY(!formOf(*vm, first)->property("readOnly").toBool());

    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Second answer."_s));
    vm->submitUtterance(u"two"_s);
    QTRY_VERIFY(formOf(*vm, first) && formOf(*vm, first)->property("readOnly").toBool());
    QTRY_VERIFY(rowTexts(*vm).contains(u"agent:Second answer."_s));
    const QString second = lastAnswerId(*vm);
    QVERIFY(second != first);
    QTRY_VERIFY(formOf(*vm, second));
    QVERIFY(!formOf(*vm, second)->property("readOnly").toBool());
}

void TestFormRows::submittedPreChatFormLeavesTheListForTheOptions() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    h.service()->queueAnswer(InProcessOrivexService::textAnswer(u"Please fill in the form."_s));
    vm->submitUtterance(u"hello"_s);
    QTRY_VERIFY(rowTexts(*vm).contains(u"agent:Please fill in the form."_s));
    QVERIFY(waitUntilIdle(conversation, h.service()));
    const QString firstId = vm->uiConvertedMessages().constFirst().id;
    auto* firstRow = qobject_cast<ConversationUIMessageViewModel*>(vm->rowViewModel(firstId));
    QVERIFY(firstRow);
    QTRY_VERIFY(formOf(*vm, firstId));
    auto* form = qobject_cast<ChatMessageFormData*>(formOf(*vm, firstId));
    QVERIFY(form);
    QQmlEngine engine;
    QQmlComponent sheet(&engine);
    sheet.setData("import QtQuick\nItem {}", QUrl());

    // Only a submitted pre-chat form with sheet content counts, and only as
    // the first row.
    struct Step {
        bool preChat;
        bool submitted;
        bool content;
    };
    for (const Step step : {Step{false, true, true}, Step{true, false, true}, Step{true, true, false}}) {
        firstRow->setIsPreChatForm(step.preChat);
        form->setIsPreChatFormSubmitted(step.submitted);
        form->setContentForSheet(step.content ? &sheet : nullptr);
        vm->updateDisplayMessages();
        QVERIFY(!vm->submittedPreChatForm());
    }
    firstRow->setIsPreChatForm(false);
    vm->updateDisplayMessages();
    const qsizetype shownBefore = vm->displayRows().size();
    firstRow->setIsPreChatForm(true);
    form->setIsPreChatFormSubmitted(true);
    form->setContentForSheet(&sheet);
    vm->updateDisplayMessages();
    QCOMPARE(vm->submittedPreChatForm(), form);
    // Still one of the chat's rows (the options reach it there), but out of
    // the list the chat draws.
    QCOMPARE(vm->displayMessages()->rowOf(firstId), 0);
    QCOMPARE(vm->displayList()->rowOf(firstId), -1);
    QCOMPARE(vm->displayList()->count(), vm->displayMessages()->count() - 1);
    QCOMPARE(vm->displayRows().size(), shownBefore - 1);
    for (const ChatRow& row : vm->displayRows())
        QVERIFY(row.id != firstId);
    form->setContentForSheet(nullptr);
}

// The rows' transformer drives the chat screen's form sheet: a form shows
// with its title and flags, the submission flags follow, the sheet's close
// control runs the transformer's closure, and clearing dismisses the form.
void TestFormRows::transformerPresentsFormsOnTheChatScreen() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    MessageListModel* rows = vm->displayMessages();
    QVERIFY(rows);
    QVERIFY(vm->activeForm()->formSheetPresenter());
    const std::shared_ptr<MessageTransformer> transformer = rows->transformer();
    QVERIFY(transformer);

    ChatMessageFormData form;
    const auto presenter = vm->activeForm()->formSheetPresenter();
    presenter->presentForm(&form, {}, u"Card details"_s, true, false);
    QVERIFY(vm->activeForm()->activeFormOpen());
    QCOMPARE(vm->activeForm()->activeFormTitle(), u"Card details"_s);
    QVERIFY(vm->activeForm()->activeFormIsSecure());
    QVERIFY(!vm->activeForm()->activeFormIsReadOnly());
    QCOMPARE(vm->activeForm()->activeFormData(), &form);

    presenter->setActiveFormSubmissionFlags(true, false);
    QVERIFY(vm->activeForm()->activeFormIsSubmitting());
    QVERIFY(!vm->activeForm()->activeFormIsSuccess());
    presenter->setActiveFormSubmissionFlags(false, true);
    QVERIFY(!vm->activeForm()->activeFormIsSubmitting());
    QVERIFY(vm->activeForm()->activeFormIsSuccess());

    // The close closure set after presenting is the one the sheet runs.
    int closes = 0;
    presenter->setOnCloseActiveForm([&closes] { ++closes; });
    QVERIFY(vm->closeActiveForm());
    QCOMPARE(closes, 1);
    presenter->setOnCloseActiveForm({});
    QVERIFY(!vm->closeActiveForm());
    QCOMPARE(closes, 1);

    // The transformer of the chat rows reaches this very screen.
    transformer->clearActiveForm();
    QVERIFY(!vm->activeForm()->activeFormOpen());
    QVERIFY(vm->activeForm()->activeFormTitle().isEmpty());
    QVERIFY(!vm->activeForm()->activeFormData());
    QVERIFY(!vm->activeForm()->activeFormIsSecure());

    // A read-only pre-chat form without a title; its data going away leaves
    // no dangling sheet content.
    {
        ChatMessageFormData preChat;
        presenter->presentForm(&preChat, {}, QString(), false, true);
        QVERIFY(vm->activeForm()->activeFormOpen());
        QVERIFY(!vm->activeForm()->activeFormIsSecure());
        QVERIFY(vm->activeForm()->activeFormIsReadOnly());
        QVERIFY(vm->activeForm()->activeFormTitle().isEmpty());
    }
    QVERIFY(!vm->activeForm()->activeFormData());
    vm->activeForm()->dismissActiveForm();

    // Once the view model is gone the presenter does nothing.
    vm.reset();
    presenter->presentForm(&form, {}, u"Late"_s, true, false);
    presenter->clearActiveForm();
}

// Switching to another agent and back finds the first agent's rows as they
// were: the same row view models, with the input typed into a form.
void TestFormRows::formInputSurvivesASwitchToAnotherAgentAndBack() {
    ClientHarness h(ConfigurationValues{}, providerWith(threeAgents()));
    auto first = startListed(h, u"agent-a"_s);
    QVERIFY(first);
    auto firstService = h.service();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, first));
    QTRY_VERIFY(listening(*vm));
    OrivexService::FormMessage form;
    form.id = u"form-9"_s;
    form.form.type = OrivexService::ZorbFormType::secure;
    firstService->queueAnswer(InProcessOrivexService::messagesAnswer({form}));
    vm->submitUtterance(u"update my details"_s);
    QVERIFY(waitUntilIdle(first, firstService));
    QString formRowId;
    QTRY_VERIFY(!(formRowId = lastAnswerId(*vm)).isEmpty() && formOf(*vm, formRowId));
    auto* row = vm->rowViewModel(formRowId);
    auto* data = qobject_cast<ChatMessageFormData*>(formOf(*vm, formRowId));
    QVERIFY(row && data);
    data->setValue(u"Email"_s, u"ada@example.com"_s);

    vm->sessionBinding()->switchAgentTo(u"agent-b"_s);
    QTRY_VERIFY(vm->currentSession() != first);
    QVERIFY(waitForState(vm->currentSession(), OrivexConversationState::Active));
    vm->sessionBinding()->switchAgentTo(u"agent-a"_s);
    QCOMPARE(vm->currentSession(), first);
    QTRY_COMPARE(vm->rowViewModel(formRowId), row);
    QCOMPARE(formOf(*vm, formRowId), data);
    QCOMPARE(data->value(u"Email"_s).toString(), u"ada@example.com"_s);
}

QTEST_MAIN(TestFormRows)

#include "tst_formrows.moc"
