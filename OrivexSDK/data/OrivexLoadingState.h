#pragma once

// OrivexLoadingState is one of the kit's QML-readable enums.
#include "core/OrivexEnums.h"
