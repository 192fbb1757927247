#pragma once
// "Заполнить" of the fixed-asset operations: one row per card of the fixed-asset register that the
// operation concerns, with the card's state at the document's moment, the operation's accounts and
// analytics and the operation's sums: internal movement and write-off, correction, the month's
// depreciation and revaluation by coefficients. Every row is written to the database at once; the
// fill stops at the first row it cannot write and says which.

#include "docforms/assets/uAssetKinds.h"

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TDnDataSet;
class TRegisterServices;

struct TAssetFillContext
{
    TAssetKind Kind = TAssetKind::None;
    TDnDataSet* Journal = nullptr;
    TDnDataSet* Header = nullptr;
    TDnDataSet* Rows = nullptr;
    // The business operation's values by key ("_IDACCFBS_", "_IDACCBS_", "_IDANL1BS_", ...).
    QHash<QString, cds::Value> Operation;
    bool BudgetMode = false;
    // The next row number of the document.
    std::function<int()> NextNpp;
    // Before the i-th of n cards.
    std::function<void(int, int)> Progress;
    // The register's services (the default ones when none).
    TRegisterServices* Services = nullptr;
};

struct TAssetFillResult
{
    int Written = 0;
    // Why the fill stopped ("Строка 3 не записана: ..."); empty when it went through.
    QString Error;
    // Cards whose depreciation came out negative (accumulated above cost): "<code> <name>: <amount>".
    QStringList NegativeDepreciation;
};

TAssetFillResult FillAssetRows(const TAssetFillContext& context);

// Earlier acceptances of an asset in the fixed-asset register: its cards with an acceptance or a
// commissioning date, their quantity and book cost to the hundredth.
struct TAcceptedTotals
{
    bool Opened = false;  // the register could be read
    bool Any = false;
    double Quantity = 0, Cost = 0;
};
TAcceptedTotals AcceptedBefore(int assetId);

// A tool of the tests: called before each row of a fill is written (row number from 1); a test
// injects a failure there by throwing. Returns the previous hook.
using TAssetFillFaultHook = std::function<void(int row)>;
TAssetFillFaultHook SetAssetFillFaultHook(TAssetFillFaultHook hook);
