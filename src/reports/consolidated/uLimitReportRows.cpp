/*
 * Fills the lines of three reports from the rows of limit proposals. SelectProposals reads the
 * latest proposal of each institution, and each Compute function then sends a row to several lines
 * at once, its own detail line and the totals above it, so the totals are built in the same pass
 * and never derived from finished lines. A line is found by its key in TImportedSums, and the
 * values given to At stand in the order of the columns listed by the matching Key function. The
 * last key column, TYPE_, tells details from totals, so changing a type number changes which line
 * an amount lands in.
 */
#include "reports/consolidated/uLimitReportRows.h"

#include "reports/consolidated/uLimitDraftRows.h"
#include "reports/consolidated/uUtilityLimitRows.h"

namespace Consolidated {

namespace {

const QString kProposals = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");
// Stands in both id columns of the grand total of ComputeSupplierLimits, which keeps that line's
// key apart from those of the suppliers.
constexpr int kAllSuppliers = 999999999;

// The latest proposal of each institution of the period and its rows.
bool SelectProposals(TImportedRun& run, const QDate& from, const QDate& to, bool restrictInstitution, const TRowConditions& conditions,
                     std::vector<TImportedDocument>& documents, TImportedRows& rows, bool latestOnly = true)
{
    run.Step(QStringLiteral("Выборка данных..."));
    TImportedQuery q;
    q.Kind = kProposals;
    // Optional because ComputeItemLimits applies _IDKAG_ itself, to the parent of an institution's
    // group and not to the institution.
    if (restrictInstitution)
        run.RestrictInstitutions(q, run.Id("_IDKAG_"), false);
    q.From = from;
    q.To = to;
    std::vector<TImportedDocument> all;
    if (!SelectImportedDocuments(q, all) || all.empty())
        return false;
    // The callers here leave latestOnly at true, so an older proposal of the same institution does
    // not add to the newer one.
    documents = latestOnly ? LatestPerInstitution(all) : all;
    QStringList columns = LimitColumns();
    columns << QStringLiteral("IDLIMKIND_") << QStringLiteral("IDKAG_") << QStringLiteral("SUMTAX_");
    return ReadImportedRows(kProposals, DocumentIds(documents), conditions, columns, rows);
}

TRowConditions KindAndSupplier(TImportedRun& run)
{
    TRowConditions c;
    // A parameter of 0 adds no condition, so the rows of other kinds or suppliers stay in.
    if (const int id = run.Id("_IDLIMKIND_"))
        c.Equal.emplace_back(QStringLiteral("IDLIMKIND_"), id);
    if (const int id = run.Id("_IDKAGPOST_"))
        c.Equal.emplace_back(QStringLiteral("IDKAG_"), id);
    return c;
}

void AddQuarters(TImportedSums::TRow& row, const TImportedRows& rows, int r)
{
    // Quarter q covers months 3q-2 to 3q: for q = 2 that is 4, 5 and 6, which go to SUMRUBQ2_ and
    // SUMNATQ2_.
    for (int q = 1; q <= 4; ++q)
        for (int m = 3 * q - 2; m <= 3 * q; ++m) {
            row.Add(QStringLiteral("SUMRUBQ%1_").arg(q), rows.Num(r, RoubleLimit(m)));
            row.Add(QStringLiteral("SUMNATQ%1_").arg(q), rows.Num(r, NaturalLimit(m)));
        }
}

}  // namespace

QStringList EnergyLimitKey()
{
    return {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("TYPE_")};
}

void ComputeEnergyLimits(TImportedRun& run, TImportedSums& sums)
{
    TLimitKinds kinds;
    kinds.Read({QStringLiteral("ЭЛЕКТРОЭНЕРГИЯ"), QStringLiteral("ТЕПЛОЭНЕРГИЯ"), QStringLiteral("ТРАСПОРТИРОВКАТЭ")});
    // Stops here because without a known kind there is nothing to select by.
    if (kinds.Code.isEmpty())
        return;
    TRowConditions c;
    c.In.emplace_back(QStringLiteral("IDLIMKIND_"), kinds.Code.keys());
    std::vector<TImportedDocument> documents;
    TImportedRows rows;
    if (!SelectProposals(run, run.Date("_BDATE_"), run.Date("_EDATE_"), true, c, documents, rows))
        return;
    const TPartyBook& parties = run.Parties();
    const auto add = [&](int r, int kind, int supplier, int type) {
        bool created = false;
        TImportedSums::TRow& row = sums.At({cds::Value(kind), cds::Value(supplier), cds::Value(QString::number(type))}, &created);
        // The text is set once, when the line appears. Lines with supplier 0 take the name of the
        // limit kind.
        if (created)
            row.Texts.insert(QStringLiteral("DESCR_"), cds::Value(supplier != 0 ? parties.PrintName(supplier) : kinds.Name.value(kind)));
        AddQuarters(row, rows, r);
        row.Add(QStringLiteral("SUMTAX_"), rows.Num(r, QStringLiteral("SUMTAX_")));
    };
    for (int r = 0; r < rows.Count(); ++r) {
        const int kind = rows.Id(r, QStringLiteral("IDLIMKIND_")), supplier = rows.Id(r, QStringLiteral("IDKAG_"));
        // A row whose supplier is not in the party book is left out of the totals as well as the
        // details.
        if (!parties.Find(supplier))
            continue;
        const int usual = kinds.Supplier.value(kind);
        // Heat: type 0 takes every row that gets here, 4 the other suppliers and 1 the usual one,
        // which is split again into 2 and 3. With a tariff limit of 1000, a SUMTAX_ of 1000 goes
        // to type 2 and 999 to type 3.
        if (kind == kinds.Heat) {
            add(r, kind, 0, 0);
            if (supplier != usual) {
                add(r, kind, 0, 4);
            } else {
                add(r, kind, supplier, 1);
                add(r, kind, supplier, rows.Num(r, QStringLiteral("SUMTAX_")) >= kinds.TariffLimit.value(kind) ? 2 : 3);
            }
        } else if (kind == kinds.Transport) {
            add(r, kind, 0, 5);
        } else if (kind == kinds.Power) {
            // Type 6 is the sum of 7, the usual supplier, and 8, the others.
            add(r, kind, 0, 6);
            if (supplier != usual)
                add(r, kind, 0, 8);
            else
                add(r, kind, supplier, 7);
        }
    }
}

QStringList SupplierLimitKey()
{
    return {QStringLiteral("IDKAG_"), QStringLiteral("IDPODVUCH_"), QStringLiteral("TYPE_")};
}

bool ComputeSupplierLimits(TImportedRun& run, TImportedSums& sums)
{
    std::vector<TImportedDocument> documents;
    TImportedRows rows;
    if (!SelectProposals(run, run.Date("_BDATE_"), run.Date("_EDATE_"), true, KindAndSupplier(run), documents, rows))
        return false;
    // A row knows only its document through CONNECT_, so the institution is looked up by document
    // id.
    QHash<int, int> institutionOf;
    for (const TImportedDocument& d : documents)
        institutionOf.insert(d.Id, d.Institution);
    const TPartyBook& parties = run.Parties();
    const auto add = [&](int r, int supplier, int institution, int type, const QString& name) {
        bool created = false;
        TImportedSums::TRow& row = sums.At({cds::Value(supplier), cds::Value(institution), cds::Value(QString::number(type))}, &created);
        if (created)
            row.Texts.insert(QStringLiteral("DESCR_"), cds::Value(name));
        AddQuarters(row, rows, r);
    };
    for (int r = 0; r < rows.Count(); ++r) {
        const int supplier = rows.Id(r, QStringLiteral("IDKAG_"));
        if (!parties.Find(supplier))
            continue;
        add(r, supplier, 0, 0, parties.PrintName(supplier));
        const int institution = institutionOf.value(rows.Id(r, QStringLiteral("CONNECT_")));
        // An institution missing from the party book gets no line of its own, but its amounts stay
        // in the supplier's line and in the grand total.
        if (parties.Find(institution))
            add(r, supplier, institution, 1, parties.PrintName(institution));
        add(r, kAllSuppliers, kAllSuppliers, 2, QStringLiteral("Итого"));
    }
    // True tells that rows were selected. The sums can still be empty if no supplier was found in
    // the party book.
    return true;
}

QStringList ItemLimitKey()
{
    return {QStringLiteral("IDKAG_"), QStringLiteral("CODEST_"), QStringLiteral("TYPE_")};
}

void ComputeItemLimits(TImportedRun& run, TImportedSums& sums)
{
    const QDate begin = run.Date("_BDATE_"), end = run.Date("_EDATE_");
    // A missing date widens the range to that end of the year. April to June gives 4 to 6.
    const int first = begin.isValid() ? begin.month() : 1, last = end.isValid() ? end.month() : 12;
    std::vector<TImportedDocument> documents;
    TImportedRows rows;
    // Documents are taken from the first of January although only months first to last are summed,
    // so a proposal dated before the period still supplies its limits.
    if (!SelectProposals(run, begin.isValid() ? QDate(begin.year(), 1, 1) : QDate(), end, false, KindAndSupplier(run), documents, rows))
        return;
    const int chosen = run.Id("_IDKAG_");
    const TPartyBook& parties = run.Parties();
    const auto add = [&](int r, int institution, const QString& code, int type) {
        TImportedSums::TRow& row = sums.At({cds::Value(institution), cds::Value(code), cds::Value(QString::number(type))});
        for (int m = first; m <= last; ++m) {
            row.Add(QStringLiteral("SUMLIMR_"), rows.Num(r, RoubleLimit(m)));
            row.Add(QStringLiteral("SUMLIMN_"), rows.Num(r, NaturalLimit(m)));
        }
    };
    for (const TImportedDocument& d : documents) {
        const TParty* institution = parties.Find(d.Institution);
        const TParty* group = institution && institution->Parent ? parties.Find(institution->Parent) : nullptr;
        // Keeps institutions exactly two levels below the chosen one, through a group that has a
        // code. That code becomes CODEST_.
        if (!group || group->Parent != chosen || group->Code.isEmpty())
            continue;
        for (int r : rows.RowsOf(d.Id)) {
            add(r, d.Institution, group->Code, 1);
            // Institution 0 with type 2 collects the total of the group code over its
            // institutions.
            add(r, 0, group->Code, 2);
        }
    }
}

}  // namespace Consolidated
