/*
 * Tests dictation from permission checks to transcript, with a scripted microphone, permissions
 * and recogniser in place of real devices. Audio goes from the engine's tap into a recognition
 * task, results come back through the kept handler, and the delegate records the transcript and
 * the transcribing flag. A Rig wires these parts together and must be started before a test
 * touches its engine or handlers, since both exist only after a successful start. The last tests
 * swap the scripted recogniser for the default one and feed it speech made by flite, skipping when
 * flite is not installed.
 */
#include "voice/SpeechRecognizer.h"

#include "logging/Logger.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

class RecordingDelegate : public OrivexSpeechTranscriberDelegate {
public:
    bool transcribing = false;
    QString text;
    QStringList transcripts;
    bool isTranscribing() const override { return transcribing; }
    void setIsTranscribing(bool value) override { transcribing = value; }
    QString transcript() const override { return text; }
    void setTranscript(const QString& value) override {
        text = value;
        transcripts.append(value);
    }
};

// Notes each check before deciding on it, so a refused check still appears in the list and the
// tests can compare both the order and where the sequence ended.
class ScriptedPermission : public OrivexDevicePermissionChecking {
public:
    bool speechDenied = false;
    bool micDenied = false;
    QStringList checks;
    QCoro::Task<> checkSpeechPermission() override {
        checks << u"speech"_s;
        if (speechDenied)
            throw OrivexDeviceHardwareAuthorizationError(
                OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition);
        // The co_return makes this body a coroutine. The throw above is therefore held in the
        // returned task and surfaces where the task is awaited; in a plain function it would leave
        // the call itself.
        co_return;
    }
    QCoro::Task<> checkMicPermission() override {
        checks << u"mic"_s;
        if (micDenied)
            throw OrivexDeviceHardwareAuthorizationError(
                OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
        co_return;
    }
    RecordPermission microphonePermission() const override { return RecordPermission::granted; }
};

// A microphone that the test feeds by hand.
class ScriptedEngine : public AudioCaptureEngine {
public:
    int channels = 1;
    // The counter lives outside the engine so that it can be read whatever happens to the engine,
    // and it adds up across engines. reset() dereferences it unchecked, so the factory must set it
    // before handing the engine out.
    int* resets = nullptr;
    bool running = false;
    // Empty until installTap and again after removeTap, so a test may feed audio only in between.
    Tap tap;
    int inputChannelCount() override { return channels; }
    void reset() override { ++*resets; }
    void installTap(int, Tap t) override { tap = std::move(t); }
    void removeTap() override { tap = nullptr; }
    void start() override { running = true; }
    void stop() override { running = false; }
};

// A recogniser whose results the test delivers through the kept handler.
// The recogniser owns each task it hands out and may delete it at any time
// (a stop does), so the test reads what a task saw from a record that
// outlives it, never through a pointer to the task.
class ScriptedRecognizer : public SpeechRecognizing {
public:
    struct TaskRecord {
        QByteArray audio;
        bool cancelled = false;
        bool released = false;
    };
    struct Task : SpeechRecognitionTask {
        explicit Task(std::shared_ptr<TaskRecord> r)
            : record(std::move(r)) {}
        // Lets a test see that the recogniser's client has let go of the task, as the record is
        // shared and stays readable after the task is gone.
        ~Task() override { record->released = true; }
        std::shared_ptr<TaskRecord> record;
        void append(const QByteArray& pcm) override { record->audio += pcm; }
        // Ending the audio produces no result here; a final result arrives only when the test
        // calls the handler with one.
        void endAudio() override {}
        void cancel() override { record->cancelled = true; }
    };
    QList<ResultHandler> handlers;
    QList<std::shared_ptr<TaskRecord>> tasks;
    bool isAvailable() const override { return true; }
    bool supportsOnDeviceRecognition() const override { return true; }
    // Appends one handler and one record per recognition and removes neither, so index i in both
    // lists means the same recognition. That is how a test can still call the handler of a
    // dictation that was stopped long ago.
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) override {
        handlers.append(std::move(handler));
        tasks.append(std::make_shared<TaskRecord>());
        return std::make_unique<Task>(tasks.last());
    }
    static SpeechRecognitionResult result(const QString& text, double timestamp, bool isFinal = false) {
        SpeechRecognitionResult r;
        r.isFinal = isFinal;
        // One transcription with a single segment: the whole text carries the one timestamp,
        // however many words it has.
        r.transcriptions.append({text, {{text, timestamp}}});
        return r;
    }
};

