/*
 * Table-driven checks of the value helpers. FlarionTypeIdentifier turns a field name and a value
 * into a type id, FlarionComponentMapper turns a type id and a message type into a component
 * definition with its properties, and TypedValues::describe and richTextPlainText flatten values
 * and markup to text. A slot ending in _data fills rows, and Qt Test then calls the slot of the
 * same name once per row. Mappers and identifiers are built inside the test that uses them, so no
 * row relies on an earlier one. The expected texts are exact identifiers, so renaming a type id or
 * a definition means changing the rows too.
 */
#include "typemapping/FlarionComponentMapper.h"
#include "typemapping/FlarionTypeIdentifier.h"
#include "typemapping/RichTextPlainText.h"
#include "typemapping/TypedValues.h"

#include <QtTest>
#include <limits>

using namespace Orivex;

namespace {
// Entries go in one by one with insert, so a key given twice keeps its last value. Calls can be
// nested to build maps inside maps, as the record rows below do.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(key, value);
    return result;
}
// The text is decoded as UTF-8, so an escape such as \U0001F600 becomes a proper surrogate pair. A
// lone surrogate cannot be made this way, which is why the rows that need one build it from a
// QChar.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// Qt Test finds the slots through the meta-object and pairs a table with its test by name, as
// identifyType_data with identifyType. Renaming one of a pair alone leaves a test that fetches
// columns nobody filled.
class TypedValueIdentificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identifyType_data();
    void identifyType();
    void componentDefinition_data();
    void componentDefinition();
    void selectionDefinition();
    void hasContent_data();
    void hasContent();
    void applyProperties_data();
    void applyProperties();
    void listComponent();
    void emptyListComponent();
    void inquireListItemWithoutContentIsEditText();
    void describeIsBoundedAndReadable();
    void plainText_data();
    void plainText();
};

