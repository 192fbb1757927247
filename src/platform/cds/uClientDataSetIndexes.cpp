// The client data set's visible records and their order: the filter, the indexes (the view
// sorted by whole keys, in parts side by side on large sets, and the sampled first-field keys
// of the current index), and the searches by key: FindKey, Locate, Lookup and lookup fields.
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uClientDataSetImpl.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace cds {

namespace dsimpl {

QStringList SplitFieldList(const QString &list) {
    QStringList out;
    for (const QString &p : list.split(u';', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// The ascending runs the n items from `first` on stand in by `less` (a strict total order: no
// two items equal in it): where each begins, then n, in `starts`. False, and the runs left
// unfinished, as soon as the runs found so far (past the first few thousand items) are shorter
// than `shortRuns` on average.
template <typename T, typename Less>
bool FindRuns(const T *first, std::size_t n, Less less, std::size_t shortRuns, std::vector<std::size_t> &starts) {
    starts.assign(1, 0);
    for (std::size_t i = 1; i < n; ++i) {
        if (!less(first[i], first[i - 1])) continue;
        starts.push_back(i);
        if (starts.size() * shortRuns > std::min(n, i + 4096)) return false;
    }
    starts.push_back(n);
    return true;
}

// A hash of a text's bytes, eight at a time, mixed so that its low bits place it in a table.
inline std::uint64_t HashBytes(std::string_view bytes) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < bytes.size()) {
        // the last bytes as eight copied in would stand (the first lowest), one at a time
        std::uint64_t w = 0;
        for (std::size_t j = bytes.size(); j-- > i;) w = (w << 8) | std::uint8_t(bytes[j]);
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// A text of at most eight bytes as one number: its first four bytes and its last four (the two
// overlapping below eight), or below four its first, middle and last byte. Two texts of the same
// length are the same bytes exactly when their numbers are equal, so such texts are told apart
// by one compare of numbers, without a call to compare bytes.
inline std::uint64_t ShortTextWord(const char *p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return first | std::uint64_t(last) << 32;
    }
    if (n == 0) return 0;
    return std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n >> 1])) << 8 |
           std::uint64_t(std::uint8_t(p[n - 1])) << 16;
}

// A hash of a short text's number and length (ShortTextWord), every bit of them mixed into the low
// bits that place it in a table.
inline std::uint64_t HashShortText(std::uint64_t word, std::size_t n) {
    std::uint64_t h = word ^ (std::uint64_t(n) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Whether every one of the records holds in the column what the first holds, as their sort keys
// tell (Column::CompareAsSortKeys). A null equals only a null, so a column the first record
// holds no value in is told by the null marks alone; a number equals a number of the same bits
// stored, and only cells that differ there are compared as keys.
bool SameInEvery(const detail::Column &column, const detail::ColumnVector<std::uint32_t> &records, unsigned flags) {
    if (records.empty()) return true;
    const std::uint32_t front = records.front();
    if (column.IsNull(front))
        return std::all_of(records.begin(), records.end(), [&](std::uint32_t r) { return column.IsNull(r); });
    // the stored number of each record against the first's, straight from its array (a float by
    // its bits: a zero and a negative zero differ there and are then compared as keys)
    const auto sameStored = [&](auto cellOf) {
        const auto first = cellOf(front);
        return std::all_of(records.begin(), records.end(), [&](std::uint32_t r) {
            if (!column.NullBit(r) && cellOf(r) == first) return true;
            return column.CompareAsSortKeys(front, r, flags) == 0;
        });
    };
    switch (column.CellLayout()) {
    case detail::Column::Layout::Int32: return sameStored([&column](std::uint32_t r) { return column.i32[r]; });
    case detail::Column::Layout::Int64: return sameStored([&column](std::uint32_t r) { return column.i64[r]; });
    case detail::Column::Layout::Boolean: return sameStored([&column](std::uint32_t r) { return column.u8[r]; });
    case detail::Column::Layout::Float:
        return sameStored([&column](std::uint32_t r) { return std::bit_cast<std::uint64_t>(column.f64[r]); });
    default:
        return std::all_of(records.begin(), records.end(), [&](std::uint32_t r) { return column.CompareAsSortKeys(front, r, flags) == 0; });
    }
}

// Merges the ascending runs FindRuns found (`starts`) into one, neighbouring runs round by
// round into a second array and back.
template <typename T, typename Less> void MergeRuns(T *first, std::size_t n, std::vector<std::size_t> starts, Less less) {
    if (starts.size() <= 2) return;
    const auto room = std::make_unique_for_overwrite<T[]>(n);
    T *from = first, *to = room.get();
    std::vector<std::size_t> next;
    while (starts.size() > 2) {
        next.assign(1, 0);
        for (std::size_t r = 0; r + 1 < starts.size(); r += 2) {
            const std::size_t a = starts[r], m = starts[r + 1];
            if (r + 2 == starts.size()) {  // a run without a partner is copied over
                std::copy(from + a, from + m, to + a);
                next.push_back(m);
                continue;
            }
            const std::size_t b = starts[r + 2];
            if (less(from[m], from[m - 1])) std::merge(from + a, from + m, from + m, from + b, to + a, less);
            else std::copy(from + a, from + b, to + a);  // the two runs make one already
            next.push_back(b);
        }
        starts.swap(next);
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}

// Sorts [first, last) by `less`, a strict total order, taking the ascending runs the items
// stand in already and merging them: records read mostly in the order asked come in few long
// runs, and cost a comparison each to find and a few merges. Items in runs shorter than
// kShortRuns on average are sorted from scratch instead, as soon as the runs found so far show
// it. Either way the order is the one the total order gives.
template <typename T, typename Less> void SortByRuns(T *first, T *last, Less less) {
    constexpr std::size_t kShortRuns = 8;
    const std::size_t n = std::size_t(last - first);
    if (n < 2) return;
    std::vector<std::size_t> starts;
    if (!FindRuns(first, n, less, kShortRuns, starts)) return std::sort(first, last, less);
    MergeRuns(first, n, std::move(starts), less);
}

// The first sixteen bytes of a sort key of `len` bytes as two numbers, the first byte highest,
// zeros past its end: keys whose heads differ are ordered as their heads are (a key shorter
// than sixteen bytes comes before those it begins, as its zeros do); equal heads say nothing.
inline void KeyHead(const std::uint8_t *key, std::size_t len, std::uint64_t &hi, std::uint64_t &lo) {
    std::uint8_t head[16] = {};
    std::memcpy(head, key, std::min<std::size_t>(16, len));
    hi = lo = 0;
    for (int b = 0; b < 8; ++b) {
        hi = (hi << 8) | head[b];
        lo = (lo << 8) | head[8 + b];
    }
}

}  // namespace dsimpl

// =========================================================================================
// ClientDataSet::Impl: reading values of lookup fields (found by key in their set)

QString ClientDataSet::Impl::KeyText(const std::vector<Value> &values) {
    QString key;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) key += QChar(0x1F);
        key += values[i].toString();
    }
    return key;
}

Value ClientDataSet::Impl::LookupValue(const Field &f, qint64 rec) {
    ClientDataSet *other = f.lookupDataSet;
    if (!other) return Value();
    if (!other->d->active && other->OnOpenNeeded) other->OnOpenNeeded(*other);
    if (!other->d->active) return Value();
    std::vector<Value> keys;
    for (const QString &k : SplitFieldList(f.keyFields)) {
        Field *kf = FieldByName(k);
        Value v = ValueOf(*kf, rec);
        if (v.isNull()) return Value();
        keys.push_back(std::move(v));
    }
    if (keys.empty()) return Value();
    if (f.lookupCache) {
        auto &cache = const_cast<Field &>(f).m_lookupCache;
        if (!cache) cache = std::make_shared<detail::LookupCache>();
        if (!cache->built) BuildLookupCache(f, *cache);
        return cache->values.value(KeyText(keys));
    }
    return other->d->LookupNoMove(f.lookupKeyFields, keys, f.lookupResultField, 0);
}

void ClientDataSet::Impl::BuildLookupCache(const Field &f, detail::LookupCache &cache) {
    Impl &o = *f.lookupDataSet->d;
    cache.values.clear();
    o.FetchAll();
    const QStringList keyNames = SplitFieldList(f.lookupKeyFields);
    std::vector<Field *> keyFields;
    for (const QString &k : keyNames) keyFields.push_back(o.FieldByName(k));
    Field *result = o.FieldByName(f.lookupResultField);
    std::vector<Value> keys(keyFields.size());
    for (std::uint32_t rec : o.view) {
        for (std::size_t i = 0; i < keyFields.size(); ++i) keys[i] = o.ValueOf(*keyFields[i], rec);
        const QString k = KeyText(keys);
        if (!cache.values.contains(k)) cache.values.insert(k, o.ValueOf(*result, rec));
    }
    cache.built = true;
}

// =========================================================================================
// ClientDataSet::Impl: filter and order

bool ClientDataSet::Impl::Passes(std::uint32_t r, StorageRow &acc) {
    if (!filtered) return true;
    if (!filterCond.IsEmpty()) {
        acc.row = r;
        if (!filterCond.Evaluate(acc)) return false;
    }
    if (q->OnFilterRecord) {
        const qint64 saved = readOverride;
        readOverride = r;
        bool ok = false;
        try {
            ok = q->OnFilterRecord(*q);
        } catch (...) {
            readOverride = saved;
            throw;
        }
        readOverride = saved;
        if (!ok) return false;
    }
    return true;
}

// The part of the view whose first-field keys may equal `first`.
std::pair<std::size_t, std::size_t> ClientDataSet::Impl::RangeOfFirstKey(const detail::PrefixKey &first) {
    EnsureViewKeys();
    if (samplesStale) {
        sampleKeys.clear();
        topKeys.clear();
        for (std::size_t i = 0; i < viewKeys.size(); i += kSampleStep) sampleKeys.push_back(viewKeys[i]);
        for (std::size_t i = 0; i < sampleKeys.size(); i += kSampleStep) topKeys.push_back(sampleKeys[i]);
        samplesStale = false;
    }
    // topKeys[t - 1] < first <= topKeys[t]: the first sample not below lies up to sample t * step
    const std::size_t t = std::size_t(std::lower_bound(topKeys.begin(), topKeys.end(), first) - topKeys.begin());
    const auto samplesFrom = sampleKeys.begin() + qsizetype(t == 0 ? 0 : (t - 1) * kSampleStep);
    const auto samplesTo = sampleKeys.begin() + qsizetype(std::min(sampleKeys.size(), t * kSampleStep));
    const std::size_t below = std::size_t(std::lower_bound(samplesFrom, samplesTo, first) - sampleKeys.begin());
    // samples equal to the key: most often none or one, else searched
    std::size_t upTo = below;
    while (upTo < sampleKeys.size() && upTo < below + 4 && sampleKeys[upTo] == first) ++upTo;
    if (upTo == below + 4)
        upTo = std::size_t(std::upper_bound(sampleKeys.begin() + qsizetype(upTo), sampleKeys.end(), first) - sampleKeys.begin());
    return {below == 0 ? 0 : (below - 1) * kSampleStep, std::min(view.size(), upTo * kSampleStep)};
}

detail::PrefixKey ClientDataSet::Impl::SortKeyOf(std::uint32_t r) const {
    const detail::PrefixKey k = cols[sort.cols[0]].KeyOf(r);
    return sort.desc[0] ? k.Inverted() : k;
}

// First view position for which `below(pos)` is false (looked for between lo and hi when
// the caller knows that much).
template <typename F> std::size_t ClientDataSet::Impl::LowerBoundPos(F below, std::size_t lo, std::size_t hi) const {
    hi = std::min(hi, view.size());
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (below(mid)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

bool ClientDataSet::Impl::LessFull(std::uint32_t a, std::uint32_t b) const {
    for (std::size_t i = 0; i < sort.cols.size(); ++i) {
        int c = cols[sort.cols[i]].CompareCells(a, b, sort.flags[i]);
        if (c) return sort.desc[i] ? c > 0 : c < 0;
    }
    return a < b;
}

// Whether the records stand in the order of the current index, each before the next as
// LessFull puts them; the order the sort gives, since no two records are equal in it.
int ClientDataSet::Impl::CompareAsKeys(std::uint32_t a, std::uint32_t b) const {
    for (std::size_t k = 0; k < sort.cols.size(); ++k)
        if (const int c = cols[sort.cols[k]].CompareAsSortKeys(a, b, sort.flags[k])) return sort.desc[k] ? -c : c;
    return 0;
}

bool ClientDataSet::Impl::InIndexOrder(const detail::ColumnVector<std::uint32_t> &records) const {
    const std::size_t keys = sort.cols.size();
    // Records in an index's order lie anywhere in the columns: their cells are asked for ahead,
    // the places first and the characters of texts once their places are in. Records that
    // follow each other in the columns need it not (the processor reads ahead by itself).
    constexpr std::size_t kPlacesAhead = 16, kTextAhead = 8;
    auto far = [&records](std::size_t i, std::size_t ahead) {
        return i + ahead < records.size() && records[i + ahead] - records[i] > 4 * ahead;
    };
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (far(i, kPlacesAhead))
            for (std::size_t k = 0; k < keys; ++k) cols[sort.cols[k]].Prefetch(records[i + kPlacesAhead]);
        if (far(i, kTextAhead))
            for (std::size_t k = 0; k < keys; ++k) cols[sort.cols[k]].PrefetchText(records[i + kTextAhead]);
        const std::uint32_t a = records[i - 1], b = records[i];
        const int c = CompareAsKeys(a, b);
        if (c > 0 || (c == 0 && a > b)) return false;
    }
    return true;
}

// Whether two lists hold the same records (each list's records distinct, as a view's are).
bool ClientDataSet::Impl::SameRecords(const detail::ColumnVector<std::uint32_t> &a,
                                      const detail::ColumnVector<std::uint32_t> &b) const {
    if (a.size() != b.size() || a.empty()) return false;
    std::vector<std::uint8_t> inB(status.size(), 0);
    for (std::uint32_t r : b) inB[r] = 1;
    for (std::uint32_t r : a) {
        if (r >= inB.size() || !inB[r]) return false;
        inB[r] = 0;  // met once
    }
    return true;
}

// Puts records that stand mostly in the order of the current index (long ascending runs, as
// rows read nearly in the order asked come) in the order, merging the runs and comparing the
// records' cells where they differ, without a whole key of any record. False, and the records
// left as they were, when the runs are short: whole keys sort those faster.
bool ClientDataSet::Impl::MergedInIndexOrder(detail::ColumnVector<std::uint32_t> &records) const {
    // Each round of merging compares every record once, cell by cell: worth it while the rounds
    // are few against building and sorting the whole keys (runs of 32 records on average and
    // at most 1,024 runs, ten rounds).
    const std::size_t longRuns = std::max<std::size_t>(32, records.size() >> 10);
    const auto less = [this](std::uint32_t a, std::uint32_t b) {
        const int c = CompareAsKeys(a, b);
        return c < 0 || (c == 0 && a < b);
    };
    std::vector<std::size_t> starts;
    if (!dsimpl::FindRuns(records.data(), records.size(), less, longRuns, starts)) return false;
    dsimpl::MergeRuns(records.data(), records.size(), std::move(starts), less);
    return true;
}

// Orders the view by the current index. `before` is the view as it stood before it was
// gathered again: when it holds the same records and still stands in the order (a filter
// that let every record through set or removed, the same index set again), it is taken as
// it is; so is a view gathered in the order already (rows read in the order asked). Both
// are checked in one pass over neighbours; a view out of order in long runs has its runs
// merged, any other is sorted by whole keys.
void ClientDataSet::Impl::SortView(detail::ColumnVector<std::uint32_t> &before) {
    viewKeys.clear();
    viewKeysStale = false;
    samplesStale = true;
    if (!sort.active()) return;
    if (SameRecords(before, view) && InIndexOrder(before)) view.swap(before);
    else if (!InIndexOrder(view) && !MergedInIndexOrder(view)) view = SortedByWholeKey(view);
    viewKeysStale = true;
}

void ClientDataSet::Impl::EnsureViewKeys() {
    if (!viewKeysStale) return;
    viewKeysStale = false;
    samplesStale = true;
    viewKeys.resize(view.size());
    ForEachSlice(view.size(), [this](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) viewKeys[i] = SortKeyOf(view[i]);
    });
}

// How many parts work over n records is split into to run side by side: at least 125,000
// records each (below that, starting threads costs more than it saves on a busy machine),
// at most one per processor and eight.
std::size_t ClientDataSet::Impl::PartsFor(std::size_t n) {
    // read once: the count comes from the system's files, and every opening of a set asks
    static const std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min<std::size_t>({cpus, 8, n / 125000}));
}

