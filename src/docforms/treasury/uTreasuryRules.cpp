/*
 * Pure calculations and lookups for the Treasury documents: nothing here keeps state or touches a
 * data set, so the functions can be called in any order. Money results are rounded to hundredths
 * once, after the arithmetic. Codes without a match come back as empty strings, which the caller
 * has to handle.
 */
#include "docforms/treasury/uTreasuryRules.h"

#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uTextUtils.h"

#include <QHash>

namespace TreasuryRules {

namespace {

// The comparisons with this date are strict: the last day of 2008 falls under the old numbering,
// the first day of 2009 under the new one.
const QDate kTreasuryNumbering(2009, 1, 1);

}  // namespace

double YearTotal(const std::array<double, 12>& months)
{
    double s = 0;
    for (double m : months)
        s += m;
    return RoundByFactor(100, s);
}

QString MonthColumn(int month)
{
    // The tables keep March to September under one-digit names ("_SUM3_" .. "_SUM9_"), the other
    // months under two-digit ones, as the printed forms read them.
    if (month >= 3 && month <= 9)
        return QStringLiteral("_SUM%1_").arg(month);
    return QStringLiteral("_SUM%1_").arg(month, 2, 10, QLatin1Char('0'));
}

// An invalid date takes the Treasury branch. A Treasury number of blanks alone counts as missing,
// while a real one is returned untrimmed.
QString ObligationCode(const QDate& documentDate, const QString& documentNumber, const QString& treasuryNumber)
{
    if (documentDate.isValid() && documentDate < kTreasuryNumbering)
        return documentNumber;
    return treasuryNumber.trimmed().isEmpty() ? QString() : treasuryNumber;
}

QString ObligationDescription(const QString& code, const QDate& date)
{
    return QStringLiteral("БО № ") + code.trimmed() + QStringLiteral(" от ") + date.toString(DnShortDateFormat);
}

bool ChangedObligationShown(const QDate& documentDate)
{
    return documentDate.isValid() && documentDate < kTreasuryNumbering;
}

// For 12345.67 at 30 percent the product is 3703.701, which is returned as 3703.70.
double AdvanceSum(double documentSum, double percent)
{
    return RoundByFactor(100, documentSum * percent / 100);
}

bool PercentAllowed(double percent)
{
    return percent >= 0 && percent <= 100;
}

QList<TBasisRow> GroupByAnalytics(const QList<TBasisRow>& rows)
{
    QList<TBasisRow> result;
    // Maps a pair to its index in the result; an index stays correct while the list grows. Rows
    // (1,2,100), (3,4,50), (1,2,25) become (1,2,125), (3,4,50).
    QHash<QPair<int, int>, qsizetype> at;
    result.reserve(rows.size());
    for (const TBasisRow& r : rows) {
        const QPair<int, int> key(r.Anl1, r.Anl2);
        auto it = at.find(key);
        if (it == at.end()) {
            at.insert(key, result.size());
            result.append(r);
        } else {
            result[*it].Sum += r.Sum;
        }
    }
    for (TBasisRow& r : result)
        r.Sum = RoundByFactor(100, r.Sum);
    return result;
}

QString ClarificationPurpose(const QString& part1, const QString& part2, const QString& part3)
{
    const QString blank = QStringLiteral(" ");
    // The padding keeps the parts at fixed offsets, so an empty second part still takes up its 250
    // blanks. With an empty first part the final trim removes the leading blanks and the text
    // moves left.
    return (PadRight(part1, 250, blank, true) + PadRight(part2, 250, blank, true) + part3).trimmed();
}

bool IsSourceRow(const QString& mark)
{
    return mark.trimmed() == SourceRowMark;
}

QString AnnulledTypeCode(const QString& kind)
{
    // The kind is compared exactly as given, without the trimming that RefundSourceOfFunds does.
    if (kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))
        return QStringLiteral("ZR");
    if (kind == QStringLiteral("ЗАЯВКА_В_ОФК"))
        return QStringLiteral("ZS");
    if (kind == QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ"))
        return QStringLiteral("ZV");
    return QString();
}

QString RefundSourceOfFunds(const QString& financingSource)
{
    const QString s = financingSource.trimmed();
    if (s == QStringLiteral("БТ"))
        return QStringLiteral("1");
    if (s == QStringLiteral("ВБ"))
        return QStringLiteral("2");
    if (s == QStringLiteral("ВР"))
        return QStringLiteral("5");
    return QString();
}

}  // namespace TreasuryRules
