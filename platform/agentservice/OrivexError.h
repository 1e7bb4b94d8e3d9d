#pragma once

#include "foundation/KestrinError.h"

#include <QMetaType>
#include <QString>

namespace OrivexService {

// The agent service's error. `OrivexErrorEvent` carries the text of an error
// event the service received on its stream; the other kinds carry an optional
// detail text. Copyable, so it can travel through signals and be stored.
class OrivexError : public Kestrin::Error {
public:
    enum class Kind {
        OrivexErrorEvent,  // the service reported an error event; `message()` is its text
        MissingSession,    // a resumed session came back under another id
        OrivexStreamError, // the event stream failed without further detail
        RequestFailed,     // a request to the service failed
        InvalidResponse,   // the service answered something it could not read
        NotConnected,      // no session is open for the call
        InvalidAttachment, // an attachment the service cannot take
    };

    OrivexError()
        : OrivexError(Kind::OrivexStreamError) {}
    explicit OrivexError(Kind kind, QString message = {}, int code = 0)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_code(code) {}

    static OrivexError errorEvent(QString message, int code = 0) {
        return OrivexError(Kind::OrivexErrorEvent, std::move(message), code);
    }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("OrivexService"); }
    int code() const override { return m_code ? m_code : static_cast<int>(m_kind) + 1; }

    bool operator==(const OrivexError& other) const {
        return m_kind == other.m_kind && m_message == other.m_message && m_code == other.m_code;
    }

private:
    Kind m_kind;
    QString m_message;
    int m_code = 0;
};

QString orivexErrorKindName(OrivexError::Kind kind);

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::OrivexError)
