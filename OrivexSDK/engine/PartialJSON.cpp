#include "engine/PartialJSON.h"

#include "engine/IncrementalJSON.h"

namespace Orivex {

std::optional<QJsonValue> parsePartialJSON(QStringView text, int maxDepth) noexcept {
    IncrementalJSON reader(maxDepth);
    reader.append(text);
    return reader.value();
}

} // namespace Orivex
