#pragma once
// How deep the text of an outside file may nest: brackets of an expression, functions within
// functions, groups of a rich text. Every parser that descends by recursion (or keeps a state per
// level) counts its levels here, so that no text can exhaust the stack or the memory, and a text
// nested deeper than any real one is refused with the same message everywhere.
#include <QString>

namespace limits {

class TNestingDepth
{
public:
    // Deeper than any expression a person writes or a program saves, and shallow enough that the
    // deepest parser of the program stays well within a thread's stack.
    static constexpr int MaxLevels = 256;

    // One level deeper; false (the depth unchanged) when that would pass the limit.
    bool Enter()
    {
        if (FLevel >= MaxLevels)
            return false;
        ++FLevel;
        return true;
    }
    void Leave() { --FLevel; }
    int Level() const { return FLevel; }

    // The refusal: "<what> слишком глубоко вложено (более 256 уровней)"; what is a neuter noun
    // naming the text: "Условие", "Выражение индекса".
    static QString TooDeepText(const QString& what);

private:
    int FLevel = 0;
};

// One level of a recursive descent for the lifetime of the guard. fail() is called (and must
// throw) when the level is beyond the limit; the depth is then left as it was.
class TNestingGuard
{
public:
    template <class TFail> TNestingGuard(TNestingDepth& depth, TFail&& fail) : FDepth(depth)
    {
        if (!FDepth.Enter())
            fail();
    }
    ~TNestingGuard() { FDepth.Leave(); }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    TNestingDepth& FDepth;
};

} // namespace limits
