#include "typemapping/StreamedLists.h"
#include "typemapping/StreamedListBuffers.h"

#include "agentservice/JSEncodableValue.h"
#include "typemapping/TypedValues.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace Orivex::StreamedLists {

namespace {

using namespace Buffers;

// A JSON element as kept: the element itself, which keeps a container it
// holds alive. Qt compares two objects or arrays that share their storage
// without looking into them, so an element kept from one answer to the next
// is recognised at the cost of a pointer comparison; an element that changed
// is a new container and compares by value, which stops at the first
// difference.
struct JsonSource {
    QJsonValue pin;
};

class Converter {
public:
    QVariant convert(const QJsonValue& json, const QString& slot, int depth, StreamPosition at) {
        if (depth > TypedValues::kMaxDepth)
            return OrivexService::JSEncodableValue(json).value();
        const StreamedJsonOrigin::Level* open = at.container();
        if (json.isArray()) {
            const QJsonArray array = json.toArray();
            // An open list as its reader answered it: its complete elements,
            // then the open one if shown.
            if (open && !open->isObject && array.size() == open->complete + (open->openShown ? 1 : 0))
                return convertArray(
                    array, slot,
                    Hint{at.origin->history, at.origin->answer, open->container, open->complete});
            return convertArray(array, slot, std::nullopt,
                                at.closed ? std::optional(array.size()) : std::nullopt);
        }
        if (!json.isObject())
            return OrivexService::JSEncodableValue(json).value();
        if (open && !open->isObject)
            at = StreamPosition();
        const QJsonObject object = json.toObject();
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), convert(it.value(), slot + QLatin1Char('/') + it.key(), depth + 1,
                                         at.member(it.key())));
        return map;
    }

    void clear() { m_lists.clear(); }

    // What the latest conversion of a list changed, when `list` is that
    // conversion's answer (shared with it, so not changed since); null
    // otherwise.
    const Changes* changesOf(const QVariantList& list) const {
        if (list.isEmpty())
            return nullptr;
        for (const Slot& slot : m_lists) {
            if (slot.list.latest().isSharedWith(list))
                return &slot.list.latestChanges();
        }
        return nullptr;
    }

    // How many leading elements of `list` the text has closed, when `list`
    // is the latest conversion's answer under a slot and that conversion
    // knew.
    std::optional<qsizetype> arrivedOf(const QVariantList& list) const {
        if (list.isEmpty())
            return 0;
        for (const Slot& slot : m_lists) {
            if (slot.list.latest().isSharedWith(list))
                return slot.arrived;
        }
        return std::nullopt;
    }

private:
    // What the reader of an open list says about it.
    struct Hint {
        quint64 history = 0;
        quint64 answer = 0;
        quint64 container = 0;
        qsizetype complete = 0;
    };

    // `arrived`: how many leading elements the text has closed, when known
    // without a hint.
    QVariant convertArray(const QJsonArray& array, const QString& slot, const std::optional<Hint>& hint,
                          std::optional<qsizetype> arrived = std::nullopt) {
        const qsizetype count = array.size();
        if (count == 0)
            return QVariantList();
        const auto same = [&](const JsonSource& kept, qsizetype i) { return kept.pin == array.at(i); };
        const auto source = [&](qsizetype i) { return JsonSource{array.at(i)}; };
        const auto make = [&](qsizetype i) { return OrivexService::JSEncodableValue(array.at(i)).value(); };
        const auto refresh = [](JsonSource&, QVariant&, qsizetype) {};
        Slot& entry = entryFor(m_lists, slot);
        entry.arrived = hint ? std::optional(hint->complete) : arrived;
        if (hint) {
            // The very list of the very answer converted last (a value
            // converted twice in one mapping): unchanged.
            if (entry.lastAnswer == hint->answer && entry.lastContainer == hint->container &&
                entry.list.latest().size() == count)
                return entry.list.latest();
            // The reader's complete elements are those it showed complete
            // before: only the others are looked at.
            const QVariantList& converted =
                entry.list.update(count, 0, same, source, make, refresh, nullptr,
                                  Origin{hint->history, hint->container, hint->complete});
            entry.lastArray = QJsonArray();
            entry.lastAnswer = hint->answer;
            entry.lastContainer = hint->container;
            return converted;
        }
        entry.lastAnswer = 0;
        // The very array converted last (a value converted twice in one
        // mapping): unchanged. Its last element, which a stream grows, is
        // compared first, so that another answer is told apart at once.
        if (!entry.lastArray.isEmpty() && entry.lastArray.size() == count &&
            entry.lastArray.last() == array.last() && entry.lastArray == array)
            return entry.list.latest();
        const QVariantList& converted = entry.list.update(count, 0, same, source, make, refresh);
        entry.lastArray = array;
        return converted;
    }

    struct Slot {
        AlternatingList<JsonSource, QVariant, int, kAnswerBuffers> list;
        // Held until the next conversion under the slot only: holding an
        // answer longer would make the reader copy it.
        QJsonArray lastArray;
        // The answer and the list of it that its reader's hint named, for
        // the latest conversion (0: it had none).
        quint64 lastAnswer = 0;
        quint64 lastContainer = 0;
        // How many leading elements of the latest answer the text has
        // closed, when its conversion knew.
        std::optional<qsizetype> arrived;
    };
    QHash<QString, Slot> m_lists;
};

