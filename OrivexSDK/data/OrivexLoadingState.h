#pragma once

#include <QObject>

namespace Orivex {

namespace LoadingStateNS {
Q_NAMESPACE

// The loading state of the record info, record link and e-mail view models.
enum class OrivexLoadingState { loading, error, empty, complete };
Q_ENUM_NS(OrivexLoadingState)
} // namespace LoadingStateNS

using LoadingStateNS::OrivexLoadingState;

} // namespace Orivex