// The field name matters in the rows whose value is a null; where a value is present, its own type
// and text decide. Most rows therefore leave the name empty.
void TypedValueIdentificationTest::identifyType_data() {
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // An invalid QVariant stands for a value that is absent. The rows further down that use
    // QVariant::fromValue(nullptr) stand for a null that is present, which is how Qt converts a
    // JSON null.
    QTest::newRow("absent") << s("Amount") << QVariant() << s("flarion__textType");
    QTest::newRow("empty map") << QString() << QVariant(QVariantMap{}) << s("flarion__objectType");
    QTest::newRow("empty list") << QString() << QVariant(QVariantList{}) << s("flarion__listType");
    QTest::newRow("empty text") << QString() << QVariant(QString()) << s("flarion__textType");
    QTest::newRow("15 alnum is a record id")
        << QString() << QVariant(s("abcdefghijklmno")) << s("flarion__recordIdType");
    QTest::newRow("18 alnum is a record id")
        << QString() << QVariant(s("001xx000003DGb2AAG")) << s("flarion__recordIdType");
    // The accepted lengths are exactly 15 and 18, not the range between them: 16 and 17 letters or
    // digits are ordinary text. The hyphen row has the right length of 15 and fails on its
    // character alone.
    QTest::newRow("16 alnum is text")
        << QString() << QVariant(s("abcdefghijklmnop")) << s("flarion__textType");
    QTest::newRow("17 alnum is text")
        << QString() << QVariant(s("abcdefghijklmnopq")) << s("flarion__textType");
    QTest::newRow("15 with hyphen is text")
        << QString() << QVariant(s("abcdefg-ijklmno")) << s("flarion__textType");
    // The ending picks between two date-time types: a numeric offset such as +0200 gives the
    // string type, a Z gives the plain one. The offset form is the stricter of the two, as a colon
    // in the offset or a fourth fraction digit turns the value into text, while the Z form takes
    // six fraction digits.
    QTest::newRow("offset date-time")
        << QString() << QVariant(s("2024-05-01T09:30:00.123+0200")) << s("flarion__dateTimeStringType");
    QTest::newRow("offset with colon is text")
        << QString() << QVariant(s("2024-05-01T09:30:00+02:00")) << s("flarion__textType");
    QTest::newRow("utc date-time long fraction")
        << QString() << QVariant(s("2024-05-01T09:30:00.123456Z")) << s("flarion__dateTimeType");
    QTest::newRow("offset four-digit fraction is text")
        << QString() << QVariant(s("2024-05-01T09:30:00.1234+0200")) << s("flarion__textType");
    // The shape of the text decides, not the calendar: 2024-02-31 does not exist and still counts
    // as a date.
    QTest::newRow("31 February is a date")
        << QString() << QVariant(s("2024-02-31")) << s("flarion__dateType");
    QTest::newRow("time without Z is text") << QString() << QVariant(s("09:30:00")) << s("flarion__textType");
    // This type id has one underscore after flarion where the others have two. The spelling has to
    // match exactly, because the component mapper finds no time picker for the two-underscore
    // form.
    QTest::newRow("time with Z") << QString() << QVariant(s("09:30:00.250Z")) << s("flarion_timeType");
    // A < with a > later in the text is enough to count as markup, even though no element is
    // there.
    QTest::newRow("comparison is rich text")
        << QString() << QVariant(s("a < b > c")) << s("flarion__richTextType");
    // The text satisfies both the markup and the Markdown test, so this row fixes their order:
    // markup is decided first.
    QTest::newRow("html wins over markdown")
        << QString() << QVariant(s("**bold** <b>x</b>")) << s("flarion__richTextType");
    QTest::newRow("heading") << QString() << QVariant(s("## Title\nbody")) << s("flarion__markdownTextType");
    // A heading counts at the start of the text. After a first line of prose the same ## does not
    // make the text Markdown.
    QTest::newRow("heading on later line")
        << QString() << QVariant(s("intro\n## Title")) << s("flarion__textType");
    QTest::newRow("bold") << QString() << QVariant(s("very **bold** move")) << s("flarion__markdownTextType");
    QTest::newRow("italic") << QString() << QVariant(s("an *aside* here")) << s("flarion__markdownTextType");
    QTest::newRow("link") << QString() << QVariant(s("see [docs](https://x.test)"))
                          << s("flarion__markdownTextType");
    QTest::newRow("true") << QString() << QVariant(true) << s("flarion__booleanType");
    // Integers 0 and 1 must stay integers. An identifier that asked whether the value converts to
    // a boolean, instead of looking at its stored type, would fail this row and the next.
    QTest::newRow("integer 0") << QString() << QVariant(qint64(0)) << s("flarion__integerType");
    QTest::newRow("integer 1") << QString() << QVariant(qint64(1)) << s("flarion__integerType");
    // A double counts as an integer when it has no fraction and fits into 64 signed bits. So 2.0
    // passes, 2.5 fails on its fraction, and 1e300 is whole but far too large.
    QTest::newRow("2.0 is integer") << QString() << QVariant(2.0) << s("flarion__integerType");
    QTest::newRow("2.5 is number") << QString() << QVariant(2.5) << s("flarion__numberType");
    QTest::newRow("infinity is number")
        << QString() << QVariant(std::numeric_limits<double>::infinity()) << s("flarion__numberType");
    QTest::newRow("nan is number") << QString() << QVariant(std::numeric_limits<double>::quiet_NaN())
                                   << s("flarion__numberType");
    QTest::newRow("1e300 is number") << QString() << QVariant(1e300) << s("flarion__numberType");
    // The two ends of the 64-bit range are not alike: -2^63 is the smallest qint64 and fits, while
    // 2^63 is one more than the largest. The largest qint64 rounds up to 2^63 as a double, so a
    // check written as "not greater than the maximum" would let the second value through.
    QTest::newRow("-2^63 is integer")
        << QString() << QVariant(-9223372036854775808.0) << s("flarion__integerType");
    QTest::newRow("2^63 is number") << QString() << QVariant(9223372036854775808.0)
                                    << s("flarion__numberType");
    // The map has an apiName of its own and another inside kObjectInfo. The nested object info
    // wins and makes it a record; the next row shows that an apiName alone gives the object info
    // type.
    QTest::newRow("record info") << QString()
                                 << QVariant(map({{s("kObjectInfo"), map({{s("apiName"), s("Account")}})},
                                                  {s("apiName"), s("Other")}}))
                                 << s("flarion__recordInfoType");
    QTest::newRow("kObject info") << QString() << QVariant(map({{s("apiName"), s("Account")}}))
                                  << s("flarion__kObjectInfoType");
    QTest::newRow("email") << QString()
                           << QVariant(map({{s("recipientId"), s("003xx000004TmiQAAS")},
                                            {s("subject"), s("Hi")},
                                            {s("body"), s("Body")}}))
                           << s("flarion__emailType");
    // An e-mail needs a recipientId that is itself a record id. With 16 characters instead of 18
    // the same three keys make a plain object.
    QTest::newRow("email with 16-char recipient is object")
        << QString()
        << QVariant(
               map({{s("recipientId"), s("003xx000004TmiQA")}, {s("subject"), s("Hi")}, {s("body"), s("B")}}))
        << s("flarion__objectType");
    QTest::newRow("date-time map") << QString() << QVariant(map({{s("dateTime"), s("2024-05-01T09:30:00Z")}}))
                                   << s("flarion__dateTimeType");
    QTest::newRow("null LastActivityDate")
        << s("LastActivityDate") << QVariant::fromValue(nullptr) << s("flarion__dateType");
    // The name contains Date as well as Time, so the date-time test has to win over both single
    // ones; otherwise this field would come out as a date or a time.
    QTest::newRow("null CreatedDateTime")
        << s("CreatedDateTime") << QVariant::fromValue(nullptr) << s("flarion__dateTimeStringType");
    QTest::newRow("null StartTime") << s("StartTime") << QVariant::fromValue(nullptr)
                                    << s("flarion_timeType");
    QTest::newRow("null Notes") << s("Notes") << QVariant::fromValue(nullptr) << s("flarion__richTextType");
    QTest::newRow("null ReadMe") << s("ReadMe") << QVariant::fromValue(nullptr)
                                 << s("flarion__markdownTextType");
    QTest::newRow("null Status") << s("Status") << QVariant::fromValue(nullptr) << s("flarion__textType");
    // The name CloseDate would suggest a date, but the value is there and is plain text, so the
    // name is not used.
    QTest::newRow("text ignores field name")
        << s("CloseDate") << QVariant(s("soon")) << s("flarion__textType");
    // A text that is not well-formed UTF-16 (a lone surrogate, as a JSON
    // escape can give) is refused by every search, so it is plain text
    // whatever it holds; only a well-formed one is searched unchecked.
    const QString lone(QChar(0xd800));
    QTest::newRow("Markdown after a lone surrogate")
        << QString() << QVariant(lone + s(" then **bold**")) << s("flarion__textType");
    QTest::newRow("tag after a lone surrogate")
        << QString() << QVariant(s("x") + lone + s("<b>y</b>")) << s("flarion__textType");
    QTest::newRow("Markdown with a surrogate pair")
        << QString() << QVariant(s("\U0001F600 then **bold**")) << s("flarion__markdownTextType");
    // The repeated phrase has 15 characters, so 4000 copies put the link about 60,000 characters
    // into the text. A search that gives up after a fixed distance would call this plain text.
    QTest::newRow("long Markdown text")
        << QString() << QVariant(s("steady numbers ").repeated(4000) + s("[report](https://example.com/r)"))
        << s("flarion__markdownTextType");
    // What decides lies far past the start of a long text.
    const QString plain = s("steady numbers ").repeated(4000);
    QTest::newRow("tag far into a long text")
        << QString() << QVariant(plain + s("<b>x</b>")) << s("flarion__richTextType");
    QTest::newRow("bold far into a long text")
        << QString() << QVariant(plain + s("**up**")) << s("flarion__markdownTextType");
    // A star and an opening bracket are how emphasis and links begin, yet neither is completed
    // here. Finding the opening character must not be taken for finding the construct.
    QTest::newRow("lone star and bracket far into a long text")
        << QString() << QVariant(plain + s("* [")) << s("flarion__textType");
    // The Markdown stands at the very start and the lone surrogate about 60,000 characters later.
    // An early match therefore cannot settle the type; the whole text has to be known as
    // well-formed first.
    QTest::newRow("lone surrogate far into a long Markdown text")
        << QString() << QVariant(s("**bold** ") + plain + lone) << s("flarion__textType");
    QTest::newRow("surrogate pair far into a long Markdown text")
        << QString() << QVariant(s("**bold** ") + plain + s("\U0001F600")) << s("flarion__markdownTextType");
}

