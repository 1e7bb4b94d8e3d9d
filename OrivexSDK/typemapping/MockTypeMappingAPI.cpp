/*
 * Answers type-definition requests from canned JSON texts picked by agent id and passes the rest
 * to the base class. Every fetch asks the canned lookup first; a null result, whether from no
 * agent id, no entry or a text that does not decode, sends the request on. The bundled texts come
 * from the resource directory in the same key-to-text form that the constructor takes.
 */
#include "typemapping/MockTypeMappingAPI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Q_INIT_RESOURCE does not work inside a namespace, so this helper stands outside Orivex.
static void initTypeMappingResources() {
    Q_INIT_RESOURCE(typemapping);
}

namespace Orivex {

MockTypeMappingAPI::MockTypeMappingAPI(Kestrin::NetworkPtr network,
                                       OrivexService::CredentialProviderPtr credentialProvider,
                                       Kestrin::LoggerPtr logger, std::optional<QString> agentId_,
                                       QMap<QString, QString> mockResponses_, std::optional<QUrl> instanceURL)
    : TypeMappingAPI(std::move(network), std::move(credentialProvider), std::move(logger), {},
                     std::move(instanceURL))
    , agentId(std::move(agentId_))
    , mockResponses(std::move(mockResponses_)) {}

QCoro::Task<TypeMappingResponsePtr> MockTypeMappingAPI::fetchTypes(QList<DescriptorInfo> descriptorInfos) {
    checkSimulatedFailure();
    if (TypeMappingResponsePtr canned = cannedResponse(descriptorInfos))
        co_return canned;
    co_return co_await TypeMappingAPI::fetchTypes(std::move(descriptorInfos));
}

TypeMappingResponsePtr
MockTypeMappingAPI::cannedResponse(const QList<DescriptorInfo>& descriptorInfos) const {
    if (!agentId)
        return nullptr;
    const QString first =
        descriptorInfos.isEmpty() ? QString() : descriptorInfos.first().descriptor.toLower();
    // Only the first descriptor is looked at, lower-cased: agent "ListText" with "x/RichText"
    // gives the key "RichText". An empty list leaves an empty string, which matches neither word,
    // so the agent id stays the key.
    QString key = *agentId;
    if (*agentId == QLatin1String("ListText") && first.contains(QLatin1String("richtext")))
        key = QStringLiteral("RichText");
    else if (*agentId == QLatin1String("QueryRecordResponse") && first.contains(QLatin1String("recordinfo")))
        key = QStringLiteral("RecordInfo");
    const auto entry = mockResponses.constFind(key);
    if (entry == mockResponses.constEnd())
        return nullptr;
    try {
        return std::make_shared<TypeMappingResponse>(TypeMappingResponse::decode(entry->toUtf8()));
    } catch (const Kestrin::Error& error) {
        // Null here means the same to fetchTypes as no entry, so a broken text falls back to the
        // service instead of failing the request.
        Kestrin::log(logger(), Kestrin::LogLevel::error, error.localizedDescription(), lcOrivexTypeMapping());
        return nullptr;
    }
}

QMap<QString, QString> MockTypeMappingAPI::bundledMockResponses() {
    initTypeMappingResources();
    QMap<QString, QString> responses;
    const QDir dir(QStringLiteral(":/typemapping"));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        // An unreadable file just leaves its key out. The base name is cut at the last dot, so
        // "a.b.json" is stored under "a.b".
        if (!file.open(QIODevice::ReadOnly))
            continue;
        responses.insert(info.completeBaseName(), QString::fromUtf8(file.readAll()));
    }
    return responses;
}

} // namespace Orivex
