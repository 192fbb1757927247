#include "platform/workbook/uF1StringPool.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {
constexpr size_t kFirstSlots = 256;
// The longest text whose characters are copied for the streams' compare.
constexpr qsizetype kTrailChars = 64;
// The characters of one block (a longer text has a block of its own).
constexpr qsizetype kBlockChars = 32768;
}

TF1StringPool::TF1StringPool()
{
    Clear();
}

void TF1StringPool::Clear()
{
    FTexts.assign(1, QString());
    FTrails.assign(1, TTrail());
    FBlocks.clear();
    FRoom = nullptr;
    FRoomLeft = 0;
    FSlots.assign(kFirstSlots, TSlot());
    FMask = kFirstSlots - 1;
}

uint32_t TF1StringPool::HashOf(QStringView s)
{
    // The process's seed: texts read from a file cannot be chosen to fall on one slot.
    const size_t h = qHash(s, QHashSeed::globalSeed());
    return uint32_t(h ^ (uint64_t(h) >> 32));
}

TF1StringPool::TSlot& TF1StringPool::Find(QStringView s, uint32_t hash)
{
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
        TSlot& slot = FSlots[i];
        if (slot.Id == 0
            || (slot.Hash == hash && slot.Size == s.size() && QStringView(slot.Chars, slot.Size) == s))
            return slot;
    }
}

void TF1StringPool::Grow()
{
    std::vector<TSlot> old(FSlots.size() * 2);
    old.swap(FSlots);
    FMask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Id == 0)
            continue;
        size_t i = slot.Hash & FMask;
        while (FSlots[i].Id != 0)
            i = (i + 1) & FMask;
        FSlots[i] = slot;
    }
}

template <class S> uint32_t TF1StringPool::InternImpl(S&& s)
{
    if (s.isEmpty())
        return 0;
    const uint32_t hash = HashOf(s);
    TSlot* slot = &Find(s, hash);
    if (slot->Id != 0)
        return slot->Id;
    // A new text: the table is grown before it would be more than half taken.
    if ((FTexts.size() + 1) * 2 > FSlots.size()) {
        Grow();
        slot = &Find(s, hash);
    }
    const uint32_t id = uint32_t(FTexts.size());
    TTrail& trail = FTrails.emplace_back();
    trail.Size = uint32_t(s.size());
    // (read as char16_t: a QString's utf16() is of ushort, which std::copy would take one
    // character at a time)
    const char16_t* chars = reinterpret_cast<const char16_t*>(QStringView(s).utf16());
    if constexpr (std::is_same_v<std::decay_t<S>, QStringView>) {
        FTexts.emplace_back();
        trail.Chars = std::copy(chars, chars + s.size(), Room(s.size())) - s.size();
    } else {
        const QString& kept = FTexts.emplace_back(std::forward<S>(s));
        trail.Chars = kept.size() <= kTrailChars
            ? std::copy(chars, chars + trail.Size, Room(trail.Size)) - trail.Size
            : reinterpret_cast<const char16_t*>(kept.utf16());
    }
    slot->Chars = trail.Chars;
    slot->Size = qsizetype(trail.Size);
    slot->Hash = hash;
    slot->Id = id;
    return id;
}

char16_t* TF1StringPool::Room(qsizetype size)
{
    if (size > FRoomLeft) {
        const qsizetype chars = std::max(size, kBlockChars);
        FRoom = FBlocks.emplace_back(std::make_unique_for_overwrite<char16_t[]>(size_t(chars))).get();
        FRoomLeft = chars;
    }
    char16_t* at = FRoom;
    FRoom += size;
    FRoomLeft -= size;
    return at;
}

const QString& TF1StringPool::Made(size_t id) const
{
    const TTrail& text = FTrails[id];
    return FTexts[id] = QString(reinterpret_cast<const QChar*>(text.Chars), qsizetype(text.Size));
}

namespace {
template <class T> T LoadAt(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Whether n characters at a and at b are the same: compared eight bytes at a time in place (the
// last eight overlapping those before), no call for a stream's short codes and names.
inline bool SameChars(const char16_t* a, const char16_t* b, size_t n)
{
    const char* x = reinterpret_cast<const char*>(a);
    const char* y = reinterpret_cast<const char*>(b);
    const size_t bytes = n * sizeof(char16_t);
    if (bytes >= 8) {
        for (size_t i = 0; i + 8 < bytes; i += 8)
            if (LoadAt<uint64_t>(x + i) != LoadAt<uint64_t>(y + i))
                return false;
        return LoadAt<uint64_t>(x + bytes - 8) == LoadAt<uint64_t>(y + bytes - 8);
    }
    if (bytes >= 4)
        return LoadAt<uint32_t>(x) == LoadAt<uint32_t>(y) && LoadAt<uint32_t>(x + bytes - 4) == LoadAt<uint32_t>(y + bytes - 4);
    return n == 0 || a[0] == b[0];
}
} // namespace

// Inline: a stream's write asks it of one or two followers.
inline bool TF1StringPool::Holds(uint32_t id, QStringView s) const
{
    const TTrail& known = FTrails[id];
    if (qsizetype(known.Size) != s.size())
        return false;
    return SameChars(reinterpret_cast<const char16_t*>(s.utf16()), known.Chars, size_t(s.size()));
}

template <class S> uint32_t TF1StringPool::InternAfterImpl(const S& s, uint32_t& last)
{
    if (s.isEmpty())
        return 0;
    // The follower is read from the ids of this pool only: `last` may come from before a Clear.
    // A text missing from this run is stepped over: the one after the follower is tried too, and
    // taken without the trail being changed for the runs that hold the missing text.
    if (last < FTrails.size()) {
        uint32_t follower = FTrails[last].Follower;
        for (int step = 0; step < 2 && follower != 0; ++step, follower = FTrails[follower].Follower) {
            if (Holds(follower, s)) {
                last = follower;
                return follower;
            }
        }
    }
    const uint32_t id = InternImpl(s);
    if (last < FTrails.size())
        FTrails[last].Follower = id;
    last = id;
    return id;
}

uint32_t TF1StringPool::InternAfter(const QString& s, uint32_t& last) { return InternAfterImpl(s, last); }
uint32_t TF1StringPool::InternAfter(QStringView s, uint32_t& last) { return InternAfterImpl(s, last); }

uint32_t TF1StringPool::Intern(const QString& s) { return InternImpl(s); }
uint32_t TF1StringPool::Intern(QString&& s) { return InternImpl(std::move(s)); }
uint32_t TF1StringPool::Intern(QStringView s) { return InternImpl(s); }
