/*
 * Sums imported utility debt, limit and appropriation documents into keyed report rows, either by
 * limit kind and supplier or by target code and month. ComputeUtilityLimits builds a TUtility,
 * whose Compute runs a pass for each selection: Select loads the documents and their rows into
 * shared members, the pass hands them on with a mode number, and RowFits drops unusable rows
 * before their amounts reach Sums. A new Select replaces what the last one loaded, so a pass has
 * to finish before the next begins. One source row lands in several result rows, from detail to
 * grand total, told apart by the type in the key.
 */
#include "reports/consolidated/uUtilityLimitRows.h"

#include "reports/consolidated/uLimitDraftRows.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"

namespace Consolidated {

namespace {

const QString kUtilityDebts = QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");
const QString kUtilityLimits = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");
const QString kAppropriations = QStringLiteral("ДИ_АССИГНОВАНИЯ");
// Stands in the source part of the key for rows that sum over all sources, so it has to differ
// from any real source code.
const QString kAllSources = QStringLiteral(" Сум");
// Takes the place of the target code in the grand total rows of "Свод 2"; kGrandTotal below does
// the same for the limit kind in the other two views.
const QString kGrandCode = QStringLiteral("9999009999");
constexpr int kGrandTotal = 999999999;

// Balance columns. Both views take them only in mode 0, once per institution from its last
// document, because adding the balances of several documents would count the same debt repeatedly.
const QStringList kDebtColumns = {QStringLiteral("SUMJAN_"), QStringLiteral("SUMP_"), QStringLiteral("SUMOPAST_"),
                                  QStringLiteral("SUMOCUR_"), QStringLiteral("SUMZPAST_"), QStringLiteral("SUMZCUR_")};

cds::Value V(int id)
{
    return cds::Value(id);
}

cds::Value V(const QString& text)
{
    return cds::Value(text);
}

// One computation over one set of parameters. It keeps references to the run, the sums and the
// month lists, so these have to outlive it.
class TUtility
{
public:
    TUtility(TImportedRun& run, TImportedSums& sums, bool fold, bool hidden, QStringList& fact, QStringList& plan)
        : Run(run), Sums(sums), Fold(fold), Hidden(hidden), FactMonths(fact), PlanMonths(plan)
    {
        View = Run.Text("_REPKIND_").toInt();
        // Read without codes, so the whole book is loaded. RowFits and Folded rely on it, and if
        // the book is not ready every row is dropped there for its kind.
        Kinds.Read();
        const QDate begin = Run.Date("_BDATE_"), end = Run.Date("_EDATE_");
        BeginMonth = begin.isValid() ? begin.month() : 1;
        EndMonth = end.isValid() ? end.month() : 12;
        // The flag is separate from the list so that a kind of institution with no elements still
        // counts as a restriction and is not taken for "no filter".
        if (Run.OrgType == 0) {
            if (const QString kind = Run.Text("_KAGKIND_"); !kind.isEmpty()) {
                TypeRestricted = true;
                OfType = Run.Parties().ElementsOfKind(kind);
            }
        }
    }

    void Compute();

private:
    TImportedRun& Run;
    TImportedSums& Sums;
    bool Fold = false, Hidden = false;
    // Both month lists are filled only by "Свод 2", as day numbers of the first day of a month
    // written as text.
    QStringList& FactMonths;
    QStringList& PlanMonths;
    int View = 0;
    TLimitKinds Kinds;
    int BeginMonth = 1, EndMonth = 12;
    bool TypeRestricted = false;
    QList<int> OfType;
    // Documents, Rows and ById belong together: Select clears and refills all three, and the rows
    // point to their document through CONNECT_.
    std::vector<TImportedDocument> Documents;
    TImportedRows Rows;
    QHash<int, TImportedDocument> ById;

