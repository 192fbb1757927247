#pragma once
// The month's depreciation of a fixed-asset card in accounting and in tax accounting with the
// differences between them, and the revaluation of a card by coefficients: the arithmetic of the
// fills, on the card's state at the document's moment, without a screen or a database.

#include "docforms/assets/uAssetRow.h"

#include <QDate>
#include <QString>

// The asset's own settings from the fixed-asset book.
struct TAssetMethods
{
    QString AmMethod;     // _AMSPOSOB_: "1" straight-line, "2" 100 % at commissioning, ...
    QString TaxAmMethod;  // _NAMSPOSOB_
    double SpecialCoefficient = 0;  // _SPECKF_
};

struct TMonthDepreciation
{
    double Accounting = 0;  // q
    double Tax = 0;         // r
    double Permanent = 0;   // s
    double Temporary = 0;   // v
};

namespace AssetDepreciation {

// The card (state at the document's moment) is depreciated this month: straight-line in one of the
// accountings, in operation, commissioned before the document's month, not suspended in both.
bool Selects(const TAssetRow& card, const TAssetMethods& asset, const QDate& documentDate);
TMonthDepreciation Compute(const TAssetRow& card, const TAssetMethods& asset);
// Nothing to write: no amount this month and none written for it before.
bool NoRow(const TAssetRow& card, const TMonthDepreciation& m);
// The row (started as a copy of the card) takes the month's amounts; withDifferences when the rows
// table keeps the permanent and temporary differences.
void ApplyToRow(TAssetRow& row, const TMonthDepreciation& m, bool withDifferences);

}  // namespace AssetDepreciation

namespace AssetRevaluation {

// The coefficient column ("_F2006_3_") for an acceptance date y; empty when there is none: only a
// document of 2006 revalues, with the 2002 family when "Переоценка 2003" is ticked.
QString CoefficientColumn(const QDate& documentDate, bool family2002, const QDate& y);
// The row taken from the card before revaluation: the values before are kept, the coefficient set.
// y is the acceptance date (or the commissioning date); group 0 and error when no coefficient was found.
void StartRow(TAssetRow& row, double coefficient, int group, bool error, const QDate& y);
// The row recomputed by its two coefficients. The asset's useful lives (0: none) replace the saved
// ones. A row without an acceptance or commissioning date keeps its lives and is marked in error.
void Recalc(TAssetRow& row, const QDate& documentDate, int assetLife, int assetTaxLife);

}  // namespace AssetRevaluation