// The column names and types fetched here must equal those added in the data slot, since a
// mismatch ends the test at run time and not at compile time.
void TypedValueIdentificationTest::identifyType() {
    QFETCH(QString, fieldName);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(FlarionTypeIdentifier().identifyType(fieldName, value), expected);
}

void TypedValueIdentificationTest::componentDefinition_data() {
    QTest::addColumn<QString>("typeId");
    QTest::addColumn<QString>("messageType");
    QTest::addColumn<QString>("expected"); // empty = absent

    QTest::newRow("boolean inquire") << s("flarion__booleanType") << s("Inquire") << s("marvane/checkBox");
    // The message type is compared with its case: "inquire" is not "Inquire", so the boolean gets
    // the read-only rich text instead of a check box.
    QTest::newRow("boolean lower-case inquire")
        << s("flarion__booleanType") << s("inquire") << s("marvane/richText");
    QTest::newRow("boolean inform") << s("flarion__booleanType") << s("Inform") << s("marvane/richText");
    QTest::newRow("date inquire") << s("flarion__dateType") << s("Inquire") << s("marvane/datePicker");
    QTest::newRow("email inform") << s("flarion__emailType") << s("Inform") << s("marvane/email");
    QTest::newRow("text inquire") << s("flarion__textType") << s("Inquire") << s("marvane/editText");
    QTest::newRow("time inquire") << s("flarion_timeType") << s("Inquire") << s("marvane/timePicker");
    QTest::newRow("two-underscore time") << s("flarion__timeType") << s("Inquire") << s("marvane/richText");
    QTest::newRow("record id confirm")
        << s("flarion__recordIdType") << s("Confirm") << s("marvane/recordLink");
    QTest::newRow("list") << s("flarion__listType") << s("Inform") << s("marvane/list");
    // An unknown type id falls back to rich text, while the plain object and the object info below
    // have no definition at all. Callers have to handle that empty result; listComponent does it
    // by describing the value as text.
    QTest::newRow("unknown inquire") << s("flarion__somethingType") << s("Inquire") << s("marvane/richText");
    QTest::newRow("object inquire") << s("flarion__objectType") << s("Inquire") << QString();
    QTest::newRow("kObject inform") << s("flarion__kObjectInfoType") << s("Inform") << QString();
}

