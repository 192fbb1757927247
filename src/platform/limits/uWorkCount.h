#pragma once
// Counts of the steps of the readers that grow with their input: sectors copied out of a compound
// document, memos read, rebuilds of an index, names compared in a lookup, reads of a settings
// file. One count per kind for the whole process, kept at the cost of an atomic addition: the
// tests read them before and after an input to hold each reader to work in step with its input
// (time alone cannot show that on a loaded machine).
#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <functional>

namespace limits {

enum class TWork {
    CompoundSectorsRead,   // sectors and mini sectors copied out of an OLE2 compound document
    MemoReads,             // memos read from a dBASE memo file
    MergeIndexBuilds,      // full rebuilds of a sheet's index of merged areas
    NameComparisons,       // names of fields, texts of a formula's string table compared in a lookup
    SettingsFileReads,     // reads of a settings (.ini) file from disk
    Kinds
};

namespace workcount {
extern std::atomic<quint64> Counts[int(TWork::Kinds)];
}

inline void CountWork(TWork what, quint64 n = 1)
{
    workcount::Counts[int(what)].fetch_add(n, std::memory_order_relaxed);
}

inline quint64 WorkDone(TWork what)
{
    return workcount::Counts[int(what)].load(std::memory_order_relaxed);
}

// The equality of a lookup table's keys (names of fields, texts of a string table), each
// comparison counted as TWork::NameComparisons.
struct TCountedEqual
{
    template <class T> bool operator()(const T& a, const T& b) const
    {
        CountWork(TWork::NameComparisons);
        return a == b;
    }
};

// The hash of a lookup table's keys, kept by the standard tables beside each key (a hash that
// may throw is never computed again for the keys already in a table): a table of tens of
// thousands of names then compares a name only with those of its own hash.
template <class T> struct TKeptHash
{
    std::size_t operator()(const T& key) const { return std::hash<T>()(key); }
};

} // namespace limits
