#include "components/OrivexEmailViewModel.h"
#include "core/OriVexLocalization.h"
#include "data/MockDataProvider.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
QString address() {
    return OriVexLocalization::localized(s("QX_EMAIL_ADDRESS"));
}
QString subjectLabel() {
    return OriVexLocalization::localized(s("QX_EMAIL_SUBJECT"));
}
} // namespace

class EmailDraftTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputs_data();
    void inputs();
    void texts();
    void loadingStates_data();
    void loadingStates();
    void recipientLookup();
};

void EmailDraftTest::inputs_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("expected"); // "-" when no view is built; else body|subject|recipientId|partial
    QTest::newRow("top level") << QVariantMap{{s("body"), s("B")}, {s("subject"), s("S")}} << s("B|S|-|0");
    QTest::newRow("from value map") << QVariantMap{{s("subject"), s("S")},
                                                   {s("value"), QVariantMap{{s("body"), s("VB")},
                                                                            {s("subject"), s("VS")},
                                                                            {s("recipientId"), s("003")}}}}
                                    << s("VB|S|003|0");
    QTest::newRow("finished without subject") << QVariantMap{{s("body"), s("B")}} << s("-");
    QTest::newRow("partial without subject")
        << QVariantMap{{s("body"), s("B")}, {s("isPartialResult"), true}} << s("B|-|-|1");
    QTest::newRow("subject not text") << QVariantMap{{s("body"), s("B")}, {s("subject"), 3}} << s("-");
}

void EmailDraftTest::inputs() {
    QFETCH(QVariantMap, properties);
    QFETCH(QString, expected);
    const auto inputs = OrivexEmailViewModel::inputsFromProperties(properties);
    if (expected == s("-")) {
        QVERIFY(!inputs);
        return;
    }
    QVERIFY(inputs);
    QCOMPARE(QStringList({inputs->body.value_or(s("-")), inputs->subject.value_or(s("-")),
                          inputs->recipientId.value_or(s("-")), QString::number(inputs->isPartial)})
                 .join(QLatin1Char('|')),
             expected);
}

void EmailDraftTest::texts() {
    OrivexEmailViewModel::Inputs inputs;
    inputs.body = s("<p>Hello &amp; welcome</p>");
    inputs.subject = s("Hi");
    inputs.toField = s("ToAddress: jane@a.test");
    OrivexEmailViewModel model(inputs, nullptr, nullptr);
    QCOMPARE(model.formattedRecipientText(), address() + s(" jane@a.test"));
    QCOMPARE(model.formattedSubjectText(), subjectLabel() + s(" Hi"));
    QCOMPARE(model.copyText(), model.formattedRecipientText() + s("\n") + model.formattedSubjectText() +
                                   s("\n<p>Hello &amp; welcome</p>"));
    // Read-back: the body as plain text through the kit's parser.
    QVERIFY(model.readbackText().endsWith(s("Hello & welcome")));
    QVERIFY(!model.readbackText().contains(s("<p>")));
    // No recipient: subject and body only.
    OrivexEmailViewModel::Inputs bare;
    bare.body = s("B");
    bare.subject = s("S");
    OrivexEmailViewModel plain(bare, nullptr, nullptr);
    QCOMPARE(plain.copyText(), subjectLabel() + s(" S\nB"));
}

void EmailDraftTest::loadingStates_data() {
    QTest::addColumn<QString>("recipientId");
    QTest::addColumn<bool>("provider");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("state");
    QTest::newRow("no provider") << s("003xx") << false << false << int(OrivexLoadingState::Complete);
    QTest::newRow("no recipient") << QString() << true << false << int(OrivexLoadingState::Complete);
    QTest::newRow("unsupported prefix") << s("001xx") << true << false << int(OrivexLoadingState::Error);
    QTest::newRow("partial starts complete")
        << QString() << false << true << int(OrivexLoadingState::Complete);
}

void EmailDraftTest::loadingStates() {
    QFETCH(QString, recipientId);
    QFETCH(bool, provider);
    QFETCH(bool, partial);
    QFETCH(int, state);
    OrivexEmailViewModel::Inputs inputs;
    inputs.body = s("B");
    inputs.subject = s("S");
    inputs.isPartial = partial;
    if (!recipientId.isEmpty())
        inputs.recipientId = recipientId;
    OrivexEmailViewModel model(inputs, provider ? std::make_shared<MockDataProvider>() : nullptr, nullptr);
    QCOMPARE(int(model.loadingState()), state);
}

void EmailDraftTest::recipientLookup() {
    OrivexEmailViewModel::Inputs inputs;
    inputs.body = s("B");
    inputs.subject = s("S");
    inputs.recipientId = s("003xx000004TmiQAAS");
    OrivexEmailViewModel model(inputs, std::make_shared<MockDataProvider>(), nullptr);
    QTRY_COMPARE(model.loadingState(), OrivexLoadingState::Complete);
    QCOMPARE(model.recipientName(), std::optional<QString>(s("Jane Doe")));
    QCOMPARE(model.formattedRecipientText(), address() + s(" Jane Doe (jane.doe@acme.example)"));
}

QTEST_GUILESS_MAIN(EmailDraftTest)
#include "tst_emaildraft.moc"
