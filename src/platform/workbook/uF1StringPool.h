#pragma once
// The texts of a book's cells, each kept once: a cell holds the id of its text. Ids are given in
// the order texts first come and never change while the pool lives; id 0 is the empty text.
//
// The index is a flat table with open addressing whose slots keep each text's hash, length and
// characters' address: a look-up reads one slot per probe and the characters only where hash and
// length match, so a report storing tens of thousands of distinct codes and names pays one hash
// and about one compare per text, and growing the table never hashes a text again.
//
// A report writes a column's texts in runs that come again in the same order (each group lists
// the same items, sorted alike): the pool remembers which text followed each one in the stream it
// was written in, and a write that names the text written before it in its stream compares the
// text with the one that followed that text last time before it hashes. Only a text equal to the
// remembered one is taken from it, so a stream's last id from before the pool was started anew or
// from another book costs a compare and gives the same id as a plain look-up.
//
// A text read from another's storage (a data set's column) is copied into blocks of characters
// shared by many texts; its QString is made when the text is first read from the pool, so a fill
// storing tens of thousands of new names allocates no string for each. A pool is used on one
// thread at a time: reading a text may make its QString.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TF1StringPool {
public:
    TF1StringPool();

    // The id of the text, stored when it is new (the empty text is always 0).
    uint32_t Intern(const QString& s);
    uint32_t Intern(QString&& s);
    // A text read where another keeps it: copied into the pool only when it is new.
    uint32_t Intern(QStringView s);
    // As Intern, in a stream of texts (a column of a sheet) where `last` is the id written last and
    // becomes this text's id; the empty text leaves the stream as it was.
    uint32_t InternAfter(const QString& s, uint32_t& last);
    uint32_t InternAfter(QStringView s, uint32_t& last);
    // Only the empty text is left.
    void Clear();

    // A text given as a view is kept as characters only; its QString is made when it is first read.
    const QString& operator[](size_t id) const
    {
        const QString& text = FTexts[id];
        return text.isNull() && id != 0 ? Made(id) : text;
    }
    size_t size() const { return FTexts.size(); }

private:
    struct TSlot {
        const char16_t* Chars = nullptr; // those of the kept text (they never move)
        uint32_t Hash = 0;
        uint32_t Id = 0;              // 0: a free slot
        qsizetype Size = 0;
    };
    // The slot holding the text, or the free slot where it would go.
    TSlot& Find(QStringView s, uint32_t hash);
    void Grow();
    static uint32_t HashOf(QStringView s);
    template <class S> uint32_t InternImpl(S&& s);
    // Whether the text of the id is s.
    bool Holds(uint32_t id, QStringView s) const;
    template <class S> uint32_t InternAfterImpl(const S& s, uint32_t& last);
    // Room for a text's characters in the blocks.
    char16_t* Room(qsizetype size);
    const QString& Made(size_t id) const;

    // By id: the QString given for the text, or (null) none yet for one given as a view.
    mutable std::vector<QString> FTexts;
    // By id: the text's characters and the id written after it in its stream last time (0: none).
    // Short texts and texts given as views have their characters copied into the blocks, in the
    // order the texts came: the characters a stream compares with as it comes again are read one
    // after another, and a new text read from another's storage costs no allocation of its own.
    // A long text given as a QString is read where that QString keeps it.
    struct TTrail {
        const char16_t* Chars = nullptr;
        uint32_t Size = 0;
        uint32_t Follower = 0;
    };
    std::vector<TTrail> FTrails;
    std::vector<std::unique_ptr<char16_t[]>> FBlocks;
    char16_t* FRoom = nullptr;   // the free end of the last block
    qsizetype FRoomLeft = 0;
    std::vector<TSlot> FSlots;   // a power of two in size, at most half taken
    size_t FMask = 0;
};
