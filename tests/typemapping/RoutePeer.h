/*
 * Lets tests run messages through a FullTypeMapper against a local HTTP server. A test fills in
 * the fixture names, takes a mapper from the peer, passes a response through mapWith() and then
 * inspects the requests the server recorded. The route handlers look the fixtures up when a
 * request arrives, so a test can change them between two calls. With no fixtures set, both
 * services answer 500.
 */
#pragma once

#include "agentservice/EventCoding.h"
#include "data/FollowUpActionsAPI.h"
#include "data/OrivexNetworkImpl.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"
#include "typemapping/FullTypeMapper.h"
#include "typemapping/TypeMappingAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

// A platform peer on 127.0.0.1 serving the type-definition and follow-up
// services from fixtures, and a FullTypeMapper wired to it the way the kit
// wires one per conversation manager.
struct RoutePeer {
    static inline const QString typesPath =
        QStringLiteral("/services/data/v63.0/connect/experience-model/types");
    static inline const QString followUpPath =
        QStringLiteral("/services/data/v61.0/connect/follow-up-actions");

    HttpTestServer server;
    // Requested descriptor -> fixture file; a descriptor not listed gets 500.
    QMap<QString, QString> typeFixtures;
    // Fixture of the follow-up answer; empty means 500.
    QString followUpFixture;
    // Handed to both API objects of each mapper, so one logger serves the type and the follow-up
    // side.
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();

    // The handlers capture this and read the fixture members through it, so a peer has to stay at
    // the address where it was constructed for as long as the server may answer.
    RoutePeer() {
        server.on("POST", typesPath, [this](const HttpTestServer::Request& request) {
            // Only the first entry of typeConfigs selects the reply. A body that is not JSON, or
            // one with an empty list, yields an empty descriptor and so ends in the 500 branch
            // unless a test lists that key.
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString descriptor = body.value(QStringLiteral("typeConfigs"))
                                           .toArray()
                                           .first()
                                           .toObject()
                                           .value(QStringLiteral("descriptor"))
                                           .toString();
            if (!typeFixtures.contains(descriptor))
                return HttpTestServer::Reply{500, QByteArrayLiteral("<html>Internal error</html>")};
            return HttpTestServer::Reply{
                200, readFixture(QStringLiteral("fixtures/") + typeFixtures.value(descriptor))};
        });
        // The request is ignored, so each follow-up request gets the same answer, whatever it asks
        // for.
        server.on("POST", followUpPath, [this](const HttpTestServer::Request&) {
            if (followUpFixture.isEmpty())
                return HttpTestServer::Reply{500, QByteArrayLiteral("{\"message\":\"unavailable\"}")};
            return HttpTestServer::Reply{200, readFixture(QStringLiteral("fixtures/") + followUpFixture)};
        });
    }

    // Each call makes a new object with the base URL the server reports at that moment; the two
    // APIs of one mapper do not share theirs.
    std::shared_ptr<Orivex::OrivexNetworkImpl> network() const {
        auto network = std::make_shared<Orivex::OrivexNetworkImpl>();
        network->baseURL = server.baseUrl().toString();
        return network;
    }

    // The route handlers do not look at this header, so requests succeed or fail by their fixtures
    // alone.
    static OrivexService::CredentialProviderPtr credentials() {
        return std::make_shared<OrivexService::StaticCredentialProvider>(
            QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer 00Dxx!token")}});
    }

    // Without follow-up the mapper gets a null client and can do type lookups only. Both API
    // objects are new on each call, while the server and its request record are shared by all
    // mappers of the peer.
    std::shared_ptr<Orivex::FullTypeMapper> mapper(bool withFollowUp,
                                                   Orivex::OrivexInstrumentationHandlerPtr handler = {},
                                                   bool navAndQuickActions = true) const {
        auto typeAPI = std::make_shared<Orivex::TypeMappingAPI>(network(), credentials(), logger);
        std::shared_ptr<Orivex::FollowUpActionsAPI> followUp;
        if (withFollowUp)
            followUp = std::make_shared<Orivex::FollowUpActionsAPI>(
                network(), credentials(), QMap<QString, QString>{}, logger, navAndQuickActions);
        return std::make_shared<Orivex::FullTypeMapper>(typeAPI, followUp, std::move(handler));
    }

    // Counts since the server began recording; nothing here resets it, so tests with several steps
    // compare differences.
    qsizetype requestCount(const QString& path) const {
        qsizetype count = 0;
        for (const auto& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Reads bodies the same way as the type handler, first entry only. Order of arrival and
    // duplicates are kept, so a repeated lookup shows up as a repeated name.
    QStringList requestedDescriptors() const {
        QStringList descriptors;
        for (const auto& request : server.requests()) {
            if (request.path != typesPath)
                continue;
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            descriptors.append(body.value(QStringLiteral("typeConfigs"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("descriptor"))
                                   .toString());
        }
        return descriptors;
    }
};

// Text that does not parse to a JSON object reaches fromJson() as an empty object.
inline OrivexService::AbstractResponseMessage messageFixture(const QString& name) {
    const QJsonDocument document = QJsonDocument::fromJson(readFixture(QStringLiteral("fixtures/") + name));
    return OrivexService::fromJson<OrivexService::AbstractResponseMessage>(document.object());
}

inline Orivex::OrivexResponse responseFor(OrivexService::AbstractResponseMessage message, qint64 offset = 0,
                                          std::optional<QMap<QString, QString>> properties = std::nullopt) {
    // Braced initialisers are evaluated from left to right, so the id is read before the message
    // is moved away. A message with id m1 gets the event id event-m1.
    return Orivex::OrivexResponse{QStringLiteral("event-") + message.id(), offset, QStringLiteral("trace-1"),
                                  std::move(message), std::move(properties)};
}

inline Orivex::OrivexMessage mapWith(const std::shared_ptr<Orivex::TypeMapper>& mapper,
                                     Orivex::OrivexResponse response) {
    // Waits for the mapper's task. An empty answer ends the whole test process, because QVERIFY
    // cannot be used in a function that returns a value.
    std::optional<Orivex::OrivexMessage> message = awaitTask(mapper->map(std::move(response), {}));
    if (!message)
        qFatal("the type mapper answered no message");
    return *message;
}
