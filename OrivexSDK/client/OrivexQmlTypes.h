#pragma once

namespace Orivex {

// The URI of the QML module of the headless kit's types.
inline constexpr const char* kOrivexCoreQmlUri = "Orivex.Core";

// The QML module "Orivex.Core" 1.0 (declared in OrivexQmlForeignTypes.h and
// built with the client library; its qmldir and type description are in the
// build's qml/Orivex/Core), so that QML written as `import Orivex.Core`
// reads:
//  - `Orivex`: the enums of core/OrivexEnums.h, read scoped, e.g.
//    Orivex.OrivexConversationState.Active,
//    Orivex.OrivexMessageStateKind.Finished,
//    Orivex.OrivexMessageChanges.Text, Orivex.OrivexLoadingState.Complete;
//  - the kit's QObject types (OrivexConversation, AgentConversation,
//    OrivexClient, OrivexVoice, OrivexRecordFetcher with
//    OrivexRecordFetcher.Loading/Ready, OrivexCitationsViewModel,
//    OrivexRecordInfoViewModel, KestrinRecordInfoViewModel,
//    OrivexRecordLinkViewModel, OrivexActionInfo), uncreatable from QML: C++
//    makes them and hands them over as typed properties.
// The view modules depend on it, so a host that links a view module's plugin
// has it. A host whose own QML imports "Orivex.Core" without a view module
// calls this before loading that QML (OrivexClient's constructor calls it
// too): it keeps the module's registration linked in, and the engine
// registers the types on the first import. Calling it again does nothing.
void registerOrivexCoreQmlTypes();

} // namespace Orivex
