#pragma once
// What the revaluation statement and the revaluation act share: the check that revaluation
// documents and their operations exist, the fixed-asset register opened with its history over all
// cards, and one card's revaluation of a year read from its history.

#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"

#include <QDate>
#include <QString>

class TAssetBooks;

// The document kind "ПЕРЕОЦЕНКА_ОС" and an operation of it exist; otherwise a warning naming what is
// missing, followed by `notBuilt` ("Ведомость не построена."), and false.
bool RevaluationOperationsFound(const TAssetBooks& books, const QString& notBuilt);

// The fixed-asset register over all cards, its change logs off, with the history of all cards
// handed to it for the restores of the run and taken back when the run ends.
class TAssetHistoryRun
{
public:
    TAssetHistoryRun();   // fails with a message when the register does not open
    ~TAssetHistoryRun();
    TAssetHistoryRun(const TAssetHistoryRun&) = delete;
    TAssetHistoryRun& operator=(const TAssetHistoryRun&) = delete;

    TRegister Reg;
    TRegisterOSOb History;
    TDnDataSet& Cards() const { return *Reg.MainDataSet; }
    TDnDataSet& Records() const { return *History.MainDataSet; }
};

// One card's revaluation in the year of `day`: the value and depreciation before it (the last other
// record before it) and after it, whether it changed the value, and the coefficients it used (the
// ratio after ÷ before to two decimals for coefficients multiplying to 1, formed only over a value
// before); records dated after `day` are not read.
struct TCardRevaluation
{
    double Before = 0, After = 0, DepreciationBefore = 0, DepreciationAfter = 0;
    bool Revalued = false;
    double Koef = 0, KoefP = 0, Koef2003 = 0;
};
TCardRevaluation CardRevaluation(TDnDataSet& history, int card, const QDate& day, const TAssetBooks& books);
