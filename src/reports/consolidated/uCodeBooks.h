#pragma once
// The classification books the consolidated reports read once per run: codes, names, levels and
// parents of the sections, target items, kinds of expense and КОСГУ by id, and the budget
// classification tree by its (section, target item, kind of expense) triple.

#include "reports/consolidated/uImportedSelection.h"

#include <QHash>
#include <QString>

#include <tuple>

namespace Consolidated {

struct TCodeElement
{
    int Id = 0, Parent = 0, Level = 0;
    bool Element = true;
    QString Code, Name;
};

class TCodeBook
{
public:
    explicit TCodeBook(const QString& tableKey);
    const TCodeElement* Find(int id) const;
    const TCodeElement* FindCode(const QString& code) const;
    QString Code(int id) const;
    QString Name(int id) const;
    // The elements under an element or group, at any depth (the id itself for an element).
    QList<int> ElementsOf(int id) const;

private:
    QHash<int, TCodeElement> FElements;
    QHash<QString, int> FByCode;
    QHash<int, QList<int>> FChildren;
};

// The budget classification tree: its elements by id and by their triple.
struct TKbkElement
{
    int Id = 0, Parent = 0, Level = 0;
    int Section = 0, Target = 0, Kind = 0;
    QString Name;
};

class TKbkBook
{
public:
    TKbkBook();
    const TKbkElement* Find(int id) const;
    const TKbkElement* FindTriple(int section, int target, int kind) const;

private:
    QHash<int, TKbkElement> FElements;
    QHash<QString, int> FByTriple;
};

// The row conditions of the parameters' classification: section, target item and kind of expense
// (_IDFKR_, _IDKCSR_, _IDKVR_), the КОСГУ element or group (_IDKOSGU_) and, with extra, the
// additional КОСГУ (_IDDKOSGU_).
TRowConditions ClassificationConditions(const TImportedRun& run, const TCodeBook& kosgu, bool extra);

}  // namespace Consolidated