// Starts `job` on a thread of its own, or runs it here when no thread can be started.
template <typename F> void ClientDataSet::Impl::RunBeside(std::vector<std::thread> &threads, F job) {
    try {
        threads.emplace_back(job);
    } catch (const std::system_error &) {
        job();
    }
}

// Runs work(from, to) over [0, n) in slices side by side when n is large.
template <typename F> void ClientDataSet::Impl::ForEachSlice(std::size_t n, F work) {
    const std::size_t parts = PartsFor(n);
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (std::size_t p = 1; p < parts; ++p)
        RunBeside(threads, [&work, from = n * p / parts, to = n * (p + 1) / parts] { work(from, to); });
    work(0, n / parts);
    for (auto &t : threads) t.join();
}

// The ranks of the texts of a column of the index among the records (by their position): texts
// that compare equal share a rank, a lower rank comes first, a null lowest. Only a column of
// few distinct texts, such as codes repeated on many rows, is ranked: its key is then its rank
// in `width` bytes instead of the letters, marks and cases of its text, and the whole keys are
// short enough to be told apart by their first bytes. Width 0: the column is not ranked.
struct ClientDataSet::Impl::TextRanks {
    int width = 0;
    std::vector<std::uint16_t> ranks;  // by position; empty when every record holds the same
    bool same = false;  // one rank: every record holds the same text (or none)
    std::uint16_t highest = 0;  // the highest rank
};

