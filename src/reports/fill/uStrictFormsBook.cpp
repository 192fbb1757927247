/*
 * Walks the report table in its stored order and gives each run of rows with the same _IDVIDBSO_ a
 * sheet of its own, inserting every later sheet at position 1, so that the last run ends up in
 * front. The running sums live in two local variables and are copied into the book's values
 * whenever they change, because a section prints the values held when it is output. The title is
 * put out after the walk and so lands in front of everything.
 */
#include "reports/fill/uStrictFormsBook.h"

#include "core/data/uDnDataSet.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

namespace uStrictFormsBook {

// A new first sheet laid out like the template's current one; output starts at its top.
void InsertFirstSheet(DnF1Book& book, const QString& name)
{
    // CurrentRow still holds the last row of the sheet worked on before, so it goes back to 0 once
    // the new sheet is in place.
    book.SetSheet(1);
    book.AddSheet(0);
    book.CurrentRow = 0;
    book.SetSheetName(1, name);
}

}  // namespace uStrictFormsBook

using namespace uStrictFormsBook;

void FillStrictFormsBook(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    double received = 0, issued = 0;
    auto putTotals = [&] {
        book.SetValue(QStringLiteral("ИтогоПриход"), cds::Value(received));
        book.SetValue(QStringLiteral("ИтогоРасход"), cds::Value(issued));
    };
    putTotals();
    StartLedgerWalk(r, QString());
    // 0 means no kind yet: rows with a zero _IDVIDBSO_ ahead of the first real kind open no sheet
    // and get no heading.
    int kind = 0;
    while (NextLedgerRow(r)) {
        const int rowKind = set.GetFieldValue(QStringLiteral("_IDVIDBSO_")).toInt();
        // Kinds 3, 3, 5 give the sheets title, 5, 3. Rows of a kind must stand together in the
        // table, since a kind that came back later would get a second sheet.
        if (rowKind != kind) {
            if (kind != 0) {
                book.OutputSection(QStringLiteral("Подвал"));
                InsertFirstSheet(book, LedgerText(set.GetFieldValue(QStringLiteral("_VIDBSO_"))));
            } else {
                book.SetSheetName(1, LedgerText(set.GetFieldValue(QStringLiteral("_VIDBSO_"))));
            }
            book.OutputSection(QStringLiteral("Заголовок_1"));
            book.OutputSection(QStringLiteral("Шапка"), false, true);
            kind = rowKind;
        }
        // Text that is empty or not a number converts to 0 and is handled as an opening row.
        switch (LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt()) {
        case 0:
            book.OutputSection(QStringLiteral("НаНачало"));
            break;
        case 1:
            book.OutputSection(QStringLiteral("Таблица"));
            received += set.GetFieldValue(QStringLiteral("_DTCOL_")).toDouble();
            issued += set.GetFieldValue(QStringLiteral("_CTCOL_")).toDouble();
            putTotals();
            break;
        case 2:
            book.OutputSection(QStringLiteral("НаКонец"));
            // The closing line is output before the sums are cleared. They are cleared here and
            // not at the change of kind, so the next kind starts from zero only after a closing
            // row.
            received = issued = 0;
            putTotals();
            break;
        default:
            break;
        }
    }
    if (r.Broken)
        return;
    book.OutputSection(QStringLiteral("Подвал"));
    // When no kind was seen, nothing is inserted and the title goes on the current sheet.
    if (kind != 0)
        InsertFirstSheet(book, QStringLiteral("Титул"));
    book.OutputSection(QStringLiteral("Заголовок"));
}

void RegisterStrictFormsBook()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStrictFormsBook"), FillStrictFormsBook,
                                   {QStringLiteral("Заголовок_1"), QStringLiteral("Шапка"), QStringLiteral("НаНачало"), QStringLiteral("Таблица"),
                                    QStringLiteral("НаКонец"), QStringLiteral("Подвал"), QStringLiteral("Заголовок")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КНИГА_УЧЕТА_БСО")}, {QStringLiteral("ИтогоПриход"), QStringLiteral("ИтогоРасход")});
}
