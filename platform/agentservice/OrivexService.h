#pragma once

// Everything of the agent service's framework in one include.
#include "agentservice/AbstractResponseMessage.h"
#include "agentservice/EventPublisher.h"
#include "agentservice/JSEncodableValue.h"
#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/OrivexError.h"
#include "agentservice/OrivexEvent.h"
#include "agentservice/OrivexServiceDelegates.h"
#include "agentservice/OrivexServiceProviding.h"
#include "agentservice/OrivexServicing.h"
#include "agentservice/RequestMessages.h"
#include "agentservice/ResponseMessages.h"
#include "agentservice/ServiceRecords.h"
#include "agentservice/SourceTypeMessage.h"
#include "agentservice/ZorbChoices.h"
#include "agentservice/ZorbForm.h"
