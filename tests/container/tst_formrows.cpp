// Forms in the chat list: the form of an answer is locked once a newer
// message arrives after it, and the row's own form data learns it.

#include "ContainerTestKit.h"

#include "forms/ChatMessageFormData.h"
#include "messages/ConversationUIMessageViewModel.h"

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
};

namespace {

QObject* formOf(const ConversationUIContainerViewModel& vm, const QString& id) {
    QObject* row = vm.rowViewModel(id);
    return row ? row->property("formData").value<QObject*>() : nullptr;
}

QString lastAnswerId(const ConversationUIContainerViewModel& vm) {
    const auto& rows = vm.displayMessages()->rows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->message && !it->message->isUserMessage && it->kind == OrivexContainer::RowKind::Message)
            return it->id;
    }
    return {};
}

} // namespace

void TestFormRows::olderAnswersFormsBecomeReadOnly() {
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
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
    ClientHarness h;
    auto conversation = h.start();
    QVERIFY(waitForState(conversation, OrivexConversationState::active));
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    QTRY_VERIFY(vm->subscriptionCount() > 0);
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
    const qsizetype shownBefore = vm->displayMessages()->rows().size();
    firstRow->setIsPreChatForm(true);
    form->setIsPreChatFormSubmitted(true);
    form->setContentForSheet(&sheet);
    vm->updateDisplayMessages();
    QCOMPARE(vm->submittedPreChatForm(), form);
    QCOMPARE(vm->displayMessages()->rows().size(), shownBefore - 1);
    for (const ChatRow& row : vm->displayMessages()->rows())
        QVERIFY(row.id != firstId);
    form->setContentForSheet(nullptr);
}

QTEST_MAIN(TestFormRows)
#include "tst_formrows.moc"
