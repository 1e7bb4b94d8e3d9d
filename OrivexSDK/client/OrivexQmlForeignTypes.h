#pragma once

// The headless kit's types as the QML module "Orivex.Core" (see
// registerOrivexCoreQmlTypes()). The classes themselves carry no QML
// registration macros: each is named here with QML_FOREIGN, and the build
// generates the registration and the module's type description (read by
// qmllint and the QML compiler) from these declarations.
//
// Every object type is uncreatable from QML: C++ makes them and hands them
// over as typed properties.

#include "client/AgentConversation.h"
#include "client/OrivexClient.h"
#include "client/OrivexConversation.h"
#include "client/OrivexVoice.h"
#include "core/OrivexEnums.h"
#include "data/KestrinRecordInfoViewModel.h"
#include "data/OrivexActionInfo.h"
#include "data/OrivexCitationsViewModel.h"
#include "data/OrivexRecordFetcher.h"
#include "data/OrivexRecordInfoViewModel.h"
#include "data/OrivexRecordLinkViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace Orivex::CoreQml {

// The enums of core/OrivexEnums.h, read scoped: Orivex.OrivexLoadingState.Complete.
namespace OrivexEnumsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Orivex)
QML_NAMED_ELEMENT(Orivex)
} // namespace OrivexEnumsForeign

struct AgentConversationForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::AgentConversation)
    QML_NAMED_ELEMENT(AgentConversation)
    QML_UNCREATABLE("AgentConversation objects are made by the kit")
};

struct OrivexConversationForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexConversation)
    QML_NAMED_ELEMENT(OrivexConversation)
    QML_UNCREATABLE("OrivexConversation objects are made by the kit")
};

struct OrivexClientForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexClient)
    QML_NAMED_ELEMENT(OrivexClient)
    QML_UNCREATABLE("OrivexClient objects are made by the kit")
};

struct OrivexVoiceForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexVoice)
    QML_NAMED_ELEMENT(OrivexVoice)
    QML_UNCREATABLE("OrivexVoice objects are made by the kit")
};

struct OrivexRecordFetcherForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexRecordFetcher)
    QML_NAMED_ELEMENT(OrivexRecordFetcher)
    QML_UNCREATABLE("OrivexRecordFetcher objects are made by the kit")
};

struct OrivexCitationsViewModelForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexCitationsViewModel)
    QML_NAMED_ELEMENT(OrivexCitationsViewModel)
    QML_UNCREATABLE("OrivexCitationsViewModel objects are made by the kit")
};

struct OrivexRecordInfoViewModelForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexRecordInfoViewModel)
    QML_NAMED_ELEMENT(OrivexRecordInfoViewModel)
    QML_UNCREATABLE("OrivexRecordInfoViewModel objects are made by the kit")
};

struct KestrinRecordInfoViewModelForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::KestrinRecordInfoViewModel)
    QML_NAMED_ELEMENT(KestrinRecordInfoViewModel)
    QML_UNCREATABLE("KestrinRecordInfoViewModel objects are made by the kit")
};

struct OrivexRecordLinkViewModelForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexRecordLinkViewModel)
    QML_NAMED_ELEMENT(OrivexRecordLinkViewModel)
    QML_UNCREATABLE("OrivexRecordLinkViewModel objects are made by the kit")
};

struct OrivexActionInfoForeign {
    Q_GADGET
    QML_FOREIGN(Orivex::OrivexActionInfo)
    QML_NAMED_ELEMENT(OrivexActionInfo)
    QML_UNCREATABLE("OrivexActionInfo objects are made by the kit")
};

} // namespace Orivex::CoreQml
