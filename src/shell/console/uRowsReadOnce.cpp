/*
 * Keeps the rows in one static map for the whole program, with a depth count that nested
 * TRowsReadOnce objects raise and lower.
 */
#include "shell/console/uRowsReadOnce.h"

#include "core/data/uDnDataSet.h"

namespace {

// The rows read while a TRowsReadOnce lives, by table key and id.
struct TRowsKept
{
    int Depth = 0;
    std::map<std::pair<QString, int>, std::map<QString, QString>> Rows;
};

TRowsKept& RowsKept()
{
    static TRowsKept kept;
    return kept;
}

}  // namespace

std::map<QString, QString> ReferenceRowById(const QString& tableKey, int id)
{
    TRowsKept& kept = RowsKept();
    // Id 0 is never kept.
    if (kept.Depth == 0 || id == 0)
        return ReadRowById(tableKey, id);
    const auto key = std::make_pair(tableKey, id);
    auto found = kept.Rows.find(key);
    // An empty answer is kept too, so an unknown id is not looked up again.
    if (found == kept.Rows.end())
        found = kept.Rows.emplace(key, ReadRowById(tableKey, id)).first;
    return found->second;
}

TRowsReadOnce::TRowsReadOnce()
{
    ++RowsKept().Depth;
}

TRowsReadOnce::~TRowsReadOnce()
{
    TRowsKept& kept = RowsKept();
    if (--kept.Depth == 0)
        kept.Rows.clear();
}
