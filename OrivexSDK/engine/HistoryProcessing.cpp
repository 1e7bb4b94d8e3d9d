/*
 * Replays the messages of a session response in list order as one coroutine. Each message goes
 * through one of two mappers, and the result is marked finished and passed to the callback before
 * the next message is looked at. A mapper that suspends therefore holds back the messages after
 * it, which keeps delivery in order.
 */
#include "engine/HistoryProcessing.h"

#include "typemapping/OrivexResponse.h"

namespace Orivex {

using namespace OrivexService;

// The parameters are taken by value so that they live in the coroutine frame; references to the
// caller's objects could dangle once co_await suspends.
QCoro::Task<> processSessionResponseMessages(QList<AbstractResponseMessage> messages,
                                             std::shared_ptr<TypeMapping> typeMapper,
                                             MessagingComponentTypeMapper messagingComponentTypeMapper,
                                             QMap<QString, QString> externalProperties,
                                             Kestrin::LoggerPtr logger,
                                             HistoryMessageCallback onMessageReceived) {
    const qsizetype count = messages.size();
    Kestrin::log(logger, Kestrin::LogLevel::info,
                 QStringLiteral("Processing %1 messages from session response").arg(count), lcOrivexEngine());
    if (count == 0) {
        Kestrin::log(logger, Kestrin::LogLevel::info, QStringLiteral("No messages to process"),
                     lcOrivexEngine());
        co_return;
    }

    for (qsizetype i = 0; i < count; ++i) {
        // Stays valid across the co_await below, since the list belongs to this coroutine and is
        // not changed.
        const AbstractResponseMessage& serviceMessage = messages.at(i);
        std::optional<OrivexMessage> mapped;
        QString failure;
        // One try block covers both mappers, including an exception that co_await rethrows, so a
        // failure costs this message only.
        try {
            const InformMessage* inform = serviceMessage.asInform();
            if (inform && MessagingComponentTypeMapper::isMessagingChannelResult(*inform)) {
                mapped = messagingComponentTypeMapper.mapInformResult(
                    *inform, MessagingComponentTypeMapper::messagingChannelDefinition(*inform),
                    externalProperties);
            } else if (typeMapper) {
                OrivexResponse response{serviceMessage.id(), i, QString(), serviceMessage, std::nullopt};
                mapped = co_await typeMapper->map(std::move(response), {});
                if (!mapped)
                    failure = QStringLiteral("The type mapper answered no message");
            } else {
                failure = QStringLiteral("No type mapper");
            }
        } catch (...) {
            failure = Kestrin::describeException(std::current_exception());
        }

        if (!mapped) {
            Kestrin::log(
                logger, Kestrin::LogLevel::error,
                QStringLiteral("Error processing message %1/%2: %3").arg(i + 1).arg(count).arg(failure),
                lcOrivexEngine());
            continue;
        }

        mapped->state = OrivexMessageState::finished();
        // Tests the position in the list, not the first delivery: if message 0 fails to map,
        // message 1 is not made the welcome message in its place.
        if (i == 0 && !mapped->isUserMessage) {
            mapped->isWelcomeMessage = true;
            mapped->isUserMessage = false;
        }
        if (onMessageReceived)
            onMessageReceived(std::move(mapped), i == count - 1);
        // The id comes from the service message because the mapped one may have been moved into
        // the callback.
        Kestrin::log(
            logger, Kestrin::LogLevel::debug,
            QStringLiteral("Processed message %1/%2: %3").arg(i + 1).arg(count).arg(serviceMessage.id()),
            lcOrivexEngine());
    }

    Kestrin::log(logger, Kestrin::LogLevel::info,
                 QStringLiteral("Successfully processed %1 messages from session response").arg(count),
                 lcOrivexEngine());
}

} // namespace Orivex