ClientDataSet::Impl::TextRanks ClientDataSet::Impl::RanksOf(std::size_t k, const detail::ColumnVector<std::uint32_t> &records) const {
    TextRanks out;
    const detail::Column &column = cols[sort.cols[k]];
    if (!column.IsText() || column.flag) return out;
    // where a record's text is stored: its length in characters times charBytes bytes from
    // there; equal bytes are the same text
    auto bytesAt = [&column](std::uint32_t r) {
        return column.wideText ? reinterpret_cast<const char *>(column.pool.data() + column.off[r])
                               : reinterpret_cast<const char *>(column.pool8.data() + column.off[r]);
    };
    const std::size_t charBytes = column.wideText ? 2 : 1;
    // a column no record holds a text in (a report table's unused code) is one rank, told by the
    // lengths alone
    if (std::all_of(records.begin(), records.end(), [&column](std::uint32_t r) { return column.len16[r] == detail::Column::kLen16Null; })) {
        out.width = 1;
        out.same = true;
        return out;
    }
    // A column whose first records hold many different texts is left as it is (a record's own
    // number or name); so is one of more texts than two bytes rank.
    constexpr std::size_t kSample = 1024, kMostTexts = 0xFFFF;
    const std::size_t n = records.size();
    std::vector<std::uint32_t> first;      // a record of each text, by its id
    // each text by its id: the hash of its bytes, the text of at most eight bytes as one number
    // (ShortTextWord), its bytes; side by side, so that a look-up reads one place
    struct Known {
        std::uint64_t hash, word;
        std::string_view bytes;
    };
    std::vector<Known> known;
    std::uint32_t nullId = UINT32_MAX;
    // The ids of the texts by their bytes: a table of open addressing whose slot holds a text's
    // id + 1 (0: free), kept at most half full; a text is hashed and its bytes compared in place,
    // without a node or a copy of it.
    std::vector<std::uint32_t> places(256, 0);
    auto slotOf = [&places](std::uint64_t h) {
        const std::size_t mask = places.size() - 1;
        std::size_t s = std::size_t(h) & mask;
        while (places[s] != 0) s = (s + 1) & mask;
        return s;
    };
    auto idOfText = [&](std::uint32_t r, std::string_view bytes, std::uint64_t word) {
        const bool isShort = bytes.size() <= 8;
        const std::uint64_t h = isShort ? dsimpl::HashShortText(word, bytes.size()) : dsimpl::HashBytes(bytes);
        const std::size_t mask = places.size() - 1;
        for (std::size_t s = std::size_t(h) & mask;; s = (s + 1) & mask) {
            const std::uint32_t slot = places[s];
            if (slot == 0) break;
            const Known &k = known[slot - 1];
            if (isShort ? k.word == word && k.bytes.size() == bytes.size() : k.hash == h && k.bytes == bytes)
                return slot - 1;
        }
        const std::uint32_t id = std::uint32_t(first.size());
        first.push_back(r);
        known.push_back({h, word, bytes});
        if (2 * (first.size() + 1) > places.size()) {
            places.assign(places.size() * 2, 0);
            for (std::uint32_t other = 0; other < first.size(); ++other)
                if (other != nullId) places[slotOf(known[other].hash)] = other + 1;
        } else {
            places[slotOf(h)] = id + 1;
        }
        return id;
    };
    // The text of the record before, with its id: records come in runs of one text (rows of
    // one code read together), whose texts are then compared with it alone, not hashed.
    std::uint32_t lastId = UINT32_MAX;
    constexpr std::size_t kFewKnown = 4;
    std::string_view lastBytes;
    std::uint64_t lastWord = 0;
    std::vector<std::uint32_t> idOf(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t r = records[i];
        const std::uint16_t length16 = column.len16[r];
        std::uint32_t id;
        if (length16 == detail::Column::kLen16Null) {
            if (nullId == UINT32_MAX) nullId = std::uint32_t(first.size()), first.push_back(r), known.push_back({});
            id = nullId;
        } else {
            const std::uint32_t length = length16 == detail::Column::kLen16Long ? column.LengthAt(r) : length16;
            const std::string_view bytes(bytesAt(r), length * charBytes);
            const std::uint64_t word = bytes.size() <= 8 ? dsimpl::ShortTextWord(bytes.data(), bytes.size()) : 0;
            if (lastId != UINT32_MAX && bytes.size() == lastBytes.size() &&
                (bytes.size() <= 8 ? word == lastWord : bytes == lastBytes)) {
                id = lastId;
            } else {
                id = UINT32_MAX;
                // while the column has shown few short texts (codes of a few accounts), the
                // record's text is looked for among them before it is hashed
                if (bytes.size() <= 8 && known.size() <= kFewKnown)
                    for (std::uint32_t other = 0; other < known.size(); ++other)
                        if (other != nullId && known[other].word == word && known[other].bytes.size() == bytes.size()) {
                            id = other;
                            break;
                        }
                if (id == UINT32_MAX) id = idOfText(r, bytes, word);
                lastId = id;
                lastBytes = bytes;
                lastWord = word;
            }
        }
        idOf[i] = id;
        if (first.size() > kMostTexts || (i + 1 == std::min(n, kSample) && first.size() * 4 > i + 1)) return out;
    }
    // Each text's order key made once: the keys' bytes order the texts as their cells compare,
    // equal keys for texts that compare equal, so the texts are ranked by their keys without
    // comparing their letters, marks and cases again at every step of the sort.
    // (the room of all the keys taken at once, each key written where the one before it ends)
    std::size_t room = 0;
    for (const std::uint32_t r : first) room += column.SortKeyRoom(r);
    detail::ColumnVector<std::uint8_t> keys(room);
    std::vector<std::size_t> keyEnds(first.size());
    std::uint8_t *keyAt = keys.data();
    for (std::size_t id = 0; id < first.size(); ++id) {
        keyAt = column.WriteSortKey(first[id], sort.flags[k], false, keyAt);
        keyEnds[id] = std::size_t(keyAt - keys.data());
    }
    auto keyOf = [&](std::uint32_t id) {
        const std::size_t from = id == 0 ? 0 : keyEnds[id - 1];
        return std::string_view(reinterpret_cast<const char *>(keys.data()) + from, keyEnds[id] - from);
    };
    // The texts sorted by their keys' heads, the whole keys compared only where the heads are
    // equal (codes differ within their first letters: a sort of numbers, not of strings).
    struct Head {
        std::uint64_t hi, lo;
        std::uint32_t id;
    };
    std::vector<Head> order(first.size());
    for (std::uint32_t id = 0; id < order.size(); ++id) {
        const std::string_view key = keyOf(id);
        order[id].id = id;
        dsimpl::KeyHead(reinterpret_cast<const std::uint8_t *>(key.data()), key.size(), order[id].hi, order[id].lo);
    }
    const auto headLess = [&](const Head &a, const Head &b) {
        if (a.hi != b.hi) return a.hi < b.hi;
        if (a.lo != b.lo) return a.lo < b.lo;
        return keyOf(a.id) < keyOf(b.id);
    };
    std::sort(order.begin(), order.end(), headLess);
    std::vector<std::uint16_t> rankOf(first.size());
    std::uint16_t rank = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (j > 0 && (order[j - 1].hi != order[j].hi || order[j - 1].lo != order[j].lo ||
                      keyOf(order[j - 1].id) != keyOf(order[j].id)))
            ++rank;
        rankOf[order[j].id] = rank;
    }
    out.width = rank < 0x100 ? 1 : 2;
    out.same = rank == 0;
    out.highest = rank;
    if (out.same) return out;
    out.ranks.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.ranks[i] = rankOf[idOf[i]];
    return out;
}

