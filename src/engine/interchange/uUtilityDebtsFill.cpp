/*
 * Fills the rows of a utility debts document from other posted documents and keeps its computed
 * columns and total in step. FillUtilityDebtsFromDebts brings in the month's presented and paid
 * amounts, then calls TransferUtilityBalances for the opening figures and RecalcUtilityDocSum for
 * the total in the journal record. That order is needed, since the total adds up the closing debts
 * that the transfer has just renewed. RecalcUtilityRow serves a single changed cell and passes the
 * change on along the row. The walks over the table move its current row, with the controls
 * switched off meanwhile.
 */
#include "engine/interchange/uUtilityDebtsFill.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uDebtsFill.h"
#include "engine/interchange/uEstimateFill.h"
#include "engine/interchange/uFillProgress.h"
#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QHash>
#include <QScopeGuard>
#include <QList>
#include <QPair>

#include <algorithm>

namespace Interchange {

namespace {

// Column names are passed without the leading underscore, which is added here: "SUMP_" reads
// "_SUMP_".
double Get(TDnDataSet* rows, const char* column)
{
    return rows->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toDouble();
}

// Neither opens nor posts an edit. The loops below put Edit or Insert before it and Post after it.
void Put(TDnDataSet* rows, const char* column, double value)
{
    rows->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(value));
}

// Applied to the sums and products stored in the rows, so that small binary remainders do not
// build up. The quotient stored in SUMFNAT_ is not rounded.
double Kopecks(double value)
{
    return RoundByFactor(100, value);
}

// The id of the element of a book whose column has the value, the first by id; 0 when none.
int IdOf(const QString& book, const QString& column, const QString& value)
{
    return FirstIdWith(ReadBookColumns(book, {column}), column, value);
}

int KindIdOf(const QString& kind)
{
    return IdOf(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("KIND_"), kind);
}

// (limit kind, detail) pairs of heat, electricity, water and sewage; a pair missing either is left out.
QList<QPair<int, int>> LimitKindDetailMap()
{
    // The order matters for the search from detail to limit kind. "ВОДА" and "СТОКИ" share detail
    // "003", so that search finds "ВОДА" as long as its pair is in the list. The search from kind
    // to detail has no such overlap.
    static const char* const pairs[][2] = {{"ТЕПЛОЭНЕРГИЯ", "001"}, {"ЭЛЕКТРОЭНЕРГИЯ", "002"}, {"ВОДА", "003"}, {"СТОКИ", "003"}};
    // Both books are read once here, before the loop, and searched in memory for each pair.
    const auto kinds = ReadBookColumns(QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"), {QStringLiteral("KIND_")});
    const auto details = ReadBookColumns(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), {QStringLiteral("CODE_")});
    QList<QPair<int, int>> map;
    for (const auto& p : pairs) {
        const int kind = FirstIdWith(kinds, QStringLiteral("KIND_"), QString::fromUtf8(p[0]));
        const int detail = FirstIdWith(details, QStringLiteral("CODE_"), QString::fromUtf8(p[1]));
        if (kind && detail)
            map << qMakePair(kind, detail);
    }
    return map;
}

// SUMZCUR_ must come last, because it reads the two totals stored just before it. With SUMPS_ 100,
// SUMPM_ 50, SUMOCURS_ 80, SUMOCURM_ 30 and SUMJAN_ 20 the totals are 150 and 110, and the closing
// debt is 20 + 150 - 110 = 60.
void RenewTotals(TDnDataSet* rows)
{
    Put(rows, "SUMP_", Kopecks(Get(rows, "SUMPS_") + Get(rows, "SUMPM_")));
    Put(rows, "SUMOCUR_", Kopecks(Get(rows, "SUMOCURS_") + Get(rows, "SUMOCURM_")));
    Put(rows, "SUMZCUR_", Kopecks(Get(rows, "SUMJAN_") + Get(rows, "SUMP_") - Get(rows, "SUMOCUR_")));
}

}  // namespace

