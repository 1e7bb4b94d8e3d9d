#pragma once

#include "typemapping/TypeMappingAPI.h"

#include <QMap>

namespace Orivex {

// Debugging stand-in for the type-definition client: answers from canned JSON
// texts (not cached) and passes everything else on to the real client.
class MockTypeMappingAPI : public TypeMappingAPI {
public:
    MockTypeMappingAPI(Kestrin::NetworkPtr network, OrivexService::CredentialProviderPtr credentialProvider,
                       Kestrin::LoggerPtr logger = {}, std::optional<QString> agentId = std::nullopt,
                       QMap<QString, QString> mockResponses = {},
                       std::optional<QUrl> instanceURL = std::nullopt);

    // Selects the canned answer; without it every request goes to the service.
    std::optional<QString> agentId;
    // Key to the JSON text of a type-definition answer.
    QMap<QString, QString> mockResponses;

    QCoro::Task<TypeMappingResponsePtr> fetchTypes(QList<DescriptorInfo> descriptorInfos) override;

    // The canned answer for `descriptorInfos`, if any: key "RichText" for agent
    // "ListText" when the first descriptor contains "richtext" (any case),
    // "RecordInfo" for agent "QueryRecordResponse" when it contains
    // "recordinfo", else the agent id. An undecodable text is logged and
    // yields nothing.
    TypeMappingResponsePtr cannedResponse(const QList<DescriptorInfo>& descriptorInfos) const;

    // The canned answers shipped with the kit (":/typemapping/<key>.json").
    static QMap<QString, QString> bundledMockResponses();
};

} // namespace Orivex