// A list element as the element components keep it, with where its
// component's "listCount" lies while that component's properties are not
// shared (null until known).
struct ElementSource {
    QVariant element;
    QVariant* count = nullptr;
};

struct Caches {
    Converter converter;
    QHash<QString, AlternatingList<ElementSource, OrivexComponent, qint64, kAnswerBuffers>> elements;
    QHash<QString, AlternatingList<QVariant, OrivexComponent, QString, kAnswerBuffers>> items;
};

Caches& caches() {
    // Mapping runs on the UI thread; one set per thread.
    thread_local Caches perThread;
    return perThread;
}

} // namespace

namespace {

// The answers published, one per publication.
struct Published {
    const Publication* owner = nullptr;
    QJsonValue answer;
    std::shared_ptr<const StreamedJsonOrigin> origin;
};

struct Publications {
    std::mutex mutex;
    QList<Published> answers;
};

Publications& publications() {
    static Publications all;
    return all;
}

// Whether `json` is `answer` (or equal to it), for the containers open at
// `level` of `origin` and inside it. The very answer shares its containers,
// which Qt compares without looking into them; another answer of the same
// reader mostly differs in its open member, which is compared first, so
// that it is told apart at once.
bool sameAnswer(const QJsonValue& answer, const QJsonValue& json, const StreamedJsonOrigin& origin,
                qsizetype level) {
    if (answer.type() != json.type())
        return false;
    const StreamedJsonOrigin::Level* open = level < origin.levels.size() ? &origin.levels.at(level) : nullptr;
    const bool inner = open && open->openShown && level + 1 < origin.levels.size();
    if (answer.isArray()) {
        const QJsonArray a = answer.toArray();
        const QJsonArray b = json.toArray();
        if (a.size() != b.size())
            return false;
        if (a.isEmpty())
            return true;
        if (inner && !open->isObject ? !sameAnswer(a.last(), b.last(), origin, level + 1)
                                     : !(a.last() == b.last()))
            return false;
        return a == b;
    }
    if (answer.isObject()) {
        const QJsonObject a = answer.toObject();
        const QJsonObject b = json.toObject();
        if (a.size() != b.size())
            return false;
        if (inner && open->isObject &&
            !sameAnswer(a.value(open->openKey), b.value(open->openKey), origin, level + 1))
            return false;
        return a == b;
    }
    return answer == json;
}

} // namespace

void Publication::publish(const QJsonValue& answer, std::shared_ptr<const StreamedJsonOrigin> origin) {
    Published published{this, answer, std::move(origin)};
    Publications& all = publications();
    {
        const std::lock_guard lock(all.mutex);
        for (Published& held : all.answers) {
            if (held.owner == this) {
                // The answer before is let go of after the lock is left.
                std::swap(held, published);
                return;
            }
        }
        all.answers.append(std::move(published));
    }
    m_published = true;
}

void Publication::withdraw() {
    if (!m_published)
        return;
    m_published = false;
    QList<Published> gone;
    Publications& all = publications();
    const std::lock_guard lock(all.mutex);
    for (qsizetype i = 0; i < all.answers.size(); ++i) {
        if (all.answers.at(i).owner == this) {
            gone.append(all.answers.takeAt(i));
            break;
        }
    }
}

StreamPosition StreamPosition::of(const QJsonValue& json) {
    if (!json.isArray() && !json.isObject())
        return StreamPosition();
    Publications& all = publications();
    const std::lock_guard lock(all.mutex);
    for (const Published& published : std::as_const(all.answers)) {
        if (!published.origin || !sameAnswer(published.answer, json, *published.origin, 0))
            continue;
        // Without open containers the text is complete.
        if (published.origin->levels.isEmpty())
            return StreamPosition{nullptr, 0, true};
        return StreamPosition{published.origin, 0};
    }
    return StreamPosition();
}

StreamPosition StreamPosition::member(const QString& key) const {
    if (closed)
        return *this;
    const StreamedJsonOrigin::Level* open = container();
    if (!open || !open->isObject)
        return StreamPosition();
    // Every member but the open one is closed by the text.
    if (!open->openShown || open->openKey != key)
        return StreamPosition{nullptr, 0, true};
    // The open member is the next level's container, unless it is the
    // scalar being read.
    if (level + 1 >= origin->levels.size())
        return StreamPosition();
    return StreamPosition{origin, level + 1};
}

const StreamedJsonOrigin::Level* StreamPosition::container() const {
    if (!origin || level < 0 || level >= origin->levels.size())
        return nullptr;
    return &origin->levels.at(level);
}

