/*
 * Builds the type mapper's errors, keeping text for unexpectedResponsePayload alone, and orders
 * them consistently with their equality.
 */
#include "typemapping/TypeMappingError.h"

namespace Orivex {

TypeMappingError::TypeMappingError(Case errorCase, QString msg)
    : m_case(errorCase)
    , m_msg(errorCase == Case::unexpectedResponsePayload ? std::move(msg) : QString()) {}

QString TypeMappingError::localizedDescription() const {
    // The first case, missingMessageType, reads "(Orivex.TypeMappingError error 0.)".
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(domain())
        .arg(code());
}

bool operator<(const TypeMappingError& a, const TypeMappingError& b) {
    if (a.m_case != b.m_case)
        return a.m_case < b.m_case;
    return a.m_case == TypeMappingError::Case::unexpectedResponsePayload && a.m_msg < b.m_msg;
}

} // namespace Orivex
