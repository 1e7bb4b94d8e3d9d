#pragma once

#include "core/OrivexMessage.h"
#include "typemapping/StreamedOrigin.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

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
// The reader of a value being streamed publishes each answer with what it
// knows about it (see StreamedJsonOrigin): which of an open list's elements
// are complete, and so the same as in the reader's answers before. The
// conversion of an answer that is the one published (the answer itself, or
// an equal value) finds that out, and a list that it met in an earlier
// answer of the same reader keeps those elements without looking at them;
// only the elements after them are compared. A value that was not
// published, and a list that the origin does not describe (a complete list
// inside the value), compare every element.
//
// All of it runs on the thread that maps (one set of caches per thread); the
// number of lists kept is bounded, and a list no longer asked for is let go
// when the bound is reached.
namespace Orivex::StreamedLists {

// One reader's latest answer, published to the conversions of this
// process until another answer replaces it, withdraw() is called or the
// publication is destroyed. Holds the answer as long.
class Publication {
public:
    Publication() = default;
    // A copy or a move publishes nothing.
    Publication(const Publication&) {}
    Publication& operator=(const Publication&) {
        withdraw();
        return *this;
    }
    ~Publication() { withdraw(); }
    void publish(const QJsonValue& answer, std::shared_ptr<const StreamedJsonOrigin> origin);
    void withdraw();

private:
    bool m_published = false;
};

// Where a value stands in the answer of the reader it came from, for
// plainValue(): the whole of a published answer, then an object member of
// it; nowhere known by default.
struct StreamPosition {
    std::shared_ptr<const StreamedJsonOrigin> origin;
    qsizetype level = 0;
    // A value of a published answer that its text has closed: complete, and
    // so is everything in it (`origin` and `level` unused).
    bool closed = false;

    // The whole of `json` when it is a published answer (or equal to one).
    static StreamPosition of(const QJsonValue& json);
    // The member under `key` of the object at this position.
    StreamPosition member(const QString& key) const;
    // The open container at this position, if the origin describes one.
    const StreamedJsonOrigin::Level* container() const;
};

// The plain form of `json`, equal to JSEncodableValue(json).value(). Arrays
// at the top or reached from it through object members are converted against
// those converted last under the same `slot` and member path; other values
// are converted whole. `at`: where `json` stands in its reader's answer.
QVariant plainValue(const QJsonValue& json, const QString& slot, StreamPosition at = {});

// The components of a list's first `count` elements (at most its size) for a
// component definition, one per element: the element's map (or {"value":
// element}) with "listCount" (`count`) and "firstInList". A kept element
// keeps its component and id; only its "listCount" is set when the count
// changed. `slot` names the list.
QList<OrivexComponent> elementComponents(const QString& slot, const QString& definition,
                                         const QVariantList& list, qsizetype count);

// The components of a list's first `count` items (at most its size) built by
// `makeItem(index, item)`; an item that is the same at the same index keeps
// its component, as long as `stamp` (what else the components depend on) is
// unchanged. `slot` names the list.
QList<OrivexComponent>
itemComponents(const QString& slot, const QString& stamp, const QVariantList& items, qsizetype count,
               const std::function<OrivexComponent(qsizetype, const QVariant&)>& makeItem);

// How many of a list's leading elements have arrived: all of them when the
// answer is complete (`isPartial` false). While it streams, the list's last
// element may still be arriving, closed by the partial-JSON repair and not
// by its text. The reader of a published answer tells which elements its
// text has closed, for a list that plainValue() converted last under its
// slot from a known position; any other list counts its last element as
// still arriving.
qsizetype arrivedElements(const QVariantList& list, bool isPartial);

// Whether every element of `list` is a map (true for an empty list). For the
// latest conversion's answer only the elements it changed are looked at, when
// the answer before it under the same slot was checked too.
bool isListOfMaps(const QVariantList& list);

// Forgets every kept list of this thread.
void clear();

} // namespace Orivex::StreamedLists
