/*
 * Attaches a logger to a QML engine by keeping it in a child QObject that is found again by object
 * name and C++ type. The engine owns that child, so the logger reference is released with the
 * engine.
 */
#include "theme/EngineLogger.h"

#include <QQmlEngine>

namespace Orivex::EngineLogger {

namespace {

// Keeps an engine's host logger; a child of the engine, gone with it.
class Holder : public QObject {
public:
    explicit Holder(QQmlEngine* engine)
        : QObject(engine) {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("orivex_engine_logger"); }
    static Holder* of(const QObject* engine) {
        if (!engine)
            return nullptr;
        for (QObject* child : engine->children()) {
            if (child->objectName() == name()) {
                // The name alone could belong to another child. Holder has no Q_OBJECT, so
                // qobject_cast cannot pick it out.
                if (auto* holder = dynamic_cast<Holder*>(child))
                    return holder;
            }
        }
        return nullptr;
    }
    Kestrin::LoggerPtr logger;
};

} // namespace

void set(QQmlEngine& engine, Kestrin::LoggerPtr logger) {
    Holder* holder = Holder::of(&engine);
    // A later call reuses the holder and replaces its logger.
    if (!holder)
        holder = new Holder(&engine);
    holder->logger = std::move(logger);
}

Kestrin::LoggerPtr of(const QQmlEngine* engine) {
    const Holder* holder = Holder::of(engine);
    return holder ? holder->logger : nullptr;
}

} // namespace Orivex::EngineLogger
