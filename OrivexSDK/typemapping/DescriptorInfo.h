#pragma once

// DescriptorInfo lives in the data library, which the follow-up-actions client
// shares with the type mapper.
#include "data/DescriptorInfo.h"
