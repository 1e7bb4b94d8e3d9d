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
//     first half; any other unpaired surrogate in a string, written raw or as
//     an escape ("\ud83d" not followed by a low-surrogate escape, "\udc00"),
//     becomes U+FFFD, so the value never holds invalid UTF-16;
//   - a raw control character inside a string (a raw newline, U+0000) is kept
//     as it stands: streamed model output often holds them, and refusing them
//     would hide the whole value for the rest of the stream;
//   - a member that is not complete yet is left out: a key without a value, a
//     key cut inside, a dangling comma; the same goes for a key without a value
//     or a comma before a closer in the middle of the text;
//   - a number cut in its fraction or exponent ("1.", "1e", "1e-") keeps its
//     complete part; a lone "-" is left out like an unfinished member;
//   - a literal cut inside ("tru", "fals", "nul") makes the result absent, as
//     does a closer that does not match the innermost open container, text that
//     is not JSON, a number whose value is out of a double's range (it rounds to
//     infinity, or to zero while not written as zero), or objects and arrays
//     nested deeper than `maxDepth`;
//   - a closer while nothing is open is ignored; a bare scalar at the top level
//     is a value of its own; of two members with one key the later one counts.
// Every prefix of a valid document (cut between code points) yields a value,
// except an empty or whitespace-only one, one cut inside a literal and a bare
// "-" at the top level; the complete document yields itself.
// Linear in the text's length, pure, never throws and logs nothing.
// IncrementalJSON gives the same answers for a text that grows. Where Qt's
// JSON containers store strings only through the public API (every build but
// the in-place one, see JsonInPlace.h), an object or array is closed as
// described and read by Qt's reader, which stores a long string once; what
// the two could read differently goes to the repair.
std::optional<QJsonValue> parsePartialJSON(QStringView text, int maxDepth = kPartialJSONMaxDepth) noexcept;

} // namespace Orivex