// The empty text in a row means "no definition" and is checked with has_value. In the other rows
// value_or turns a missing definition into an empty text, so the comparison fails with a readable
// message.
void TypedValueIdentificationTest::componentDefinition() {
    QFETCH(QString, typeId);
    QFETCH(QString, messageType);
    QFETCH(QString, expected);
    const auto definition = FlarionComponentMapper().componentDefinition(typeId, messageType);
    if (expected.isEmpty())
        QVERIFY(!definition.has_value());
    else
        QCOMPARE(definition.value_or(QString()), expected);
}

// A list of choices uses another table than a single value. Text and time share the single-text
// selector and records get their own, while a boolean has a check box as a single value but no
// selector.
void TypedValueIdentificationTest::selectionDefinition() {
    FlarionComponentMapper mapper;
    QCOMPARE(mapper.selectionDefinition(s("flarion__textType")).value_or(QString()),
             s("marvane/selectSingleText"));
    QCOMPARE(mapper.selectionDefinition(s("flarion_timeType")).value_or(QString()),
             s("marvane/selectSingleText"));
    QCOMPARE(mapper.selectionDefinition(s("flarion__recordInfoType")).value_or(QString()),
             s("marvane/recordSelector"));
    QVERIFY(!mapper.selectionDefinition(s("flarion__objectType")).has_value());
    QVERIFY(!mapper.selectionDefinition(s("flarion__booleanType")).has_value());
}

