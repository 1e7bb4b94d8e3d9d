#pragma once

namespace Orivex {

// The URI under which registerOrivexCoreQmlTypes() registers the headless
// kit's types.
inline constexpr const char* kOrivexCoreQmlUri = "Orivex.Core";

// Registers the headless kit's types with QML under "Orivex.Core" 1.0, so
// that QML written as `import Orivex.Core` reads them:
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
// Call it before the first QML that imports the module is loaded (the
// host's main, a view library's setup, a Qt Quick Test runner's
// qmlEngineAvailable); OrivexClient's constructor calls it too. Later calls
// do nothing. Call on the thread that loads QML.
void registerOrivexCoreQmlTypes();

} // namespace Orivex
