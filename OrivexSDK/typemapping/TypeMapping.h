#pragma once

#include "core/OrivexMessage.h"
#include "typemapping/OrivexResponse.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>
#include <optional>

namespace Orivex {

// What the conversation engine holds to resolve responses into messages.
// `unused` is passed empty by every caller. TypeMapper's implementation never
// throws: every failure becomes an error message.
class TypeMapping {
public:
    virtual ~TypeMapping();
    virtual QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response,
                                                          QList<QVariant> unused) = 0;
};

} // namespace Orivex
