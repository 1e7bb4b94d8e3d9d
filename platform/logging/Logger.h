#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <memory>
#include <optional>

// One logging category per subsystem of the kit. With no host logger set,
// every line goes to its subsystem's category, so QT_LOGGING_RULES chooses
// what is printed: warnings and errors by default; "orivex.engine=true" adds
// the engine's info and debug lines, "orivex.*.info=true" every subsystem's
// info lines.
Q_DECLARE_LOGGING_CATEGORY(lcOrivex)            // "orivex", lines without a subsystem
Q_DECLARE_LOGGING_CATEGORY(lcOrivexService)     // "orivex.service"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexCore)        // "orivex.core"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexData)        // "orivex.data"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexTypeMapping) // "orivex.typemapping"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexEngine)      // "orivex.engine"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexClient)      // "orivex.client"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexTheme)       // "orivex.theme"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexMedia)       // "orivex.media"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexVoice)       // "orivex.voice"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexForms)       // "orivex.forms"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexComponents)  // "orivex.components"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexInput)       // "orivex.input"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexMessages)    // "orivex.messages"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexContainer)   // "orivex.container"
Q_DECLARE_LOGGING_CATEGORY(lcOrivexUi)          // "orivex.ui"

namespace Kestrin {

enum class LogLevel { debug, info, warning, error };

QString logLevelName(LogLevel level);

// The host's logger. When one is configured it receives every line the kit
// writes, whatever the logging rules say; `category` names the subsystem
// ("orivex.engine", ...).
class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(const QString& message, LogLevel level, const char* category) = 0;
    void log(const QString& message, LogLevel level) { log(message, level, "orivex"); }
};

using LoggerPtr = std::shared_ptr<Logger>;

// Routes every line to Qt's logging categories, so QT_LOGGING_RULES filter
// them; the same as setting no logger.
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

// Writes one line of `category` at `level` through Qt's logging, where the
// category's rules apply.
void logToCategory(const QLoggingCategory& category, LogLevel level, const QString& message);

// The category named `name`: one of the categories above, or one made for
// that name once and kept (with the same defaults) for any other name.
const QLoggingCategory& categoryNamed(const char* name);

// Whether a line at `level` would go anywhere: always with a logger set,
// otherwise when the category's rules let it through. Lets a caller skip
// building a line nobody reads.
bool logs(const LoggerPtr& logger, LogLevel level, const QLoggingCategory& category);
// Logs through `logger` when it is set, to the category otherwise.
void log(const LoggerPtr& logger, LogLevel level, const QString& message, const QLoggingCategory& category);
// The same, for a category given by name.
void log(const LoggerPtr& logger, LogLevel level, const QString& message, const char* category = "orivex");

} // namespace Kestrin
