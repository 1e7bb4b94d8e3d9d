// Dictation from the chat screen: the local refusals, the outcomes of the
// transcriber's start (permission errors ask for the alert, other failures
// are kept without it), the view model as the transcriber's delegate, and a
// completion that arrives after the view model is gone.

#include "ContainerTestKit.h"
#include "voice/SpeechRecognizer.h"

#include <QJSEngine>
#include <QTest>

using namespace ClientTestKit;
using namespace ContainerTestKit;
using namespace Orivex;

namespace {

// A transcriber driven by the test: it keeps each start's completion.
class ScriptedTranscriber : public OrivexSpeechTranscriber {
public:
    // The size tells how many starts got as far as the transcriber. Calling a stored completion
    // plays the outcome of that start.
    QList<Completion> starts;
    int stops = 0;
    // Returns without calling the completion, which leaves the start open. Tests use that gap to
    // check that nothing has been reported yet, or to destroy the view model first.
    void startTranscribing(Completion completion) override { starts.append(std::move(completion)); }
    void stopTranscribing() override { ++stops; }
    // The shared pointer from lock() is gone when this returns, so the raw pointer is good only
    // while someone else owns the delegate. It is null once the delegate has been destroyed.
    OrivexSpeechTranscriberDelegate* delegate() const override { return m_delegate.lock().get(); }
    void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }

private:
    std::weak_ptr<OrivexSpeechTranscriberDelegate> m_delegate;
};

// An error that is not an authorisation error and differs only by its code, for testing how the
// view model sorts foreign errors.
class PlatformError : public Kestrin::Error {
public:
    explicit PlatformError(int code)
        : m_code(code) {}
    QString localizedDescription() const override { return u"platform refusal"_s; }
    int code() const override { return m_code; }

private:
    int m_code;
};

// The two fields are read together: no calls means nothing was reported, one call with a null
// error means success, and one call with an error means failure.
struct Outcome {
    int calls = 0;
    std::exception_ptr error;
};

// The returned callback keeps a reference, so the Outcome must outlive every call made through it.
std::function<void(std::exception_ptr)> recordInto(Outcome& outcome) {
    return [&outcome](std::exception_ptr error) {
        ++outcome.calls;
        outcome.error = error;
    };
}

// Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be null,
// as rethrow_exception requires. Any other type gives nullopt, so the caller's QVERIFY fails
// instead of an exception leaving the test.
std::optional<OrivexDeviceHardwareAuthorizationError> authErrorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OrivexDeviceHardwareAuthorizationError& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// Each test builds its own harness, transcriber and view model. The transcriber is shared with the
// view model, so the test can still inspect it and run its completions after the view model has
// been reset.
class TestContainerDictation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedLocally_data();
    void refusedLocally();
    void startOutcomes_data();
    void startOutcomes();
    void viewModelIsTheTranscribersDelegate();
    void releasedViewModelIgnoresTheCompletion();
    void viewFormReportsToItsCallback();
    void closingTheChatStopsDictation();
};

// Each row breaks exactly one condition for starting and leaves the other two met, so every
// refusal is tested alone.
void TestContainerDictation::refusedLocally_data() {
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("withTranscriber");
    QTest::newRow("microphone blocked") << true << false << true;
    QTest::newRow("dictation running") << false << true << true;
    QTest::newRow("no transcriber") << false << false << false;
}

void TestContainerDictation::refusedLocally() {
    QFETCH(bool, blocked);
    QFETCH(bool, running);
    QFETCH(bool, withTranscriber);
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.blockMicrophone = blocked;
    if (withTranscriber)
        options.transcriber = transcriber;
    // The conversation is not awaited here, since the refusals do not depend on it being Active.
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    if (running)
        vm->dictation()->setIsTranscribing(true);
    Outcome outcome;
    vm->dictation()->startTranscription(recordInto(outcome));
    // The refusal is reported before startTranscription returns, hence no waiting. All three
    // reasons give the same error value.
    QCOMPARE(outcome.calls, 1);
    const auto error = authErrorOf(outcome.error);
    QVERIFY(error);
    QCOMPARE(*error, OrivexDeviceHardwareAuthorizationError::deniedMicrophoneOrSpeechRecognition());
    // A local refusal goes to the caller only: the transcriber is not asked, no error is kept and
    // no alert is raised.
    QVERIFY(transcriber->starts.isEmpty());
    QVERIFY(!vm->dictation()->authError());
    QVERIFY(!vm->dictation()->isAlertPresenting());
    // Without a callback the refusal is silent.
    vm->dictation()->startTranscription();
    QVERIFY(transcriber->starts.isEmpty());
}

