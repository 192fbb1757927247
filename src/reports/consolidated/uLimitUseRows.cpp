/*
 * Builds the lines of three reports by comparing or listing utility debts and limits. TLineSet
 * holds one selection of documents and rows at a time, and each Select replaces it, while the
 * amounts pile up in the caller's TImportedSums. The Compute functions select, send each row to
 * its detail and total lines through Line, and may then select again from another kind of
 * document. ComputeLimitUse and ComputeCalculationSheet finish by asking for their fixed lines, so
 * these exist even when no row was found.
 */
#include "reports/consolidated/uLimitUseRows.h"

#include "reports/consolidated/uLimitDraftRows.h"
#include "reports/consolidated/uUtilityLimitRows.h"

namespace Consolidated {

namespace {

const QString kUseDebts = QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");
const QString kUseLimits = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");
// The limit kind in the key of lines that sum over several kinds.
constexpr int kAnyKind = 999999999;

// Keeps references to the run, the sums and the kinds, so it must not outlive them. It is filled
// by position, so the order of the fields matters to each place that creates one.
struct TLineSet
{
    TImportedRun& Run;
    TImportedSums& Sums;
    TLimitKinds& Kinds;
    QString NameColumn;
    std::vector<TImportedDocument> Documents;
    TImportedRows Rows;

    // The documents of a kind in the dates (the latest of each institution or all) and their
    // rows of the kinds and of the parameters' row conditions.
    bool Select(const QString& kind, const QDate& from, const QDate& to, bool latestOnly, const QList<int>& kinds, bool rowConditions)
    {
        // Cleared first, so a selection that finds no documents does not leave the rows of the one
        // before.
        Documents.clear();
        Rows = TImportedRows();
        Run.Step(QStringLiteral("Выборка данных..."));
        TImportedQuery q;
        q.Kind = kind;
        Run.RestrictInstitutions(q, Run.Id("_IDKAG_"), false);
        q.From = from;
        q.To = to;
        std::vector<TImportedDocument> all;
        if (!SelectImportedDocuments(q, all) || all.empty())
            return false;
        // The latest document per institution suits figures that replace each other. All documents
        // are kept where the amounts of several dates have to add up.
        Documents = latestOnly ? LatestPerInstitution(all) : all;
        TRowConditions c;
        // An empty list means no filter by kind, not an empty result. A caller that has found no
        // kinds must therefore not call Select.
        if (!kinds.isEmpty())
            c.In.emplace_back(QStringLiteral("IDLIMKIND_"), kinds);
        // When set, the report's own kind and supplier parameters narrow the rows further.
        // ComputeLimitUse leaves it off and takes its kinds from the list alone.
        if (rowConditions) {
            if (const int id = Run.Id("_IDLIMKIND_"))
                c.Equal.emplace_back(QStringLiteral("IDLIMKIND_"), id);
            if (const int id = Run.Id("_IDKAGPOST_"))
                c.Equal.emplace_back(QStringLiteral("IDKAG_"), id);
        }
        QStringList columns = {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("SUMTAX_")};
        // Limits and debts carry different amount columns. A column summed by a Compute function
        // must be requested here.
        if (kind == kUseLimits)
            columns << LimitColumns();
        else
            columns << QStringLiteral("SUMFRUB_") << QStringLiteral("SUMFNAT_") << QStringLiteral("SUMJAN_") << QStringLiteral("SUMP_")
                    << QStringLiteral("SUMOPAST_") << QStringLiteral("SUMOCUR_") << QStringLiteral("SUMZPAST_") << QStringLiteral("SUMZCUR_");
        return ReadImportedRows(kind, DocumentIds(Documents), c, columns, Rows);
    }

    TImportedSums::TRow& Line(int kind, int party, int type)
    {
        bool created = false;
        // Finds the line or creates it, so a call whose result is ignored still puts an empty line
        // in the report.
        TImportedSums::TRow& row = Sums.At({cds::Value(kind), cds::Value(party), cds::Value(type)}, &created);
        if (created) {
            QString name;
            // A party's name goes first. Without a party only the transport line of the limit-use
            // report is named, after its kind, and other lines are left without a text.
            if (party != 0)
                name = Run.Parties().PrintName(party);
            else if (kind != 0 && kind == Kinds.Transport && NameColumn == QStringLiteral("DESCR_"))
                name = Kinds.Name.value(kind);
            if (!name.isEmpty())
                row.Texts.insert(NameColumn, cds::Value(name));
        }
        return row;
    }