// Passes a change on by calling itself with the next column: quantity or tariff to SUMFRUB_, then
// SUMPM_, SUMP_ and SUMZCUR_. The input columns are filled only where they are 0, so figures
// already entered stay, while the totals are computed anew. Each call names a column further along
// the chain, which is why the recursion ends. Opening and posting the edit is left to the caller.
void RecalcUtilityRow(TDnDataSet* rows, const QString& changedColumn)
{
    // The name is accepted with or without the leading underscore.
    const QString c = changedColumn.startsWith(QLatin1Char('_')) ? changedColumn.mid(1) : changedColumn;
    const double rub = Get(rows, "SUMFRUB_"), nat = Get(rows, "SUMFNAT_"), tax = Get(rows, "SUMTAX_");
    if (c == QLatin1String("SUMFNAT_")) {
        // With quantity 10 and tariff 2.5 SUMFRUB_ becomes 25. The nested call reads the row
        // again, copies 25 to an empty SUMPM_ and so renews SUMP_ and SUMZCUR_. The quantity is
        // not 0 and stays as it is.
        if (tax != 0 && rub == 0) {
            Put(rows, "SUMFRUB_", Kopecks(nat * tax));
            RecalcUtilityRow(rows, QStringLiteral("SUMFRUB_"));
        }
    } else if (c == QLatin1String("SUMTAX_")) {
        // A new tariff gives the amount when the quantity is known, or the quantity when the
        // amount is known. With both filled in, neither changes. The test of the tariff in the
        // second case prevents a division by zero.
        if (rub == 0 && nat != 0) {
            Put(rows, "SUMFRUB_", Kopecks(nat * tax));
            RecalcUtilityRow(rows, QStringLiteral("SUMFRUB_"));
        } else if (rub != 0 && nat == 0 && tax != 0)
            Put(rows, "SUMFNAT_", rub / tax);
    } else if (c == QLatin1String("SUMFRUB_")) {
        // A monthly amount already present is kept, and the totals that depend on it then need no
        // renewal.
        if (Get(rows, "SUMPM_") == 0) {
            Put(rows, "SUMPM_", rub);
            RecalcUtilityRow(rows, QStringLiteral("SUMPM_"));
        }
        if (Get(rows, "SUMFNAT_") == 0 && tax != 0)
            Put(rows, "SUMFNAT_", Get(rows, "SUMFRUB_") / tax);
    } else if (c == QLatin1String("SUMPM_") || c == QLatin1String("SUMPS_")) {
        Put(rows, "SUMP_", Kopecks(Get(rows, "SUMPS_") + Get(rows, "SUMPM_")));
        RecalcUtilityRow(rows, QStringLiteral("SUMP_"));
    } else if (c == QLatin1String("SUMOCURM_") || c == QLatin1String("SUMOCURS_")) {
        Put(rows, "SUMOCUR_", Kopecks(Get(rows, "SUMOCURS_") + Get(rows, "SUMOCURM_")));
        RecalcUtilityRow(rows, QStringLiteral("SUMOCUR_"));
    } else if (c == QLatin1String("SUMP_") || c == QLatin1String("SUMOCUR_") || c == QLatin1String("SUMJAN_"))
        Put(rows, "SUMZCUR_", Kopecks(Get(rows, "SUMJAN_") + Get(rows, "SUMP_") - Get(rows, "SUMOCUR_")));
}

// Works on the current row and stores nothing. SUMZPAST_ is not part of SUMZCUR_ and is added
// here.
double UtilityTotalDebt(TDnDataSet* rows)
{
    return Kopecks(Get(rows, "SUMZPAST_") + Get(rows, "SUMZCUR_"));
}

// Adds up SUMZCUR_ as stored in the rows, so the row totals must be renewed before the call. It
// also posts the journal record, which means that calling it just to read the sum still writes to
// the document.
double RecalcUtilityDocSum(TDocument* document)
{
    if (!document || !document->Rows || !document->JournalRecord)
        return 0;
    TDnDataSet* rows = document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const cds::Bookmark at = c->GetBookmark();
    rows->SetControlsEnabled(false);
    // Summed as TMoney and turned into a double once, at the end, instead of adding doubles row by
    // row.
    TMoney sum = 0;
    for (c->First(); !c->Eof(); c->Next())
        sum += MoneyOf(rows->GetFieldValue(QStringLiteral("_SUMZCUR_")));
    // An empty table has no row to go back to, so the bookmark is left unused.
    if (c->RecordCount() > 0)
        c->GotoBookmark(at);
    rows->SetControlsEnabled(true);
    document->JournalRecord->Edit();
    document->JournalRecord->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(MoneyToDouble(sum)));
    document->JournalRecord->Post();
    return MoneyToDouble(sum);
}

