/*
 * Checks the values that make up an action button configuration and how a message's properties
 * select them. The fixed presets are compared field by field, then the constructor is fed mixed
 * values, and last a configuration is derived from a message component. Equality between
 * configurations carries much of the proof, both for the default value and for telling a derived
 * result from the presets.
 */
#include "messages/ConversationMessage.h"

#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Lets QTest store the type in a data column and QFETCH read it back. It has to stand at global
// scope, before the first use as a column type.
Q_DECLARE_METATYPE(Orivex::ActionButtonConfiguration)

class TestActionButtonConfiguration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presetsDifferOnlyInAlignment_data();
    void presetsDifferOnlyInAlignment();
    void initialiserKeepsEveryValue_data();
    void initialiserKeepsEveryValue();
    void centredRequestIsNoPreset();
};

void TestActionButtonConfiguration::presetsDifferOnlyInAlignment_data() {
    QTest::addColumn<ActionButtonConfiguration>("preset");
    QTest::addColumn<MessageRow::ButtonAlignment>("alignment");
    QTest::newRow("leading") << ActionButtonConfiguration::leading() << MessageRow::ButtonAlignment::Leading;
    QTest::newRow("center") << ActionButtonConfiguration::center() << MessageRow::ButtonAlignment::Center;
    QTest::newRow("trailing") << ActionButtonConfiguration::trailing()
                              << MessageRow::ButtonAlignment::Trailing;
}

void TestActionButtonConfiguration::presetsDifferOnlyInAlignment() {
    QFETCH(ActionButtonConfiguration, preset);
    QFETCH(MessageRow::ButtonAlignment, alignment);
    QCOMPARE(preset.alignment, alignment);
    QCOMPARE(preset.buttonStyle, MessageRow::ButtonStyle::ButtonWithSurface1Background);
    QVERIFY(preset.canShowCopyAction);
    // A default-made configuration is the leading preset.
    QCOMPARE(ActionButtonConfiguration() == preset, alignment == MessageRow::ButtonAlignment::Leading);
}

void TestActionButtonConfiguration::initialiserKeepsEveryValue_data() {
    QTest::addColumn<MessageRow::ButtonAlignment>("alignment");
    QTest::addColumn<MessageRow::ButtonStyle>("style");
    QTest::addColumn<bool>("copy");
    // Differs from the default in all three values. The next row changes just the alignment and
    // the last one just the style, so a constructor that ignored an argument would be caught.
    QTest::newRow("trailing accent no copy") << MessageRow::ButtonAlignment::Trailing
                                             << MessageRow::ButtonStyle::ButtonWithAccent1Background << false;
    QTest::newRow("center surface copy") << MessageRow::ButtonAlignment::Center
                                         << MessageRow::ButtonStyle::ButtonWithSurface1Background << true;
    QTest::newRow("leading accent copy") << MessageRow::ButtonAlignment::Leading
                                         << MessageRow::ButtonStyle::ButtonWithAccent1Background << true;
}

void TestActionButtonConfiguration::initialiserKeepsEveryValue() {
    QFETCH(MessageRow::ButtonAlignment, alignment);
    QFETCH(MessageRow::ButtonStyle, style);
    QFETCH(bool, copy);
    const ActionButtonConfiguration configuration(alignment, style, copy);
    QCOMPARE(configuration.alignment, alignment);
    QCOMPARE(configuration.buttonStyle, style);
    QCOMPARE(configuration.canShowCopyAction, copy);
}

void TestActionButtonConfiguration::centredRequestIsNoPreset() {
    OrivexMessage message;
    OrivexComponent component;
    component.definition = u"marvane/richText"_s;
    // Alignment is the sole property set, so style and copy action in the result come from the
    // derivation itself.
    component.properties = {{u"actionButtonAlignment"_s, u"center"_s}};
    message.components = {component};
    const auto configuration = actionButtonConfiguration(message);
    // The result shares its alignment with center() but has the accent style and no copy action,
    // where the preset has surface style and copying allowed.
    QCOMPARE(configuration,
             ActionButtonConfiguration(MessageRow::ButtonAlignment::Center,
                                       MessageRow::ButtonStyle::ButtonWithAccent1Background, false));
    // Against center() the alignments match, so this passes only if equality also looks at the
    // style or the copy flag.
    for (const auto& preset : {ActionButtonConfiguration::leading(), ActionButtonConfiguration::center(),
                               ActionButtonConfiguration::trailing()})
        QVERIFY(!(configuration == preset));
}

QTEST_GUILESS_MAIN(TestActionButtonConfiguration)
#include "tst_actionbuttonconfiguration.moc"
