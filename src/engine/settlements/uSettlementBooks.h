#pragma once
// What the register of settlements and the reconciliation act read of the books: the options,
// the catalogue ids of the books an analytic may hold, and whole books read once (counterparties,
// contracts, taxes, document kinds, settlement accounts) with their groups.

#include <QHash>
#include <QList>
#include <QString>

#include <exception>

struct TSettlementBookItem
{
    int Id = 0;
    int Parent = 0;
    int Owner = 0;
    bool Element = true;
    QString Code, Descr, Kind;
    int Account = 0;     // a tax's own account (IDACCNN_), a settlement account's IDDEBET_
};

class TSettlementBooks
{
public:
    // Reads the options and the catalogue ids.
    void Load();

    bool BudgetMode = false;
    int DefaultCurrency = 0;
    bool SectorsOn = false;
    bool CurrenciesOn = false;
    int CounterpartyKind = 0;   // catalogue id of "СПРАВОЧНИК.КОНТРАГЕНТЫ"
    int TaxKind = 0;            // catalogue id of "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"
    int ContractKind = 0;       // catalogue id of "СПРАВОЧНИК.ДОГОВОРЫ"

    // The rows of a book by id (read on first use; empty when the book does not open).
    const QHash<int, TSettlementBookItem>& Book(const QString& tableKey);
    const TSettlementBookItem* Item(const QString& tableKey, int id);
    // The elements under a group at any depth; the id itself when it is an element.
    QList<int> ElementsUnder(const QString& tableKey, int id);
    bool IsGroup(const QString& tableKey, int id);
    // The catalogue id of a book; 0 when it is not in the catalogue.
    static int CatalogueId(const QString& tableKey);

private:
    QHash<QString, QHash<int, TSettlementBookItem>> FBooks;
    QHash<QString, QHash<int, QList<int>>> FChildren;
};

namespace cds { class Field; }

// The id in a column (0 for none or a missing column).
int FieldId(const cds::Field* field);
// The message of an exception of the data layer or any other.
QString ExceptionText(std::exception_ptr error);

// "[1][2][3]": the ids, each in square brackets.
QString BracketList(const QList<int>& ids);

// An amount in kopecks-exact ten-thousandths as "-1 234 567,89": two decimals, blanks between the
// thousands, a comma before the decimals.
QString GroupedAmountText(qint64 tenThousandths);
// A value in ten-thousandths rounded to hundredths (halves away from zero).
qint64 RoundToKopecks(qint64 tenThousandths);
