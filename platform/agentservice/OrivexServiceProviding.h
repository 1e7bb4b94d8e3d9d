#pragma once

#include "agentservice/OrivexServicing.h"
#include "agentservice/ServiceRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace OrivexService {

// The agent service's entry: finds the agents and makes one service per
// agent. Held by std::shared_ptr.
class OrivexServiceProviding {
public:
    virtual ~OrivexServiceProviding() = default;

    // The agents available to the user, optionally narrowed to some agent
    // types and to one application.
    virtual QCoro::Task<QList<AgentInfo>> getAvailableAgents(std::optional<QStringList> agentTypes,
                                                             std::optional<QString> appName) = 0;
    // A new service for an employee agent. Does not fail.
    virtual std::shared_ptr<OrivexServicing> orivexServiceFor(QString agentId) = 0;
    // A new service for a service agent of an embedded-service deployment.
    // Does not fail.
    virtual std::shared_ptr<OrivexServicing> serviceAgentFor(ServiceAgentConfig config) = 0;
};

using OrivexServiceProvidingPtr = std::shared_ptr<OrivexServiceProviding>;

} // namespace OrivexService
