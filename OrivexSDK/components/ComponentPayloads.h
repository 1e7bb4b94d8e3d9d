#pragma once

#include <QVariantMap>

namespace Orivex {

// A reply entry's map as the message sends it back: a record-info payload
// ("kObjectInfo", "id", "data") comes back with every data value of the form
// {"value": x} replaced by x; any other map is walked and its nested maps
// normalised the same way (lists and other values are kept as they are).
// Nesting deeper than a fixed bound is kept unchanged.
QVariantMap deepConvertStringAnyDictionary(const QVariantMap& dictionary);

} // namespace Orivex
