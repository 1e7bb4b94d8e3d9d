#include "client/OrivexQmlTypes.h"

// Generated from client/OrivexQmlForeignTypes.h by the build (the module's
// type registration); registers every type of "Orivex.Core".
void qml_register_types_Orivex_Core();

namespace Orivex {

void registerOrivexCoreQmlTypes() {
    // The generated registration also enrols itself with QML's module list,
    // so an import of "Orivex.Core" registers the types on first use;
    // referring to it here keeps that registration linked into a host that
    // neither imports the module's plugin nor loads its qmldir.
    volatile auto registration = &qml_register_types_Orivex_Core;
    (void)registration;
}

} // namespace Orivex
