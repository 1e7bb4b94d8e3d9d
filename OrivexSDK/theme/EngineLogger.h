#pragma once

#include "logging/Logger.h"

class QQmlEngine;

namespace Orivex {

// The host logger of the views built on one QML engine. The chat-view
// builder sets it; views and view models reach it through their engine, so a
// kit line written from QML reaches the host like any other.
namespace EngineLogger {

void set(QQmlEngine& engine, Kestrin::LoggerPtr logger);
// Null when none was set on `engine` (or `engine` is null): the lines then go
// to their Qt category.
Kestrin::LoggerPtr of(const QQmlEngine* engine);

} // namespace EngineLogger

} // namespace Orivex
