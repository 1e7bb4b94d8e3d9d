/*
 * Emits the interface's virtual destructor in this one source file.
 */
#include "typemapping/TypeMapping.h"

namespace Orivex {

TypeMapping::~TypeMapping() = default;

} // namespace Orivex
