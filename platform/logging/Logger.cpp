#include "logging/Logger.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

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

namespace {
// QLoggingCategory keeps the name pointer, so names are interned here.
const QLoggingCategory& categoryFor(const char* name) {
    static QMutex mutex;
    static QHash<QByteArray, QLoggingCategory*> categories;
    QMutexLocker lock(&mutex);
    const QByteArray key(name ? name : "orivex");
    auto it = categories.find(key);
    if (it == categories.end()) {
        auto* stored = new QByteArray(key);
        it = categories.insert(key, new QLoggingCategory(stored->constData()));
    }
    return **it;
}
} // namespace

void QtCategoryLogger::log(const QString& message, LogLevel level, const char* category) {
    const QLoggingCategory& cat = categoryFor(category);
    switch (level) {
    case LogLevel::debug:
        qCDebug(cat).noquote() << message;
        break;
    case LogLevel::info:
        qCInfo(cat).noquote() << message;
        break;
    case LogLevel::warning:
        qCWarning(cat).noquote() << message;
        break;
    case LogLevel::error:
        qCCritical(cat).noquote() << message;
        break;
    }
}

void MemoryLogger::log(const QString& message, LogLevel level, const char* category) {
    m_lines.append({message, level, QString::fromUtf8(category ? category : "orivex")});
}

bool MemoryLogger::contains(const QString& fragment, std::optional<LogLevel> level) const {
    for (const Line& line : m_lines) {
        if (line.message.contains(fragment) && (!level || *level == line.level))
            return true;
    }
    return false;
}

} // namespace Kestrin