TUtilityFillResult FillUtilityDebtsFromDebts(TDocument* document)
{
    TUtilityFillResult result;
    if (!document || !document->Rows || !document->JournalRecord)
        return result;
    TDnDataSet* rows = document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int debtsKind = KindIdOf(QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"));
    // The search runs from the first day of the document's month to its date: for 20 March it
    // covers 1 to 20 March. Without the kind in the book or a usable date there is no search.
    if (debtsKind && date.isValid() && !IsZeroDate(date))
        result.Source = LatestPostedDocument(document, cds::Value(debtsKind), FirstDayOfMonth(date), date);
    // With no source the rows stay untouched and the opening balances are not brought in either;
    // just the document total is renewed.
    if (result.Source == 0) {
        RecalcUtilityDocSum(document);
        return result;
    }
    // Clears the progress display on every way out from here on, whichever branch runs.
    const auto cleared = qScopeGuard([] { TFillProgress::Clear(); });
    const QList<QPair<int, int>> map = LimitKindDetailMap();
    // Gives 0 when the book has no such code. The loop below tests for that, since otherwise rows
    // with an empty reference would compare equal to it.
    const int kosgu223 = IdOf(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("CODE_"), QStringLiteral("223"));
    struct TDebt
    {
        int Kag, Detail;
        double Presented, Paid;
    };
    QList<TDebt> debts;
    {
        // The inner block closes the source table as soon as its rows are copied to the list,
        // before the document's own rows are changed.
        TDnDataSet source(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), -1);
        source.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(result.Source));
        if (source.IsReady && source.Open())
            for (source.First(); source.Fetch();)
                if (kosgu223 != 0 && RefIdOf(source.GetFieldValue(QStringLiteral("_IDKOSGU_"))) == kosgu223)
                    debts << TDebt{RefIdOf(source.GetFieldValue(QStringLiteral("_IDKAG_"))),
                                   RefIdOf(source.GetFieldValue(QStringLiteral("_IDDKOSGU_"))),
                                   source.GetFieldValue(QStringLiteral("_SUMMESPRE_")).toDouble(),
                                   source.GetFieldValue(QStringLiteral("_SUMMESOPL_")).toDouble()};
    }
    rows->SetControlsEnabled(false);
    // A table that already has rows is only updated, so a debt without a matching row adds
    // nothing. Rows are inserted only when the table is empty.
    if (c->RecordCount() > 0) {
        TFillProgress progress(QStringLiteral("Обработка - "), c->RecordCount());
        qsizetype position = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            progress.Step(++position);
            const int kind = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDLIMKIND_")));
            // Rows of a limit kind outside the map are left alone, and this comes before the
            // supplier test, so they do not set the flag below.
            const auto pair = std::find_if(map.cbegin(), map.cend(), [kind](const QPair<int, int>& p) { return p.first == kind; });
            if (pair == map.cend())
                continue;
            const int kag = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
            // A row without supplier is passed over; the fill goes on with the next rows.
            if (kag == 0) {
                // Despite its name the flag does not end the walk; it tells the caller that at
                // least one such row was met.
                result.StoppedAtRowWithoutSupplier = true;
                continue;
            }
            // The first debt with the same supplier and detail gives the figures and ends the
            // search, so a row is counted as changed once at most.
            for (const TDebt& d : debts)
                if (d.Detail != 0 && d.Kag == kag && d.Detail == pair->second) {
                    rows->Edit();
                    Put(rows, "SUMPM_", d.Presented);
                    Put(rows, "SUMOCURM_", d.Paid);
                    rows->Post();
                    ++result.RowsChanged;
                    break;
                }
        }
    } else {
        // Sets the order in which the new rows are numbered: by supplier, then by detail. Debts
        // equal in both keep the order of the source.
        std::stable_sort(debts.begin(), debts.end(),
                         [](const TDebt& a, const TDebt& b) { return std::pair(a.Kag, a.Detail) < std::pair(b.Kag, b.Detail); });
        int npp = 0;
        const int connect = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
        TFillProgress progress(QStringLiteral("Обработка - "), debts.size());
        qsizetype position = 0;
        for (const TDebt& d : debts) {
            progress.Step(++position);
            // Stays 0 when no pair has this detail; the row is still inserted, with its supplier
            // and amounts but without a limit kind. The map holds no zero ids, so a debt without a
            // detail cannot match by accident.
            int kind = 0;
            for (const auto& p : map)
                if (p.second == d.Detail) {
                    kind = p.first;
                    break;
                }
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(d.Kag));
            rows->SetFieldValue(QStringLiteral("_IDLIMKIND_"), cds::Value(kind));
            Put(rows, "SUMPM_", d.Presented);
            Put(rows, "SUMOCURM_", d.Paid);
            rows->SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
            // The same form code that the upload writes for this kind of document.
            rows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("2207")));
            rows->Post();
            ++result.RowsAdded;
        }
    }
    rows->SetControlsEnabled(true);
    // Both calls switch the controls off and on themselves, so they are switched on before. The
    // transfer also runs RenewTotals on each row, which is what brings the amounts stored above
    // into SUMP_, SUMOCUR_ and SUMZCUR_.
    TransferUtilityBalances(document);
    RecalcUtilityDocSum(document);
    return result;
}

