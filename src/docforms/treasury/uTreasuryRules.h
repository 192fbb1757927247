#pragma once
// The rules of the Treasury documents that need no screen: the year total of a monthly schedule,
// the accounting number and description of a budget obligation's book element, the advance payment
// by percentage, the grouping of a receipt's rows into one obligation row per pair of budget code
// and КОСГУ, the purpose of payment of a clarification and the small codes of the requests.

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace TreasuryRules {

// The row's twelve monthly sums added up, to hundredths.
double YearTotal(const std::array<double, 12>& months);
// The schedule column of a month ("_SUM01_", "_SUM02_", "_SUM3_" .. "_SUM9_", "_SUM10_" .. "_SUM12_").
QString MonthColumn(int month);

// The accounting number of the book element of an obligation: the document number for documents
// dated before 2009, else the number registered with the Treasury. Empty when that is not given
// (the caller refuses then).
QString ObligationCode(const QDate& documentDate, const QString& documentNumber, const QString& treasuryNumber);
// "БО № <code> от dd.mm.yyyy" (the code trimmed).
QString ObligationDescription(const QString& code, const QDate& date);
// The "Изм.БО:" panel belongs to obligations dated before 2009.
bool ChangedObligationShown(const QDate& documentDate);

// The advance payment: the document's sum by the percentage, to hundredths.
double AdvanceSum(double documentSum, double percent);
// A percentage the advance may have (0 to 100).
bool PercentAllowed(double percent);

// One row of a receipt, as an obligation takes it: the first two analytics and the sum.
struct TBasisRow
{
    int Anl1 = 0, Anl2 = 0;
    double Sum = 0;
};
// The rows of an obligation made from a receipt: one per pair of first and second analytic, in the
// order of the pair's first row, with the sums of the pair's rows added up (to hundredths).
QList<TBasisRow> GroupByAnalytics(const QList<TBasisRow>& rows);

// The purpose of payment of a clarification: the first two parts trimmed and padded to 250
// characters each, the third appended, the whole trimmed.
QString ClarificationPurpose(const QString& part1, const QString& part2, const QString& part3);
// The mark of a clarification's source row, and whether a row's mark is it.
inline const QString SourceRowMark = QStringLiteral("ИСХ");
bool IsSourceRow(const QString& mark);

// The two-letter type code of an annulled request by its kind ("ZR", "ZS", "ZV"); empty for
// another kind.
QString AnnulledTypeCode(const QString& kind);
// The source of funds of a refund request ("1" budget, "2" income-generating, "5" temporary
// disposal) by the source of finance code ("БТ", "ВБ", "ВР"); empty for another.
QString RefundSourceOfFunds(const QString& financingSource);

}  // namespace TreasuryRules
