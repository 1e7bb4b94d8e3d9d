/*
 * Carries the conversation engine's failures as an enum, a localised text for each case and an
 * exception that can be thrown. The text is found in two steps, from case to key and from key to
 * lookup. The streamingErrorOf overloads go the other way and recover the case from a caught or
 * stored exception.
 */
#pragma once

#include "core/OriVexLocalization.h"
#include "foundation/KestrinError.h"

#include <QString>
#include <exception>
#include <optional>

namespace Orivex {

// Errors of the conversation engine. Each case is described by the
// localised text of its key.
enum class StreamingError { timeout, sseError, noReplyDataProvided, unsupportedRequestType };

inline QString streamingErrorKey(StreamingError error) {
    switch (error) {
    case StreamingError::timeout:
        return QStringLiteral("QX_ERROR_STREAMING_TIMEOUT");
    case StreamingError::sseError:
        return QStringLiteral("QX_ERROR_SSE");
    case StreamingError::noReplyDataProvided:
        return QStringLiteral("QX_ERROR_NO_REPLY_DATA");
    case StreamingError::unsupportedRequestType:
        return QStringLiteral("QX_ERROR_UNSUPPORTED_REQUEST");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Leaving
    // out a default case lets compilers warn when a new enumerator has no key.
    return QStringLiteral("QX_ERROR_SSE");
}

// The localised text of the case's key.
inline QString streamingErrorDescription(StreamingError error) {
    return OriVexLocalization::lookup(streamingErrorKey(error));
}

// The thrown form of a StreamingError.
class StreamingErrorException : public Kestrin::Error {
public:
    explicit StreamingErrorException(StreamingError error)
        : m_error(error) {}

    StreamingError error() const { return m_error; }
    // Looked up when asked for, not when the exception is created.
    QString localizedDescription() const override { return streamingErrorDescription(m_error); }
    QString domain() const override { return QStringLiteral("Orivex.StreamingError"); }
    // The code is the enumerator's position, timeout being 0 and unsupportedRequestType 3, so
    // reordering the enum changes it.
    int code() const override { return static_cast<int>(m_error); }

    friend bool operator==(const StreamingErrorException& a, const StreamingErrorException& b) {
        return a.m_error == b.m_error;
    }

private:
    StreamingError m_error;
};

// The StreamingError case carried by `error`, if it is one.
inline std::optional<StreamingError> streamingErrorOf(const std::exception& error) {
    // Matches derived exceptions as well.
    if (const auto* streaming = dynamic_cast<const StreamingErrorException*>(&error))
        return streaming->error();
    return std::nullopt;
}

inline std::optional<StreamingError> streamingErrorOf(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
    if (!error)
        return std::nullopt;
    // An exception_ptr can only be inspected by rethrowing it; the last handler also swallows
    // types not derived from std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const StreamingErrorException& streaming) {
        return streaming.error();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Orivex
