#include "client/ClientTestKit.h"
#include "core/OriVexLocalization.h"
#include "voice/AudioLevelProvider.h"
#include "voice/OrivexVoiceViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace ClientTestKit;

namespace {

class ScriptedPermission : public OrivexDevicePermissionChecking {
public:
    RecordPermission record = RecordPermission::granted;
    int micChecks = 0;
    QCoro::Task<> checkSpeechPermission() override { co_return; }
    QCoro::Task<> checkMicPermission() override {
        ++micChecks;
        // Answer from the event loop, as a prompt would.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        if (record == RecordPermission::denied)
            throw OrivexDeviceHardwareAuthorizationError(
                OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
        co_return;
    }
    RecordPermission microphonePermission() const override { return record; }
};

// Records the connection states a view model publishes, in order.
QList<VoiceConnectionState> recordStates(OrivexVoiceViewModel& model, QObject* context,
                                         QList<VoiceConnectionState>* out) {
    QObject::connect(&model, &OrivexVoiceViewModel::connectionStateChanged, context,
                     [&model, out] { out->append(model.connectionState()); });
    return {};
}

} // namespace

class TestVoiceViewModel : public QObject {
    Q_OBJECT

    struct Fixture {
        ClientHarness harness;
        QSharedPointer<OrivexConversation> conversation;
        std::shared_ptr<ScriptedPermission> permission = std::make_shared<ScriptedPermission>();
        int cancels = 0;
        std::unique_ptr<OrivexVoiceViewModel> model;

        Fixture() {
            conversation = harness.start();
            waitForState(conversation, OrivexConversationState::Active);
            model = std::make_unique<OrivexVoiceViewModel>(
                conversation, harness.client->voiceDelegate(), [this] { ++cancels; }, permission,
                harness.logger);
        }
        InProcessOrivexService& service() { return *harness.service(); }
    };

private Q_SLOTS:
    void auraScale_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("scale");
        QTest::newRow("silence") << 0.0 << 1.0;
        QTest::newRow("negative") << -0.3 << 1.0;
        QTest::newRow("0.01") << 0.01 << 1.05;
        QTest::newRow("0.04") << 0.04 << 1.1;
        QTest::newRow("0.25") << 0.25 << 1.25;
        QTest::newRow("0.5") << 0.5 << 1.0 + 0.5 * std::sqrt(0.5);
        QTest::newRow("full") << 1.0 << 1.5;
        QTest::newRow("above full") << 4.0 << 1.5;
        QTest::newRow("not a number") << qQNaN() << 1.0;
    }
    void auraScale() {
        QFETCH(double, level);
        QFETCH(double, scale);
        QVERIFY(qAbs(AudioLevelProvider::scaleForLevel(level) - scale) < 1e-9);
    }