    bool Select(const QString& kind, bool latestOnly, const QDate& from, const QDate& to);
    // Maps transport to heat and sewage to water; other kinds stay as they are. The test for 0
    // matters because a kind missing from the book leaves its id at 0, and a row without a kind
    // would otherwise match it.
    int Folded(int kind) const
    {
        if (kind != 0 && kind == Kinds.Transport)
            return Kinds.Heat;
        if (kind != 0 && kind == Kinds.Sewage)
            return Kinds.Water;
        return kind;
    }
    QString Where(const TImportedDocument& d) const
    {
        return QStringLiteral("по документу №") + d.Number + QStringLiteral(" от ") + ShortDate(d.Date);
    }
    // The checks of a source row; false (after its message) when the row is left out.
    bool RowFits(const TImportedDocument& d, int r, bool checkSource, bool summary, bool appropriation);
    double Roubles(int r) const { return FactRoubles(Rows, r); }

    // "Учреждение" and "Свод 1"
    void AddToRow(int r, int kind, int supplier, int institution, const QString& ifin, int type, int mode, bool natural);
    void AddFactRows(const TImportedDocument& d, const std::vector<int>& rows, int mode);
    void AddAppropriationRows();
    void ByKind();

    // "Свод 2"
    void AddToSummaryRow(int r, const QString& code, int institution, int group, int kind, int supplier, const QString& ifin, int type,
                         int month, int mode, bool totals, bool natural, bool createOnly);
    void AddSummaryDocument(const TImportedDocument& d, int mode);
    void Summary();
};

// Loads the documents of one kind in a date range and their rows. The members are cleared first,
// so after false nothing of the previous selection is left. True means at least one document was
// found, which is why callers may use Documents.back().
bool TUtility::Select(const QString& kind, bool latestOnly, const QDate& from, const QDate& to)
{
    Documents.clear();
    Rows = TImportedRows();
    ById.clear();
    if (!from.isValid() || !to.isValid())
        return false;
    Run.Step(QStringLiteral("Выборка данных..."));
    TImportedQuery q;
    q.Kind = kind;
    q.LegalEntity = Run.Id("_IDURL_");
    // Appropriation documents are not narrowed by institution here, because there the institution
    // stands in the rows; the row condition further down handles it.
    if (kind != kAppropriations)
        Run.RestrictInstitutions(q, Run.Id("_IDKAG_"));
    if (TypeRestricted) {
        // Intersects the two restrictions: with institutions 3 and 5 already chosen and 5 and 8 of
        // the wanted kind, only 5 remains. Without an earlier restriction all institutions of the
        // kind are taken.
        QList<int> wanted;
        for (int id : OfType)
            if (!q.Restricted || q.Institutions.contains(id))
                wanted << id;
        q.Restricted = true;
        q.Institutions = wanted;
    }
    q.From = from;
    q.To = to;
    std::vector<TImportedDocument> all;
    if (!SelectImportedDocuments(q, all) || all.empty())
        return false;
    Documents = latestOnly ? LatestPerInstitution(all) : all;
    for (const TImportedDocument& d : Documents)
        ById.insert(d.Id, d);
    TRowConditions c;
    if (const QString ifin = Run.Text("_IFIN_"); !ifin.isEmpty())
        c.Text.emplace_back(QStringLiteral("IFIN_"), ifin);
    if (const int id = Run.Id("_IDLIMKIND_"))
        c.Equal.emplace_back(QStringLiteral("IDLIMKIND_"), id);
    // IDKAG_ changes its meaning with the document: in debts and limits it is the supplier,
    // filtered by _IDKAGPOST_, in appropriations the subordinate institution, filtered by _IDKAG_.
    if (kind != kAppropriations) {
        if (const int id = Run.Id("_IDKAGPOST_"))
            c.In.emplace_back(QStringLiteral("IDKAG_"), Run.Parties().ElementsOf(id));
    } else if (const int id = Run.Id("_IDKAG_")) {
        c.In.emplace_back(QStringLiteral("IDKAG_"), Run.Parties().ElementsOf(id));
    }
    QStringList columns = {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("IFIN_")};
    // The amounts differ by kind of document, so an amount newly summed in AddToRow or
    // AddToSummaryRow has to be requested here too.
    if (kind == kUtilityDebts)
        columns << kDebtColumns << QStringLiteral("SUMFRUB_") << QStringLiteral("SUMFNAT_") << QStringLiteral("SUMTAX_");
    else if (kind == kUtilityLimits)
        columns << LimitColumns();
    else
        columns << QStringLiteral("SUM_") << QStringLiteral("SUMCHASG_") << QStringLiteral("KCSR_");
    return ReadImportedRows(kind, DocumentIds(Documents), c, columns, Rows);
}

// Checks run in the order party, source, kind, and stop at the first failure, so a row gives one
// message at most. The source is tested only on request: AddFactRows accepts rows without one, the
// other callers do not.
bool TUtility::RowFits(const TImportedDocument& d, int r, bool checkSource, bool summary, bool appropriation)
{
    const QString tail = summary ? QStringLiteral(". Сумма исключена из расчета") : QString();
    const int party = Rows.Id(r, QStringLiteral("IDKAG_"));
    if (!Run.Parties().Find(party)) {
        if (appropriation && !summary)
            Run.Say(QStringLiteral("Не найдено подв. учреждение ID = ") + QString::number(party) + u' ' + Where(d) + QStringLiteral(" (ID = ")
                    + QString::number(d.Id) + QStringLiteral("), данные отчета могут быть недостоверными"));
        else
            Run.Say(QStringLiteral("Не найден контрагент ID = ") + QString::number(party) + u' ' + Where(d) + QStringLiteral(" (ID = ")
                    + QString::number(d.Id) + QStringLiteral("), данные отчета могут быть недостоверными") + tail);
        return false;
    }
    if (checkSource && Rows.Text(r, QStringLiteral("IFIN_")).isEmpty()) {
        Run.Say(QStringLiteral("Не выбран источник финансирования ") + Where(d) + QStringLiteral(" (ID документа = ") + QString::number(d.Id)
                + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета."));
        return false;
    }
    const int kind = Rows.Id(r, QStringLiteral("IDLIMKIND_"));
    if (kind == 0) {
        Run.Say(QStringLiteral("Не выбран вид лимита ") + Where(d) + QStringLiteral(" (ID документа = ") + QString::number(d.Id)
                + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета."));
        return false;
    }
    // The kind has an id, but the book does not hold it, so it could be neither named nor folded.
    if (!Kinds.Code.contains(kind)) {
        Run.Say(QStringLiteral("Не найден вид лимита ID = ") + QString::number(kind) + u' ' + Where(d) + QStringLiteral(" (ID документа = ")
                + QString::number(d.Id) + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета."));
        return false;
    }
    return true;
}

// ---- "Учреждение" and "Свод 1" ----

void TUtility::AddToRow(int r, int kind, int supplier, int institution, const QString& ifin, int type, int mode, bool natural)
{
    bool created = false;
    TImportedSums::TRow& row = Sums.At({V(kind), V(supplier), V(institution), V(ifin), V(type)}, &created);
    if (created) {
        const TPartyBook& parties = Run.Parties();
        // The name is set once, on creation. The institution wins over the supplier when both are
        // in the key, and its deeper indent of two spaces against one shows it as the lower level.
        if (institution != 0) {
            if (const TParty* p = parties.Find(institution))
                row.Texts.insert(QStringLiteral("DESCRKAG_"), V(QStringLiteral("  ") + p->PrintName));
        } else if (supplier != 0) {
            if (const TParty* p = parties.Find(supplier))
                row.Texts.insert(QStringLiteral("DESCRKAG_"), V(QStringLiteral(" ") + p->PrintName));
        }
    }
    // The mode picks the columns: 0 balances, 1 fact within the period, 3 fact earlier in the
    // year, 2 monthly limits, 4 appropriations. AddToSummaryRow numbers its modes differently, so
    // the two sets must not be mixed.
    switch (mode) {
    case 0:
        for (const QString& c : kDebtColumns)
            row.Add(c, Rows.Num(r, c));
        break;
    case 1:
        row.Add(QStringLiteral("SUMFRUB_"), Roubles(r));
        if (natural)
            row.Add(QStringLiteral("SUMFNAT_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
        // Fact of the period is also part of the year to date. Without the fall-through the year
        // columns would hold only what came before the period.
        [[fallthrough]];
    case 3:
        row.Add(QStringLiteral("SUMFRUBY_"), Roubles(r));
        if (natural)
            row.Add(QStringLiteral("SUMFNATY_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
        break;
    case 2:
        // Three nested ranges are summed: the period, the year up to its end, and the full year.
        // For April to June, May goes to all three, February to SUMLIMRY_ and SUMLIMRYA_, and
        // September to SUMLIMRYA_ alone.
        for (int m = 1; m <= 12; ++m) {
            const double roubles = Rows.Num(r, RoubleLimit(m)), units = Rows.Num(r, NaturalLimit(m));
            if (m >= BeginMonth && m <= EndMonth) {
                row.Add(QStringLiteral("SUMLIMR_"), roubles);
                if (natural)
                    row.Add(QStringLiteral("SUMLIMN_"), units);
            }
            if (m <= EndMonth) {
                row.Add(QStringLiteral("SUMLIMRY_"), roubles);
                if (natural)
                    row.Add(QStringLiteral("SUMLIMNY_"), units);
            }
            row.Add(QStringLiteral("SUMLIMRYA_"), roubles);
            if (natural)
                row.Add(QStringLiteral("SUMLIMNYA_"), units);
        }
        break;
    case 4:
        row.Add(QStringLiteral("SUMASG_"), Rows.Num(r, QStringLiteral("SUM_")));
        break;
    default:
        break;
    }
}

// Spreads the rows of a debt or limit document over the levels: type 0 is the kind's total, 1 its
// usual supplier, 2 the sum of other suppliers, 3 each of those, 4 the grand total. Institutions
// enter the key only in view 1.
void TUtility::AddFactRows(const TImportedDocument& d, const std::vector<int>& rows, int mode)
{
    const int institution = View == 1 ? d.Institution : 0;
    for (int r : rows) {
        // Messages should name the document the row belongs to; d is the fallback when CONNECT_
        // matches none of the selected ones.
        const TImportedDocument& own = ById.contains(Rows.Id(r, QStringLiteral("CONNECT_"))) ? ById[Rows.Id(r, QStringLiteral("CONNECT_"))] : d;
        if (!RowFits(own, r, false, false, false))
            continue;
        const int source = Rows.Id(r, QStringLiteral("IDLIMKIND_"));
        const int kind = Fold ? Folded(source) : source;
        // Quantities of a folded row are left out, since units of different kinds do not add up.
        // With folding on, a sewage row gives its roubles to water but not its units.
        const bool natural = !Fold || kind == source;
        const int supplier = Rows.Id(r, QStringLiteral("IDKAG_"));
        const QString ifin = Rows.Text(r, QStringLiteral("IFIN_"));
        AddToRow(r, kind, 0, 0, QString(), 0, mode, natural);
        // With suppliers hidden, view 1 gets a single row per institution and source in place of
        // the supplier levels. In the other view the flag changes nothing.
        if (Hidden && View == 1) {
            // The usual supplier is looked up for the folded kind, so with folding on a transport
            // row is compared with the supplier of heat.
            AddToRow(r, kind, 0, institution, ifin, 1, mode, natural);
        } else if (const int usual = Kinds.Supplier.value(kind); usual != 0 && usual == supplier) {
            AddToRow(r, kind, supplier, 0, ifin, 1, mode, natural);
            if (View == 1)
                AddToRow(r, kind, supplier, institution, ifin, 1, mode, natural);
        } else {
            AddToRow(r, kind, 0, 0, QString(), 2, mode, natural);
            AddToRow(r, kind, supplier, 0, ifin, 3, mode, natural);
            if (View == 1)
                AddToRow(r, kind, supplier, institution, ifin, 3, mode, natural);
        }
        AddToRow(r, kGrandTotal, 0, 0, QString(), 4, mode, natural);
    }
}

// Appropriations have no supplier, so they go to the kind's total, the grand total and, in view 1,
// a row per institution. That row has the same key as the one AddFactRows writes with suppliers
// hidden, so then fact and appropriation meet in one line.
void TUtility::AddAppropriationRows()
{
    for (int r = 0; r < Rows.Count(); ++r) {
        const TImportedDocument& d = ById[Rows.Id(r, QStringLiteral("CONNECT_"))];
        if (!RowFits(d, r, true, false, true))
            continue;
        const int institution = Rows.Id(r, QStringLiteral("IDKAG_"));
        const int source = Rows.Id(r, QStringLiteral("IDLIMKIND_"));
        const int kind = Fold ? Folded(source) : source;
        const bool natural = !Fold || kind == source;
        AddToRow(r, kind, 0, 0, QString(), 0, 4, natural);
        if (View == 1)
            AddToRow(r, kind, 0, institution, Rows.Text(r, QStringLiteral("IFIN_")), 1, 4, natural);
        AddToRow(r, kGrandTotal, 0, 0, QString(), 4, 4, natural);
    }
}

// Makes "Учреждение" and "Свод 1". Debts and limits are read from the start of the year because
// the year columns need the months before the period. An invalid begin date makes the selections
// fail, and no rows are added.
void TUtility::ByKind()
{
    const QDate begin = Run.Date("_BDATE_"), end = Run.Date("_EDATE_");
    const QDate yearStart = begin.isValid() ? QDate(begin.year(), 1, 1) : QDate();
    if (Select(kUtilityDebts, false, yearStart, end)) {
        for (size_t i = 0; i < Documents.size(); ++i) {
            const TImportedDocument& d = Documents[i];
            Run.Step(QStringLiteral("Факт"));
            // A change of institution means the previous document was the last of its institution,
            // so its balances are taken now. For documents A1, A2, B1 the balances come from A2
            // here and from B1 after the loop. This holds only while documents of one institution
            // stand together.
            if (i > 0 && d.Institution != Documents[i - 1].Institution)
                AddFactRows(Documents[i - 1], Rows.RowsOf(Documents[i - 1].Id), 0);
            AddFactRows(d, Rows.RowsOf(d.Id), d.Date >= begin ? 1 : 3);
        }
        AddFactRows(Documents.back(), Rows.RowsOf(Documents.back().Id), 0);
    }
    // Only the latest limit document of an institution counts: each carries all twelve months, so
    // an older one would add the same months again.
    if (Select(kUtilityLimits, true, yearStart, end)) {
        for (const TImportedDocument& d : Documents) {
            Run.Step(QStringLiteral("Лимит"));
            AddFactRows(d, Rows.RowsOf(d.Id), 2);
        }
    }
    if (Select(kAppropriations, true, begin, end))
        AddAppropriationRows();
}

// ---- "Свод 2" ----

void TUtility::AddToSummaryRow(int r, const QString& code, int institution, int group, int kind, int supplier, const QString& ifin,
                               int type, int month, int mode, bool totals, bool natural, bool createOnly)
{
    bool created = false;
    TImportedSums::TRow& row = Sums.At({V(code), V(institution), V(group), V(kind), V(supplier), V(ifin), V(type), V(month)}, &created);
    if (created && supplier != 0)
        if (const TParty* p = Run.Parties().Find(supplier))
            row.Texts.insert(QStringLiteral("DESCRKAG_"), V(p->PrintName));
    // the sheet names the institution of its rows
    if (created && institution != 0)
        if (const TParty* p = Run.Parties().Find(institution))
            row.Texts.insert(QStringLiteral("DESCRPRNT_"), V(p->PrintName));
    if (createOnly)
        return;
    // Modes here are 0 balances, 1 fact, 2 forecast, 4 limits and 5 appropriations. The totals
    // flag separates the overall rows from the month rows, which are passed with false.
    switch (mode) {
    case 0:
        for (const QString& c : kDebtColumns)
            row.Add(c, Rows.Num(r, c));
        break;
    case 1:
        if (natural)
            row.Add(QStringLiteral("SUMFNAT_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
        row.Add(QStringLiteral("SUMFRUB_"), Roubles(r));
        if (totals) {
            if (natural)
                row.Add(QStringLiteral("SUMFNATI_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
            row.Add(QStringLiteral("SUMFRUBI_"), Roubles(r));
        }
        break;
    case 2:
        // An overall row takes the forecast quantity into a column of its own, so it does not mix
        // with the fact quantity that mode 1 puts into SUMFNAT_.
        if (totals) {
            if (natural)
                row.Add(QStringLiteral("SUMFNATIP_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
        } else {
            if (natural)
                row.Add(QStringLiteral("SUMFNAT_"), Rows.Num(r, QStringLiteral("SUMFNAT_")));
            if (const double roubles = Rows.Num(r, QStringLiteral("SUMFRUB_")); roubles != 0)
                row.Add(QStringLiteral("SUMFRUB_"), roubles);
        }
        break;
    case 4:
        // SUMLIMRY_ and SUMLIMNY_ mean something else than in AddToRow: here they hold the months
        // after the period. For April to June, months 4 to 6 go to the period columns, 7 to 12 to
        // the others, and 1 to 3 are skipped.
        for (int m = BeginMonth; m <= 12; ++m) {
            const bool inPeriod = m <= EndMonth;
            row.Add(inPeriod ? QStringLiteral("SUMLIMR_") : QStringLiteral("SUMLIMRY_"), Rows.Num(r, RoubleLimit(m)));
            row.Add(inPeriod ? QStringLiteral("SUMLIMN_") : QStringLiteral("SUMLIMNY_"), Rows.Num(r, NaturalLimit(m)));
        }
        break;
    case 5:
        row.Add(QStringLiteral("SUMASG_"), Rows.Num(r, QStringLiteral("SUM_")));
        row.Add(QStringLiteral("SUMCHASG_"), Rows.Num(r, QStringLiteral("SUMCHASG_")));
        break;
    default:
        break;
    }
}

// Spreads the rows of one document over the levels of "Свод 2". Modes 1 and 2 also write a month
// row beside each overall row.
void TUtility::AddSummaryDocument(const TImportedDocument& d, int mode)
{
    const std::vector<int>& rows = Rows.RowsOf(d.Id);
    if (rows.empty())
        return;
    QString code;
    int institution = 0;
    // Outside appropriations the target code is the code of the parent of the document's
    // institution, so without a known parent the whole document is left out with one message.
    // Appropriation rows bring their own code and institution, read in the loop below.
    if (mode != 5) {
        institution = d.Institution;
        const TParty* p = Run.Parties().Find(institution);
        const TParty* group = p && p->Parent != 0 ? Run.Parties().Find(p->Parent) : nullptr;
        if (!group) {
            Run.Say(QStringLiteral("Не найдено подведомственное учреждение ID = ") + QString::number(institution) + u' ' + Where(d)
                    + QStringLiteral(", данные отчета могут быть недостоверными"));
            return;
        }
        code = group->Code;
    }
    int month = 0;
    if (mode == 1 || mode == 2) {
        // Days of one month share one number, so its documents fall into the same month rows. The
        // month is listed before the rows are checked, hence it can appear even if all of them are
        // then dropped.
        month = DayNumber(QDate(d.Date.year(), d.Date.month(), 1));
        QStringList& list = mode == 1 ? FactMonths : PlanMonths;
        if (!list.contains(QString::number(month)))
            list << QString::number(month);
    }
    for (int r : rows) {
        if (mode == 5) {
            institution = Rows.Id(r, QStringLiteral("IDKAG_"));
            code = Rows.Text(r, QStringLiteral("KCSR_"));
        }
        if (!RowFits(d, r, true, true, mode == 5))
            continue;
        const int k = Rows.Id(r, QStringLiteral("IDLIMKIND_"));
        // Folding is fixed in this view and does not depend on the Fold flag; n tells whether the
        // kind was left unchanged, so that its units may be added to a group.
        const int g = Folded(k);
        const QString f = Rows.Text(r, QStringLiteral("IFIN_"));
        const bool n = k == g;
        const int s = Rows.Id(r, QStringLiteral("IDKAG_"));
        // the placeholder rows of the target code
        for (const QString& source : {QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР")}) {
            // Gives each target code the full grid even where nothing was spent: 3 rows by source,
            // 3 by group and 9 by group and source, 15 in all when the three group ids differ. The
            // keys equal those of types 3, 6 and 9 below, so real amounts fall into these same
            // rows.
            AddToSummaryRow(r, code, 0, 0, 0, 0, source, 3, 0, mode, true, n, true);
            for (int group : {Kinds.Heat, Kinds.Water, Kinds.Power}) {
                AddToSummaryRow(r, code, 0, group, 0, 0, kAllSources, 6, 0, mode, true, n, true);
                AddToSummaryRow(r, code, 0, group, 0, 0, source, 9, 0, mode, true, n, true);
            }
        }
        struct TLine
        {
            QString Code;
            int Institution, Group, Kind, Supplier;
            QString Ifin;
            int Type;
            bool Totals, Natural;
        };
        // Types go in steps of 3 to leave room for the months: fact is type + 1 and forecast type
        // + 2, so type 18 has month rows 19 and 20. Lines that carry the kind itself always add
        // units, while group lines do so only for an unfolded kind. The grand total lists kinds
        // unfolded, with k as its group.
        const TLine lines[] = {
            {code, 0, 0, 0, 0, kAllSources, 0, true, n},    {code, 0, 0, 0, 0, f, 3, true, n},
            {code, 0, g, 0, 0, kAllSources, 6, true, n},    {code, 0, g, 0, 0, f, 9, true, n},
            {code, institution, g, 0, 0, kAllSources, 12, true, n}, {code, institution, g, 0, 0, f, 15, true, n},
            {code, institution, g, k, s, f, 18, true, true},
            {kGrandCode, 0, 0, 0, 0, kAllSources, 21, true, n}, {kGrandCode, 0, 0, 0, 0, f, 24, true, n},
            {kGrandCode, 0, k, k, 0, kAllSources, 27, true, true}, {kGrandCode, 0, k, k, 0, f, 30, true, true},
            {kGrandCode, 0, k, k, s, f, 33, false, true}};
        for (const TLine& l : lines) {
            // In appropriations IDKAG_ is the institution, so the two lines with a supplier in the
            // key have nothing to show.
            if (mode == 5 && (l.Type == 18 || l.Type == 33))
                continue;
            AddToSummaryRow(r, l.Code, l.Institution, l.Group, l.Kind, l.Supplier, l.Ifin, l.Type, 0, mode, l.Totals, l.Natural, false);
            if (month != 0)
                AddToSummaryRow(r, l.Code, l.Institution, l.Group, l.Kind, l.Supplier, l.Ifin, l.Type + mode, month, mode, false, l.Natural,
                                false);
        }
    }
}

// Makes "Свод 2" in four passes. Fact is read for the period alone, and balances are taken at each
// change of institution as in ByKind. The forecast comes from the same kind of documents, over its
// own dates _BDATEP_ to _EDATEP_.
void TUtility::Summary()
{
    const QDate begin = Run.Date("_BDATE_"), end = Run.Date("_EDATE_");
    if (Select(kUtilityDebts, false, begin, end)) {
        for (size_t i = 0; i < Documents.size(); ++i) {
            Run.Step(QStringLiteral("Период"));
            if (i > 0 && Documents[i].Institution != Documents[i - 1].Institution)
                AddSummaryDocument(Documents[i - 1], 0);
            AddSummaryDocument(Documents[i], 1);
        }
        AddSummaryDocument(Documents.back(), 0);
    }
    if (Select(kUtilityDebts, false, Run.Date("_BDATEP_"), Run.Date("_EDATEP_")))
        for (const TImportedDocument& d : Documents) {
            Run.Step(QStringLiteral("План"));
            AddSummaryDocument(d, 2);
        }
    if (Select(kUtilityLimits, true, begin.isValid() ? QDate(begin.year(), 1, 1) : QDate(), end))
        for (const TImportedDocument& d : Documents) {
            Run.Step(QStringLiteral("Лимиты"));
            AddSummaryDocument(d, 4);
        }
    if (Select(kAppropriations, true, begin, end))
        for (const TImportedDocument& d : Documents) {
            Run.Step(QStringLiteral("Ассигнования"));
            AddSummaryDocument(d, 5);
        }
}

// Any view other than 2 goes to ByKind, also an empty or unreadable _REPKIND_, which toInt turns
// into 0.
void TUtility::Compute()
{
    if (View == 2)
        Summary();
    else
        ByKind();
}

}  // namespace

// Accepts a comma and spaces between digits: "1 234,5" becomes 1234.5. A text that is not a number
// gives 0, the same as an empty one.
double TariffLimitValue(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.remove(u' ');
    return t.toDouble();
}

// A book that is not ready leaves everything empty without an error, while one that fails to open
// throws. Entries are added to what is already there, so a second call does not clear the first.
void TLimitKinds::Read(const QStringList& codes)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"), -1);
    if (!set.IsReady)
        return;
    set.FieldList = QStringLiteral("ID_,KIND_,IDKAG_,TAXLIMIT_,DESCR_");
    if (!codes.isEmpty()) {
        QStringList terms;
        for (const QString& code : codes)
            terms << set.TextTerm(QStringLiteral("KIND_"), code);
        set.AddCondition(QStringLiteral("(") + terms.join(QStringLiteral("or")) + QStringLiteral(")"), true);
    }
    if (!set.Open())
        throw EDnError(QStringLiteral("Справочник видов лимитов не открывается."));
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // Only ID_ has to be present; for any other absent field the loop stores an empty text or
    // zero.
    const cds::Field *id = c->FindField(QStringLiteral("ID_")), *kind = c->FindField(QStringLiteral("KIND_")),
                     *supplier = c->FindField(QStringLiteral("IDKAG_")), *limit = c->FindField(QStringLiteral("TAXLIMIT_")),
                     *name = c->FindField(QStringLiteral("DESCR_"));
    for (c->First(); !c->Eof(); c->Next()) {
        const int k = RefIdOf(id->AsValue());
        const QString code = kind ? kind->AsValue().toString().trimmed() : QString();
        Code.insert(k, code);
        Name.insert(k, name ? name->AsValue().toString().trimmed() : QString());
        Supplier.insert(k, supplier ? RefIdOf(supplier->AsValue()) : 0);
        TariffLimit.insert(k, limit ? TariffLimitValue(limit->AsValue().toString()) : 0.0);
        // Codes are compared letter for letter after trimming, so these texts have to match the
        // book exactly. A kind not found keeps id 0, which Folded allows for.
        if (code == QStringLiteral("ТЕПЛОЭНЕРГИЯ"))
            Heat = k;
        else if (code == QStringLiteral("ТРАСПОРТИРОВКАТЭ"))
            Transport = k;
        else if (code == QStringLiteral("ВОДА"))
            Water = k;
        else if (code == QStringLiteral("СТОКИ"))
            Sewage = k;
        else if (code == QStringLiteral("ЭЛЕКТРОЭНЕРГИЯ"))
            Power = k;
    }
}

// Searches by value through all entries and returns 0 when the code is absent. Codes should be
// unique, as the hash has no fixed order to choose by.
int TLimitKinds::IdOf(const QString& code) const
{
    for (auto it = Code.constBegin(); it != Code.constEnd(); ++it)
        if (it.value() == code)
            return it.key();
    return 0;
}

// The order of these fields is the order of the values in the Sums.At calls of AddToRow and
// AddToSummaryRow; change them together.
QStringList UtilityKey(int view)
{
    if (view == 2)
        return {QStringLiteral("KCSR_"), QStringLiteral("IDPODVUCH_"), QStringLiteral("IDLIMGRP_"), QStringLiteral("IDLIMKIND_"),
                QStringLiteral("IDKAG_"), QStringLiteral("IFIN_"),      QStringLiteral("TYPE_"),     QStringLiteral("MONTH_")};
    return {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("IDPODVUCH_"), QStringLiteral("IFIN_"),
            QStringLiteral("TYPE_")};
}

// The month lists are appended to and not cleared, so the caller passes them empty unless it wants
// to keep earlier months.
void ComputeUtilityLimits(TImportedRun& run, TImportedSums& sums, bool fold, bool suppliersHidden, QStringList& factMonths,
                          QStringList& planMonths)
{
    TUtility utility(run, sums, fold, suppliersHidden, factMonths, planMonths);
    utility.Compute();
}

}  // namespace Consolidated