struct Rig {
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();
    std::shared_ptr<ScriptedPermission> permission = std::make_shared<ScriptedPermission>();
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    ScriptedEngine* engine = nullptr;
    int engineChannels = 1;
    int engineResets = 0;
    // Declared last because its initialiser uses the three members above. It is also destroyed
    // first, so the engine can still write to engineResets while the dictation is torn down.
    SpeechRecognizer dictation{logger, permission, recognizer};

    Rig() {
        dictation.setDelegate(delegate);
        // The factory captures this, so a Rig must stay where it was built. engineChannels is read
        // when the factory runs, not here, so a test can change it any time before start().
        dictation.setAudioEngineFactory([this] {
            auto made = std::make_unique<ScriptedEngine>();
            made->channels = engineChannels;
            made->resets = &engineResets;
            // Ownership goes to the caller; this pointer only observes and is valid as long as the
            // dictation keeps the engine.
            engine = made.get();
            return made;
        });
    }
    // Starts and returns the completion's error (null on success).
    std::exception_ptr start() {
        bool done = false;
        std::exception_ptr error;
        dictation.startTranscribing([&](std::exception_ptr e) {
            error = e;
            done = true;
        });
        // The completion may come after startTranscribing has returned, so the event loop runs for
        // up to 5000 ms. A timeout becomes a runtime_error, which fails both a test expecting
        // success and one looking for a particular error case.
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            return std::make_exception_ptr(std::runtime_error("no completion"));
        return error;
    }
};

// Rethrowing is how the type behind an exception_ptr can be examined. Both the type and the case
// must match; another exception type gives false. The pointer must not be null, as
// rethrow_exception requires an exception.
template <typename E> bool isError(std::exception_ptr error, typename E::Case expected) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e.errorCase() == expected;
    } catch (...) {
        return false;
    }
}

} // namespace

