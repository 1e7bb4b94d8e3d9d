// The card's row model: the text a row shows is the answer's own text, else
// the text values of its components.

#include "container/ChatRowListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Turns each data row into a message with components, gives it to the model as its single row and
// reads the row back through the model's roles. A data row holds the message text, the component
// values and the expected result; the test stores each value as the property "value" of its own
// component.
class TestChatRowListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownText_data();
    void shownText();
};

void TestChatRowListModel::shownText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own text wins") << u"Hello"_s << QVariantList{u"ignored"_s} << u"Hello"_s;
    QTest::newRow("component texts") << QString() << QVariantList{u"One"_s, u"Two"_s} << u"One\n\nTwo"_s;
    // The empty string and the number 42 add neither text nor a separator, so the result is Three
    // with no blank line before it.
    QTest::newRow("empty and non-text values skipped")
        << QString() << QVariantList{QString(), 42, u"Three"_s} << u"Three"_s;
    QTest::newRow("nothing") << QString() << QVariantList{} << QString();
}

void TestChatRowListModel::shownText() {
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    OrivexMessage message;
    message.responseId = u"r1"_s;
    message.message = text;
    for (const QVariant& value : values) {
        OrivexComponent component;
        component.properties.insert(u"value"_s, value);
        message.components.append(component);
    }
    ChatRow row;
    row.id = u"r1"_s;
    row.message = message;
    ChatRowListModel model;
    // Attached before setRow() so that it also watches the row arrive; in QtTest mode a broken
    // model rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRow(row);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex index = model.index(0, 0);
    // QTEST compares with the column "shown" of the current data row, which is why that column is
    // not fetched above.
    QTEST(model.data(index, ChatRowListModel::ShownTextRole).toString(), "shown");
    QCOMPARE(model.roleNames().value(ChatRowListModel::ShownTextRole), QByteArray("shownText"));
    // The row's own text stays the message text alone.
    QCOMPARE(model.data(index, ChatRowListModel::TextRole).toString(), text);
}

QTEST_GUILESS_MAIN(TestChatRowListModel)
#include "tst_chatrowlistmodel.moc"
