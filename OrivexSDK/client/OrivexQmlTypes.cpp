#include "client/OrivexQmlTypes.h"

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

#include <QtQml/qqml.h>
#include <mutex>

namespace Orivex {

namespace {

template <typename T> void registerUncreatable(const char* name) {
    qmlRegisterUncreatableType<T>(kOrivexCoreQmlUri, 1, 0, name,
                                  QStringLiteral("%1 objects are made by the kit").arg(QLatin1String(name)));
}

void registerOnce() {
    qmlRegisterModule(kOrivexCoreQmlUri, 1, 0);
    qmlRegisterUncreatableMetaObject(Orivex::staticMetaObject, kOrivexCoreQmlUri, 1, 0, "Orivex",
                                     QStringLiteral("Orivex holds enums only"));
    registerUncreatable<AgentConversation>("AgentConversation");
    registerUncreatable<OrivexConversation>("OrivexConversation");
    registerUncreatable<OrivexClient>("OrivexClient");
    registerUncreatable<OrivexVoice>("OrivexVoice");
    registerUncreatable<OrivexRecordFetcher>("OrivexRecordFetcher");
    registerUncreatable<OrivexCitationsViewModel>("OrivexCitationsViewModel");
    registerUncreatable<OrivexRecordInfoViewModel>("OrivexRecordInfoViewModel");
    registerUncreatable<KestrinRecordInfoViewModel>("KestrinRecordInfoViewModel");
    registerUncreatable<OrivexRecordLinkViewModel>("OrivexRecordLinkViewModel");
    registerUncreatable<OrivexActionInfo>("OrivexActionInfo");
}

} // namespace

void registerOrivexCoreQmlTypes() {
    static std::once_flag once;
    std::call_once(once, registerOnce);
}

} // namespace Orivex
