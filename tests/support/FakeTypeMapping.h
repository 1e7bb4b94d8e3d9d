#pragma once

// The type mapping the engine and client tests run on: each response becomes
// one message keyed by the response's origin event id, with its text, a
// "marvane/richText" component when there is text and one "test/value"
// component per typed value of an inform message (type, plain value, partial
// mark). It can be told to fail, to answer nothing or to take its time for
// chosen responses, and records what it was asked. Header-only: the tests
// that include it link the type mapping library.

#include "core/OrivexMessage.h"
#include "foundation/KestrinError.h"
#include "typemapping/TypeMapping.h"

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>

class FakeTypeMapping : public Orivex::TypeMapping {
public:
    using Response = Orivex::OrivexResponse;

    std::function<bool(const Response&)> failWhen;
    std::function<bool(const Response&)> answerNothingWhen;
    std::function<int(const Response&)> delayMsFor;
    QStringList failIds; // message ids whose mapping throws, naming the id
    QStringList userIds; // message ids mapped as the user's own
    Orivex::OrivexMessageState state = Orivex::OrivexMessageState::initializing();

    QList<Response> responses; // in the order mapping started
    QStringList trace;         // "start <type> <offset>" / "end <type> <offset>"

    QCoro::Task<std::optional<Orivex::OrivexMessage>> map(Response response,
                                                          QList<QVariant> unused) override {
        Q_UNUSED(unused);
        responses.append(response);
        const QString tag = response.message.type() + u' ' + QString::number(response.offset);
        trace.append(QStringLiteral("start ") + tag);
        if (delayMsFor) {
            if (const int delay = delayMsFor(response); delay > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delay);
                co_await timer;
            }
        }
        trace.append(QStringLiteral("end ") + tag);
        if (failWhen && failWhen(response))
            throw Kestrin::GenericError(QStringLiteral("mapping failed for ") + tag);
        if (failIds.contains(response.message.id()))
            throw Kestrin::GenericError(QStringLiteral("mapping failed for ") + response.message.id());
        if (answerNothingWhen && answerNothingWhen(response))
            co_return std::nullopt;
        Orivex::OrivexMessage message = messageFor(response);
        message.state = state;
        message.isUserMessage = userIds.contains(response.message.id());
        co_return message;
    }

    static Orivex::OrivexMessage messageFor(const Response& response) {
        Orivex::OrivexMessage message;
        message.responseId = response.originEventId;
        message.message = response.message.message();
        message.state = Orivex::OrivexMessageState::initializing();
        message.timestamp = Orivex::nowMilliseconds();
        if (response.properties) {
            for (auto it = response.properties->cbegin(); it != response.properties->cend(); ++it)
                message.properties.insert(it.key(), it.value());
        }
        if (message.message && !message.message->isEmpty())
            message.components.append(
                Orivex::OrivexComponent{QUuid::createUuid(),
                                        QStringLiteral("marvane/richText"),
                                        QVariantMap{{QStringLiteral("value"), *message.message}},
                                        {}});
        if (const auto* inform = response.message.asInform(); inform && inform->result) {
            for (const auto& value : *inform->result) {
                message.components.append(Orivex::OrivexComponent{
                    QUuid::createUuid(),
                    QStringLiteral("test/value"),
                    QVariantMap{{QStringLiteral("type"), value.type},
                                {QStringLiteral("value"), value.value.value()},
                                {QStringLiteral("partial"), value.partial.value_or(false)}},
                    {}});
            }
        }
        return message;
    }
};
