/*
 * Holds one row's values together with a record of which were changed, and recalculates its sums
 * in memory. TAssetRow::Read copies the columns of a record into a hash, the functions of
 * AssetRowRules read and set values by key, and Write or Apply puts the changed keys back. Set
 * ignores a value equal to the held one, so a rule that arrives at the same figures leaves nothing
 * to write. Within one rule the later steps read what the earlier steps have set, so their order
 * matters.
 */
#include "docforms/assets/uAssetRow.h"

#include "core/data/uDnDataSet.h"
#include "engine/registers/uRegisterValues.h"

#include <cmath>

using namespace uRegisterValues;

namespace {


// Two amounts are the same when they agree to the hundredth of a kopeck.
bool SameAmount(double a, double b) { return std::llround(a * 10000.0) == std::llround(b * 10000.0); }

// Null and zero are different values here, so setting 0 on a null column counts as a change.
// Numbers are compared to four decimals: 10.00001 equals 10, while 10.001 does not.
bool SameValue(const cds::Value& a, const cds::Value& b)
{
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNumber() && b.isNumber())
        return SameAmount(a.toDouble(), b.toDouble());
    if (a.kind() == cds::Value::Kind::Date || b.kind() == cds::Value::Kind::Date)
        return ValueDate(a) == ValueDate(b);
    return a.toString() == b.toString();
}

}  // namespace

TAssetRow TAssetRow::Read(TDnDataSet* set)
{
    return Read(set, Keys(set));
}

TAssetRow TAssetRow::Read(TDnDataSet* set, const QStringList& keys)
{
    TAssetRow row;
    if (!set)
        return row;
    row.FValues.reserve(keys.size());
    for (const QString& key : keys)
        if (HasColumn(set, key))
            row.FValues.insert(key, set->GetFieldValue(key));
    return row;
}

QStringList TAssetRow::Keys(TDnDataSet* set)
{
    // Field names carry no leading underscore while row keys do: the column SUMBS_ becomes the key
    // _SUMBS_.
    QStringList keys;
    if (set)
        for (const auto& col : set->Columns)
            keys << QLatin1Char('_') + col.Field_Name;
    return keys;
}

bool TAssetRow::Write(TDnDataSet* set) const
{
    // An unchanged row counts as written and does not put the set into edit state.
    if (!set || FChanged.isEmpty())
        return true;
    if (!set->Edit())
        return false;
    Apply(set);
    return set->Post();
}

void TAssetRow::Apply(TDnDataSet* set) const
{
    // A rule may set a key the set has no column for; such a value is skipped.
    for (const QString& key : FChanged)
        if (HasColumn(set, key))
            set->SetFieldValue(key, FValues.value(key), true);
}

double TAssetRow::N(const QString& key) const { return ValueNum(FValues.value(key)); }

