#pragma once

#include "core/OrivexMessage.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <memory>
#include <optional>

namespace Orivex {

// One report to the host. Times are milliseconds since 1970, whole numbers.
// `error` is the failure as thrown (null when there was none); the host can
// rethrow it to inspect it, or describe it with `errorDescription()`.
struct EventInfo {
    QString name;
    QVariantMap properties;
    std::optional<double> startTime;
    std::optional<double> endTime;
    std::exception_ptr error;

    QString errorDescription() const;

    // The record of an operation named `name` that began at `startTime`
    // (instrumentationNow() time) and ends now, failed with `error` if any.
    static EventInfo endingNow(QString name, double startTime, std::exception_ptr error = nullptr);
};

struct OrivexInstrumentationEvent {
    enum class Kind {
        initializeOrivex,
        initializeAgents,
        resetChat,
        switchAgents,
        initialResponseReceived,
        finalResponseReceived,
        perfEvent,
        userInteractionEvent,
        errorEvent,
    };

    Kind kind = Kind::perfEvent;
    EventInfo eventInfo;

    static OrivexInstrumentationEvent initializeOrivex(EventInfo info) {
        return {Kind::initializeOrivex, std::move(info)};
    }
    static OrivexInstrumentationEvent initializeAgents(EventInfo info) {
        return {Kind::initializeAgents, std::move(info)};
    }
    static OrivexInstrumentationEvent resetChat(EventInfo info) { return {Kind::resetChat, std::move(info)}; }
    static OrivexInstrumentationEvent switchAgents(EventInfo info) {
        return {Kind::switchAgents, std::move(info)};
    }
    static OrivexInstrumentationEvent initialResponseReceived(EventInfo info) {
        return {Kind::initialResponseReceived, std::move(info)};
    }
    static OrivexInstrumentationEvent finalResponseReceived(EventInfo info) {
        return {Kind::finalResponseReceived, std::move(info)};
    }
    static OrivexInstrumentationEvent perfEvent(EventInfo info) { return {Kind::perfEvent, std::move(info)}; }
    static OrivexInstrumentationEvent userInteractionEvent(EventInfo info) {
        return {Kind::userInteractionEvent, std::move(info)};
    }
    static OrivexInstrumentationEvent errorEvent(EventInfo info) {
        return {Kind::errorEvent, std::move(info)};
    }

    static QString kindName(Kind kind);
};

// Keys of EventInfo::properties the host can rely on.
namespace EventInfoProperty {
inline constexpr QLatin1String botsId{"botsId"};
inline constexpr QLatin1String botsSessionId{"botsSessionId"};
inline constexpr QLatin1String agentType{"agentType"};
inline constexpr QLatin1String messageId{"messageId"};
inline constexpr QLatin1String voiceOrText{"voiceOrText"};
inline constexpr QLatin1String buttonLabel{"buttonLabel"};
inline constexpr QLatin1String components{"components"};
inline constexpr QLatin1String flarionTypeMessage{"esTypeMessage"};
inline constexpr QLatin1String flarionTypes{"esTypes"};
inline constexpr QLatin1String event{"event"};
inline constexpr QLatin1String attachmentType{"attachmentType"};
inline constexpr QLatin1String attachmentSizeInKB{"attachmentSize"};
inline constexpr QLatin1String numOfAttachments{"numAttachments"};
inline constexpr QLatin1String validationFailureReason{"validationFailureReason"};
} // namespace EventInfoProperty

namespace OrivexInstrumentationMarker {
inline constexpr QLatin1String recommendationClick{"RecommendationClick"};
inline constexpr QLatin1String recommendedActionClick{"user_click_recommended"};
} // namespace OrivexInstrumentationMarker

// The host's hook. Called synchronously on the thread of the reporting code.
class OrivexInstrumentationHandling {
public:
    virtual ~OrivexInstrumentationHandling() = default;
    virtual void handleInstrumentationEvent(const OrivexInstrumentationEvent& event) = 0;
};

using OrivexInstrumentationHandlerPtr = std::shared_ptr<OrivexInstrumentationHandling>;

// The process-wide bot context stamped onto every dispatched event. Shared by
// every client and conversation; each slot holds the last value written.
// Reads and writes are whole-value under a lock, safe from any thread.
struct OrivexBotContext {
    std::optional<QString> botsId;
    std::optional<QString> botsSessionId;
    std::optional<QString> agentType;
};

OrivexBotContext currentBotContext();
std::optional<QString> currentBotsSessionId();

// The manager's publication step: stores its session id, absent included,
// after every request the service accepted. The only writer of the session slot.
void publishBotsSessionId(std::optional<QString> sessionId);

// Written by the chat container when it selects or switches an agent.
void setCurrentAgent(std::optional<QString> botsId, std::optional<QString> agentType);

// Empties all three slots. Nothing in the kit calls it; for tests that share
// the process-wide context.
void resetBotContextForTesting();

// Stamps the bot context onto a copy of the event (a present slot replaces the
// reporter's value, an absent one removes the key) and hands it to the
// handler in the same case; with no handler nothing is delivered.
void dispatchInstrumentationEvent(const OrivexInstrumentationHandlerPtr& handler,
                                  OrivexInstrumentationEvent event);
void dispatchInstrumentationEvent(OrivexInstrumentationEvent event,
                                  const OrivexInstrumentationHandlerPtr& handler);

// Milliseconds since 1970 rounded to a whole number, the unit of EventInfo times.
double instrumentationNow();

namespace OrivexInstrumentationHelper {

struct MarvaneO11yInfo {
    QStringList components;
    std::optional<QString> esTypeMessage;
    std::optional<QStringList> esTypes;
    QString channel;

    QString description() const;
};

// Definitions in pre-order; "esType" texts of the top-level components, then
// of their direct sub-components; channel "Mobile".
MarvaneO11yInfo o11yInfo(const OrivexMessage& message);

} // namespace OrivexInstrumentationHelper

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::OrivexInstrumentationEvent)
