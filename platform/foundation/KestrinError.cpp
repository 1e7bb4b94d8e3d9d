/*
 * Turns errors into text, for what() and for log lines.
 */
#include "foundation/KestrinError.h"

namespace Kestrin {

const char* Error::what() const noexcept {
    try {
        // The bytes are kept in a member so that the returned pointer outlives this call; the next
        // what() on the same object replaces them.
        m_what = localizedDescription().toUtf8();
    } catch (...) {
        return "error";
    }
    return m_what.constData();
}

QString describeException(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace Kestrin