    double Roubles(int r) const { return FactRoubles(Rows, r); }
};

}  // namespace

QStringList LimitLineKey()
{
    return {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("TYPE_")};
}

void ComputeLimitUse(TImportedRun& run, TImportedSums& sums)
{
    TLimitKinds kinds;
    kinds.Read({QStringLiteral("ЭЛЕКТРОЭНЕРГИЯ"), QStringLiteral("ТЕПЛОЭНЕРГИЯ"), QStringLiteral("ТРАСПОРТИРОВКАТЭ")});
    TLineSet lines{run, sums, kinds, QStringLiteral("DESCR_"), {}, {}};
    const int power = kinds.Power, heat = kinds.Heat, transport = kinds.Transport;
    const int powerSupplier = kinds.Supplier.value(power), heatSupplier = kinds.Supplier.value(heat);
    const double tariffLimit = kinds.TariffLimit.value(heat);
    const QDate begin = run.Date("_BDATE_"), end = run.Date("_EDATE_");
    // Without dates the period runs from month 1 to 12.
    const int beginMonth = begin.isValid() ? begin.month() : 1, endMonth = end.isValid() ? end.month() : 12;
    // the lines a row goes to
    const auto linesOf = [&](int r, const std::function<void(TImportedSums::TRow&)>& add) {
        const int kind = lines.Rows.Id(r, QStringLiteral("IDLIMKIND_")), supplier = lines.Rows.Id(r, QStringLiteral("IDKAG_"));
        // The test against 0 keeps rows without a kind out when the kind itself was not found and
        // its id is 0.
        if (kind == power && power != 0) {
            add(lines.Line(power, 0, 3));
            if (supplier == powerSupplier && powerSupplier != 0)
                add(lines.Line(power, powerSupplier, 1));
            else
                add(lines.Line(power, 0, 2));
        } else if (kind == heat && heat != 0) {
            add(lines.Line(heat, 0, 10));
            if (supplier == heatSupplier && heatSupplier != 0) {
                add(lines.Line(heat, heatSupplier, 5));
                add(lines.Line(heat, heatSupplier, lines.Rows.Num(r, QStringLiteral("SUMTAX_")) >= tariffLimit ? 6 : 7));
            } else {
                add(lines.Line(heat, 0, 8));
            }
        } else if (kind == transport && transport != 0) {
            add(lines.Line(transport, 0, 9));
            add(lines.Line(heat, 0, 10));
        }
    };
    if (!kinds.Code.isEmpty()) {
        const QDate yearStart = begin.isValid() ? QDate(begin.year(), 1, 1) : QDate();
        // All debt documents since the first of January are needed, because the facts are summed
        // over documents for the year as well as for the period.
        if (lines.Select(kUseDebts, yearStart, end, false, kinds.Code.keys(), false)) {
            for (const TImportedDocument& d : lines.Documents) {
                run.Step(QStringLiteral("Факт"));
                // The comparison is strict: for a period from 1 April, a document dated 1 April
                // counts only in the year columns, one of 2 April in both.
                const bool inPeriod = !begin.isValid() || d.Date > begin;
                for (int r : lines.Rows.RowsOf(d.Id)) {
                    if (!run.Parties().Find(lines.Rows.Id(r, QStringLiteral("IDKAG_"))))
                        continue;
                    const double roubles = lines.Roubles(r), units = lines.Rows.Num(r, QStringLiteral("SUMFNAT_"));
                    linesOf(r, [&](TImportedSums::TRow& row) {
                        if (inPeriod) {
                            row.Add(QStringLiteral("SUMFACTR_"), roubles);
                            row.Add(QStringLiteral("SUMFACTN_"), units);
                        }
                        row.Add(QStringLiteral("SUMFACTRY_"), roubles);
                        row.Add(QStringLiteral("SUMFACTNY_"), units);
                    });
                }
            }
        }
        // From here Documents and Rows hold limits, so the facts must be finished before this
        // call.
        if (lines.Select(kUseLimits, yearStart, end, true, kinds.Code.keys(), false)) {
            for (int r = 0; r < lines.Rows.Count(); ++r) {
                if (!run.Parties().Find(lines.Rows.Id(r, QStringLiteral("IDKAG_"))))
                    continue;
                linesOf(r, [&](TImportedSums::TRow& row) {
                    // For April to June, months 1 to 6 go to the year columns and 4 to 6 also to
                    // those of the period.
                    for (int m = 1; m <= endMonth; ++m) {
                        const double roubles = lines.Rows.Num(r, RoubleLimit(m)), units = lines.Rows.Num(r, NaturalLimit(m));
                        row.Add(QStringLiteral("SUMLIMRY_"), roubles);
                        row.Add(QStringLiteral("SUMLIMNY_"), units);
                        if (m >= beginMonth) {
                            row.Add(QStringLiteral("SUMLIMR_"), roubles);
                            row.Add(QStringLiteral("SUMLIMN_"), units);
                        }
                    }
                });
            }
        }
    }
    // every line is present
    lines.Line(power, 0, 0);
    lines.Line(power, powerSupplier, 1);
    lines.Line(power, 0, 2);
    lines.Line(power, 0, 3);
    // Types 0 and 4 receive no amounts above and exist only through these calls.
    lines.Line(heat, 0, 4);
    for (int type : {5, 6, 7})
        lines.Line(heat, heatSupplier, type);
    lines.Line(heat, 0, 8);
    lines.Line(transport, 0, 9);
    lines.Line(heat, 0, 10);
}

void ComputeInstitutionDebts(TImportedRun& run, TImportedSums& sums)
{
    TLimitKinds kinds;
    kinds.Read();
    TLineSet lines{run, sums, kinds, QStringLiteral("DESCRKAG_"), {}, {}};
    // Takes the latest document per institution and passes no kinds, so only the report's
    // parameters narrow the rows.
    if (!lines.Select(kUseDebts, run.Date("_BDATE_"), run.Date("_EDATE_"), true, {}, true))
        return;
    // These names must also be among the columns that Select requests for debts.
    static const QStringList debts = {QStringLiteral("SUMJAN_"), QStringLiteral("SUMP_"), QStringLiteral("SUMOPAST_"),
                                      QStringLiteral("SUMOCUR_"), QStringLiteral("SUMZPAST_"), QStringLiteral("SUMZCUR_")};
    for (int r = 0; r < lines.Rows.Count(); ++r) {
        const int kind = lines.Rows.Id(r, QStringLiteral("IDLIMKIND_")), supplier = lines.Rows.Id(r, QStringLiteral("IDKAG_"));
        if (!run.Parties().Find(supplier))
            continue;
        const int usual = kinds.Supplier.value(kind);
        const auto add = [&](TImportedSums::TRow& row) {
            for (const QString& c : debts)
                row.Add(c, lines.Rows.Num(r, c));
        };
        add(lines.Line(kind, 0, 1));
        if (usual != 0 && usual == supplier)
            add(lines.Line(kind, usual, 2));
        else
            add(lines.Line(kind, 0, 3));
        // One line over all kinds and suppliers.
        add(lines.Line(kAnyKind, 0, 0));
    }
}

void ComputeCalculationSheet(TImportedRun& run, TImportedSums& sums)
{
    // "0" gives mode 1, heat with electricity, and "1" gives mode 2, water with drains. Empty or
    // non-numeric text converts to 0 and so also means mode 1.
    const int mode = run.Text("_REPKIND_").toInt() + 1;
    const QString mainCode = mode == 1 ? QStringLiteral("ТЕПЛОЭНЕРГИЯ") : QStringLiteral("ВОДА");
    const QString secondCode = mode == 1 ? QStringLiteral("ЭЛЕКТРОЭНЕРГИЯ") : QStringLiteral("СТОКИ");
    TLimitKinds kinds;
    kinds.Read({secondCode, mainCode});
    const int main = kinds.IdOf(mainCode), second = kinds.IdOf(secondCode);
    const int mainSupplier = kinds.Supplier.value(main), secondSupplier = kinds.Supplier.value(second);
    const double tariffLimit = kinds.TariffLimit.value(kinds.Heat);
    TLineSet lines{run, sums, kinds, QStringLiteral("DESCRKAG_"), {}, {}};
    const QDate begin = run.Date("_BDATE_");
    const int year = begin.isValid() ? begin.year() : QDate::currentDate().year();
    QList<int> ids;
    // Drops kinds that were not found. If neither was, the selections below are skipped, since an
    // empty list would let Select return every kind.
    for (int id : {main, second})
        if (id != 0)
            ids << id;
    // Adds a row's amount to its lines; p is "1" for a row of the main kind, "2" of the second.
    const auto add = [&](int r, const QString& column, double amount) {
        const int kind = lines.Rows.Id(r, QStringLiteral("IDLIMKIND_")), supplier = lines.Rows.Id(r, QStringLiteral("IDKAG_"));
        if (!run.Parties().Find(supplier))
            return;
        const QString p = kind == main ? QStringLiteral("1") : QStringLiteral("2");
        // In mode 2 both kinds share the main kind's line and its supplier, and only the column
        // prefix keeps them apart: FPRIOR_ becomes S1FPRIOR_ for water and S2FPRIOR_ for drains.
        // In mode 1 the second kind has its own line.
        const int k = kind == main || mode == 2 ? main : second;
        const int s = kind == main || mode == 2 ? mainSupplier : secondSupplier;
        const QString name = QStringLiteral("S") + p + column;
        if (supplier == s && s != 0) {
            lines.Line(k, s, 1).Add(name, amount);
            // Only heat, the main kind of mode 1, is split by tariff.
            if (mode == 1 && p == QStringLiteral("1"))
                lines.Line(k, s, lines.Rows.Num(r, QStringLiteral("SUMTAX_")) >= tariffLimit ? 2 : 3).Add(name, amount);
        } else {
            lines.Line(kAnyKind, 0, 4).Add(name, amount);
        }
        lines.Line(kAnyKind, 0, 5).Add(name, amount);
    };
    if (!ids.isEmpty()) {
        // the previous year from its first day
        if (lines.Select(kUseDebts, QDate(year - 1, 1, 1), QDate(year - 1, 12, 31), true, ids, true))
            for (int r = 0; r < lines.Rows.Count(); ++r)
                add(r, QStringLiteral("FPRIOR_"), lines.Rows.Num(r, QStringLiteral("SUMFNAT_")));
        // The mode is tested first, so in mode 1 this selection is not run at all.
        if (mode == 2 && lines.Select(kUseDebts, QDate(year, 1, 1), QDate(year, 5, 31), true, ids, true))
            for (int r = 0; r < lines.Rows.Count(); ++r)
                add(r, QStringLiteral("FCUR6_"), lines.Rows.Num(r, QStringLiteral("SUMFNAT_")));
        if (lines.Select(kUseLimits, QDate(year, 1, 1), QDate(year, 12, 31), true, ids, true))
            for (int r = 0; r < lines.Rows.Count(); ++r) {
                // The limit is that of the whole year, whatever the end date of the report.
                double roubles = 0, units = 0;
                for (int m = 1; m <= 12; ++m) {
                    roubles += lines.Rows.Num(r, RoubleLimit(m));
                    units += lines.Rows.Num(r, NaturalLimit(m));
                }
                add(r, QStringLiteral("LCURR_"), roubles);
                add(r, QStringLiteral("LCURN_"), units);
            }
    }
    // Mode 2 needs only this supplier line, as both kinds are kept in it.
    lines.Line(main, mainSupplier, 1);
    if (mode == 1) {
        lines.Line(second, secondSupplier, 1);
        lines.Line(main, mainSupplier, 2);
        lines.Line(main, mainSupplier, 3);
    }
    lines.Line(kAnyKind, 0, 4);
    lines.Line(kAnyKind, 0, 5);
}

}  // namespace Consolidated