// Content means something to show, not a truthy value: 0 and false count, while text of nothing
// but whitespace and empty containers do not.
void TypedValueIdentificationTest::hasContent_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("whitespace") << QVariant(s(" \n\t ")) << false;
    QTest::newRow("text") << QVariant(s(" x ")) << true;
    QTest::newRow("empty list") << QVariant(QVariantList{}) << false;
    QTest::newRow("list") << QVariant(QVariantList{1}) << true;
    QTest::newRow("empty map") << QVariant(QVariantMap{}) << false;
    QTest::newRow("zero") << QVariant(qint64(0)) << true;
    QTest::newRow("false") << QVariant(false) << true;
}

void TypedValueIdentificationTest::hasContent() {
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(FlarionComponentMapper().hasContent(value), expected);
}

// Each row gives the properties before and after the call. The label in the base map belongs to no
// definition under test and must come through untouched in every row.
void TypedValueIdentificationTest::applyProperties_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap base = map({{s("label"), s("L")}});
    // Works on a copy of the base map, so rows cannot affect each other, and an extra entry with
    // an existing key would replace it.
    auto with = [&base](std::initializer_list<std::pair<QString, QVariant>> extra) {
        QVariantMap result = base;
        for (const auto& [key, value] : extra)
            result.insert(key, value);
        return result;
    };

    // Rich text writes a text even for an absent value, namely an empty one. An edit field is
    // different: given a number it writes neither text nor placeholder.
    QTest::newRow("richText absent") << s("marvane/richText") << QVariant() << base
                                     << with({{s("text"), QString()}});
    QTest::newRow("richText number") << s("marvane/richText") << QVariant(qint64(42)) << base
                                     << with({{s("text"), s("42")}});
    QTest::newRow("editText number sets nothing")
        << s("marvane/editText") << QVariant(qint64(3)) << base << base;
    QTest::newRow("editText text") << s("marvane/editText") << QVariant(s("hi")) << base
                                   << with({{s("text"), s("hi")}, {s("placeholder"), s("Enter text...")}});
    QTest::newRow("checkBox") << s("marvane/checkBox") << QVariant(true) << base
                              << with({{s("isChecked"), true}});
    QTest::newRow("checkBox text") << s("marvane/checkBox") << QVariant(s("true")) << base << base;
    // The time zone left from an earlier value must go when the new value has none, or the picker
    // would show the new time in the old zone.
    QTest::newRow("dateTimePicker without zone")
        << s("marvane/dateTimePicker") << QVariant(map({{s("dateTime"), s("2024-01-01T00:00:00Z")}}))
        << with({{s("timeZone"), s("stale")}}) << with({{s("dateTime"), s("2024-01-01T00:00:00Z")}});
    QTest::newRow("email only subject") << s("marvane/email") << QVariant(map({{s("subject"), s("S")}}))
                                        << base << with({{s("subject"), s("S")}});
    // The whole map goes under recordInfo and the title is copied beside it. A numeric id yields
    // no recordId property, unlike the text id in listComponent below.
    QTest::newRow("recordInfo numeric id")
        << s("marvane/recordInfo") << QVariant(map({{s("id"), qint64(5)}, {s("title"), s("T")}})) << base
        << with({{s("recordInfo"), map({{s("id"), qint64(5)}, {s("title"), s("T")}})}, {s("title"), s("T")}});
    QTest::newRow("selectSingleText")
        << s("marvane/selectSingleText") << QVariant(QVariantList{s("a"), qint64(2)}) << base
        << with({{s("options"), QStringList{s("a"), s("2")}}});
    // The element type chooses the key: texts go under recordIds as a string list, maps go under
    // records unchanged.
    QTest::newRow("recordSelector ids")
        << s("marvane/recordSelector") << QVariant(QVariantList{s("a"), s("b")}) << base
        << with({{s("recordIds"), QStringList{s("a"), s("b")}}});
    QTest::newRow("recordSelector maps")
        << s("marvane/recordSelector") << QVariant(QVariantList{map({{s("id"), s("x")}})}) << base
        << with({{s("records"), QVariantList{map({{s("id"), s("x")}})}}});
    QTest::newRow("markdown") << s("marvane/markdown") << QVariant(s("**b**")) << base
                              << with({{s("markdownText"), s("**b**")}});
    QTest::newRow("list count") << s("marvane/list") << QVariant(QVariantList{1, 2}) << base
                                << with({{s("itemCount"), qint64(2)}});
    QTest::newRow("other keeps raw") << s("marvane/custom") << QVariant(s("x")) << base
                                     << with({{s("rawValue"), s("x")}});
    // An absent value has to clear what an earlier call stored. Starting from rawValue 1, the
    // result is the bare base map.
    QTest::newRow("other absent removes raw")
        << s("marvane/custom") << QVariant() << with({{s("rawValue"), 1}}) << base;
}