    // Open the screen on an active conversation: connecting, then connected
    // through the service's callback; mute follows the user's choice.
    void stateSequenceOfAStartedSession() {
        Fixture f;
        QList<VoiceConnectionState> states;
        recordStates(*f.model, this, &states);
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Connecting);
        QTRY_VERIFY(f.model->conversationActive());
        f.model->appeared();
        QVERIFY(f.model->viewIsOpen());
        QVERIFY(f.model->hasStartedVoiceSession());
        QTRY_VERIFY(!f.model->isStartingVoiceSession());
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Connected);
        QVERIFY(f.service().isVoiceActive());
        QCOMPARE(f.service().muteStates(), QList<bool>{false});
        QCOMPARE(states.first(), VoiceConnectionState::Connecting);
        QCOMPARE(states.last(), VoiceConnectionState::Connected);
        QCOMPARE(f.permission->micChecks, 1);

        // A second start while connected keeps connected.
        f.model->startOrivexVoiceSession();
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Connected);
        QTRY_VERIFY(!f.model->isStartingVoiceSession());

        // Speech levels reach the aura's provider one turn later.
        f.harness.client->voiceDelegate()->isSpeaking(0.25f);
        QTRY_COMPARE(f.model->audioLevelProvider()->audioLevel(), 0.25f);

        f.model->closed();
        QCOMPARE(f.cancels, 1);
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Disconnected);
        QVERIFY(!f.model->hasStartedVoiceSession());
        QTRY_VERIFY(!f.service().isVoiceActive());
        // Detached: callbacks no longer reach the view model.
        f.harness.client->voiceDelegate()->voiceError();
        QTest::qWait(0);
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Disconnected);
    }

    void closeCallbackRunsOncePerPresentation() {
        Fixture f;
        QTRY_VERIFY(f.model->conversationActive());
        f.model->appeared();
        f.model->closed();
        f.model->closed(); // the disappearance after a close
        QCOMPARE(f.cancels, 1);
        f.model->appeared(); // presented again
        f.model->closed();
        QCOMPARE(f.cancels, 2);
    }

    void failedMuteRevertsAndLogs() {
        Fixture f;
        QTRY_VERIFY(f.model->conversationActive());
        f.model->appeared();
        QTRY_COMPARE(f.model->connectionState(), VoiceConnectionState::Connected);
        QTRY_VERIFY(!f.model->isStartingVoiceSession());
        f.service().failCall(u"muteMicrophone"_s,
                             OrivexError(OrivexError::Kind::InvalidResponse, u"mute refused"_s));
        QList<bool> shown;
        connect(f.model.get(), &OrivexVoiceViewModel::isMutedChanged, this,
                [&] { shown.append(f.model->isMuted()); });
        f.model->toggleMicrophone();
        // Shown muted at once, back to unmuted when the service refused.
        QTRY_COMPARE(shown, (QList<bool>{true, false}));
        QVERIFY(!f.model->isMuted());
        QVERIFY(!f.model->userMutePreference());
        QVERIFY(f.harness.logger->contains(u"Failed to toggle microphone: "_s));
        // A working toggle keeps its value.
        f.model->toggleMicrophone();
        QTRY_COMPARE(f.service().muteStates().last(), true);
        QVERIFY(f.model->isMuted());
    }

    void microphoneRefused() {
        Fixture f;
        f.permission->record = RecordPermission::denied;
        QTRY_VERIFY(f.model->conversationActive());
        f.model->appeared();
        QTRY_VERIFY(!f.model->isStartingVoiceSession());
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Disconnected);
        QVERIFY(f.model->isAlertPresenting());
        QVERIFY(f.model->isMuted());
        QVERIFY(f.model->hasStartedVoiceSession());
        QCOMPARE(f.model->authError()->errorCase(),
                 OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
        QCOMPARE(f.model->alertTitle(), OriVexLocalization::localized(u"QX_ALLOW_MICROPHONE"_s));
        QCOMPARE(f.service().callCount(u"endOrivexVoice"_s), 1);
        QCOMPARE(f.service().callCount(u"startOrivexVoice"_s), 0);
        f.model->resumeIfNeeded(); // not restarted
        QCOMPARE(f.permission->micChecks, 1);
    }

    void serviceRefusesTheStart() {
        Fixture f;
        QTRY_VERIFY(f.model->conversationActive());
        f.service().failCall(u"startOrivexVoice"_s,
                             OrivexError(OrivexError::Kind::InvalidResponse, u"no voice"_s));
        f.model->appeared();
        QTRY_VERIFY(!f.model->isStartingVoiceSession());
        QCOMPARE(f.model->connectionState(), VoiceConnectionState::Error);
        QVERIFY(f.harness.logger->contains(u"startOrivexVoiceSession: Failed to start: "_s));
        // Retry from the error state starts again.
        f.model->retryTapped();
        QTRY_COMPARE(f.model->connectionState(), VoiceConnectionState::Connected);
        QCOMPARE(f.service().callCount(u"startOrivexVoice"_s), 2);
    }

    void endRequestedDuringStartWaitsForIt() {
        Fixture f;
        QTRY_VERIFY(f.model->conversationActive());
        f.model->appeared();
        QVERIFY(f.model->isStartingVoiceSession());
        f.model->requestEndVoiceSession();
        QVERIFY(f.model->hasStartedVoiceSession());
        QTRY_VERIFY(!f.model->isStartingVoiceSession());
        QTRY_VERIFY(!f.service().isVoiceActive());
        QCOMPARE(f.service().callCount(u"endOrivexVoice"_s), 1);
        QVERIFY(!f.model->hasStartedVoiceSession());
        // Nothing started, nothing starting: no call.
        f.model->requestEndVoiceSession();
        QTest::qWait(0);
        QCOMPARE(f.service().callCount(u"endOrivexVoice"_s), 1);
    }
};

QTEST_GUILESS_MAIN(TestVoiceViewModel)
#include "tst_voiceviewmodel.moc"
