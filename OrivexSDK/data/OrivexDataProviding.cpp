/*
 * Converts access modes to and from their text names and gives the two optional provider
 * operations their fallback bodies. Both fallbacks fail their task with the same NotImplemented
 * error, so a caller can tell an operation that is not offered from an empty result.
 */
#include "data/OrivexDataProviding.h"

namespace Orivex {

QString OrivexDataProviderError::localizedDescription() const {
    switch (m_error) {
    case OrivexDataProviderErrors::NotImplemented:
        return QStringLiteral(
            "The operation couldn't be completed. (Orivex.OrivexDataProviderErrors error 0.)");
    }
    // The switch has no default, so compiler switch warnings can point out an enumerator added
    // without a text.
    return {};
}

QString rawValue(OrivexAccessMode mode) {
    switch (mode) {
    case OrivexAccessMode::Create:
        return QStringLiteral("Create");
    case OrivexAccessMode::Edit:
        return QStringLiteral("Edit");
    case OrivexAccessMode::View:
        return QStringLiteral("View");
    }
    return {};
}

// Compares against rawValue, which keeps each spelling in one place. A new mode must also join
// this list, or its text gives nullopt.
std::optional<OrivexAccessMode> orivexAccessMode(const QString& value) {
    for (auto mode : {OrivexAccessMode::Create, OrivexAccessMode::Edit, OrivexAccessMode::View}) {
        if (rawValue(mode) == value)
            return mode;
    }
    return std::nullopt;
}

QCoro::Task<OrivexRecordRepresentation> OrivexDataProviding::recordForLayoutType(QString, QString,
                                                                                 QList<OrivexAccessMode>,
                                                                                 OrivexCachePolicy,
                                                                                 std::optional<QString>) {
    throw OrivexDataProviderError(OrivexDataProviderErrors::NotImplemented);
    // Not reached, but co_return is what makes this a coroutine: without it the throw would leave
    // the call itself instead of surfacing where the task is awaited.
    co_return OrivexRecordRepresentation{};
}

QCoro::Task<QList<OrivexUIAPIRecord>> OrivexDataProviding::recordsForObjectType(QString, QStringList,
                                                                                QStringList,
                                                                                OrivexCachePolicy,
                                                                                std::optional<QString>) {
    throw OrivexDataProviderError(OrivexDataProviderErrors::NotImplemented);
    co_return QList<OrivexUIAPIRecord>{};
}

} // namespace Orivex
