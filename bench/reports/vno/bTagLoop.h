#pragma once
// The raw limit of reading tagged cells: a plain loop over each cell's tag and displayed text in
// memory, doing the least a reader does per cell (find the tag's name, take the text).

#include <QString>

#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

inline int PlainLoopOverTaggedCells(const std::vector<std::pair<QString, QString>>& cells)
{
    int values = 0;
    QString last;
    for (const auto& [tag, text] : cells) {
        const int open = int(tag.indexOf(u'['));
        const int close = int(tag.indexOf(u']'));
        if (open < 0 || close <= open || text.isEmpty())
            continue;
        last = tag.mid(open + 1, close - open - 1) + text;
        ++values;
    }
    benchmark::DoNotOptimize(last);
    return values;
}
