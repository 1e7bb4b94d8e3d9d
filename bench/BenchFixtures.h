#pragma once

// Fixtures the benchmarks share: the type-mapping test fixtures and a network
// that answers type-definition requests from them in process.

#include "network/Network.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace OrivexBench {

inline QByteArray typeMappingFixture(const QString& name) {
    const QDir dir(QStringLiteral(ORIVEX_BENCH_FIXTURES));
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Answers type-definition requests from `bodies` (by descriptor) and counts
// them; with no body for a descriptor the request fails as offline.
class FixtureNetwork : public Kestrin::Network {
public:
    QMap<QString, QByteArray> bodies;
    int requests = 0;

    QCoro::Task<Kestrin::NetworkResult> data(Kestrin::NetworkRequest request) override {
        ++requests;
        const QJsonObject body = QJsonDocument::fromJson(request.baseRequest.httpBody).object();
        const QString descriptor = body.value(QStringLiteral("typeConfigs"))
                                       .toArray()
                                       .first()
                                       .toObject()
                                       .value(QStringLiteral("descriptor"))
                                       .toString();
        if (!bodies.contains(descriptor))
            throw Kestrin::GenericError(QStringLiteral("offline"), -1009);
        Kestrin::NetworkResult result;
        result.data = bodies.value(descriptor);
        result.response.statusCode = 200;
        co_return result;
    }
};

} // namespace OrivexBench
