#pragma once
// The mapping tables of the migration: the old chart of accounts loaded into the chart mapping
// table and matched by code to the current chart; the old operations and sub-operations loaded
// into the operation mapping table with the codes of their old accounts; the colour of a row by
// how complete its mapping is; clearing a mapping table of the user's rows.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

class TDnDataSet;
class TUpgrade;

// The accounts of the current chart in the chart's order of codes, for matching.
class TChartIndex
{
public:
    struct TAccountRow
    {
        int Id = 0;
        QString Code;   // trimmed
        bool Element = true;
        int Parent = 0;
        QString Descr;
        int Sc[3] = {0, 0, 0};
    };
    // Reads the chart of the configuration.
    void Load();
    QList<TAccountRow> Rows;
    const TAccountRow* ById(int id) const;
    // The first account whose code begins with the text.
    const TAccountRow* FirstBeginningWith(const QString& code) const;
    // The first element of an account: itself, or the first element below a group.
    int FirstElement(int id) const;

    // Windows: the first account whose code begins with the old code; 0 when none.
    int MatchWindows(const QString& oldCode) const;
    // DOS (only with the old FLAG set): "account.subaccount" (or the account alone) begun by
    // a code, a group giving its first element; else the account of the same code, always
    // replaced by its first element.
    int MatchDos(const QString& account, const QString& subaccount, bool flag) const;
};

namespace ChartMapping {

// "Загрузить" of a chart file into the chart mapping table (which the caller has cleared). The
// format follows the file (DOS: a field BAL_SH or SUB_SH); the count of rows loaded, -1 with
// the reason in error when the file cannot be read or is of neither format.
int LoadChart(TUpgrade& upgrade, const QString& path, QString& error);
// "Загрузить" of the old operations ("SET0009.DBF") into the operation mapping table; the old
// folder also gives "SET0013.DBF" and "SET0002.DBF" when they are there.
int LoadOperations(TUpgrade& upgrade, const QString& path, QString& error);

// The rows of the user in a mapping table removed (work tables hold a row set per user).
bool Clear(TDnDataSet* table);

enum class TRowColour { None, Gray, Red, Yellow, Green };
// The colour of the current row of the chart mapping table.
TRowColour ChartRowColour(TDnDataSet* chart, bool dos);
// The colour of the current row of the operation mapping table: green or red.
TRowColour OperationRowColour(TDnDataSet* operations);
QColor ColourOf(TRowColour colour);

// A copy of the current row (every field but ID_) posted as a new row.
bool CopyRow(TDnDataSet* table);

}  // namespace ChartMapping
