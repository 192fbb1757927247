#pragma once
// The ledger books of the demo quarter run by their menu commands in the started program, and the
// same numbers from hledger over the posted entries the totals tool exports: the chessboard sheet
// ("Шахматка") cell by cell, the month rows of the account turnover book ("Главная книга") of 51,
// 60 and 62 by correspondent, and each month's purchase and sales book ("Книга покупок (продаж)")
// row by row against the demo's book documents, its VAT total against the month's turnover of 68.02
// against the VAT accounts.
//
// The journal-order of 51 ("Журналы-ордера") by date, each day by correspondent with its running
// balance, and by account for journal-order 2.
//
// DN_DEMO_CHESS_SHOTS=<folder> saves grabs of the main window with the chessboard's parameter form
// (chessboard-form.png) and the built matrix of the quarter (chessboard-built.png), and with the
// journal-order's form with "Подробно" open (journal-order-form.png) and the built journal-order
// of 51 by date (journal-order-built.png).

#include <QString>
#include <QStringList>

#include <map>

class TAppConsoleForm;

namespace tDemoLedgerBooks {

struct TLedgerBooks
{
    bool Read = false;
    // "debit|credit" -> kopecks at top level; "Кред.Обороты|credit" the credit row, "Кред.Обороты|" its total.
    std::map<QString, qint64> Chess, HledgerChess;
    // "account|month|D or C|correspondent" -> kopecks.
    std::map<QString, qint64> Months, HledgerMonths;
    // "П<month>" / "Р<month>" -> the book's rows as "number|net|vat|other-rate net/vat" (sorted),
    // from the form and from the sources.
    std::map<QString, QStringList> BookRows, SourceRows;
    // "П<month>" / "Р<month>" -> the book's VAT total and hledger's turnover of 68.02 against the VAT accounts.
    std::map<QString, qint64> BookVat, HledgerVat;
    // The journal-orders of 51 over the quarter: "dd.MM|D or C|correspondent" (by date) and
    // "Счет|D or C|correspondent" (by account, journal 2 chosen) -> kopecks, and "dd.MM|Сальдо" the
    // running balance at each day's end; from the form and from hledger.
    std::map<QString, qint64> Orders, HledgerOrders;
    // The built books as their sheets show them and as xlrd reads them back from .xls.
    std::map<QString, QStringList> Sheets, XlsSheets;
    QStringList Errors;
};

// Runs the books of the quarter by their menu commands in the program's main window and asks
// hledger (when installed) for the same numbers.
TLedgerBooks ReadLedgerBooks(TAppConsoleForm& window, const QString& sourceFolder);

// The built books' windows, closed.
void CloseSheets();
// The main window grabbed into a picture file with the built book maximised.
void GrabBuiltSheet(TAppConsoleForm& window, const QString& file);

// The checks on what ReadLedgerBooks read: every number equal to hledger's and to the sources.
void ExpectLedgerBooksAreHledgers(const TLedgerBooks& books);

}  // namespace tDemoLedgerBooks
