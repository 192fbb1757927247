#pragma once
// What the reconciliation and the reformation read of the books: single values of elements, the
// positions of the reference account's analytics, the tax-accounting account of an account, the
// items' kinds and accounts, the texts of elements and the number texts of the monitor lines.

#include "engine/reconciliation/uRegisterReconciliation.h"

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>

class TAccount;
class TDnDataSet;
class TDocument;

namespace ReconciliationBooks {

// A value as trimmed text.
QString Text(const cds::Value& value);
// A column of the book's element (null when there is none).
cds::Value ElementValue(const QString& tableKey, int id, const QString& key);
// The positions of the key on an account.
TReconciliationPositions PositionsOf(const TAccount& account);
// The tax-accounting account of an account by the rules of tax accounting; 0 when none.
int TaxAccountOf(int accountId);
// Per element of an item book: its kind, and for fixed assets the off-balance and the
// depreciation account.
QHash<int, std::array<int, 3>> ItemAccounts(const QString& tableKey);
// "1 234.56": the value with two decimals, thousands apart by a blank.
QString NumberText(double value);

// The rows of a fill: `fill` appends (or changes) the document's rows in memory and counts them,
// raising EDnError on a row it cannot make; then the rows are written in one go. On any failure
// the rows go back to what they were and the message is in *error. The rows made into *written.
bool WriteDocumentRows(TDocument* document, const std::function<bool(TDnDataSet* rows, int& made)>& fill, QString* error,
                       int* written);

// Code and name of elements, each element read once.
class TElementTexts
{
public:
    struct TText
    {
        bool Found = false;
        QString Code, Descr;
    };
    TText Of(const QString& tableKey, int id);

private:
    QHash<QString, TText> FCache;
};

}  // namespace ReconciliationBooks