QString TAssetRow::T(const QString& key) const
{
    const cds::Value v = FValues.value(key);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QDate TAssetRow::D(const QString& key) const { return ValueDate(FValues.value(key)); }

void TAssetRow::Set(const QString& key, const cds::Value& value)
{
    // A key the row does not hold yet counts as changed, even when the new value is null.
    if (FValues.contains(key) && SameValue(FValues.value(key), value))
        return;
    FValues.insert(key, value);
    FChanged.insert(key);
}

namespace AssetRowRules {

namespace {

void Scale(TAssetRow& row, std::initializer_list<const char*> keys, double k)
{
    for (const char* key : keys)
        row.SetN(AssetKey(key), row.N(AssetKey(key)) * k);
}

// A zero quantity gives a unit cost of 0 instead of a division by zero.
double UnitOf(double sum, double quantity) { return quantity == 0 ? 0.0 : R2(sum / quantity); }

// The residual is the book cost less depreciation and written-off value; in tax accounting the
// capital investments already included in expenses come off too, as in 1000 - 200 - 0 - 100 = 700.
void Residuals(TAssetRow& row)
{
    row.SetN(AssetKey("_SUMOS_"), R2(row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")) - row.N(AssetKey("_SUMSP_"))));
    row.SetN(AssetKey("_SUMNUOS_"), R2(row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) - row.N(AssetKey("_SUMNUSP_")) - row.N(AssetKey("_SUMNUKZ_"))));
}

}  // namespace

void QuantityLeft(TAssetRow& row, double oldQuantity)
{
    const double q = row.N(AssetKey("_COL_"));
    if (oldQuantity == 0 || SameAmount(q, oldQuantity))
        return;
    // Going from 10 to 4 gives a ratio of 0.4, so a book cost of 1000 becomes 400. The unit costs
    // are not in the list, because quantity and sum change by the same ratio.
    const double k = q / oldQuantity;
    row.SetN(AssetKey("_ECOL_"), q);
    if (q != 0)
        Scale(row,
              {"_SUM_", "_SUMNU_", "_SUMBS_", "_SUMNUBS_", "_SUMVS_", "_SUMNUVS_", "_SUMAM_", "_SUMNUAM_", "_SUMAMM_",
               "_SUMNUAMM_", "_SUMOS_", "_SUMNUOS_", "_SUMSP_", "_SUMNUSP_", "_SUMNUKZ_", "_SUMNUKZKR_", "_SUMNUKZM_"},
              k);
}

namespace {

// An operation sum left in one accounting: its unit cost follows; the card's book cost and residual
// become it, or the card's sums are scaled to it.
void SumLeft(TAssetRow& row, const char* sumKey, const char* unitKey, const char* cardUnitKey, const char* bookKey,
             const char* residualKey, bool bookCostFollows, std::initializer_list<const char*> scaled)
{
    const double u = UnitOf(row.N(AssetKey(sumKey)), row.N(AssetKey("_COL_")));
    if (!SameAmount(row.N(AssetKey(unitKey)), u)) {
        row.SetN(AssetKey(unitKey), u);
        row.SetN(AssetKey(cardUnitKey), u);
    }
    // Both are read before anything is scaled, since the list includes the book cost itself. An
    // operation sum of 600 against a book cost of 1000 gives 0.6: the book cost becomes 600 and
    // depreciation of 200 becomes 120. A zero book cost gives no ratio and leaves the card's sums
    // alone.
    const double sum = row.N(AssetKey(sumKey)), book = row.N(AssetKey(bookKey));
    if (bookCostFollows) {
        row.SetN(AssetKey(bookKey), sum);
        row.SetN(AssetKey(residualKey), sum);
    } else if (!SameAmount(sum, book) && book != 0) {
        Scale(row, scaled, sum / book);
    }
}

// _SUMNU_ is left out: in TaxSumLeft it is the typed sum the ratio comes from, and scaling it
// would spoil the entry.
const std::initializer_list<const char*> kTaxScaled{"_SUMNUBS_", "_SUMNUVS_", "_SUMNUAM_", "_SUMNUAMM_", "_SUMNUOS_",
                                                    "_SUMNUSP_", "_SUMNUKZ_", "_SUMNUKZKR_", "_SUMNUKZM_"};

}  // namespace

void AccountingSumLeft(TAssetRow& row, bool bookCostFollows, bool partialWriteOff)
{
    // The ratio and the decision are taken before SumLeft, which brings _SUMBS_ up to _SUM_;
    // computed afterwards the ratio would be 1 and the tax sums would stay whole.
    const double k = row.N(AssetKey("_SUMBS_")) == 0 ? 0.0 : row.N(AssetKey("_SUM_")) / row.N(AssetKey("_SUMBS_"));
    const bool scales = !bookCostFollows && k != 0 && !SameAmount(row.N(AssetKey("_SUM_")), row.N(AssetKey("_SUMBS_")));
    SumLeft(row, "_SUM_", "_SUMED_", "_SUMSE_", "_SUMBS_", "_SUMOS_", bookCostFollows,
            {"_SUMBS_", "_SUMVS_", "_SUMAM_", "_SUMAMM_", "_SUMOS_", "_SUMSP_"});
    // A partial write-off takes the same share of the tax sums.
    if (scales && partialWriteOff) {
        Scale(row, {"_SUMNU_"}, k);
        Scale(row, kTaxScaled, k);
    }
}

void TaxSumLeft(TAssetRow& row, bool bookCostFollows)
{
    SumLeft(row, "_SUMNU_", "_SUMEDNU_", "_SUMNUSE_", "_SUMNUBS_", "_SUMNUOS_", bookCostFollows, kTaxScaled);
}

void BookCostLeft(TAssetRow& row, bool tax)
{
    // The divisor is the card quantity _ECOL_, not the operation quantity _COL_.
    if (tax)
        row.SetN(AssetKey("_SUMNUSE_"), UnitOf(row.N(AssetKey("_SUMNUBS_")), row.N(AssetKey("_ECOL_"))));
    else
        row.SetN(AssetKey("_SUMSE_"), UnitOf(row.N(AssetKey("_SUMBS_")), row.N(AssetKey("_ECOL_"))));
}

void ResidualLeft(TAssetRow& row, bool tax)
{
    if (tax)
        row.SetN(AssetKey("_SUMNUOS_"), R2(row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) - row.N(AssetKey("_SUMNUSP_")) - row.N(AssetKey("_SUMNUKZ_"))));
    else
        row.SetN(AssetKey("_SUMOS_"), R2(row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")) - row.N(AssetKey("_SUMSP_"))));
}

void ProposeWrittenOff(TAssetRow& row)
{
    // With a book cost of 1000 and depreciation of 300 the proposal is 700, which brings the
    // residual to 0 once it is recalculated. The tax proposal also leaves out the capital
    // investments already in expenses.
    row.SetN(AssetKey("_SUMSP_"), row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")));
    row.SetN(AssetKey("_SUMNUSP_"), row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) - row.N(AssetKey("_SUMNUKZ_")));
}

void MonthDepreciationLeft(TAssetRow& row)
{
    row.SetN(AssetKey("_SUM_"), row.N(AssetKey("_SUMAMM_")));
    row.SetN(AssetKey("_SUMNU_"), row.N(AssetKey("_SUMNUAMM_")));
}

int WholeMonthsServed(const QDate& commissioned, const QDate& documentDate)
{
    if (!commissioned.isValid() || !documentDate.isValid())
        return 0;
    // From 20 July to 5 September the compared days are 1 August and 1 October: 61 days, 61 /
    // 30.4375 = 2.004, so 2 months.
    const QDate a = QDate(documentDate.year(), documentDate.month(), 1).addMonths(1);
    const QDate b = QDate(commissioned.year(), commissioned.month(), 1).addMonths(1);
    return static_cast<int>(static_cast<double>(b.daysTo(a)) / 30.4375);
}

void ModernisationLeft(TAssetRow& row, int cardUsefulLife, const QDate& documentDate)
{
    const int m = WholeMonthsServed(row.D(AssetKey("_DOCDATE1_")), documentDate);
    // The book costs are built anew from the operation sum and the modernisation sum, so running
    // the rule again does not add the modernisation twice. Unit costs and residuals come after, as
    // they read these results.
    row.SetN(AssetKey("_SUMBS_"), row.N(AssetKey("_SUM_")) + row.N(AssetKey("_SUMMOD_")));
    row.SetN(AssetKey("_SUMNUBS_"), row.N(AssetKey("_SUMNU_")) + row.N(AssetKey("_SUMNUMOD_")));
    row.SetN(AssetKey("_SUMSE_"), UnitOf(row.N(AssetKey("_SUMBS_")), row.N(AssetKey("_ECOL_"))));
    row.SetN(AssetKey("_SUMNUSE_"), UnitOf(row.N(AssetKey("_SUMNUBS_")), row.N(AssetKey("_ECOL_"))));
    Residuals(row);
    if (row.N(AssetKey("_SUMMOD_")) != 0) {
        row.SetN(AssetKey("_SUMVS_"), row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")));
        // The count starts from the card's useful life, not from the row's, so repeated runs do
        // not shorten it again: 60 months with 24 served leave 36, and a life already used up
        // gives 0.
        const int life = cardUsefulLife - m;
        row.Set(AssetKey("_SROKPI_"), cds::Value(life < 1 ? 0 : life));
    } else {
        row.SetN(AssetKey("_SUMVS_"), 0);
        row.Set(AssetKey("_SROKPI_"), cds::Value(cardUsefulLife));
    }
    row.SetN(AssetKey("_SUMNUVS_"), row.N(AssetKey("_SUMNUMOD_")) != 0 ? row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) : 0.0);
}

QString CapitalInvestmentsWarning(const TAssetRow& row, bool modernisation)
{
    const double base = modernisation ? row.N(AssetKey("_SUMNUMOD_")) : row.N(AssetKey("_SUMNUBS_"));
    // For a base of 1000 the limit is 100: 100.00 passes and 100.01 warns. Comparing whole kopecks
    // keeps binary fractions from deciding.
    const double limit = R2(base * 0.1);
    if (std::llround(row.N(AssetKey("_SUMNUKZ_")) * 100.0) <= std::llround(limit * 100.0))
        return QString();
    return QStringLiteral("Сумма превышает 10% от ")
           + (modernisation ? QStringLiteral("суммы модернизации") : QStringLiteral("налоговой стоимости"))
           + QStringLiteral(" ОС!");
}

void ApplyCommissioning(TAssetRow& row, bool intoOperation, const QString& amMethod, const QString& taxAmMethod,
                        const QDate& docDate, const QString& docNum)
{
    if (intoOperation) {
        row.Set(AssetKey("_CONDITION_"), cds::Value(QStringLiteral("1")));
        row.Set(AssetKey("_DOCDATE1_"), cds::Value(docDate));
        row.Set(AssetKey("_DOCCODE1_"), cds::Value(docNum));
    } else {
        row.Set(AssetKey("_CONDITION_"), cds::Value(QStringLiteral("0")));
        // Removes the stamps of states 1 and 7. A pair that is already blank is skipped, so it
        // does not count as a change.
        for (const char* n : {"1", "7"}) {
            const QString d = QStringLiteral("_DOCDATE%1_").arg(QLatin1String(n));
            const QString c = QStringLiteral("_DOCCODE%1_").arg(QLatin1String(n));
            if (row.D(d).isValid() || !row.T(c).isEmpty()) {
                row.Set(d, cds::Value());
                row.Set(c, cds::Value(QString()));
            }
        }
    }
    // Runs after the state was set to 1 and replaces it with 7. A date or number already stamped
    // for state 7 is kept.
    if (intoOperation && amMethod == QLatin1String("3")) {
        row.Set(AssetKey("_CONDITION_"), cds::Value(QStringLiteral("7")));
        if (!row.D(AssetKey("_DOCDATE7_")).isValid() && row.T(AssetKey("_DOCCODE7_")).isEmpty()) {
            row.Set(AssetKey("_DOCDATE7_"), cds::Value(docDate));
            row.Set(AssetKey("_DOCCODE7_"), cds::Value(docNum));
        }
    }
    if (!intoOperation) {
        bool any = false;
        for (const char* key : {"_SUMAM_", "_SUMNUAM_", "_SUMAMM_", "_SUMNUAMM_", "_SUMSP_", "_SUMNUSP_"})
            any = any || row.N(AssetKey(key)) != 0;
        // Depreciation and written-off value go to zero, so the residual returns to the full book
        // cost, in tax less the capital investments. When all six are zero already, the residuals
        // are not touched either.
        if (any) {
            for (const char* key : {"_SUMAM_", "_SUMNUAM_", "_SUMAMM_", "_SUMNUAMM_", "_SUMSP_", "_SUMNUSP_"})
                row.SetN(AssetKey(key), 0);
            row.SetN(AssetKey("_SUMOS_"), row.N(AssetKey("_SUMBS_")));
            row.SetN(AssetKey("_SUMNUOS_"), row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUKZ_")));
        }
        return;
    }
    // Method 2 takes the whole cost at once: a book cost of 5000 gives accumulated depreciation
    // 5000, the same amount for the month, and a residual of 0.
    if (amMethod == QLatin1String("2")
        && !(SameAmount(row.N(AssetKey("_SUMAM_")), row.N(AssetKey("_SUMBS_"))) && SameAmount(row.N(AssetKey("_SUMAMM_")), row.N(AssetKey("_SUMBS_"))))) {
        row.SetN(AssetKey("_SUMAM_"), row.N(AssetKey("_SUMBS_")));
        row.SetN(AssetKey("_SUMAMM_"), row.N(AssetKey("_SUMBS_")));
        row.SetN(AssetKey("_SUMOS_"), 0);
    }
    if (taxAmMethod == QLatin1String("2")
        && !(SameAmount(row.N(AssetKey("_SUMNUAM_")), row.N(AssetKey("_SUMNUBS_")))
             && SameAmount(row.N(AssetKey("_SUMNUAMM_")), row.N(AssetKey("_SUMNUBS_"))))) {
        row.SetN(AssetKey("_SUMNUAM_"), row.N(AssetKey("_SUMNUBS_")));
        row.SetN(AssetKey("_SUMNUAMM_"), row.N(AssetKey("_SUMNUBS_")));
        row.SetN(AssetKey("_SUMNUOS_"), 0);
    }
    // Method 3 puts the cost into the written-off value instead of depreciation, which also leaves
    // a residual of 0.
    if (amMethod == QLatin1String("3") && !SameAmount(row.N(AssetKey("_SUMSP_")), row.N(AssetKey("_SUMBS_")))) {
        row.SetN(AssetKey("_SUMSP_"), row.N(AssetKey("_SUMBS_")));
        row.SetN(AssetKey("_SUMOS_"), 0);
    }
}

void TakeRegisterCard(TAssetRow& row, const TAssetRow& card, int cardId, const TCardTaking& how)
{
    row.Set(AssetKey("_IDREG_"), cds::Value(cardId));
    for (const char* key : {"_IDNOM_", "_IDACC_", "_IDKBK_"})
        row.Set(AssetKey(key), card.V(AssetKey(key)));
    row.Set(AssetKey("_NNOMNAME_"), card.V(AssetKey("_SHOTCODE_")));
    if (how.CorrectionOrDepreciationPlace) {
        row.Set(AssetKey("_IDSCLAD_"), card.V(AssetKey("_IDSCLAD_")));
        row.Set(AssetKey("_IDMOL_"), card.V(AssetKey("_IDMOL_")));
    }
    // For these keys a null on the card does not wipe what the row already holds; for the other
    // keys a null is copied like any value.
    static const QSet<QString> kept{AssetKey("_ID_"), AssetKey("_IDURL_"), AssetKey("_IDSCLAD_"), AssetKey("_IDMOL_"), AssetKey("_IDNOM_"), AssetKey("_IDGROUP_"),
                                    AssetKey("_DEL_"), AssetKey("_SHOTDESCR_"), AssetKey("_SHOTCODE_"), AssetKey("_IDKBK_"), AssetKey("_IFIN_"), AssetKey("_IDACC_")};
    // The keys are copied first, because Set inserts into the same hash while the loop runs.
    const QList<QString> keys = row.Values().keys();
    for (const QString& key : keys) {
        // The row keeps its own id, document and register link; the account was taken above.
        if (key == QLatin1String("_ID_") || key == QLatin1String("_CONNECT_") || key == QLatin1String("_IDACC_")
            || key == QLatin1String("_IDREG_") || !card.Has(key))
            continue;
        const cds::Value v = card.V(key);
        if (v.isNull() && (kept.contains(key) || (how.PartialWriteOff && key == QLatin1String("_ECOL_"))))
            continue;
        row.Set(key, v);
    }
    // A partial write-off starts with no quantity; through the lines below _COL_ and the card's
    // unit costs become 0 as well.
    if (how.PartialWriteOff)
        row.SetN(AssetKey("_ECOL_"), 0);
    if (how.Depreciation) {
        row.SetN(AssetKey("_SUM_"), row.N(AssetKey("_SUMAMM_")));
        row.SetN(AssetKey("_SUMNU_"), row.N(AssetKey("_SUMNUAMM_")));
    } else {
        row.SetN(AssetKey("_SUM_"), row.N(AssetKey("_SUMBS_")));
        row.SetN(AssetKey("_SUMNU_"), row.N(AssetKey("_SUMNUBS_")));
    }
    row.SetN(AssetKey("_COL_"), row.N(AssetKey("_ECOL_")));
    // The operation's unit costs take the register's stored figures before the card's unit costs
    // are recalculated below.
    row.SetN(AssetKey("_SUMED_"), row.N(AssetKey("_SUMSE_")));
    row.SetN(AssetKey("_SUMEDNU_"), row.N(AssetKey("_SUMNUSE_")));
    row.SetN(AssetKey("_SUMSE_"), UnitOf(row.N(AssetKey("_SUMBS_")), row.N(AssetKey("_ECOL_"))));
    row.SetN(AssetKey("_SUMNUSE_"), UnitOf(row.N(AssetKey("_SUMNUBS_")), row.N(AssetKey("_ECOL_"))));
    if (how.WriteOff || how.Depreciation) {
        // The amount still to be distributed goes into expenses now: 300 to distribute and 100
        // already included give 400 included, 300 of it for the month, and 0 left. This comes
        // before the written-off proposal, which subtracts the included amount.
        const double kzkr = row.N(AssetKey("_SUMNUKZKR_"));
        row.SetN(AssetKey("_SUMNUKZ_"), row.N(AssetKey("_SUMNUKZ_")) + kzkr);
        row.SetN(AssetKey("_SUMNUKZM_"), kzkr);
        row.SetN(AssetKey("_SUMNUKZKR_"), 0);
    }
    if (how.WriteOff)
        ProposeWrittenOff(row);
    Residuals(row);
    if (how.Revaluation) {
        // Copied last, so the copies match the figures the row ends up with.
        for (auto [to, from] : {std::pair{"_SUMAMB_", "_SUMAM_"}, std::pair{"_SUMNUAMB_", "_SUMNUAM_"},
                                std::pair{"_SROKPIB_", "_SROKPI_"}, std::pair{"_NSROKPIB_", "_NSROKPI_"},
                                std::pair{"_SUMVSB_", "_SUMVS_"}, std::pair{"_SUMNUVSB_", "_SUMNUVS_"}})
            row.Set(AssetKey(to), row.V(AssetKey(from)));
    }
}

}  // namespace AssetRowRules