// The records in the order of the current index (LessFull): the whole key of every
// record, all its columns and the record id last, is computed once as a byte string whose
// order is the index's, and the records are sorted by these strings, in parts side by side
// on large sets.
detail::ColumnVector<std::uint32_t> ClientDataSet::Impl::SortedByWholeKey(
    const detail::ColumnVector<std::uint32_t> &records) const {
    struct Item {
        std::uint64_t hi, lo;  // the first sixteen bytes of the key
        const std::uint8_t *key;
        std::uint32_t id, len;
    };
    const std::size_t n = records.size();
    const std::size_t parts = PartsFor(n);
    std::vector<TextRanks> ranked(sort.cols.size());
    for (std::size_t c = 0; c < sort.cols.size(); ++c) ranked[c] = RanksOf(c, records);
    // A column every record holds the same in (one value, one text, or none at all, as the
    // defaults of a report table's unused columns) never decides the order: it takes no room
    // in the keys. A column that differs is told so by its first records.
    std::vector<std::uint8_t> same(sort.cols.size());
    for (std::size_t c = 0; c < sort.cols.size(); ++c)
        same[c] = ranked[c].same || (!ranked[c].width && dsimpl::SameInEvery(cols[sort.cols[c]], records, sort.flags[c]));
    // Where only ranked texts decide (codes repeated on many rows), every key is their ranks and the
    // record's number, of one length; within eight bytes, a key is a number whose order is the
    // keys' order (the same bytes, the high one first), and the numbers are sorted as they are.
    std::size_t rankBytes = 0;
    bool ranksAlone = parts == 1;
    for (std::size_t c = 0; c < sort.cols.size(); ++c)
        if (!same[c]) {
            ranksAlone = ranksAlone && ranked[c].width;
            rankBytes += std::size_t(ranked[c].width);
        }
    if (ranksAlone && rankBytes <= 4) {
        // the columns that decide, each told once: its ranks, the bits its highest rank takes,
        // and those bits turned for a descending column (the ranks of a column then count down)
        struct Deciding {
            const std::uint16_t *ranks;
            unsigned bits;
            std::uint16_t turn;
        };
        std::vector<Deciding> deciding;
        unsigned keyBits = 0;
        for (std::size_t c = 0; c < sort.cols.size(); ++c)
            if (!same[c]) {
                const unsigned bits = unsigned(std::bit_width(ranked[c].highest));
                deciding.push_back({ranked[c].ranks.data(), bits, std::uint16_t(sort.desc[c] ? (1u << bits) - 1 : 0)});
                keyBits += bits;
            }
        const auto rankKey = [&deciding](std::size_t i) {
            std::uint32_t key = 0;
            for (const Deciding &d : deciding) key = (key << d.bits) | std::uint16_t(d.ranks[i] ^ d.turn);
            return key;
        };
        detail::ColumnVector<std::uint32_t> out(n);
        // Records in the order of their numbers (a view gathered in storage order): sorted by
        // their keys a digit at a time, the lowest first, each round counting the records of
        // each digit and putting them in place in the order they come, so that the records of one
        // key keep the order of their numbers; without a comparison to guess.
        if (std::is_sorted(records.begin(), records.end())) {
            const unsigned rounds = std::max(1u, (keyBits + 10) / 11), digitBits = (keyBits + rounds - 1) / rounds;
            detail::ColumnVector<std::uint32_t> keys(n), otherKeys(rounds > 1 ? n : 0), otherRecords(n);
            for (std::size_t i = 0; i < n; ++i) keys[i] = rankKey(i);
            std::copy(records.begin(), records.end(), out.begin());
            std::vector<std::uint32_t> starts(std::size_t(1) << digitBits);
            for (unsigned round = 0, shift = 0; round < rounds; ++round, shift += digitBits) {
                const std::uint32_t mask = (std::uint32_t(1) << digitBits) - 1;
                std::fill(starts.begin(), starts.end(), 0);
                for (std::size_t i = 0; i < n; ++i) ++starts[(keys[i] >> shift) & mask];
                std::uint32_t at = 0;
                for (std::uint32_t &s : starts) at += std::exchange(s, at);
                const bool last = round + 1 == rounds;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint32_t to = starts[(keys[i] >> shift) & mask]++;
                    otherRecords[to] = out[i];
                    if (!last) otherKeys[to] = keys[i];
                }
                out.swap(otherRecords);
                keys.swap(otherKeys);
            }
            return out;
        }
        // within eight bytes, a key and the record's number are a number whose order is theirs
        detail::ColumnVector<std::uint64_t> keys(n);
        for (std::size_t i = 0; i < n; ++i) keys[i] = (std::uint64_t(rankKey(i)) << 32) | records[i];
        dsimpl::SortByRuns(keys.data(), keys.data() + n, std::less<std::uint64_t>());
        for (std::size_t i = 0; i < n; ++i) out[i] = std::uint32_t(keys[i]);
        return out;
    }
    // The keys of each part, in blocks that never move once written (column memory: large
    // blocks in large pages, far fewer page faults on big sets).
    std::vector<std::vector<detail::ColumnVector<std::uint8_t>>> blocks(parts);
    detail::ColumnVector<Item> items(n);
    auto build = [&](std::size_t p, std::size_t from, std::size_t to) {
        std::vector<detail::ColumnVector<std::uint8_t>> &own = blocks[p];
        // The first block holds the keys of the first records; each next one as much as the
        // records left would take at the length of the keys so far, an eighth to spare: a
        // buffer grown by doubling would copy the keys and take about twice the fresh memory
        // (each first touch a page fault).
        constexpr std::size_t kFirstKeys = 256;
        std::uint8_t *at = nullptr, *end = nullptr;
        std::size_t written = 0;  // bytes of the keys of records from..i
        auto room = [&](std::size_t i, std::size_t bytes) {
            if (std::size_t(end - at) >= bytes) return;
            const std::size_t done = i - from, left = to - i;
            const std::size_t estimate =
                done == 0 ? std::min(left, kFirstKeys) * 64 : written / done * left / 8 * 9 + 4096;
            own.emplace_back(std::max(bytes, estimate));
            at = own.back().data();
            end = at + own.back().size();
        };
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t r = records[i];
            std::size_t need = 4;
            for (std::size_t c = 0; c < sort.cols.size(); ++c)
                if (!same[c]) need += ranked[c].width ? std::size_t(ranked[c].width) : cols[sort.cols[c]].SortKeyRoom(r);
            room(i, need);
            std::uint8_t *const key = at;
            for (std::size_t c = 0; c < sort.cols.size(); ++c) {
                if (same[c]) continue;
                if (!ranked[c].width) {
                    at = cols[sort.cols[c]].WriteSortKey(r, sort.flags[c], sort.desc[c], at);
                    continue;
                }
                // the rank in its bytes, the high one first; every bit turned for a descending column
                const std::uint16_t turn = sort.desc[c] ? 0xFFFF : 0;
                const std::uint16_t rank = std::uint16_t(ranked[c].ranks[i] ^ turn);
                if (ranked[c].width == 2) *at++ = std::uint8_t(rank >> 8);
                *at++ = std::uint8_t(rank);
            }
            for (int b = 3; b >= 0; --b) *at++ = std::uint8_t(r >> (8 * b));
            const std::uint32_t len = std::uint32_t(at - key);
            written += len;
            Item &it = items[i];
            it = {0, 0, key, r, len};
            dsimpl::KeyHead(key, len, it.hi, it.lo);
        }
    };
    auto less = [](const Item &a, const Item &b) {
        if (a.hi != b.hi) return a.hi < b.hi;
        if (a.lo != b.lo) return a.lo < b.lo;
        const std::uint32_t m = std::min(a.len, b.len);
        if (m > 16) {
            const int c = std::memcmp(a.key + 16, b.key + 16, m - 16);
            if (c) return c < 0;
        }
        return a.len < b.len;
    };
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
    // a failure in a part (no memory for its keys) is raised here once every part has ended
    std::vector<std::exception_ptr> failures(parts);
    auto sortPart = [&](std::size_t p) {
        try {
            build(p, bounds[p], bounds[p + 1]);
            dsimpl::SortByRuns(items.data() + bounds[p], items.data() + bounds[p + 1], less);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    };
    if (parts == 1) {
        sortPart(0);
        if (failures[0]) std::rethrow_exception(failures[0]);
    } else {
        std::vector<std::thread> threads;
        threads.reserve(parts);
        for (std::size_t p = 1; p < parts; ++p) RunBeside(threads, [&sortPart, p] { sortPart(p); });
        sortPart(0);
        for (auto &t : threads) t.join();
        for (const auto &f : failures)
            if (f) std::rethrow_exception(f);
        // merge the sorted parts pairwise into a second array and back, the merges of a
        // round side by side (a part without a partner is copied over)
        detail::ColumnVector<Item> other(n);
        for (std::size_t step = 1; step < parts; step *= 2) {
            std::vector<std::thread> merges;
            merges.reserve(parts);
            for (std::size_t p = 0; p < parts; p += 2 * step) {
                const std::size_t from = bounds[p], mid = bounds[std::min(parts, p + step)],
                                  to = bounds[std::min(parts, p + 2 * step)];
                RunBeside(merges, [&, from, mid, to] {
                    std::merge(items.begin() + qsizetype(from), items.begin() + qsizetype(mid),
                               items.begin() + qsizetype(mid), items.begin() + qsizetype(to),
                               other.begin() + qsizetype(from), less);
                });
            }
            for (auto &t : merges) t.join();
            items.swap(other);
        }
    }
    detail::ColumnVector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = items[i].id;
    return out;
}

