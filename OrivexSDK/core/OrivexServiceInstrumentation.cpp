/*
 * Folds the service's notifications into timing reports. Two fields are the whole state: the start
 * time of the latest request, and whether its first response was already reported. A sent request
 * resets both; chunks, the end of a turn and errors then read them and leave through report(). The
 * request notification has to come first: without a start time, chunks and turn ends are dropped,
 * while an error is still reported.
 */
#include "core/OrivexServiceInstrumentation.h"

#include "foundation/KestrinError.h"

namespace Orivex {

using OrivexService::OrivexServerSentEventType;

namespace {

const QString kPerceivedResponseTime = QStringLiteral("PerceivedPlannerBotResponseTime");
const QString kResponse = QStringLiteral("PlannerBotResponse");
const QString kError = QStringLiteral("ERROR");

} // namespace

// An empty clock is replaced by instrumentationNow, so m_clock can be called without a check.
OrivexServiceInstrumentation::OrivexServiceInstrumentation(
    OrivexInstrumentationHandlerPtr instrumentationHandler, Clock clock)
    : m_instrumentationHandler(std::move(instrumentationHandler))
    , m_clock(clock ? std::move(clock) : Clock(&instrumentationNow)) {}

QString
OrivexServiceInstrumentation::describe(const OrivexService::OrivexServiceInstrumentationEvent& event) {
    if (std::holds_alternative<OrivexService::OrivexRequestSent>(event))
        return QStringLiteral("orivexRequestSent");
    if (const auto* response = std::get_if<OrivexService::OrivexResponseReceived>(&event))
        return QStringLiteral("orivexResponseReceived(%1)").arg(response->eventType);
    // std::get throws when the event holds another alternative, so a further kind of event needs
    // its own branch above.
    const auto& error = std::get<OrivexService::OrivexErrorReceived>(event);
    return QStringLiteral("orivexErrorReceived(%1)").arg(Kestrin::describeException(error.error));
}

void OrivexServiceInstrumentation::report(OrivexInstrumentationEvent::Kind kind, const QString& name,
                                          const QString& eventText, double start, double end,
                                          std::exception_ptr error) {
    EventInfo info;
    info.name = name;
    info.properties.insert(QString(EventInfoProperty::event), eventText);
    info.startTime = start;
    info.endTime = end;
    info.error = std::move(error);
    dispatchInstrumentationEvent(m_instrumentationHandler, OrivexInstrumentationEvent{kind, std::move(info)});
}

void OrivexServiceInstrumentation::handleInstrumentationEvent(
    const OrivexService::OrivexServiceInstrumentationEvent& event) {
    using Kind = OrivexInstrumentationEvent::Kind;

    if (std::holds_alternative<OrivexService::OrivexRequestSent>(event)) {
        m_responseStartTime = m_clock();
        m_initialChunkReceived = false;
        return;
    }

    const QString eventText = describe(event);

    if (const auto* response = std::get_if<OrivexService::OrivexResponseReceived>(&event)) {
        // An event type with no known enumerator gives no value and is ignored.
        const auto type = OrivexService::serverSentEventTypeFromRawValue(response->eventType);
        if (!type)
            return;
        switch (*type) {
        case OrivexServerSentEventType::TextChunk:
        case OrivexServerSentEventType::FlarionChunk: {
            // Only the first chunk is reported: a request sent at 1000 with chunks at 1400 and
            // 1500 gives one report, from 1000 to 1400.
            if (!m_responseStartTime || m_initialChunkReceived)
                return;
            report(Kind::initialResponseReceived, kPerceivedResponseTime, eventText, *m_responseStartTime,
                   m_clock());
            m_initialChunkReceived = true;
            return;
        }
        case OrivexServerSentEventType::EndOfTurn: {
            if (!m_responseStartTime)
                return;
            // One clock reading serves both reports, so in a turn without chunks they carry the
            // same end time.
            const double now = m_clock();
            if (!m_initialChunkReceived) {
                report(Kind::initialResponseReceived, kPerceivedResponseTime, eventText, *m_responseStartTime,
                       now);
                m_initialChunkReceived = true;
            }
            report(Kind::finalResponseReceived, kResponse, eventText, *m_responseStartTime, now);
            return;
        }
        default:
            return;
        }
    }

    const auto& failure = std::get<OrivexService::OrivexErrorReceived>(event);
    const double now = m_clock();
    // An error that comes before any request has no start time and is reported with zero length.
    const double start = m_responseStartTime.value_or(now);
    if (!m_initialChunkReceived) {
        report(Kind::initialResponseReceived, kError, eventText, start, now, failure.error);
        // Keeps a chunk that arrives after the error from being reported as this request's first
        // response.
        m_initialChunkReceived = true;
    }
    report(Kind::finalResponseReceived, kError, eventText, start, now, failure.error);
}

} // namespace Orivex
