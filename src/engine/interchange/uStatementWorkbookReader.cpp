/*
 * Finds a personal account and a classification table on a workbook sheet, without fixed cell
 * positions, and appends the table's lines to the target document's rows. ReadStatementWorkbook
 * drives the work: FindPersonalAccount runs first, then FindStatementHeader, which yields the
 * first data cell and may delete columns from the book, and only then is the table walked. Parsed
 * lines collect in a vector of TStatementRow, and the dataset is touched after the walk has
 * finished, so a cancel while reading inserts no row. The caption pair found can also change the
 * loader's ReaderKind, which decides how codes and amounts are taken from each line.
 */
#include "engine/interchange/uStatementWorkbookReader.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uWorkbookCells.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "platform/workbook/uF1Book.h"

#include <QFileInfo>

#include <array>
#include <vector>

namespace Interchange {

namespace {

// The classification columns in the order of the statement's code columns.
const char* const kCodeColumns[5] = {"IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDEKR_"};

// Rows with three or more empty codes after which the table is taken to have ended.
constexpr int kMaxSkippedRows = 20;
// Empty cells after which the search for the account goes on in the next row.
constexpr int kMaxEmptyCells = 30;
// Columns the cleaning of the receipts variant deletes at most.
constexpr int kMaxDeletedColumns = 10;

// One table line. Line is its sheet row, kept for messages; Codes and Ids are parallel arrays in
// the order of kCodeColumns. Sums that a variant does not supply stay 0.
struct TStatementRow {
    int Line = 0;
    std::array<QString, 5> Codes;
    std::array<int, 5> Ids{};
    double Sum = 0, SumFin = 0, SumKr = 0, SumKrVost = 0;
};

// Empty text is refused separately, so the answer for a blank cell does not depend on what
// ParseAmount reports for it.
bool IsNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    ParseAmount(t, &ok);
    return ok && !t.isEmpty();
}

}  // namespace

// Finding digits does not end the search at once: the scan leaves that row and returns at the next
// empty cell it meets, or at the end of the sheet. A further label met before that cell replaces
// the account if digits stand beside it.
QString FindPersonalAccount(const TWorkbookCells& cells, bool vts)
{
    QString account;
    int empty = 0;
    const int maxRow = cells.MaxRow(), maxCol = cells.MaxCol();
    for (int r = 1; r <= maxRow; ++r) {
        for (int c = 1; c <= maxCol; ++c) {
            const QString text = cells.Text(r, c);
            if (text.toUpper().contains(QStringLiteral("ЛИЦЕВОЙ"))) {
                empty = 0;
                // Right moves these copies, so r and c still point at the label when the scan goes
                // on.
                int rr = r, cc = c;
                cells.Right(rr, cc);
                const QString next = cells.Text(rr, cc);
                QString digits;
                // For a cell such as "40-17 от 05" the first branch gives 40, while the second
                // joins all the digits into 401705.
                if (vts) {
                    int i = 0;
                    while (i < next.size() && !next.at(i).isDigit())
                        ++i;
                    while (i < next.size() && next.at(i).isDigit())
                        digits += next.at(i++);
                } else {
                    for (const QChar ch : next)
                        if (ch.isDigit())
                            digits += ch;
                }
                if (!digits.trimmed().isEmpty()) {
                    account = digits.trimmed();
                    break;   // the next row
                }
                // A label with no digits beside it does not end the row: the cells after it are
                // still searched.
                continue;
            }
            if (text.trimmed().isEmpty()) {
                if (!account.isEmpty())
                    return account;
                // The count is cleared by a label or by leaving the row here, not by a filled cell
                // or a new row; the 31st empty cell abandons the current row.
                if (++empty > kMaxEmptyCells) {
                    empty = 0;
                    break;
                }
            }
        }
    }
    return account;
}