bool ClientDataSet::Impl::ReadingFromEnd() const { return providerFromEnd && ReadingInOrder(); }

bool ClientDataSet::Impl::ReadingInOrder() const {
    if (allFetched || !provider || packetRecords <= 0 || providerOrder.isEmpty() || !sort.active()) return false;
    const QStringList order = SplitFieldList(providerOrder);
    if (order.size() != sort.names.size()) return false;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (sort.desc[std::size_t(i)] || order[i].compare(sort.names[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// Rebuilds the visible records; keeps the cursor on its record when it stays visible.
void ClientDataSet::Impl::RebuildView(bool keepCursor) {
    const qint64 keep = keepCursor && !view.empty() && cur < view.size() ? qint64(view[cur]) : -1;
    if ((sort.active() || HasFilter()) && !allFetched && !ReadingInOrder()) FetchAllRows();
    StorageRow acc(this);
    const bool filter = HasFilter();
    std::exception_ptr failed;
    // A set reading in order shows at least a packet of rows while rows remain: more are read,
    // twice as many each time, when the filter leaves fewer.
    detail::ColumnVector<std::uint32_t> before;
    before.swap(view);
    for (int more = packetRecords;; more = more > (1 << 24) ? more : more * 2) {
        view.clear();
        view.reserve(status.size());
        if (!naturalIdentity) {
            // forget records that are gone for good
            std::size_t w = 0;
            for (std::uint32_t r : natural)
                if (InNatural(r)) natural[w++] = r;
            natural.resize(w);
        }
        ForEachNatural([&](std::uint32_t r) {
            if (Live(r) && (!filter || Passes(r, acc))) view.push_back(r);
        });
        SortView(before);
        if (!ReadingInOrder() || view.size() >= std::size_t(packetRecords)) break;
        try {
            ReadRows(more);
        } catch (...) {
            failed = std::current_exception();  // the rows read stay visible
        }
    }
    cur = 0;
    if (keep >= 0) {
        auto it = std::find(view.begin(), view.end(), std::uint32_t(keep));
        if (it != view.end()) cur = std::size_t(it - view.begin());
    }
    eof = view.empty();
    bof = view.empty() || cur == 0;
    InvalidateCalc();
    if (failed) std::rethrow_exception(failed);
}

SortSpec ClientDataSet::Impl::ResolveSort(const QStringList &names, const QStringList &descNames,
                                          const QStringList &ciNames, unsigned options) const {
    SortSpec s;
    auto inList = [](const QStringList &list, const QString &n) {
        for (const QString &x : list)
            if (x.compare(n, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (const QString &n : names) {
        Field *f = FieldByName(n);
        if (f->m_kind != FieldKind::Data)
            throw Error(QStringLiteral("Поле %1 не может входить в индекс").arg(f->m_name));
        s.cols.push_back(f->m_column);
        s.desc.push_back((options & IndexDescending) || inList(descNames, n));
        s.flags.push_back(((options & IndexCaseInsensitive) || inList(ciNames, n)) ? CompareCaseInsensitive
                                                                                   : CompareDefault);
        s.names << f->m_name;
    }
    return s;
}

void ClientDataSet::Impl::ApplyOrder() {
    if (!active) return;
    CheckBrowseMode();
    ResolveOrder();
    RebuildView(true);
    NotifyReset();
}

// The current order from the index field names or the index name.
void ClientDataSet::Impl::ResolveOrder() {
    SortSpec s;
    if (!indexFieldNames.isEmpty()) {
        s = ResolveSort(SplitFieldList(indexFieldNames), {}, {}, IndexDefault);
    } else if (!indexName.isEmpty()) {
        const IndexDef *def = FindIndexDef(indexName);
        if (!def) throw Error(QStringLiteral("Индекс %1 не найден").arg(indexName));
        s = ResolveSort(SplitFieldList(def->fields), SplitFieldList(def->descFields),
                        SplitFieldList(def->caseInsFields), def->options);
    }
    sort = std::move(s);
    for (int c : sort.cols) NeedColumn(c);
}

const IndexDef *ClientDataSet::Impl::FindIndexDef(const QString &name) const {
    for (const auto &d : indexDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Puts a record into the view after a post; `hint` is the position for unordered sets.
void ClientDataSet::Impl::PlaceInView(std::uint32_t r, std::size_t hint) {
    StorageRow acc(this);
    if (HasFilter() && !Passes(r, acc)) {
        cur = view.empty() ? 0 : std::min(hint, view.size() - 1);
        return;
    }
    std::size_t pos;
    if (sort.active()) {
        EnsureViewKeys();
        // after every record that is not above it
        const detail::PrefixKey key = SortKeyOf(r);
        pos = LowerBoundPos([&](std::size_t i) {
            if (!(viewKeys[i] == key)) return viewKeys[i] < key;
            return !LessFull(r, view[i]);
        });
        viewKeys.insert(viewKeys.begin() + qsizetype(pos), key);
        samplesStale = true;
    } else {
        pos = std::min(hint, view.size());
    }
    view.insert(view.begin() + qsizetype(pos), r);
    cur = pos;
}

// =========================================================================================
// ClientDataSet::Impl: searching

struct ClientDataSet::Impl::KeySpec {
    std::vector<Field *> fields;
    std::vector<Value> values;  // converted to the fields' types
    bool convertible = true;
};

ClientDataSet::Impl::KeySpec ClientDataSet::Impl::MakeKey(const QString &keyFields,
                                                          const std::vector<Value> &values) const {
    KeySpec k;
    const QStringList names = SplitFieldList(keyFields);
    if (names.size() != qsizetype(values.size()))
        throw Error(QStringLiteral("Число значений (%1) не совпадает с числом полей «%2»")
                        .arg(values.size())
                        .arg(keyFields));
    for (qsizetype i = 0; i < names.size(); ++i) {
        Field *f = FieldByName(names[i]);
        if (f->m_kind == FieldKind::Data) const_cast<Impl *>(this)->NeedColumn(f->m_column);
        k.fields.push_back(f);
        try {
            k.values.push_back(detail::ConvertToType(values[std::size_t(i)], f->m_type, f->m_name));
        } catch (const Error &) {
            k.convertible = false;
            k.values.push_back(values[std::size_t(i)]);
        }
    }
    return k;
}

bool ClientDataSet::Impl::MatchesAt(const KeySpec &k, std::uint32_t r, unsigned options) {
    const unsigned flags = (options & LocateCaseInsensitive) ? CompareCaseInsensitive : 0u;
    for (std::size_t i = 0; i < k.fields.size(); ++i) {
        const Field &f = *k.fields[i];
        const bool last = i + 1 == k.fields.size();
        const unsigned fl = flags | ((last && (options & LocatePartialKey)) ? ComparePartial : 0u);
        if (f.m_kind == FieldKind::Data) {
            const Column &c = cols[f.m_column];
            if (k.values[i].isNull()) {
                if (!c.IsNull(r)) return false;
                continue;
            }
            if (c.IsNull(r)) return false;
            if (c.IsText()) {
                detail::TextBuffer buf;
                const QStringView cell = c.Text(r, buf);
                const QStringView want = k.values[i].rawText();
                if (fl == 0) {
                    if (cell != want) return false;
                } else if (fl & ComparePartial) {
                    if (cell.size() < want.size() || CompareText(want, cell.left(want.size()), fl) != 0)
                        return false;
                } else if (CompareText(cell, want, fl) != 0) {
                    return false;
                }
            } else if (c.CompareCellValue(r, k.values[i], 0) != 0) {
                return false;
            }
        } else {
            const Value v = ValueOf(f, r);
            if (v.isNull() || k.values[i].isNull()) {
                if (v.isNull() != k.values[i].isNull()) return false;
                continue;
            }
            if (CompareValues(v, k.values[i], fl) != 0) return false;
        }
    }
    return true;
}

// Whether the current order starts with the key's fields, compared the same way.
bool ClientDataSet::Impl::IndexServes(const KeySpec &k, unsigned options) const {
    if (!sort.active() || k.fields.size() > sort.cols.size() || (options & LocatePartialKey)) return false;
    for (std::size_t i = 0; i < k.fields.size(); ++i) {
        const Field &f = *k.fields[i];
        if (f.m_kind != FieldKind::Data || f.m_column != sort.cols[i]) return false;
        const bool ci = options & LocateCaseInsensitive;
        if (cols[f.m_column].IsText() && ci != bool(sort.flags[i] & CompareCaseInsensitive)) return false;
    }
    return true;
}

// View position of the first record not below the key values of the current index (as
// CompareKey orders them). The keys of the first field decide wherever they differ, so the
// records are read only where that key equals the first value's: those few are fetched
// into the processor's cache side by side before they are compared.
std::size_t ClientDataSet::Impl::LowerBoundOfKey(const std::vector<Value> &values) {
    EnsureViewKeys();
    const detail::PrefixKey first = FirstKeyOf(values);
    auto [lo, hi] = RangeOfFirstKey(first);
    hi = std::min(hi, view.size());
    // the keys of the part and its records' numbers, fetched side by side
    for (std::size_t i = lo; i < hi && i < lo + 2 * kSampleStep; i += 64 / sizeof(detail::PrefixKey))
        __builtin_prefetch(&viewKeys[i]);
    for (std::size_t i = lo; i < hi && i < lo + 2 * kSampleStep; i += 64 / sizeof(std::uint32_t))
        __builtin_prefetch(&view[i]);
    const std::size_t from = LowerBoundPos([&](std::size_t i) { return viewKeys[i] < first; }, lo, hi);
    // the run of equal first keys: most often a record or two, else searched
    constexpr std::size_t kShortRun = 8;
    std::size_t to = from;
    while (to < hi && to < from + kShortRun && viewKeys[to] == first) ++to;
    if (to == from) return from;
    if (to == from + kShortRun) to = LowerBoundPos([&](std::size_t i) { return !(first < viewKeys[i]); }, to, hi);
    for (std::size_t i = from; i < to && i < from + kShortRun; ++i) {
        const std::uint32_t r = view[i];
        for (std::size_t c = 0; c < values.size(); ++c) cols[sort.cols[c]].Prefetch(r);
    }
    return LowerBoundPos([&](std::size_t i) { return CompareKey(view[i], values) < 0; }, from, to);
}

detail::PrefixKey ClientDataSet::Impl::FirstKeyOf(const std::vector<Value> &values) const {
    const detail::PrefixKey k = cols[sort.cols[0]].KeyOfValue(values[0]);
    return sort.desc[0] ? k.Inverted() : k;
}

int ClientDataSet::Impl::CompareKey(std::uint32_t r, const std::vector<Value> &values) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        int c = cols[sort.cols[i]].CompareCellValue(r, values[i], sort.flags[i]);
        if (c) return sort.desc[i] ? -c : c;
    }
    return 0;
}

// Position in the view of the first record with the key, or -1.
qint64 ClientDataSet::Impl::FindInView(const KeySpec &k, unsigned options) {
    if (!k.convertible) return -1;
    FetchAll();
    if (IndexServes(k, options)) {
        auto it = view.begin() + qsizetype(LowerBoundOfKey(k.values));
        if (it != view.end() && CompareKey(*it, k.values) == 0) {
            // the index compares case-insensitively only where asked; confirm exactly
            for (auto j = it; j != view.end() && CompareKey(*j, k.values) == 0; ++j)
                if (MatchesAt(k, *j, options)) return qint64(j - view.begin());
        }
        return -1;
    }
    for (std::size_t i = 0; i < view.size(); ++i)
        if (MatchesAt(k, view[i], options)) return qint64(i);
    return -1;
}

Value ClientDataSet::Impl::LookupNoMove(const QString &keyFields, const std::vector<Value> &values,
                                        const QString &resultField, unsigned options) {
    if (!active) return Value();
    const KeySpec k = MakeKey(keyFields, values);
    Field *result = FieldByName(resultField);
    const qint64 pos = FindInView(k, options);
    if (pos < 0) return Value();
    return ValueOf(*result, view[std::size_t(pos)]);
}

bool ClientDataSet::Impl::FindKey(const std::vector<Value> &values) {
    CheckActive();
    CheckBrowseMode();
    if (!sort.active()) throw Error(QStringLiteral("Для поиска по ключу не задан индекс"));
    if (values.empty() || values.size() > sort.cols.size())
        throw Error(QStringLiteral("Неверное число значений ключа: %1").arg(values.size()));
    FetchAll();
    std::vector<Value> key;
    for (std::size_t i = 0; i < values.size(); ++i) {
        try {
            key.push_back(detail::ConvertToType(values[i], cols[sort.cols[i]].type, defs[sort.cols[i]].name));
        } catch (const Error &) {
            return false;
        }
    }
    const std::size_t pos = LowerBoundOfKey(key);
    if (pos == view.size() || CompareKey(view[pos], key) != 0) return false;
    GoTo(pos);
    return true;
}

// =========================================================================================
// ClientDataSet

void ClientDataSet::SetFilter(const QString &text) {
    d->filterText = text;
    if (d->filtered) SetFiltered(true);
}
const QString &ClientDataSet::Filter() const { return d->filterText; }
void ClientDataSet::SetFiltered(bool on) {
    if (on) {
        Condition cond;
        try {
            cond = Condition::Parse(d->filterText);
            if (d->active) {
                Impl::StorageRow layout(d.get());
                cond.Bind(layout);
            }
        } catch (...) {
            // a refused text leaves the set unfiltered
            if (d->filtered) {
                d->filtered = false;
                d->filterCond = Condition();
                if (d->active) {
                    d->RebuildView(true);
                    d->NotifyReset();
                }
            }
            throw;
        }
        d->filterCond = std::move(cond);
    } else {
        d->filterCond = Condition();
    }
    d->filtered = on;
    if (d->active) {
        d->CheckBrowseMode();
        d->RebuildView(true);
        d->NotifyReset();
    }
}
bool ClientDataSet::Filtered() const { return d->filtered; }

void ClientDataSet::SetIndexFieldNames(const QString &fields) {
    d->indexFieldNames = fields.trimmed();
    if (!d->indexFieldNames.isEmpty()) d->indexName.clear();
    d->ApplyOrder();
}
const QString &ClientDataSet::IndexFieldNames() const { return d->indexFieldNames; }
std::vector<IndexDef> &ClientDataSet::IndexDefs() { return d->indexDefs; }
void ClientDataSet::AddIndex(const IndexDef &def) {
    for (auto &x : d->indexDefs)
        if (x.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            x = def;
            if (d->indexName.compare(def.name, Qt::CaseInsensitive) == 0) d->ApplyOrder();
            return;
        }
    d->indexDefs.push_back(def);
}
void ClientDataSet::SetIndexName(const QString &name) {
    if (!name.isEmpty() && !d->FindIndexDef(name)) throw Error(QStringLiteral("Индекс %1 не найден").arg(name));
    d->indexName = name;
    if (!name.isEmpty()) d->indexFieldNames.clear();
    d->ApplyOrder();
}
const QString &ClientDataSet::IndexName() const { return d->indexName; }
QStringList ClientDataSet::CurrentIndexFields() const {
    if (d->active) return d->sort.names;
    if (!d->indexFieldNames.isEmpty()) return SplitFieldList(d->indexFieldNames);
    if (const IndexDef *def = d->FindIndexDef(d->indexName)) return SplitFieldList(def->fields);
    return {};
}

bool ClientDataSet::FindKey(const std::vector<Value> &values) { return d->FindKey(values); }

bool ClientDataSet::Locate(const QString &keyFields, const std::vector<Value> &values, unsigned options) {
    d->CheckActive();
    d->CheckBrowseMode();
    const Impl::KeySpec k = d->MakeKey(keyFields, values);
    const qint64 pos = d->FindInView(k, options);
    if (pos < 0) return false;
    d->GoTo(std::size_t(pos));
    return true;
}

Value ClientDataSet::Lookup(const QString &keyFields, const std::vector<Value> &values, const QString &resultField) {
    d->CheckActive();
    return d->LookupNoMove(keyFields, values, resultField, 0);
}

}  // namespace cds
