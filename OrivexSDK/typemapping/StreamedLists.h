#pragma once

#include "core/OrivexMessage.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// The mapping of a streamed value is asked for again at every chunk, while the
// value mostly grows at its end. These caches make such a mapping cost what
// changed since the answers before, not the whole value.
//
// Each list met is kept under a key the caller gives, in three buffers used in
// turn, for plain values and for components alike: an answer brings the oldest
// buffer up to date (an element that is the same as the one that buffer or
// the latest holds at its position keeps its result; only other elements are
// built) and hands it out. As long as whoever holds answers lets go of one
// before as many answers as there are buffers follow it (the chat row holds
// the latest two components), the buffer is not shared when it is brought up
// to date and changes in place; a buffer still held is copied by Qt instead,
// which is correct but costs a
// reference per element. The conversion finds the elements that changed by
// comparing one identity per element (nothing below an element's top level
// is looked at again); what is made from a conversion's latest answer looks
// only at the elements that conversion changed, when the buffer it brings up
// to date was made from the answer those changes start from (else it
// compares identities itself).
//
// "The same element": a container (object or array) that is the very same
// shared container, or an equal plain value. A streamed value's complete
// elements keep their containers from one answer to the next; anything that
// is changed becomes a new container (Qt copies a shared container before a
// write), so a kept element can never be stale.
//
// All of it runs on the thread that maps (one set of caches per thread); the
// number of lists kept is bounded, and a list no longer asked for is let go
// when the bound is reached.
namespace Orivex::StreamedLists {

// The plain form of `json`, equal to JSEncodableValue(json).value(). Arrays
// at the top or reached from it through object members are converted against
// those converted last under the same `slot` and member path; other values
// are converted whole.
QVariant plainValue(const QJsonValue& json, const QString& slot);

// The components of a list's elements for a component definition, one per
// element: the element's map (or {"value": element}) with "listCount" (the
// list's size) and "firstInList". A kept element keeps its component and id;
// only its "listCount" is set when the count changed. `slot` names the list.
QList<OrivexComponent> elementComponents(const QString& slot, const QString& definition,
                                         const QVariantList& list);

// The components of a list's items built by `makeItem(index, item)`; an item
// that is the same at the same index keeps its component, as long as `stamp`
// (what else the components depend on) is unchanged. `slot` names the list.
QList<OrivexComponent>
itemComponents(const QString& slot, const QString& stamp, const QVariantList& items,
               const std::function<OrivexComponent(qsizetype, const QVariant&)>& makeItem);

// Whether every element of `list` is a map (true for an empty list). For the
// latest conversion's answer only the elements it changed are looked at, when
// the answer before it under the same slot was checked too.
bool isListOfMaps(const QVariantList& list);

// Forgets every kept list of this thread.
void clear();

} // namespace Orivex::StreamedLists