// The call edits the map it is given, so the test works on a copy. Comparing whole maps also
// catches keys that should not have been written.
void TypedValueIdentificationTest::applyProperties() {
    QFETCH(QString, definition);
    QFETCH(QVariant, value);
    QFETCH(QVariantMap, before);
    QFETCH(QVariantMap, expected);
    QVariantMap properties = before;
    FlarionComponentMapper().applyProperties(definition, value, properties);
    QCOMPARE(properties, expected);
}

// One list with three kinds of item: a text, a map without a type of its own and a record. They
// take three different paths to a component and still get labels by position, item0 to item2.
void TypedValueIdentificationTest::listComponent() {
    const QVariantList items{
        s("plain"),
        map({{s("Name"), s("Acme")}}),
        map({{s("kObjectInfo"), map({{s("apiName"), s("Account")}})}, {s("id"), s("001xx000003DGb2")}}),
    };
    const OrivexComponent list = FlarionComponentMapper().listComponent(
        s("Accounts"), items, s("Inform"), true, map({{s("esType"), s("propertyType/x")}}));
    QCOMPARE(list.definition, s("marvane/list"));
    QCOMPARE(list.properties.value(s("esType")).toString(), s("propertyType/x"));
    QCOMPARE(list.properties.value(s("label")).toString(), s("Accounts"));
    QCOMPARE(list.properties.value(s("flarionType")).toString(), s("flarion__listType"));
    QCOMPARE(list.properties.value(s("itemCount")).toLongLong(), 3);
    QCOMPARE(list.properties.value(s("isPartialResult")).toBool(), true);
    QCOMPARE(list.subComponents.size(), 3);

    QCOMPARE(list.subComponents[0].definition, s("marvane/richText"));
    QCOMPARE(list.subComponents[0].properties.value(s("label")).toString(), s("item0"));
    QCOMPARE(list.subComponents[0].properties.value(s("text")).toString(), s("plain"));
    // The extra properties passed in belong to the list itself and must not spread to its items.
    QVERIFY(!list.subComponents[0].properties.contains(s("esType")));

    // A plain map has no definition: it falls back to rich text of its description.
    const OrivexComponent& plainMap = list.subComponents[1];
    QCOMPARE(plainMap.definition, s("marvane/richText"));
    QCOMPARE(plainMap.properties.value(s("label")).toString(), s("item1"));
    QCOMPARE(plainMap.properties.value(s("flarionType")).toString(), s("flarion__textType"));
    QVERIFY(plainMap.properties.value(s("text")).toString().contains(s("Acme")));
    // For the described map, value holds the same text as text does, not the original map.
    QCOMPARE(plainMap.properties.value(s("value")), plainMap.properties.value(s("text")));

    QCOMPARE(list.subComponents[2].definition, s("marvane/recordInfo"));
    QCOMPARE(list.subComponents[2].properties.value(s("recordId")).toString(), s("001xx000003DGb2"));
    QVERIFY(list.subComponents[0].id != list.subComponents[1].id);
}

