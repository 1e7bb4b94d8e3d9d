/*
 * Routes log messages to a supplied logger or, when there is none, to Qt's logging categories.
 * Both log() overloads make that choice; the Qt path ends in logToCategory(), where the category's
 * enabled levels decide what is printed. categoryNamed() resolves a textual name through a
 * process-wide table, so equal names share one category object. QtCategoryLogger joins that path
 * from the logger side, while MemoryLogger keeps its lines for contains() to search.
 */
#include "logging/Logger.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

// QtWarningMsg is the lowest level on by default: debug and info lines stay silent until a logging
// rule enables them.
Q_LOGGING_CATEGORY(lcOrivex, "orivex", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexService, "orivex.service", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexCore, "orivex.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexData, "orivex.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexTypeMapping, "orivex.typemapping", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexEngine, "orivex.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexClient, "orivex.client", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexTheme, "orivex.theme", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexMedia, "orivex.media", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexVoice, "orivex.voice", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexForms, "orivex.forms", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexComponents, "orivex.components", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexInput, "orivex.input", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexMessages, "orivex.messages", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexContainer, "orivex.container", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrivexUi, "orivex.ui", QtWarningMsg)

namespace Kestrin {

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::info:
        return QStringLiteral("info");
    case LogLevel::warning:
        return QStringLiteral("warning");
    case LogLevel::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("info");
}

// The qC macros test the category first, so a disabled level skips the streaming; noquote() prints
// the text without QDebug's quotes and escapes.
void logToCategory(const QLoggingCategory& category, LogLevel level, const QString& message) {
    switch (level) {
    case LogLevel::debug:
        qCDebug(category).noquote() << message;
        break;
    case LogLevel::info:
        qCInfo(category).noquote() << message;
        break;
    case LogLevel::warning:
        qCWarning(category).noquote() << message;
        break;
    case LogLevel::error:
        qCCritical(category).noquote() << message;
        break;
    }
}

const QLoggingCategory& categoryNamed(const char* name) {
    static QMutex mutex;
    // Seeding with the declared categories makes "orivex.ui" resolve to lcOrivexUi itself, not to
    // a second object of that name.
    static QHash<QByteArray, const QLoggingCategory*> categories = [] {
        QHash<QByteArray, const QLoggingCategory*> known;
        for (const QLoggingCategory* category :
             {&lcOrivex(), &lcOrivexService(), &lcOrivexCore(), &lcOrivexData(), &lcOrivexTypeMapping(),
              &lcOrivexEngine(), &lcOrivexClient(), &lcOrivexTheme(), &lcOrivexMedia(), &lcOrivexVoice(),
              &lcOrivexForms(), &lcOrivexComponents(), &lcOrivexInput(), &lcOrivexMessages(),
              &lcOrivexContainer(), &lcOrivexUi()})
            known.insert(QByteArray(category->categoryName()), category);
        return known;
    }();
    // The table can grow on a call, so lookup and insertion share one lock. Entries are not
    // removed, which keeps the returned reference valid after unlocking.
    QMutexLocker lock(&mutex);
    const QByteArray key(name ? name : "orivex");
    auto it = categories.find(key);
    if (it == categories.end()) {
        // QLoggingCategory keeps the name pointer, so the name is kept too;
        // both live as long as the process.
        auto* stored = new QByteArray(key);
        it = categories.insert(key, new QLoggingCategory(stored->constData(), QtWarningMsg));
    }
    return **it;
}

// True at every level with a logger, because log() hands it messages without consulting the
// category; otherwise the category's own setting for that level decides.
bool logs(const LoggerPtr& logger, LogLevel level, const QLoggingCategory& category) {
    if (logger)
        return true;
    switch (level) {
    case LogLevel::debug:
        return category.isDebugEnabled();
    case LogLevel::info:
        return category.isInfoEnabled();
    case LogLevel::warning:
        return category.isWarningEnabled();
    case LogLevel::error:
        return category.isCriticalEnabled();
    }
    return true;
}

void log(const LoggerPtr& logger, LogLevel level, const QString& message, const QLoggingCategory& category) {
    if (logger)
        logger->log(message, level, category.categoryName());
    else
        logToCategory(category, level, message);
}

// The name is looked up only without a logger; a logger receives it as text, with null replaced by
// "orivex".
void log(const LoggerPtr& logger, LogLevel level, const QString& message, const char* category) {
    if (logger)
        logger->log(message, level, category ? category : "orivex");
    else
        logToCategory(categoryNamed(category), level, message);
}

void QtCategoryLogger::log(const QString& message, LogLevel level, const char* category) {
    logToCategory(categoryNamed(category), level, message);
}

void MemoryLogger::log(const QString& message, LogLevel level, const char* category) {
    m_lines.append({message, level, QString::fromUtf8(category ? category : "orivex")});
}

// One line must meet both conditions: with level error, a warning containing the fragment is
// passed over. Without a level, the case-sensitive text match is enough.
bool MemoryLogger::contains(const QString& fragment, std::optional<LogLevel> level) const {
    for (const Line& line : m_lines) {
        if (line.message.contains(fragment) && (!level || *level == line.level))
            return true;
    }
    return false;
}

} // namespace Kestrin
