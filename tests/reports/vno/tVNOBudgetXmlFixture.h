#pragma once
// The twelve budget forms of the envelope tests: each a workbook of tagged cells laid out row by
// row, the cells written as a table for the envelope checker, and the tools that check a file.

#include <QString>
#include <QStringList>

#include <memory>

class TF1Book61;

namespace tVNOBudgetXmlTest {

struct TCell
{
    int Row;
    const char* Tag;
    const char* Value;
    bool Number;
};

struct TFormCase
{
    const char* Code;      // the form code, as its file name carries it ("0503769В")
    const char* FormCode;  // the form code of its report groups ("0503769")
    const char* Descr;
    QList<TCell> Cells;
};

// The twelve forms, in the order 0503721 … 0521298.
const QList<TFormCase>& Forms();
// A workbook of cells (one sheet; number cells "0.00", text cells as they are, a cell without a
// value only tagged).
std::unique_ptr<TF1Book61> Book(const QList<TCell>& cells);
// "form code <tab> tag <tab> row <tab> value" per cell of every form, plus extra lines.
bool WriteCells(const QString& path, const QStringList& extra = {});
// The checks of a written envelope: iconv, xmllint --noout, xmllint --relaxng and the python3
// check against the cells; the failures, empty when all pass.
QString CheckEnvelope(const QString& path, const QString& cellsPath);

}  // namespace tVNOBudgetXmlTest
