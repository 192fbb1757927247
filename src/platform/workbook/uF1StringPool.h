#pragma once
// The texts of a book's cells, each kept once: a cell holds the id of its text. Ids are given in
// the order texts first come and never change while the pool lives; id 0 is the empty text.
//
// The index is a flat table with open addressing whose slots keep each text's hash, length and
// characters' address: a look-up reads one slot per probe and the characters only where hash and
// length match, so a report storing tens of thousands of distinct codes and names pays one hash
// and about one compare per text, and growing the table never hashes a text again.

#include <QString>

#include <cstdint>
#include <vector>

class TF1StringPool {
public:
    TF1StringPool();

    // The id of the text, stored when it is new (the empty text is always 0).
    uint32_t Intern(const QString& s);
    uint32_t Intern(QString&& s);
    // A text read where another keeps it: copied into the pool only when it is new.
    uint32_t Intern(QStringView s);
    // Only the empty text is left.
    void Clear();

    const QString& operator[](size_t id) const { return FTexts[id]; }
    size_t size() const { return FTexts.size(); }

private:
    struct TSlot {
        const QChar* Chars = nullptr; // those of the kept text (its data never moves)
        uint32_t Hash = 0;
        uint32_t Id = 0;              // 0: a free slot
        qsizetype Size = 0;
    };
    // The slot holding the text, or the free slot where it would go.
    TSlot& Find(QStringView s, uint32_t hash);
    void Grow();
    static uint32_t HashOf(QStringView s);
    template <class S> uint32_t InternImpl(S&& s);

    std::vector<QString> FTexts;
    std::vector<TSlot> FSlots;   // a power of two in size, at most half taken
    size_t FMask = 0;
};
