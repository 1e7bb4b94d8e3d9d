#pragma once

#include "agentservice/OrivexError.h"

#include <QString>
#include <exception>
#include <optional>
#include <variant>

// Hooks the agent service calls back into the host or the kit.
namespace OrivexService {

// Receives the state of the live voice mode. Called on any thread.
class OrivexVoiceDelegate {
public:
    virtual ~OrivexVoiceDelegate() = default;
    virtual void voiceConnected() = 0;
    virtual void voiceDisconnected() = 0;
    virtual void voiceReconnecting() = 0;
    virtual void voiceError() = 0;
    virtual void isSpeaking(float level) = 0;
    virtual void microphoneStateChanged(bool isMuted) = 0;
};

// Supplies values of templated pre-chat fields, by field name.
class OrivexTemplatedFieldDelegate {
public:
    virtual ~OrivexTemplatedFieldDelegate() = default;
    virtual std::optional<QString> valueForTemplatedField(const QString& fieldName) = 0;
};

// Supplies values of hidden pre-chat fields, by field name.
class OrivexHiddenPreChatFieldDelegate {
public:
    virtual ~OrivexHiddenPreChatFieldDelegate() = default;
    virtual std::optional<QString> valueForHiddenPreChatField(const QString& fieldName) = 0;
};

// Types of the server-sent events of the service's stream. Raw values are
// the message kinds' raw texts ("TextChunk", "FlarionChunk", "EndOfTurn", ...).
enum class OrivexServerSentEventType {
    Inform,
    Inquire,
    Confirm,
    Failure,
    Error,
    TextChunk,
    FlarionChunk,
    ValidationFailureChunk,
    ProgressIndicator,
    EndOfTurn,
};

QString serverSentEventTypeRawValue(OrivexServerSentEventType type);
std::optional<OrivexServerSentEventType> serverSentEventTypeFromRawValue(const QString& raw);

// What the service reports about its own requests and answers.
struct OrivexRequestSent {};
struct OrivexResponseReceived {
    QString eventType; // raw type of the received server-sent event
};
struct OrivexErrorReceived {
    std::exception_ptr error;
};
using OrivexServiceInstrumentationEvent =
    std::variant<OrivexRequestSent, OrivexResponseReceived, OrivexErrorReceived>;

// The service's instrumentation hook. Called on the thread of the event loop.
class OrivexServiceInstrumentationHandling {
public:
    virtual ~OrivexServiceInstrumentationHandling() = default;
    virtual void handleInstrumentationEvent(const OrivexServiceInstrumentationEvent& event) = 0;
};

} // namespace OrivexService
