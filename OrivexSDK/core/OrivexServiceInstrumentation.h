#pragma once

#include "agentservice/OrivexServiceDelegates.h"
#include "core/OrivexInstrumentation.h"

#include <functional>
#include <optional>

namespace Orivex {

// Turns the agent service's request and response notifications into
// response-time events for the host: "PerceivedPlannerBotResponseTime" at the
// first chunk (or at the end of turn when no chunk came), "PlannerBotResponse"
// at the end of turn, and "ERROR" for stream errors. Its two fields describe
// the latest request only. Used on the event-loop thread only.
class OrivexServiceInstrumentation : public OrivexService::OrivexServiceInstrumentationHandling {
public:
    using Clock = std::function<double()>;

    // `clock` answers the current time in whole milliseconds since 1970.
    explicit OrivexServiceInstrumentation(OrivexInstrumentationHandlerPtr instrumentationHandler,
                                          Clock clock = &instrumentationNow);

    void handleInstrumentationEvent(const OrivexService::OrivexServiceInstrumentationEvent& event) override;

    std::optional<double> responseStartTime() const { return m_responseStartTime; }
    bool initialChunkReceived() const { return m_initialChunkReceived; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }

    // The text stored under the "event" property of each report.
    static QString describe(const OrivexService::OrivexServiceInstrumentationEvent& event);

private:
    void report(OrivexInstrumentationEvent::Kind kind, const QString& name, const QString& eventText,
                double start, double end, std::exception_ptr error = {});

    std::optional<double> m_responseStartTime;
    bool m_initialChunkReceived = false;
    const OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    Clock m_clock;
};

} // namespace Orivex
