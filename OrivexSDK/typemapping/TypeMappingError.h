#pragma once

#include "foundation/KestrinError.h"

#include <QString>

namespace Orivex {

// The type mapper's errors. Equal when the case matches and, for
// unexpectedResponsePayload, the texts are equal; ordered by case in
// declaration order, then by text.
class TypeMappingError : public Kestrin::Error {
public:
    enum class Case {
        missingMessageType,
        noESTypesToQuery,
        unexpectedResponsePayload,
        unexpectedMessageType,
        failureMessageType,
    };

    explicit TypeMappingError(Case errorCase, QString msg = {});

    static TypeMappingError unexpectedResponsePayload(QString msg) {
        return TypeMappingError(Case::unexpectedResponsePayload, std::move(msg));
    }
    static TypeMappingError unexpectedMessageType() { return TypeMappingError(Case::unexpectedMessageType); }
    static TypeMappingError failureMessageType() { return TypeMappingError(Case::failureMessageType); }

    Case errorCase() const { return m_case; }
    // The payload of unexpectedResponsePayload; empty for the other cases.
    const QString& msg() const { return m_msg; }

    // The error has no texts of its own: this is the generic description a
    // bridged error reports, naming the domain and case number.
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.TypeMappingError"); }
    int code() const override { return static_cast<int>(m_case); }

    friend bool operator==(const TypeMappingError& a, const TypeMappingError& b) {
        return a.m_case == b.m_case && (a.m_case != Case::unexpectedResponsePayload || a.m_msg == b.m_msg);
    }
    friend bool operator!=(const TypeMappingError& a, const TypeMappingError& b) { return !(a == b); }
    friend bool operator<(const TypeMappingError& a, const TypeMappingError& b);

private:
    Case m_case;
    QString m_msg;
};

} // namespace Orivex