// The tests share no state: each builds its own objects, so one can be run alone or in any order.
class TestDictation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void segmentation() {
        Rig rig;
        // start() returns null on success, so the negation reads as "started without error".
        QVERIFY(!rig.start());
        rig.dictation.updateTranscript(u"A"_s, 0);
        QCOMPARE(rig.dictation.utterances(), QStringList{u"A"_s});
        rig.dictation.updateTranscript(u"B"_s, 0);
        QCOMPARE(rig.dictation.utterances(), QStringList{u"B"_s});
        // C is the first update with a nonzero timestamp and still replaces B. D then comes with
        // the same 1.2 and is appended, giving "C D", where B at a repeated 0 had replaced A.
        rig.dictation.updateTranscript(u"C"_s, 1.2);
        QCOMPARE(rig.dictation.utterances(), QStringList{u"C"_s});
        rig.dictation.updateTranscript(u"D"_s, 1.2);
        QCOMPARE(rig.dictation.utterances(), (QStringList{u"C"_s, u"D"_s}));
        QCOMPARE(rig.delegate->text, u"C D"_s);
    }

    void resultsFlowToTheDelegate() {
        Rig rig;
        QVERIFY(!rig.start());
        QCOMPARE(rig.permission->checks, (QStringList{u"speech"_s, u"mic"_s}));
        QVERIFY(rig.delegate->transcribing);
        QVERIFY(rig.engine->running);
        // The tap passes the buffer on before it returns, so the task's record can be checked at
        // once, without an event loop turn.
        rig.engine->tap(QByteArray(2048, '\0'));
        QCOMPARE(rig.recognizer->tasks.first()->audio.size(), 2048);
        rig.recognizer->handlers.first()(ScriptedRecognizer::result(u"what is"_s, 0), nullptr);
        rig.recognizer->handlers.first()(ScriptedRecognizer::result(u"what is the weather"_s, 0), nullptr);
        QCOMPARE(rig.delegate->text, u"what is the weather"_s);
        // A result without transcriptions changes nothing but still ends the capture when final.
        SpeechRecognitionResult empty;
        empty.isFinal = true;
        rig.recognizer->handlers.first()(empty, nullptr);
        QVERIFY(!rig.delegate->transcribing);
        // Reads through the observing pointer, so this relies on the dictation still holding the
        // engine after the capture has ended.
        QVERIFY(!rig.engine->running);
        QCOMPARE(rig.delegate->text, u"what is the weather"_s);
    }

    // A cancelled dictation's late result never reaches the next one.
    void lateResultsOfAStoppedDictationAreDropped() {
        Rig rig;
        QVERIFY(!rig.start());
        rig.recognizer->handlers.first()(ScriptedRecognizer::result(u"first words"_s, 0), nullptr);
        rig.dictation.stopTranscribing();
        QVERIFY(rig.recognizer->tasks.first()->cancelled);
        QVERIFY(rig.recognizer->tasks.first()->released);
        QVERIFY(!rig.delegate->transcribing);
        rig.recognizer->handlers.first()(ScriptedRecognizer::result(u"first words late"_s, 0), nullptr);
        // Stopping clears the utterances but leaves the delegate the text it last received.
        QCOMPARE(rig.delegate->text, u"first words"_s);
        QVERIFY(rig.dictation.utterances().isEmpty());

        QVERIFY(!rig.start());
        QVERIFY(rig.dictation.utterances().isEmpty());
        // The timestamp is nonzero on purpose of the check: at 0 a leaked result would simply be
        // replaced by the next one, as A is by B in segmentation, and the comparisons below would
        // miss it.
        rig.recognizer->handlers.first()(ScriptedRecognizer::result(u"stale"_s, 2.0), nullptr);
        rig.recognizer->handlers.at(1)(ScriptedRecognizer::result(u"second"_s, 0), nullptr);
        QCOMPARE(rig.delegate->text, u"second"_s);
        QCOMPARE(rig.dictation.utterances(), QStringList{u"second"_s});
        // After the final result of this recognition nothing more is taken.
        rig.recognizer->handlers.at(1)(ScriptedRecognizer::result(u"second take"_s, 0, true), nullptr);
        rig.recognizer->handlers.at(1)(ScriptedRecognizer::result(u"after the end"_s, 0), nullptr);
        QCOMPARE(rig.delegate->text, u"second take"_s);
    }

    void speechRefusedSkipsTheMicrophone() {
        Rig rig;
        rig.permission->speechDenied = true;
        const std::exception_ptr error = rig.start();
        QVERIFY(isError<OrivexDeviceHardwareAuthorizationError>(
            error, OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition));
        QCOMPARE(rig.permission->checks, QStringList{u"speech"_s});
        // The factory never ran, so no engine was created for a refused dictation.
        QVERIFY(!rig.engine);
    }

    void microphoneUnavailableAfterOneRetry() {
        Rig rig;
        // The channel count stays 0 after the reset, so the second attempt fails like the first
        // and the start ends in micUnavailable with exactly one reset counted.
        rig.engineChannels = 0;
        const std::exception_ptr error = rig.start();
        QVERIFY(isError<SpeechRecognizerError>(error, SpeechRecognizerError::Case::micUnavailable));
        QCOMPARE(rig.engineResets, 1);
        QVERIFY(!rig.dictation.isListening());
        QVERIFY(rig.logger->contains(u"transcribe(completion:), error: "_s));
    }

    void settingsTexts() {
        using E = OrivexDeviceHardwareAuthorizationError;
        // Code 201 has a settings text of its own instead of the message it was built with.
        QVERIFY(E::other(201, u"x"_s).settingsText() != u"x"_s);
        QCOMPARE(E::deniedMicrophoneOrSpeechRecognition().settingsText(),
                 E::deniedMicrophoneOrSpeechRecognition().localizedDescription());
        // Two such errors are equal when their codes match; the message takes no part.
        QVERIFY(E::other(7, u"a"_s) == E::other(7, u"b"_s));
        QVERIFY(!(E::other(7, u"a"_s) == E(E::Case::deniedMicrophoneAccess)));
    }

    // Dictation end to end: microphone buffers of speech that flite makes go
    // through the dictation to the default recogniser and come back as the
    // delegate's transcript.
    void dictationTranscribesSpeechWithTheDefaultRecogniser() {
        const QString flite = QStandardPaths::findExecutable(u"flite"_s);
        if (flite.isEmpty())
            QSKIP("flite is not installed (tools/install-deps.sh)");
        QTemporaryDir dir;
        const QString wav = dir.filePath(u"phrase.wav"_s);
        QCOMPARE(QProcess::execute(
                     flite, {u"-voice"_s, u"rms"_s, u"-t"_s, u"what is the weather today"_s, u"-o"_s, wav}),
                 0);
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The samples follow the four-byte "data" tag and a four-byte chunk size, hence 8: a tag
        // at offset 36 puts the first sample at 44. The 32000 zero bytes add one second of silence
        // after the last word at 16 kHz, 16-bit mono.
        const QByteArray pcm = bytes.mid(bytes.indexOf("data") + 8) + QByteArray(32000, '\0');

        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto delegate = std::make_shared<RecordingDelegate>();
        // A null recogniser selects the default one, and the log line checked next shows that this
        // path was taken.
        SpeechRecognizer dictation(logger, std::make_shared<ScriptedPermission>(), nullptr);
        QVERIFY(logger->contains(u"init(logger:authChecker:recognizer:), nil recognizer"_s));
        dictation.setDelegate(delegate);
        ScriptedEngine* engine = nullptr;
        int resets = 0;
        dictation.setAudioEngineFactory([&] {
            auto made = std::make_unique<ScriptedEngine>();
            made->resets = &resets;
            engine = made.get();
            return made;
        });
        bool started = false;
        // An error leaves started false, so a failed start shows up as a timeout of the wait
        // below.
        dictation.startTranscribing([&](std::exception_ptr error) { started = !error; });
        QTRY_VERIFY(started);
        QVERIFY(delegate->transcribing);
        // At 32000 bytes a second each buffer holds 64 ms of sound. mid() shortens the last one
        // when fewer than 2048 bytes remain.
        for (qsizetype offset = 0; offset < pcm.size(); offset += 2048)
            engine->tap(pcm.mid(offset, 2048));
        // Compared without waiting and before the stop, so the full text must have reached the
        // delegate by the time the last tap call returns.
        QCOMPARE(delegate->text, u"what is the weather today"_s);
        dictation.stopTranscribing();
        QVERIFY(!delegate->transcribing);
    }

    // The default recogniser, fed with speech that flite makes.
    void pocketSphinxRecognisesSpokenPhrases_data() {
        // Each phrase is both spoken by flite and compared with the recognised text, so rows must
        // be written exactly as the recogniser spells its output: lower case, no punctuation.
        QTest::addColumn<QString>("phrase");
        QTest::newRow("weather") << u"what is the weather today"_s;
        QTest::newRow("opportunities") << u"show me my open opportunities"_s;
    }
    void pocketSphinxRecognisesSpokenPhrases() {
        QFETCH(QString, phrase);
        const QString flite = QStandardPaths::findExecutable(u"flite"_s);
        if (flite.isEmpty())
            QSKIP("flite is not installed (tools/install-deps.sh)");
        PocketSphinxRecognizer recognizer;
        QVERIFY(recognizer.isAvailable());
        QTemporaryDir dir;
        const QString wav = dir.filePath(u"phrase.wav"_s);
        QCOMPARE(QProcess::execute(flite, {u"-voice"_s, u"awb"_s, u"-t"_s, phrase, u"-o"_s, wav}), 0);
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const qsizetype data = bytes.indexOf("data");
        // indexOf gives -1 when the tag is missing, and the cut below would then start at byte 7
        // and feed header bytes as sound.
        QVERIFY(data > 0);
        const QByteArray pcm = bytes.mid(data + 8);

        QString finalText;
        bool final = false;
        // The handler writes to locals by reference and ignores partial results, keeping just the
        // text of a final one.
        auto task = recognizer.recognitionTask(
            [&](std::optional<SpeechRecognitionResult> result, std::exception_ptr) {
                if (result && result->isFinal) {
                    final = true;
                    finalText = result->bestText();
                }
            });
        QVERIFY(task);
        QVERIFY(!recognizer.isAvailable()); // one recognition at a time
        for (qsizetype offset = 0; offset < pcm.size(); offset += 2048)
            task->append(pcm.mid(offset, 2048));
        task->append(QByteArray(16000, '\0')); // half a second of silence
        task->endAudio();
        // endAudio must deliver the final result before it returns, as no event loop runs in
        // between.
        QVERIFY(final);
        QCOMPARE(finalText, phrase);
        // Destroying the task is what frees the recogniser for the next recognition.
        task.reset();
        QVERIFY(recognizer.isAvailable());
    }
};

// Runs without a GUI but still creates the core application whose event loop the waits above need.
// The moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDictation)
#include "tst_dictation.moc"