// Works in two passes: the first takes opening figures from an earlier document, the second renews
// the totals of every row. The second runs even when no earlier document is found. Returns the id
// of the document used, or 0.
int TransferUtilityBalances(TDocument* document)
{
    if (!document || !document->Rows || !document->JournalRecord)
        return 0;
    TDnDataSet* rows = document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const bool january = date.isValid() && date.month() == 1;
    int source = 0;
    if (date.isValid() && !IsZeroDate(date)) {
        // A document of 31 March 2024 looks from 1 January to 30 March 2024. One of 31 January
        // 2024 looks through the whole of 2023, because no earlier month of its own year exists.
        const QDate from = january ? QDate(date.year() - 1, 1, 1) : QDate(date.year(), 1, 1);
        const QDate to = january ? QDate(date.year() - 1, 12, 31) : date.addDays(-1);
        source = LatestPostedDocument(document, document->JournalValue(QStringLiteral("_IDCODE_")), from, to);
    }
    const auto cleared = qScopeGuard([] { TFillProgress::Clear(); });
    rows->SetControlsEnabled(false);
    if (source) {
        QHash<QPair<int, int>, QHash<QString, double>> earlier;
        TDnDataSet set(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), -1);
        set.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(source));
        if (set.IsReady && set.Open())
            for (set.First(); set.Fetch();) {
                const QPair<int, int> key(RefIdOf(set.GetFieldValue(QStringLiteral("_IDKAG_"))),
                                          RefIdOf(set.GetFieldValue(QStringLiteral("_IDLIMKIND_"))));
                // The first row of a supplier and limit kind counts; later ones with the same key
                // are ignored.
                if (earlier.contains(key))
                    continue;
                QHash<QString, double> v;
                for (const char* col : {"SUMTAX_", "SUMP_", "SUMOCUR_", "SUMJAN_", "SUMZCUR_"})
                    v.insert(QString::fromLatin1(col), Get(&set, col));
                earlier.insert(key, v);
            }
        // A row without supplier is passed over; the others still take their figures.
        TFillProgress opening(QStringLiteral("Сальдо на начало - "), c->RecordCount());
        qsizetype position = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            opening.Step(++position);
            const QPair<int, int> key(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))),
                                      RefIdOf(rows->GetFieldValue(QStringLiteral("_IDLIMKIND_"))));
            // The test also makes the lookup below find an existing entry, so the operator adds
            // nothing to the hash.
            if (key.first == 0 || !earlier.contains(key))
                continue;
            const QHash<QString, double>& v = earlier[key];
            rows->Edit();
            // January opens a new year: the running totals restart at 0 and last year's closing
            // debt becomes the opening one. In other months the earlier totals are carried on and
            // SUMJAN_ stays the same. From SUMP_ 150, SUMOCUR_ 110, SUMJAN_ 20 and SUMZCUR_ 60,
            // January takes 0, 0 and 60, while a later month takes 150, 110 and 20.
            if (january) {
                Put(rows, "SUMPS_", 0);
                Put(rows, "SUMOCURS_", 0);
                Put(rows, "SUMJAN_", v.value(QStringLiteral("SUMZCUR_")));
            } else {
                // A tariff already in the row is kept; the earlier one just fills a gap.
                if (Get(rows, "SUMTAX_") == 0)
                    Put(rows, "SUMTAX_", v.value(QStringLiteral("SUMTAX_")));
                Put(rows, "SUMPS_", v.value(QStringLiteral("SUMP_")));
                Put(rows, "SUMOCURS_", v.value(QStringLiteral("SUMOCUR_")));
                Put(rows, "SUMJAN_", v.value(QStringLiteral("SUMJAN_")));
            }
            // Has to follow the tariff, since the quantity is found by dividing by it. SUMPM_ 25
            // with tariff 2.5 gives SUMFRUB_ 25 and SUMFNAT_ 10.
            if (Get(rows, "SUMFRUB_") == 0) {
                Put(rows, "SUMFRUB_", Get(rows, "SUMPM_"));
                if (Get(rows, "SUMTAX_") != 0)
                    Put(rows, "SUMFNAT_", Get(rows, "SUMFRUB_") / Get(rows, "SUMTAX_"));
            }
            rows->Post();
        }
    }
    TFillProgress closing(QStringLiteral("Сальдо на конец - "), c->RecordCount());
    qsizetype position = 0;
    // A separate pass, because rows without a supplier or an earlier match were skipped above and
    // need their totals as well.
    for (c->First(); !c->Eof(); c->Next()) {
        closing.Step(++position);
        rows->Edit();
        RenewTotals(rows);
        rows->Post();
    }
    // The table is left on its first row; the row that was current before the call is not
    // restored.
    c->First();
    rows->SetControlsEnabled(true);
    return source;
}

}  // namespace Interchange
