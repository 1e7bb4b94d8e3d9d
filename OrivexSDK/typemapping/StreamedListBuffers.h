#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <utility>

// The buffers behind StreamedLists, for the type mapper's own caches.
namespace Orivex::StreamedLists::Buffers {

// Lists kept per cache; keys come from the value's property names, so the
// number is bounded by dropping them all when it is reached.
inline constexpr qsizetype kMaxLists = 64;

// Buffers per list, the same for the conversion and for everything made from
// its answers, so that these stay in step with it and learn what changed from
// it (see AlternatingList::update()). Three: the chat row holds the latest
// two answers' results while the third changes in place.
inline constexpr int kAnswerBuffers = 3;

// What an update of an AlternatingList changed in the buffer it brought up
// to date: the elements at `changed` (below the smaller of the two sizes) were
// not kept, every other element below it was. `version` names the answer
// (unique per thread), `previous` the answer the buffer held before (0: none).
struct Changes {
    quint64 version = 0;
    quint64 previous = 0;
    qsizetype sizeBefore = 0;
    QList<qsizetype> changed;
};

// Who vouches for a list's leading elements: under one `history`, the
// first `stable` elements of the list `container` are the same in every
// answer (see OrivexService::StreamedJsonOrigin). No history: nobody.
struct Origin {
    quint64 history = 0;
    quint64 container = 0;
    qsizetype stable = 0;
};

// What the latest conversion by plainValue() changed of `list`, when `list`
// is that conversion's answer (shared with it, so not changed since); null
// otherwise.
const Changes* changesOf(const QVariantList& list);

inline quint64 nextVersion() {
    thread_local quint64 counter = 0;
    return ++counter;
}

// One list's results in `kBuffers` buffers used in turn (see StreamedLists.h).
// Three let a result held by a consumer for two answers (the chat row)
// change in place; a list made from another kept with as many buffers, one
// update each per answer, takes its changes from it (see update()).
template <typename Source, typename Result, typename Stamp, int kBuffers = 2> class AlternatingList {
    static_assert(kBuffers >= 2);

public:
    // Answers the results of `count` elements. `same(source, i)`: whether a
    // kept source is element i's; `source(i)` and `make(i)`: element i's
    // source and a new result for it; `refresh(source, result, i)`: brings a
    // kept result made under another stamp up to date (the source may keep
    // what helps it do that). A kept result under another stamp is taken
    // from the latest buffer instead when that one holds the same element
    // under the current stamp: the buffers then share one result per
    // element again, whatever the stamp changes did to each.
    //
    // `input`: the changes that made the elements from the answer `input->previous`;
    // when the buffer to bring up to date was made from exactly that answer
    // (from all of its elements or from a leading part of them), only the
    // changed elements are looked at. The buffer is then marked as made from
    // `input->version`.
    //
    // `origin`: who vouches for the elements' leading ones. When the buffer
    // was made from elements the same origin vouched for, those it vouched
    // for then are kept without being looked at.
    template <typename Same, typename MakeSource, typename Make, typename Refresh>
    const QList<Result>& update(qsizetype count, const Stamp& stamp, Same same, MakeSource source, Make make,
                                Refresh refresh, const Changes* input = nullptr, const Origin& origin = {}) {
        // Made from this very answer under this stamp by the latest update
        // (a value mapped twice): the same results.
        const Buffer& latestBuffer = m_buffers[(m_next + kBuffers - 1) % kBuffers];
        if (input && input->version != 0 && latestBuffer.valid && latestBuffer.input == input->version &&
            latestBuffer.stamp == stamp && latestBuffer.sources.size() == count)
            return latestBuffer.results;
        Buffer& current = m_buffers[m_next];
        const Buffer& other = m_buffers[(m_next + kBuffers - 1) % kBuffers];
        m_next = (m_next + 1) % kBuffers;
        const bool currentStale = !current.valid || current.stamp != stamp;
        const bool otherStale = !other.valid || other.stamp != stamp;
        // A kept result made under another stamp: the latest buffer's when
        // it is up to date for the same element, else refreshed.
        const auto bringUpToDate = [&](qsizetype i) {
            if (!otherStale && i < other.sources.size() && same(other.sources.at(i), i)) {
                current.sources[i] = other.sources.at(i);
                current.results[i] = other.results.at(i);
                return;
            }
            refresh(current.sources[i], current.results[i], i);
        };
        // A buffer made from that answer holds its leading elements: those
        // of them not changed are the same now.
        const bool hinted = input && input->previous != 0 && current.valid &&
                            current.input == input->previous && current.sources.size() <= input->sizeBefore;
        Changes changes{nextVersion(), current.changes.version, current.sources.size(), {}};
        if (current.sources.size() > count) {
            current.sources.resize(count);
            current.results.resize(count);
        }
        const qsizetype held = current.sources.size();
        // Vouched for when the buffer was made and now: the same.
        const qsizetype vouched = origin.history != 0 && current.origin.history == origin.history &&
                                          current.origin.container == origin.container
                                      ? std::min({current.origin.stable, origin.stable, held})
                                      : 0;
        // Set again once the buffer holds these elements.
        current.origin = Origin();
        const auto replace = [&](qsizetype i) {
            Source kept;
            Result result;
            if (i < other.sources.size() && same(other.sources.at(i), i)) {
                kept = other.sources.at(i);
                result = other.results.at(i);
                if (otherStale)
                    refresh(kept, result, i);
            } else {
                kept = source(i);
                result = make(i);
            }
            if (i < held) {
                changes.changed.append(i);
                current.sources[i] = std::move(kept);
                current.results[i] = std::move(result);
            } else {
                current.sources.append(std::move(kept));
                current.results.append(std::move(result));
            }
        };
        if (hinted) {
            if (currentStale) {
                for (qsizetype i = 0; i < held; ++i)
                    bringUpToDate(i);
            }
            for (const qsizetype i : input->changed) {
                if (i < held)
                    replace(i);
            }
            for (qsizetype i = held; i < count; ++i)
                replace(i);
        } else {
            if (currentStale) {
                for (qsizetype i = 0; i < vouched; ++i)
                    bringUpToDate(i);
            }
            for (qsizetype i = vouched; i < count; ++i) {
                if (i < held && same(std::as_const(current.sources).at(i), i)) {
                    if (currentStale)
                        bringUpToDate(i);
                    continue;
                }
                replace(i);
            }
        }
        current.stamp = stamp;
        current.valid = true;
        current.origin = origin;
        current.input = input ? input->version : 0;
        current.changes = std::move(changes);
        return current.results;
    }

    // The results the latest update answered, and what it changed.
    const QList<Result>& latest() const { return m_buffers[(m_next + kBuffers - 1) % kBuffers].results; }
    const Changes& latestChanges() const { return m_buffers[(m_next + kBuffers - 1) % kBuffers].changes; }

private:
    struct Buffer {
        QList<Source> sources;
        QList<Result> results;
        Stamp stamp{};
        bool valid = false;
        // The answer the elements came from (0: unknown), and this buffer's
        // own changes.
        quint64 input = 0;
        Changes changes;
        // Who vouched for the elements.
        Origin origin;
    };
    Buffer m_buffers[kBuffers];
    int m_next = 0;
};

template <typename Value> Value& entryFor(QHash<QString, Value>& table, const QString& key) {
    auto found = table.find(key);
    if (found == table.end()) {
        if (table.size() >= kMaxLists)
            table.clear();
        found = table.insert(key, Value{});
    }
    return *found;
}

// A list's results concatenated, each element giving a run of them (none,
// one or several), in `kBuffers` buffers used in turn. The leading elements
// that are the same as the buffer's keep their runs: with `input`, the
// changes of the conversion that made the elements (see
// AlternatingList::update()), and a buffer made from the answer those
// changes start from, the elements before the first changed one, without
// being looked at; else the longest prefix found the same one by one. Each
// element after them takes its run from the latest buffer when the same
// there at its position, else makes it. A make that throws leaves the buffer
// holding the elements before it, and the exception goes to the caller: an
// element that fails again fails without the elements before it being
// looked at. Results depend on the elements and on `stamp` only: a buffer
// made under another stamp is not used.
template <typename Source, typename Result, typename Stamp, int kBuffers = kAnswerBuffers>
class AlternatingRuns {
    static_assert(kBuffers >= 2);

public:
    template <typename Same, typename MakeSource, typename Make>
    const QList<Result>& update(qsizetype count, const Stamp& stamp, Same same, MakeSource source, Make make,
                                const Changes* input = nullptr) {
        const Buffer& other = m_buffers[(m_next + kBuffers - 1) % kBuffers];
        // Made from this very answer under this stamp by the latest update
        // (a value mapped twice): the same results.
        if (input && input->version != 0 && other.valid && other.input == input->version &&
            other.stamp == stamp && other.sources.size() == count)
            return other.results;
        Buffer& current = m_buffers[m_next];
        m_next = (m_next + 1) % kBuffers;
        if (!current.valid || !(current.stamp == stamp)) {
            current = Buffer{};
            current.stamp = stamp;
            current.valid = true;
        }
        const bool otherUsable = other.valid && other.stamp == stamp;
        const qsizetype limit = std::min(current.sources.size(), count);
        qsizetype kept = 0;
        if (input && input->previous != 0 && current.input == input->previous &&
            current.sources.size() <= input->sizeBefore) {
            kept = limit;
            for (const qsizetype i : input->changed)
                kept = std::min(kept, i);
        } else {
            while (kept < limit && same(std::as_const(current.sources).at(kept), kept))
                ++kept;
        }
        if (kept < current.sources.size()) {
            current.sources.resize(kept);
            current.ends.resize(kept);
            current.results.resize(kept ? current.ends.at(kept - 1) : 0);
        }
        // From here on the buffer holds leading elements of this answer, also
        // when a make throws.
        current.input = input ? input->version : 0;
        for (qsizetype i = kept; i < count; ++i) {
            if (otherUsable && i < other.sources.size() && same(other.sources.at(i), i)) {
                for (qsizetype k = i ? other.ends.at(i - 1) : 0; k < other.ends.at(i); ++k)
                    current.results.append(other.results.at(k));
                current.sources.append(other.sources.at(i));
            } else {
                const QList<Result> run = make(i);
                current.sources.append(source(i));
                current.results.append(run);
            }
            current.ends.append(current.results.size());
        }
        return current.results;
    }

private:
    struct Buffer {
        QList<Source> sources;
        // Past-the-end index into `results` of each element's run.
        QList<qsizetype> ends;
        QList<Result> results;
        Stamp stamp{};
        bool valid = false;
        // The answer the elements came from (0: unknown).
        quint64 input = 0;
    };
    Buffer m_buffers[kBuffers];
    int m_next = 0;
};

// Whether `a` and `b` are the same element of a converted value: the same
// shared container or an equal plain value of the same type.
inline bool sameElement(const QVariant& a, const QVariant& b) {
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<QVariantMap>())
        return static_cast<const QVariantMap*>(a.constData())
            ->isSharedWith(*static_cast<const QVariantMap*>(b.constData()));
    if (a.metaType() == QMetaType::fromType<QVariantList>())
        return static_cast<const QVariantList*>(a.constData())
            ->isSharedWith(*static_cast<const QVariantList*>(b.constData()));
    return a == b;
}

} // namespace Orivex::StreamedLists::Buffers