// The outputs are written only when a pair is found. Captions are matched as fragments of the
// upper-cased text, and the second must stand in the next cell to the right of the first.
bool FindStatementHeader(TWorkbookCells& cells, int& dataRow, int& dataCol, bool& receipts)
{
    static const QString pairs[2][2] = {{QStringLiteral("ППП"), QStringLiteral("ФКР")},
                                        {QStringLiteral("КЛАССИФИКАЦИИ"), QStringLiteral("ПОСТУПЛЕНИЯ")}};
    const int maxRow = cells.MaxRow(), maxCol = cells.MaxCol();
    for (int r = 1; r <= maxRow; ++r) {
        for (int c = 1; c <= maxCol; ++c) {
            const QString text = cells.Text(r, c).toUpper();
            for (int p = 0; p < 2; ++p) {
                if (!text.contains(pairs[p][0]))
                    continue;
                int r2 = r, c2 = c;
                cells.Right(r2, c2);
                if (!cells.Text(r2, c2).toUpper().contains(pairs[p][1]))
                    continue;
                // The descent follows the second column, where the optional rows between caption
                // and data can be told by their text: first one reading "всего", then one holding
                // the column number 2.
                const int secondCol = cells.Area(r2, c2).Col1;
                int cr = cells.RowBelow(r2, c2);
                QString t = cells.Text(cr, secondCol).trimmed();
                if (t.compare(QStringLiteral("всего"), Qt::CaseInsensitive) == 0) {
                    cr = cells.RowBelow(cr, secondCol);
                    t = cells.Text(cr, secondCol).trimmed();
                }
                if (t == QLatin1String("2"))
                    cr = cells.RowBelow(cr, secondCol);
                // The first column is reached by stepping left from the second. A merged first
                // cell gives its top left corner as the start, and the max keeps the column at 1
                // or more.
                int dr = cr, dc = secondCol;
                cells.Left(dr, dc);
                const TF1Range d = cells.Area(dr, std::max(dc, 1));
                dataRow = d.Row1;
                dataCol = d.Col1;
                receipts = p == 1;
                if (receipts) {
                    // The column-number row above the data keeps only the numbered columns.
                    int er = dataRow - 1, ec = dataCol;
                    int deletions = 0;
                    while (ec >= 1 && cells.Area(er, ec).Col2 < cells.MaxCol()) {
                        if (!IsNumber(cells.Text(er, ec))) {
                            cells.DeleteColumn(cells.Area(er, ec).Col1);
                            if (++deletions > kMaxDeletedColumns)
                                break;
                        }
                        cells.Right(er, ec);
                    }
                }
                return true;
            }
        }
    }
    return false;
}

// For "12345678901234567890" the pieces are 123, 4567, 8901234, 567 and 890; a blank before the
// final 890 gives the same result. Text that is too short leaves the later pieces empty, since mid
// and left return only what there is.
void SplitReceiptsCode(const QString& code, QString pieces[5])
{
    pieces[0] = code.mid(0, 3);
    pieces[1] = code.mid(3, 4);
    pieces[2] = code.mid(7, 7);
    pieces[3] = code.mid(14, 3);
    QString rest = code.mid(17);
    while (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    pieces[4] = rest.left(3);
    for (int k = 0; k < 5; ++k) {
        pieces[k] = pieces[k].trimmed();
        bool digits = !pieces[k].isEmpty();
        // Only the characters 0 to 9 pass. One other character empties the whole piece, which the
        // caller then counts as a missing code.
        for (const QChar ch : pieces[k])
            digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digits)
            pieces[k].clear();
    }
}