void TestContainerDictation::startOutcomes_data() {
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<int>("authCase");
    QTest::addColumn<int>("authCode");
    QTest::addColumn<bool>("reportedAsIs");
    QTest::addColumn<bool>("withCallback");
    // The cases are stored as plain integers, to be compared with the converted errorCase() in
    // startOutcomes.
    const int other = int(OrivexDeviceHardwareAuthorizationError::Case::other);
    const int deniedMic = int(OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
    // A null pointer stands for success. The -1 and 0 are never compared, because startOutcomes
    // returns before it looks at the case and code.
    QTest::newRow("started") << std::exception_ptr() << false << -1 << 0 << true << true;
    QTest::newRow("platform code 201")
        << std::make_exception_ptr(PlatformError(201)) << true << other << 201 << true << true;
    // An authorisation error built from a case alone reports the number of that case as its code,
    // so deniedMic appears in both columns.
    QTest::newRow("microphone denied")
        << std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
               OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess))
        << true << deniedMic << int(deniedMic) << true << true;
    // No working input device or recogniser: the alert tells the user.
    QTest::newRow("recogniser unavailable")
        << std::make_exception_ptr(SpeechRecognizerError(SpeechRecognizerError::Case::noRecognizerAvailable))
        << true << other << 0 << false << true;
    // Both recogniser errors become the case "other"; the code, 0 or 1, still tells them apart.
    QTest::newRow("microphone unavailable")
        << std::make_exception_ptr(SpeechRecognizerError(SpeechRecognizerError::Case::micUnavailable)) << true
        << other << 1 << false << true;
    // The same error type as in the 201 row, with only the code changed. Code 201 raises the alert
    // and reaches the callback unchanged; code 7 is kept without an alert and reaches the callback
    // wrapped.
    QTest::newRow("other platform code")
        << std::make_exception_ptr(PlatformError(7)) << false << other << 7 << false << true;
    // Repeats the denied row without a callback: the error and the alert have to be set even when
    // nobody listens.
    QTest::newRow("denied, no callback")
        << std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
               OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess))
        << true << deniedMic << int(deniedMic) << true << false;
}

void TestContainerDictation::startOutcomes() {
    QFETCH(std::exception_ptr, failure);
    QFETCH(bool, alert);
    QFETCH(int, authCase);
    QFETCH(int, authCode);
    QFETCH(bool, reportedAsIs);
    QFETCH(bool, withCallback);
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.blockMicrophone = false;
    options.transcriber = transcriber;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    Outcome outcome;
    // Without a callback an empty function is passed. Calling an empty std::function throws, so
    // that row also shows that the view model tests it before use.
    vm->dictation()->startTranscription(withCallback ? recordInto(outcome)
                                                     : std::function<void(std::exception_ptr)>());
    // The start has reached the transcriber, but the callback must stay quiet until the completion
    // runs on the line after these checks.
    QCOMPARE(transcriber->starts.size(), 1);
    QCOMPARE(outcome.calls, 0);
    transcriber->starts.first()(failure);

    QCOMPARE(outcome.calls, withCallback ? 1 : 0);
    QCOMPARE(vm->dictation()->isAlertPresenting(), alert);
    // The view model never writes the dictation state itself.
    QVERIFY(!vm->dictation()->isTranscribing());
    if (!failure) {
        QVERIFY(!outcome.error);
        QVERIFY(!vm->dictation()->authError());
        return;
    }
    QVERIFY(vm->dictation()->authError());
    QCOMPARE(int(vm->dictation()->authError()->errorCase()), authCase);
    QCOMPARE(vm->dictation()->authError()->code(), authCode);
    QVERIFY(!vm->dictation()->authErrorText().isEmpty());
    if (!withCallback)
        return;
    if (reportedAsIs) {
        // Comparing exception_ptr values compares identity: the callback has to receive the very
        // same exception object, not an equal copy.
        QCOMPARE(outcome.error, failure);
    } else {
        const auto wrapped = authErrorOf(outcome.error);
        QVERIFY(wrapped);
        // A wrapped error has to equal the one the view model keeps, so the callback and the
        // screen never disagree about the cause.
        QCOMPARE(*wrapped, *vm->dictation()->authError());
    }
}

