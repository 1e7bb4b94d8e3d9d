#pragma once

#include <QJsonValue>
#include <QStringView>
#include <optional>

namespace Orivex {

// Objects and arrays nested deeper than this make the whole text yield nothing.
inline constexpr int kPartialJSONMaxDepth = 256;

// Reads a JSON text that may have been cut off anywhere (a streamed value whose
// later chunks have not arrived yet) and answers the value it holds so far:
//   - open strings, objects and arrays are closed; a string cut inside an escape
//     sequence (or between the two escapes of a surrogate pair) loses that
//     unfinished escape; a surrogate pair cut in half at the end loses its
//     first half, and any other unpaired surrogate in a string becomes U+FFFD;
//   - a member that is not complete yet is left out: a key without a value, a
//     key cut inside, a dangling comma; the same goes for a key without a value
//     or a comma before a closer in the middle of the text;
//   - a number cut in its fraction or exponent ("1.", "1e", "1e-") keeps its
//     complete part; a lone "-" is left out like an unfinished member;
//   - a literal cut inside ("tru", "fals", "nul") makes the result absent, as
//     does a closer that does not match the innermost open container, text that
//     is not JSON, or nesting deeper than kPartialJSONMaxDepth;
//   - a closer while nothing is open is ignored; a bare scalar at the top level
//     is a value of its own.
// Every prefix of a valid document (cut between code points) yields a value,
// except an empty or whitespace-only one, one cut inside a literal and a bare
// "-" at the top level; the complete document yields itself.
// Linear in the text's length, pure, never throws and logs nothing.
std::optional<QJsonValue> parsePartialJSON(QStringView text) noexcept;

} // namespace Orivex
