#pragma once

class QObject;

namespace Orivex {

// Marks `object` as owned by C++, so a QML engine that reaches it (through a
// property, a return value or a model role) never deletes it, whoever holds
// it in C++: a QObject parent, a member or a QSharedPointer. Every QObject
// class of the headless kit calls this in its constructor; QML's garbage
// collector then only drops its wrapper. Must run on the object's thread.
void keepCppOwnership(QObject* object);

} // namespace Orivex