void TypedValueIdentificationTest::emptyListComponent() {
    const OrivexComponent list =
        FlarionComponentMapper().listComponent(s("items"), {}, s("Inform"), false, {});
    QCOMPARE(list.definition, s("marvane/list"));
    QCOMPARE(list.properties.value(s("itemCount")).toLongLong(), 0);
    QVERIFY(list.subComponents.isEmpty());
}

// The item is three spaces, which hasContent calls empty. In a question it still becomes an edit
// field and keeps its spaces untrimmed; in an informing answer the same item is rich text.
void TypedValueIdentificationTest::inquireListItemWithoutContentIsEditText() {
    FlarionComponentMapper mapper;
    const OrivexComponent inquire = mapper.listComponent(s("items"), {s("   ")}, s("Inquire"), false, {});
    QCOMPARE(inquire.subComponents[0].definition, s("marvane/editText"));
    QCOMPARE(inquire.subComponents[0].properties.value(s("text")).toString(), s("   "));
    QCOMPARE(inquire.subComponents[0].properties.value(s("placeholder")).toString(), s("Enter text..."));
    const OrivexComponent inform = mapper.listComponent(s("items"), {s("   ")}, s("Inform"), false, {});
    QCOMPARE(inform.subComponents[0].definition, s("marvane/richText"));
}

// A text on its own is returned as it is, but inside a list it is quoted so that "1" and 1 can be
// told apart. Whole doubles lose their fraction, so 2.0 reads as 2.
void TypedValueIdentificationTest::describeIsBoundedAndReadable() {
    QCOMPARE(TypedValues::describe(QVariant(s("as is"))), s("as is"));
    QCOMPARE(TypedValues::describe(QVariant(QVariantList{s("a"), qint64(1), true, 2.5})),
             s("[\"a\", 1, true, 2.5]"));
    QCOMPARE(TypedValues::describe(QVariant(2.0)), s("2"));
    QVariant deep = s("leaf");
    // Ten thousand nested lists would need at least 20,000 brackets if written out in full. The
    // ellipsis shows that the text was cut, and the size check keeps it under 1000 characters.
    for (int i = 0; i < 10000; ++i)
        deep = QVariant(QVariantList{deep});
    const QString text = TypedValues::describe(deep);
    QVERIFY(text.contains(QChar(0x2026)));
    QVERIFY(text.size() < 1000);
}

// Tags go and their text stays, with the exceptions below: a line break becomes a newline, an
// image its source, and a table a short note.
void TypedValueIdentificationTest::plainText_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain lines") << s("Hello\nWorld") << s("Hello\nWorld");
    QTest::newRow("tags and entities")
        << s("<p>Fish &amp; <b>chips</b> &lt;3 &#233;&#x41;</p>") << s("Fish & chips <3 \u00e9A");
    QTest::newRow("br") << s("a<br/>b") << s("a\nb");
    QTest::newRow("image source") << s("see <img src=\"https://x.test/a.png\" alt=\"a\"> here")
                                  << s("seehttps://x.test/a.png here");
    // A table is replaced by its row count and the cell texts are dropped. The unclosed table in
    // the last row counts the one row that was opened and swallows the rest of the text.
    QTest::newRow("table rows") << s("<table><tr><td>1</td></tr><tr><td>2</td></tr></table>after")
                                << s("<table: 2 rows>after");
    QTest::newRow("list items lose numbers") << s("<ol><li>one</li><li>two</li></ol>") << s("onetwo");
    QTest::newRow("lone angle kept") << s("a < b") << s("a < b");
    // References that name no character stay as written: an unknown name, a number beyond the
    // Unicode range, and zero.
    QTest::newRow("unknown entity kept") << s("&bogus; &#xFFFFFFFF; &#0;") << s("&bogus; &#xFFFFFFFF; &#0;");
    QTest::newRow("unclosed table") << s("<table><tr>x") << s("<table: 1 rows>");
}

void TypedValueIdentificationTest::plainText() {
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    QCOMPARE(richTextPlainText(markup), expected);
}

// The guiless main starts a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TypedValueIdentificationTest)
#include "tst_typemapper_identification.moc"
