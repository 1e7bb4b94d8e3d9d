/*
 * Checks the feature flag lookup and the shared debug settings model. The flag tests build a
 * settings value from a map of stored entries and read it back through operator[], which mixes
 * stored values with built-in defaults. The model tests work on the one instance behind current(),
 * so what a test writes there would still be seen by the next one if cleanup() did not reset it.
 * The last test writes from the main thread while a second thread reads.
 */
#include "core/OrivexDebugSettingsModel.h"
#include "core/OrivexFeatureFlagSettings.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace Orivex;

namespace {

// The six leading bools stay false, so a test varies the stored map alone.
OrivexFeatureFlagSettings flags(QHash<QString, bool> internal) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(internal));
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void defaultsWithEmptyFlags_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("expected");
        // The first fifteen rows match the count that flagsAreCopiedValues() expects from
        // knownKeys(), so a new flag needs a change in both places. The last four keys lie outside
        // that table and must read as false.
        const QList<std::pair<const char*, bool>> table{
            {"selectSingleTextTransform", true},
            {"recommendedUtterancesAPI", true},
            {"inlineCitations", true},
            {"citations", true},
            {"tokenStreaming", true},
            {"flarionTypeStreaming", true},
            {"compressImage", false},
            {"validationFailureChunkEnabled", true},
            {"endConversation", true},
            {"downloadTranscript", true},
            {"quickActions", true},
            {"useWelcomeUtterances", false},
            {"enableVideoUpload", false},
            {"secureForms", true},
            {"enableAudioUpload", false},
            {"showQueueStatus", false},
            {"unknownFlag", false},
            {"TokenStreaming", false},
            {"", false},
        };
        // An empty key would give a row without a readable name, so it gets a tag of its own.
        for (const auto& [key, expected] : table)
            QTest::newRow(*key ? key : "empty key") << QString::fromLatin1(key) << expected;
    }

    void defaultsWithEmptyFlags() {
        QFETCH(QString, key);
        QFETCH(bool, expected);
        QCOMPARE(flags({})[key], expected);
    }

    void storedValueWinsOverDefault() {
        const auto settings = flags({{u"tokenStreaming"_qs, false}, {u"compressImage"_qs, true}});
        QCOMPARE(settings[u"tokenStreaming"_qs], false);
        QCOMPARE(settings[u"flarionTypeStreaming"_qs], true);
        QCOMPARE(settings[u"compressImage"_qs], true);
    }

    // operator[] answers false for a key outside the table even when the map holds true for it,
    // while internalFlag() returns the raw entry. Keys match exactly: the entry with a trailing
    // space does not switch off tokenStreaming.
    void keysOutsideTableIgnoreStoredEntries() {
        const auto settings = flags(
            {{u"showQueueStatus"_qs, true}, {u"TokenStreaming"_qs, true}, {u"tokenStreaming "_qs, false}});
        QCOMPARE(settings[u"showQueueStatus"_qs], false);
        QCOMPARE(settings.internalFlag(u"showQueueStatus"_qs), std::optional<bool>(true));
        QCOMPARE(settings[u"TokenStreaming"_qs], false);
        QCOMPARE(settings[u"tokenStreaming"_qs], true);
        // internalFlag() does not fall back to the default, which is true for this key.
        QVERIFY(!settings.internalFlag(u"secureForms"_qs).has_value());
    }

    void flagsAreCopiedValues() {
        auto original = flags({});
        auto copy = original;
        copy.enableVoice = true;
        QCOMPARE(original.enableVoice, false);
        QCOMPARE(OrivexFeatureFlagSettings::knownKeys().size(), 15);
    }

    void debugModelIsSharedAndStartsFromDefaults() {
        auto& first = OrivexDebugSettingsModel::current();
        auto& second = OrivexDebugSettingsModel::current();
        QCOMPARE(&first, &second);

        QCOMPARE(first.streamedMockName(), u"Message"_qs);
        QCOMPARE(first.mockFollowUpActionsName(), u"Copy"_qs);
        QCOMPARE(first.mockTypeName(), u"EditText"_qs);
        QVERIFY(!first.documentsDirectoryPath().isEmpty());

        // Every Bool property is false except mockFollowUpActionsDelay.
        const QMetaObject* meta = first.metaObject();
        int boolCount = 0;
        // Starting at propertyOffset() leaves out properties inherited from QObject, such as
        // objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.metaType() != QMetaType::fromType<bool>())
                continue;
            ++boolCount;
            const bool expected = QLatin1String(property.name()) == QLatin1String("mockFollowUpActionsDelay");
            QVERIFY2(property.read(&first).toBool() == expected, property.name());
        }
        // The two totals make a newly added property fail here until its default has been
        // considered; 14 of 18 leaves four that are not bool.
        QCOMPARE(boolCount, 14);
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 18);

        first.setShowErrors(true);
        QVERIFY(second.showErrors());
    }

    void changesNotifyOnceWithNewValue() {
        auto& model = OrivexDebugSettingsModel::current();
        QSignalSpy chunked(&model, &OrivexDebugSettingsModel::mockChunkedResponseChanged);
        QSignalSpy name(&model, &OrivexDebugSettingsModel::streamedMockNameChanged);
        model.setMockChunkedResponse(true);
        // Writing the value already held must not emit again, so the count stays at 1.
        model.setMockChunkedResponse(true);
        model.setStreamedMockName(u"FlarionChunk"_qs);
        QCOMPARE(chunked.count(), 1);
        QCOMPARE(chunked.first().first().toBool(), true);
        QCOMPARE(name.count(), 1);
        QCOMPARE(name.first().first().toString(), u"FlarionChunk"_qs);

        // Bound through the meta-object, as a settings screen does.
        QVERIFY(model.setProperty("mockChunkedResponse", false));
        QCOMPARE(chunked.count(), 2);
        QVERIFY(!model.mockChunkedResponse());
    }

    void textSwitchesReadWholeFromOtherThreads() {
        auto& model = OrivexDebugSettingsModel::current();
        const QString a = QString(4096, u'a');
        const QString b = QString(8192, u'b');
        // Set before the reader starts, because the default name is neither a nor b and would
        // count as torn.
        model.setStreamedMockName(a);
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        QThread* reader = QThread::create([&] {
            while (!stop.load()) {
                const QString seen = model.streamedMockName();
                if (seen != a && seen != b)
                    ++torn;
            }
        });
        reader->start();
        // Starts with b, so each write really changes the value.
        for (int i = 0; i < 2000; ++i)
            model.setStreamedMockName(i % 2 ? a : b);
        // The reader loops until it sees this flag, so it must be set before wait(); the thread
        // may be deleted only after it has finished.
        stop = true;
        reader->wait();
        delete reader;
        QCOMPARE(torn.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