void TestContainerDictation::viewModelIsTheTranscribersDelegate() {
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.blockMicrophone = false;
    options.transcriber = transcriber;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    OrivexSpeechTranscriberDelegate* delegate = transcriber->delegate();
    QVERIFY(delegate);
    // Values written through the delegate are read back through both the delegate and dictation(),
    // which shows that they share one state.
    delegate->setIsTranscribing(true);
    delegate->setTranscript(u"book a table"_s);
    QVERIFY(vm->dictation()->isTranscribing());
    QCOMPARE(vm->dictation()->transcript(), u"book a table"_s);
    QCOMPARE(delegate->transcript(), u"book a table"_s);
    QVERIFY(delegate->isTranscribing());
    // A second start while dictating is refused before the transcriber.
    vm->dictation()->startTranscription();
    QVERIFY(transcriber->starts.isEmpty());
    vm->stopTranscription();
    QCOMPARE(transcriber->stops, 1);
    // The transcriber holds its delegate weakly: it goes with the view model.
    vm.reset();
    QVERIFY(!transcriber->delegate());
}

void TestContainerDictation::releasedViewModelIgnoresTheCompletion() {
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.blockMicrophone = false;
    options.transcriber = transcriber;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    Outcome outcome;
    vm->dictation()->startTranscription(recordInto(outcome));
    // The transcriber still owns the completion after the view model is gone. Running it must
    // neither touch the destroyed object nor reach the callback, even though it carries a real
    // failure.
    vm.reset();
    transcriber->starts.first()(std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
        OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition)));
    QCOMPARE(outcome.calls, 0);
}

void TestContainerDictation::viewFormReportsToItsCallback() {
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.blockMicrophone = false;
    options.transcriber = transcriber;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    QJSEngine engine;
    // A QJSValue refers to the script object itself, so entries pushed by the script can be read
    // through this same variable.
    QJSValue log = engine.newArray();
    engine.globalObject().setProperty(u"log"_s, log);
    QJSValue done = engine.evaluate(u"(function (error, isAuthError) { log.push([error, isAuthError]) })"_s);
    QVERIFY(done.isCallable());

    vm->startTranscriptionForView(done);
    // Taking the completion out of the list makes the next start's completion the first one again.
    // Success reaches the script as null and false.
    transcriber->starts.takeFirst()(nullptr);
    QCOMPARE(log.property(u"length"_s).toInt(), 1);
    QVERIFY(log.property(0).property(0).isNull());
    QCOMPARE(log.property(0).property(1).toBool(), false);

    vm->startTranscriptionForView(done);
    transcriber->starts.takeFirst()(std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
        OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess)));
    QCOMPARE(log.property(u"length"_s).toInt(), 2);
    // The script receives the localised text, not the error object, and the second argument marks
    // it as an authorisation error.
    QCOMPARE(log.property(1).property(0).toString(),
             OriVexLocalization::localized(u"QX_SETTINGS_MICROPHONE"_s));
    QCOMPARE(log.property(1).property(1).toBool(), true);
}

// A chat taken off screen does not keep listening; a chat without
// dictation running stops nothing.
void TestContainerDictation::closingTheChatStopsDictation() {
    ClientHarness h;
    auto transcriber = std::make_shared<ScriptedTranscriber>();
    ViewModelOptions options;
    options.transcriber = transcriber;
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, h.start(), options));
    vm->setContainerOpen(true);
    vm->setContainerOpen(false);
    QCOMPARE(transcriber->stops, 0);
    vm->setContainerOpen(true);
    // The state is set directly, as the transcriber would do through its delegate, so no real
    // start is needed. The stop count goes from 0 to 1 only now, because the earlier open and
    // close found nothing running.
    vm->dictation()->setIsTranscribing(true);
    vm->setContainerOpen(false);
    QCOMPARE(transcriber->stops, 1);
}

// Unlike the cards test, this one uses the application class that fits the Qt modules it is linked
// with.
QTEST_MAIN(TestContainerDictation)

#include "tst_containerdictation.moc"
