#pragma once
// The rows of the tax information registers of one fixed asset and of one intangible asset,
// worked out from the asset's card and its dated history (every change of the card is a copy of
// it dated with its document): the acceptance and disposal, the tax depreciation before the
// period with its months, and for every later change of the history a row of its kind (a new
// expense account of depreciation, a new special coefficient, a new tax book value, an exclusion
// from depreciation opened or closed, a month of depreciation with its ordinal month of use).
//
// Months of use are counted in calendar months from the month after the asset came into use.

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct TAssetCardDates
{
    int Id = 0;
    QDate Accepted;        // DOCDATE0_
    QDate InUse;           // DOCDATE1_
    QDate Disposed;        // DOCDATE5_
    QString Condition;     // CONDITION_
    QString DisposalDoc;   // DOCCODE5_
};

// One dated state of a card as the tax registers read it.
struct TAssetTaxState
{
    int Card = 0;
    QDate Date;
    QString DocNum;
    int DocId = 0;
    double BookValue = 0;      // SUMNUBS_
    double Depreciation = 0;   // SUMNUAM_
    double Coefficient = 0;    // NSPECKF_
    bool Excluded = false;     // ISNONAMOR_
    int ExpenseAccount = 0;    // IDACCNZT_
    std::array<int, 5> Analytics{};
};

struct TTaxInfoRow
{
    int Kind = 0;
    QDate Date, DopDate;
    QString Reason, Descr;
    std::optional<double> Sum;
    std::array<double, 4> Sums{};   // SUM1_..SUM4_
    std::optional<int> Col;
    std::optional<int> DocId;       // the drill-down link to the record's document
};

// The ordinal months between the month after `inUse` and the month of `date` (0 for the same).
int MonthsOfUse(const QDate& inUse, const QDate& date);

// The account of a kind-2 row described: its code and the names of its analytics.
using TDescribeAccount = std::function<QString(int account, const std::array<int, 5>& analytics)>;

// The fixed asset's rows (kinds 1 to 7) from its first card and the history of its cards up to the
// end of the period, ordered by card and date; `direct` and `indirect` are the accounts whose
// amounts go to SUM1_ and SUM2_ (any other to SUM3_).
std::vector<TTaxInfoRow> FixedAssetInfoRows(const std::vector<TAssetCardDates>& cards, const std::vector<TAssetTaxState>& history,
                                            const QDate& begin, const QList<int>& direct, const QList<int>& indirect,
                                            const TDescribeAccount& describe);
// The intangible asset's rows (kinds 1 to 4).
std::vector<TTaxInfoRow> IntangibleInfoRows(const std::vector<TAssetCardDates>& cards, const std::vector<TAssetTaxState>& history,
                                            const QDate& begin);
