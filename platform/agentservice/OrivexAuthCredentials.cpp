#include "agentservice/OrivexAuthCredentials.h"