QVariant plainValue(const QJsonValue& json, const QString& slot, StreamPosition at) {
    return caches().converter.convert(json, slot, 0, std::move(at));
}

namespace Buffers {

const Changes* changesOf(const QVariantList& list) {
    return caches().converter.changesOf(list);
}

} // namespace Buffers

qsizetype arrivedElements(const QVariantList& list, bool isPartial) {
    if (!isPartial || list.isEmpty())
        return list.size();
    if (const std::optional<qsizetype> known = caches().converter.arrivedOf(list))
        return std::min(*known, list.size());
    return list.size() - 1;
}

QList<OrivexComponent> elementComponents(const QString& slot, const QString& definition,
                                         const QVariantList& list, qsizetype elements) {
    const QString listCountKey = QStringLiteral("listCount");
    elements = std::clamp<qsizetype>(elements, 0, list.size());
    const auto count = static_cast<qint64>(elements);
    const auto same = [&list](const ElementSource& kept, qsizetype i) {
        return sameElement(kept.element, list.at(i));
    };
    const auto source = [&list](qsizetype i) { return ElementSource{list.at(i), nullptr}; };
    const auto make = [&](qsizetype i) {
        const QVariant& element = list.at(i);
        QVariantMap properties =
            TypedValues::isMap(element) ? element.toMap() : QVariantMap{{QStringLiteral("value"), element}};
        properties.insert(listCountKey, count);
        properties.insert(QStringLiteral("firstInList"), i == 0);
        return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
    };
    // Every kept component takes the new count when the count changes: that
    // is a write through the remembered place while the properties are this
    // component's alone (nothing else can have moved them), else an insert,
    // which copies shared properties first.
    const auto refresh = [&](ElementSource& kept, OrivexComponent& component, qsizetype) {
        if (kept.count && component.properties.isDetached()) {
            *kept.count = count;
            return;
        }
        component.properties.insert(listCountKey, count);
        kept.count = &*component.properties.find(listCountKey);
    };
    return entryFor(caches().elements, definition + QChar(0x1f) + slot)
        .update(elements, count, same, source, make, refresh, caches().converter.changesOf(list));
}

QList<OrivexComponent>
itemComponents(const QString& slot, const QString& stamp, const QVariantList& items, qsizetype count,
               const std::function<OrivexComponent(qsizetype, const QVariant&)>& makeItem) {
    const auto same = [&items](const QVariant& kept, qsizetype i) { return sameElement(kept, items.at(i)); };
    const auto source = [&items](qsizetype i) { return items.at(i); };
    const auto make = [&](qsizetype i) { return makeItem(i, items.at(i)); };
    const auto refresh = [&](QVariant&, OrivexComponent& component, qsizetype i) { component = make(i); };
    return entryFor(caches().items, slot)
        .update(std::clamp<qsizetype>(count, 0, items.size()), stamp, same, source, make, refresh,
                caches().converter.changesOf(items));
}

bool isListOfMaps(const QVariantList& list) {
    // The first element that is not a map (-1: none) of the answers checked
    // last, by the conversion's version.
    struct Checked {
        quint64 version = 0;
        qsizetype firstNonMap = -1;
    };
    constexpr int kChecked = 8;
    thread_local Checked checked[kChecked];
    thread_local int nextChecked = 0;

    const Changes* const changes = caches().converter.changesOf(list);
    // This very answer checked already (a value mapped twice).
    if (changes) {
        for (const Checked& entry : checked) {
            if (entry.version == changes->version)
                return entry.firstNonMap < 0;
        }
    }
    const Checked* before = nullptr;
    if (changes && changes->previous != 0) {
        for (const Checked& entry : checked) {
            if (entry.version == changes->previous)
                before = &entry;
        }
    }
    qsizetype firstNonMap = -1;
    const auto note = [&firstNonMap](qsizetype i) {
        if (firstNonMap < 0 || i < firstNonMap)
            firstNonMap = i;
    };
    const bool keptNonMap = before && before->firstNonMap >= 0 && before->firstNonMap < list.size() &&
                            !changes->changed.contains(before->firstNonMap);
    if (before && (before->firstNonMap < 0 || keptNonMap)) {
        // Only the changed and the added elements can differ from before.
        if (keptNonMap)
            note(before->firstNonMap);
        for (const qsizetype i : changes->changed) {
            if (i < list.size() && !TypedValues::isMap(list.at(i)))
                note(i);
        }
        for (qsizetype i = changes->sizeBefore; i < list.size(); ++i) {
            if (!TypedValues::isMap(list.at(i))) {
                note(i);
                break;
            }
        }
    } else {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!TypedValues::isMap(list.at(i))) {
                note(i);
                break;
            }
        }
    }
    if (changes) {
        checked[nextChecked] = Checked{changes->version, firstNonMap};
        nextChecked = (nextChecked + 1) % kChecked;
    }
    return firstNonMap < 0;
}

void clear() {
    Caches& all = caches();
    all.converter.clear();
    all.elements.clear();
    all.items.clear();
}

} // namespace Orivex::StreamedLists
