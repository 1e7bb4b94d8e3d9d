#pragma once

#include "agentservice/AbstractResponseMessage.h"
#include "core/OrivexMessage.h"
#include "engine/MessagingComponentTypeMapper.h"
#include "logging/Logger.h"
#include "typemapping/TypeMapping.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

// Receives each mapped history message and whether it is the last of the list.
using HistoryMessageCallback = std::function<void(std::optional<OrivexMessage>, bool)>;

// Maps the messages of a start-session response one after another and hands
// each, finished, to `onMessageReceived` (the first one, unless it is the
// user's own, as the welcome message). An inform whose first result's type
// begins with "zorb" goes to the messaging-channel mapping with
// `externalProperties` (a snapshot of the manager's); every other message to
// `typeMapper`. A message that fails is logged and skipped. Never throws.
// `onMessageReceived` is called on the task running this, not necessarily the
// UI thread; it may be empty.
QCoro::Task<> processSessionResponseMessages(QList<OrivexService::AbstractResponseMessage> messages,
                                             std::shared_ptr<TypeMapping> typeMapper,
                                             MessagingComponentTypeMapper messagingComponentTypeMapper,
                                             QMap<QString, QString> externalProperties,
                                             Kestrin::LoggerPtr logger,
                                             HistoryMessageCallback onMessageReceived);

} // namespace Orivex
