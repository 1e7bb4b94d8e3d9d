/*
 * Normalises a reply's map by recursion: a map is first tried as a record-info payload, and its
 * nested maps are visited only when that fails.
 */
#include "components/ComponentPayloads.h"

#include "data/RecordInfoType.h"

namespace Orivex {

namespace {
constexpr int maximumDepth = 64;

QVariantMap convert(const QVariantMap& dictionary, int depth) {
    if (const auto record = RecordInfoType::fromDictionary(dictionary))
        return record->unwrappingDataValues().dictionaryRepresentation();
    // Checked after the record attempt, so a record at depth 64 is still unwrapped.
    if (depth >= maximumDepth)
        return dictionary;
    QVariantMap result = dictionary;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap)
            it.value() = convert(it.value().toMap(), depth + 1);
    }
    return result;
}
} // namespace

QVariantMap deepConvertStringAnyDictionary(const QVariantMap& dictionary) {
    return convert(dictionary, 0);
}

} // namespace Orivex
