#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace Kestrin {

enum class LogLevel { debug, info, warning, error };

QString logLevelName(LogLevel level);

// The host's logger. The kit writes plain-English lines to it and only when
// one is configured. `category` names the subsystem ("orivex.engine", ...).
class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(const QString& message, LogLevel level, const char* category) = 0;
    void log(const QString& message, LogLevel level) { log(message, level, "orivex"); }
};

using LoggerPtr = std::shared_ptr<Logger>;

// Routes every line to Qt's logging categories, so QT_LOGGING_RULES filter them.
class QtCategoryLogger : public Logger {
public:
    using Logger::log;
    void log(const QString& message, LogLevel level, const char* category) override;
};

// Keeps every line in memory; used by tests and by hosts that inspect logs.
class MemoryLogger : public Logger {
public:
    struct Line {
        QString message;
        LogLevel level;
        QString category;
    };
    using Logger::log;
    void log(const QString& message, LogLevel level, const char* category) override;

    const QList<Line>& lines() const { return m_lines; }
    bool contains(const QString& fragment, std::optional<LogLevel> level = std::nullopt) const;
    void clear() { m_lines.clear(); }

private:
    QList<Line> m_lines;
};

// Logs through `logger` when it is set; nothing otherwise.
inline void log(const LoggerPtr& logger, LogLevel level, const QString& message,
                const char* category = "orivex") {
    if (logger)
        logger->log(message, level, category);
}

} // namespace Kestrin
