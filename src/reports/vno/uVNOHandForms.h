#pragma once
// The layouts of the hand-filled forms, filled from the form data rows of their journal row
// ("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"): the forms 125 and 725 get a sheet per account and КОСГУ (the
// accounts of "304.04" not split by КОСГУ) in four parts, the form 169 a creditor and then a
// debtor sheet with subtotals per account and КОСГУ.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/cds/uCdsTypes.h"
#include "reports/vno/uVNOBooks.h"

class DnF1Book;
class TVNOCalculation;

class TVNOHandFormOutput
{
public:
    TVNOHandFormOutput(TVNOCalculation& calc, DnF1Book& book);

    std::function<void(const QString&)> OnStatus;

    // Forms "125R" and "725R"; false when the data rows cannot be read or the run was cancelled.
    bool OutputAccountKosguSheets();
    // Form "169R".
    bool OutputDebtsForm();

    // One data row: its columns by name ("SUMMDT_") and the dictionary kinds of the columns
    // ("<КОСГУ>" by "IDKOSGU_").
    using TRow = QHash<QString, cds::Value>;

private:
    TVNOCalculation& FCalc;
    DnF1Book& FBook;
    QList<TRow> FRows;
    QHash<QString, QString> FKinds, FBooks; // column -> dictionary kind, column -> its book

    bool ReadRows();
    void OutputAccountKosguSheet(int account, int kosgu);
    void OutputDebtSheet(const QString& kind, const QString& part);
    // Outputs the lines of a part: rows grouped by the key columns (every row its own line when
    // there are none to group by), the sums of the two columns pairs of a group on its line.
    void OutputPart(const QList<const TRow*>& rows, const QStringList& order, int groupColumns,
                    const QStringList& debit, const QStringList& credit, const QString& section,
                    const QHash<QString, QString>& map);
    // The text a data column gives on a line: codes of the referenced elements, the account's
    // working number, the counterparty's name, or the value itself.
    QString ColumnText(const TRow& row, const QString& column);
    QString AccountNumber(int id);
    QString BookText(const QString& column, int id, bool description);
    const TVNOBook::TRow* BookRow(const QString& column, int id);
    int Int(const TRow& row, const char* column) const;
};
