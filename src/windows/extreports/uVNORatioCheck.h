#pragma once
// The control-ratio check of reporting forms as its callers hand it over: the journal of reporting
// forms (journal mode: the workbooks of the rows marked ISCHECK_), the control-ratio window and the
// reader of interchange files. The check itself plugs in through the route; until it is installed
// the user is told that it is not available.

#include <QDate>
#include <functional>

class TDnDataSet;

struct TVNORatioCheck
{
    int IDForm1 = 0, IDForm2 = 0; // the forms of the two sides (0: any)
    int IDURL = 0;                // the legal entity (0: none)
    int IDKAG = 0;                // the institution or its group (0: none)
    QDate BDate, EDate;           // the period (null: open)
    TDnDataSet* DataSet1 = nullptr;
    TDnDataSet* DataSet2 = nullptr;
    bool WithSameFormRatios = false;
    bool JournalMode = false;
    bool PerInstitution = false;
    bool* Cancel = nullptr;

    using TRoute = std::function<void(const TVNORatioCheck&)>;
    static TRoute& Route();
    // Runs the check through the route; false (with the user told) when no check is installed.
    bool Run() const;
};
