#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace Kestrin {

// Base of every error the kit and its platform layer throw. Coroutines
// propagate these to their awaiter; callers catch `const Kestrin::Error&`.
class Error : public std::exception {
public:
    Error() = default;
    Error(const Error& other)
        : std::exception(other) {}
    Error& operator=(const Error&) { return *this; }
    ~Error() override = default;

    virtual QString localizedDescription() const = 0;
    // The error's domain and numeric code, as a bridged platform error would
    // report them (for example an HTTP status for a server failure).
    virtual QString domain() const { return QStringLiteral("Kestrin"); }
    virtual int code() const { return 0; }

    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// An error carrying one case of an area's error enumeration plus an optional
// detail text. `Tag` distinguishes areas that share an enum shape.
template <typename Code> class CodedError : public Error {
public:
    explicit CodedError(Code code, QString detail = {}, int bridgedCode = 0)
        : m_code(code)
        , m_detail(std::move(detail))
        , m_bridgedCode(bridgedCode) {}

    Code errorCode() const { return m_code; }
    const QString& detail() const { return m_detail; }
    int code() const override { return m_bridgedCode ? m_bridgedCode : static_cast<int>(m_code); }
    QString localizedDescription() const override { return m_detail.isEmpty() ? describe(m_code) : m_detail; }
    bool operator==(const CodedError& other) const {
        return m_code == other.m_code && m_detail == other.m_detail;
    }

protected:
    // Areas specialise or overload this to name their cases.
    static QString describe(Code code) { return QStringLiteral("error %1").arg(static_cast<int>(code)); }

private:
    Code m_code;
    QString m_detail;
    int m_bridgedCode = 0;
};

// A plain error with a message, for failures that have no enumeration.
class GenericError : public Error {
public:
    explicit GenericError(QString message, int code = 0, QString domain = QStringLiteral("Kestrin"))
        : m_message(std::move(message))
        , m_code(code)
        , m_domain(std::move(domain)) {}
    QString localizedDescription() const override { return m_message; }
    int code() const override { return m_code; }
    QString domain() const override { return m_domain; }

private:
    QString m_message;
    int m_code;
    QString m_domain;
};

// Description of whatever was thrown, for log lines.
QString describeException(const std::exception_ptr& error);

} // namespace Kestrin