// A line with a bad amount is reported and left out while the others still load, so true does not
// mean that every line was taken.
bool ReadStatementWorkbook(TLoadDocument& loader)
{
    TDocument* doc = loader.TargetDocument;
    if (!doc || !doc->Rows || !doc->JournalRecord || !loader.Workbook) {
        loader.LastError = QStringLiteral("Нет документа, в который загружается файл");
        return false;
    }
    const QString name = QFileInfo(loader.FileName).fileName();
    TWorkbookCells cells(*loader.Workbook);
    const QString sheet = loader.Workbook->SheetName(loader.Workbook->Sheet());
    const QString account = FindPersonalAccount(cells, loader.ReaderKind == rkStatementVts);
    int dataRow = 0, dataCol = 0;
    bool receipts = false;
    if (!FindStatementHeader(cells, dataRow, dataCol, receipts)) {
        loader.LastError = QStringLiteral("Файл \"%1\", лист \"%2\": не найдена таблица справки (графы \"ППП\" и \"ФКР\" или "
                                          "\"Код классификации\" и \"Поступления\")")
                               .arg(name, sheet);
        return false;
    }
    // The captions on the sheet overrule the kind the loader came with, and the change stays in
    // the loader after the call.
    if (receipts)
        loader.ReaderKind = rkStatementReceipts;
    const int kind = loader.ReaderKind;

    // ---- the whole table is read first ----
    std::vector<TStatementRow> rows;
    const int maxRow = cells.MaxRow();
    // Starts one row above the data because each pass first steps down. The number of passes, for
    // example 29 for data row 12 and last row 40, bounds the loop and gives ProgressOf its total.
    int current = dataRow - 1;
    int skipped = 0;
    for (int pass = 0, passes = maxRow - dataRow + 1; pass < passes; ++pass) {
        if (!loader.ProgressOf(pass, passes))
            return false;
        current = cells.RowBelow(current, dataCol);
        if (current > maxRow)
            break;
        TStatementRow row;
        row.Line = current;
        int empty = 0;
        // In the receipts variant this stays on the single code cell; otherwise it moves on to the
        // fifth code. The amounts are counted from wherever it ends.
        int lr = current, lc = dataCol;   // the last code cell
        if (kind == rkStatementReceipts) {
            QString pieces[5];
            SplitReceiptsCode(cells.Text(lr, lc), pieces);
            for (int k = 0; k < 5; ++k) {
                row.Codes[size_t(k)] = pieces[k];
                if (pieces[k].isEmpty())
                    ++empty;
            }
        } else {
            for (int k = 0; k < 5; ++k) {
                if (k > 0)
                    cells.Right(lr, lc);
                // A code typed as 225,1 is looked up as 225.1.
                const QString code = cells.Text(lr, lc).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
                row.Codes[size_t(k)] = code;
                if (code.isEmpty())
                    ++empty;
            }
        }
        // Up to two empty codes are accepted. The skipped count is not reset by a good line, so
        // the 21st such line in total ends the table, not the 21st in succession.
        if (empty >= 3) {
            if (++skipped > kMaxSkippedRows)
                break;
            continue;
        }
        // The amount cells right of the last code cell, counted from 1.
        double amount[8] = {};
        bool good = true;
        int ar = lr, ac = lc;
        QString bad;
        // Stops at the first cell that does not parse, so bad holds the text of that very cell.
        for (int k = 1; k <= 7 && good; ++k) {
            cells.Right(ar, ac);
            amount[k] = cells.Amount(ar, ac, &good);
            if (!good)
                bad = cells.Text(ar, ac).trimmed();
        }
        if (!good) {
            loader.LineMessage(row.Line, QStringLiteral("лист \"%1\": сумма \"%2\" не является числом, строка не загружена").arg(sheet, bad));
            continue;
        }
        switch (kind) {
        case rkStatementReceipts:
            // With amounts 100, 20, 70 and 5, SumKr is 125 and SumKrVost is 95; Sum and SumFin
            // stay 0.
            row.SumKr = amount[1] + amount[2] + amount[4];
            row.SumKrVost = amount[3] + amount[2] + amount[4];
            break;
        case rkStatementVts:
            row.Sum = amount[4];
            row.SumFin = amount[5];
            row.SumKr = amount[6];
            row.SumKrVost = amount[7];
            break;
        default:
            row.Sum = amount[1];
            row.SumFin = amount[2];
            // The seventh amount counts in both sums: a sixth of 30 and a seventh of 12 give SumKr
            // 42 and SumKrVost 12.
            row.SumKr = amount[6] + amount[7];
            row.SumKrVost = amount[7];
            break;
        }
        // Codes are resolved only for lines whose amounts were all read.
        for (int k = 0; k < 5; ++k)
            row.Ids[size_t(k)] = loader.ReferenceId(QString::fromLatin1(kCodeColumns[k]), row.Codes[size_t(k)], row.Line);
        rows.push_back(row);
    }
    // The last point at which a false from ProgressOf stops the load with no row inserted.
    if (!loader.ProgressOf(1, 1))
        return false;

    // ---- the rows appended after the document's own ----
    TDnDataSet* r = doc->Rows;
    // The journal record's identifier ties each new row to its document.
    const int connect = RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    int npp = loader.NextRowNumber();
    for (const TStatementRow& row : rows) {
        if (!r->Insert()) {
            loader.LastError = QStringLiteral("Строку документа не удалось добавить");
            return false;
        }
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
        r->SetFieldValue(QStringLiteral("_LS_"), cds::Value(account));
        // RowsHave takes the column name without the leading underscore that SetFieldValue is
        // given. Columns the rows lack are passed over.
        for (int k = 0; k < 5; ++k)
            if (loader.RowsHave(QString::fromLatin1(kCodeColumns[k])))
                r->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(kCodeColumns[k]), cds::Value(row.Ids[size_t(k)]));
        r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(row.Sum));
        r->SetFieldValue(QStringLiteral("_SUMFIN_"), cds::Value(row.SumFin));
        r->SetFieldValue(QStringLiteral("_SUMKR_"), cds::Value(row.SumKr));
        r->SetFieldValue(QStringLiteral("_SUMKRVOST_"), cds::Value(row.SumKrVost));
        if (!r->Post()) {
            loader.LastError = QStringLiteral("Строку документа из строки %1 файла не удалось записать").arg(row.Line);
            return false;
        }
    }
    return true;
}

}  // namespace Interchange
