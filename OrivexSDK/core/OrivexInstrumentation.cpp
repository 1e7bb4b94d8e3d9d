/*
 * Builds instrumentation events, stamps them with a shared bot context and passes them to the
 * host's handler. The context lives in one function-local static guarded by one mutex; the setters
 * and readers take that lock, and dispatch works from a copied snapshot. An operation's record
 * takes its end time when endingNow runs, so it has to be built once the work is over. A separate
 * helper condenses a message into its component definitions and esType texts, and can print them
 * as one line.
 */
#include "core/OrivexInstrumentation.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>

namespace Orivex {

namespace {

QMutex& botContextMutex() {
    static QMutex mutex;
    return mutex;
}

// Hands out a bare reference, so callers must hold botContextMutex for as long as they use it.
OrivexBotContext& botContextStorage() {
    static OrivexBotContext context;
    return context;
}

// Removing the key on an absent value keeps a reporter's own entry from passing for the current
// context.
void stamp(QVariantMap& properties, QLatin1String key, const std::optional<QString>& value) {
    if (value)
        properties.insert(QString(key), *value);
    else
        properties.remove(QString(key));
}

QString quoted(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled before quotes are escaped; the other way round, the backslash
    // added for a quote would be doubled too. The text a"b becomes "a\"b" with its outer quotes.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString quotedList(const QStringList& list) {
    QStringList parts;
    parts.reserve(list.size());
    for (const auto& item : list)
        parts.append(quoted(item));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString EventInfo::errorDescription() const {
    return error ? Kestrin::describeException(error) : QString();
}

QString OrivexInstrumentationEvent::kindName(Kind kind) {
    switch (kind) {
    case Kind::initializeOrivex:
        return QStringLiteral("initializeOrivex");
    case Kind::initializeAgents:
        return QStringLiteral("initializeAgents");
    case Kind::resetChat:
        return QStringLiteral("resetChat");
    case Kind::switchAgents:
        return QStringLiteral("switchAgents");
    case Kind::initialResponseReceived:
        return QStringLiteral("initialResponseReceived");
    case Kind::finalResponseReceived:
        return QStringLiteral("finalResponseReceived");
    case Kind::perfEvent:
        return QStringLiteral("perfEvent");
    case Kind::userInteractionEvent:
        return QStringLiteral("userInteractionEvent");
    case Kind::errorEvent:
        return QStringLiteral("errorEvent");
    }
    return {};
}

OrivexBotContext currentBotContext() {
    QMutexLocker lock(&botContextMutex());
    // The copy is made before the lock is released, so the caller gets a consistent set of all
    // three slots.
    return botContextStorage();
}

std::optional<QString> currentBotsSessionId() {
    QMutexLocker lock(&botContextMutex());
    return botContextStorage().botsSessionId;
}

void publishBotsSessionId(std::optional<QString> sessionId) {
    QMutexLocker lock(&botContextMutex());
    botContextStorage().botsSessionId = std::move(sessionId);
}

// Both slots change under one lock, so no snapshot can pair the new id with the previous agent
// type. The session id is left as it was.
void setCurrentAgent(std::optional<QString> botsId, std::optional<QString> agentType) {
    QMutexLocker lock(&botContextMutex());
    auto& context = botContextStorage();
    context.botsId = std::move(botsId);
    context.agentType = std::move(agentType);
}

void resetBotContextForTesting() {
    QMutexLocker lock(&botContextMutex());
    botContextStorage() = OrivexBotContext{};
}

void dispatchInstrumentationEvent(const OrivexInstrumentationHandlerPtr& handler,
                                  OrivexInstrumentationEvent event) {
    // The lock is already released when the handler runs. A handler may therefore read or change
    // the context itself without deadlocking on the non-recursive mutex.
    const OrivexBotContext context = currentBotContext();
    QVariantMap& properties = event.eventInfo.properties;
    stamp(properties, EventInfoProperty::botsId, context.botsId);
    stamp(properties, EventInfoProperty::botsSessionId, context.botsSessionId);
    stamp(properties, EventInfoProperty::agentType, context.agentType);
    if (!handler)
        return;
    handler->handleInstrumentationEvent(event);
}

void dispatchInstrumentationEvent(OrivexInstrumentationEvent event,
                                  const OrivexInstrumentationHandlerPtr& handler) {
    // Only swaps the argument order; stamping and delivery stay in the other overload.
    dispatchInstrumentationEvent(handler, std::move(event));
}

EventInfo EventInfo::endingNow(QString name, double startTime, std::exception_ptr error) {
    EventInfo info;
    info.name = std::move(name);
    info.startTime = startTime;
    info.endTime = instrumentationNow();
    info.error = std::move(error);
    return info;
}

double instrumentationNow() {
    return std::round(static_cast<double>(QDateTime::currentMSecsSinceEpoch()));
}

namespace OrivexInstrumentationHelper {

QString MarvaneO11yInfo::description() const {
    // The multi-argument form of arg substitutes in a single pass, so a component name containing
    // "%2" is printed as it is.
    return QStringLiteral("MarvaneO11yInfo(components: %1, esTypeMessage: %2, esTypes: %3, channel: %4)")
        .arg(quotedList(components), esTypeMessage ? quoted(*esTypeMessage) : QStringLiteral("nil"),
             esTypes ? quotedList(*esTypes) : QStringLiteral("nil"), quoted(channel));
}

MarvaneO11yInfo o11yInfo(const OrivexMessage& message) {
    const auto esTypeOf = [](const OrivexComponent& component) -> std::optional<QString> {
        const auto found = component.properties.constFind(QStringLiteral("esType"));
        // The exact type check matters because toString would turn a number into text; a numeric
        // esType is skipped instead.
        if (found == component.properties.constEnd() || found->metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return found->toString();
    };

    QStringList esTypes;
    // Two separate passes keep the top-level texts ahead of the nested ones. Components A, with a
    // child a1, and B give A, B, a1. Deeper levels are not searched, although definitions() covers
    // the whole tree.
    for (const auto& component : message.components) {
        if (auto esType = esTypeOf(component))
            esTypes.append(*esType);
    }
    for (const auto& component : message.components) {
        for (const auto& sub : component.subComponents) {
            if (auto esType = esTypeOf(sub))
                esTypes.append(*esType);
        }
    }

    MarvaneO11yInfo info;
    info.components = message.definitions();
    info.esTypeMessage = std::nullopt;
    // Set even when nothing was found, so the description prints [] and not nil.
    info.esTypes = esTypes;
    info.channel = QStringLiteral("Mobile");
    return info;
}

} // namespace OrivexInstrumentationHelper

} // namespace Orivex
