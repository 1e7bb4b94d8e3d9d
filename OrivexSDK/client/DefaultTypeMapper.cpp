/*
 * Defines the default type mapper factory: a lambda that captures nothing, so it can be kept and
 * called at any time, and that moves its three arguments into a new FullTypeMapper on each call.
 */
#include "client/ConversationService.h"

#include "data/FollowUpActionsAPI.h"
#include "typemapping/FullTypeMapper.h"
#include "typemapping/TypeMappingAPI.h"

namespace Orivex {

ConversationService::TypeMapperFactory ConversationService::defaultTypeMapperFactory() {
    return [](std::shared_ptr<TypeMappingAPI> typeMappingAPI,
              std::shared_ptr<FollowUpActionsAPI> followUpActionsAPI,
              OrivexInstrumentationHandlerPtr instrumentationHandler) -> std::shared_ptr<TypeMapping> {
        return std::make_shared<FullTypeMapper>(std::move(typeMappingAPI), std::move(followUpActionsAPI),
                                                std::move(instrumentationHandler));
    };
}

} // namespace Orivex
