/*
 * Computes the rows of a limit draft report from imported documents, spreading monthly rouble and
 * natural limits over main, correction and base period lines. ComputeLimitDraft selects documents
 * and rows for the main period, adds them to the caller's sums, and may then repeat the selection
 * for a base period. Each selection replaces the documents and rows held by TLimitDraft, while the
 * sums keep growing. Corrections depend on the main lines already present in the sums, so
 * documents must be handled in the order of the selection.
 */
#include "reports/consolidated/uLimitDraftRows.h"

#include <algorithm>

namespace Consolidated {

namespace {

// Serves twice: as the kind looked up in the catalogue and as the last part of the name of the
// table of rows.
const QString kDraftLimits = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");

struct TLimitDraft
{
    TImportedRun& Run;
    TImportedSums& Sums;
    std::vector<TImportedDocument> Documents;
    TImportedRows Rows;

    // False when the kind is unknown, no document matches or no row is left after the conditions.
    // The institution is taken as it stands, without expanding a group. IDKAG_ in the row
    // conditions is a column of the rows and is filtered by _IDKAGPOST_, apart from the journal's
    // IDKAG_.
    bool Select(const QDate& from, const QDate& to)
    {
        Run.Step(QStringLiteral("Выборка данных..."));
        TImportedQuery q;
        q.Kind = kDraftLimits;
        Run.RestrictInstitutions(q, Run.Id("_IDKAG_"), false);
        q.From = from;
        q.To = to;
        q.Ifin = Run.Text("_IFIN_");
        if (!SelectImportedDocuments(q, Documents) || Documents.empty())
            return false;
        TRowConditions c;
        if (const int id = Run.Id("_IDLIMKIND_"))
            c.Equal.emplace_back(QStringLiteral("IDLIMKIND_"), id);
        if (const int id = Run.Id("_IDKAGPOST_"))
            c.Equal.emplace_back(QStringLiteral("IDKAG_"), id);
        return ReadImportedRows(kDraftLimits, DocumentIds(Documents), c,
                                LimitColumns() + QStringList{QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("IDDOG_"),
                                                             QStringLiteral("IFIN_"), QStringLiteral("SUMTAX_")},
                                Rows);
    }

    // Adds one source row to the sums row of its key; the six key values must stay in the order of
    // LimitDraftKey. An invalid correction date goes into the key as null, so lines of types 0 and
    // 1 are not split by date.
    void AddToRow(int r, const QString& ifin, const QDate& correction, int type)
    {
        const cds::Value date = correction.isValid() ? cds::Value(correction) : cds::Value();
        bool created = false;
        TImportedSums::TRow& row = Sums.At({cds::Value(Rows.Id(r, QStringLiteral("IDLIMKIND_"))), cds::Value(Rows.Id(r, QStringLiteral("IDKAG_"))),
                                            cds::Value(Rows.Id(r, QStringLiteral("IDDOG_"))), cds::Value(ifin), date,
                                            cds::Value(QString::number(type))},
                                           &created);
        // The first source row of a key sets SUMTAX_; later ones add only amounts.
        if (created)
            row.Texts.insert(QStringLiteral("SUMTAX_"), cds::Value(Rows.Num(r, QStringLiteral("SUMTAX_"))));
        for (int m = 1; m <= 12; ++m) {
            const double roubles = Rows.Num(r, RoubleLimit(m)), natural = Rows.Num(r, NaturalLimit(m));
            // A correction keeps one total for all months: 100 in January and 50 in February give
            // SUM1_ 150. Other types keep the months apart, as SUM1_ 100 and SUM2_ 50.
            if (type == 2) {
                row.Add(QStringLiteral("SUM1_"), roubles);
                row.Add(QStringLiteral("SUMN1_"), natural);
            } else {
                row.Add(QStringLiteral("SUM%1_").arg(m), roubles);
                row.Add(QStringLiteral("SUMN%1_").arg(m), natural);
            }
        }
    }

    void AddDocumentRows(const TImportedDocument& d, int mode, QStringList* dates)
    {
        for (int r : Rows.RowsOf(d.Id)) {
            const QString ifin = Rows.Text(r, QStringLiteral("IFIN_"));
            if (mode == 0) {
                AddToRow(r, QStringLiteral("ХЗ"), QDate(), 0);
            } else if (mode == 1) {
                AddToRow(r, ifin, QDate(), 1);
            } else {
                // a correction of a line that has a main line; otherwise it is a main line itself
                bool main = false;
                // Looks for a line of type 1 with the same first four key values. A line added as
                // main below counts at once, so a later row with the same values, even in the same
                // document, becomes a correction.
                for (const TImportedSums::TRow& row : Sums.Rows())
                    if (row.Key[0].toInt() == Rows.Id(r, QStringLiteral("IDLIMKIND_")) && row.Key[1].toInt() == Rows.Id(r, QStringLiteral("IDKAG_"))
                        && row.Key[2].toInt() == Rows.Id(r, QStringLiteral("IDDOG_")) && row.Key[3].toString().trimmed() == ifin
                        && row.Key[5].toString() == QStringLiteral("1")) {
                        main = true;
                        break;
                    }
                if (main) {
                    AddToRow(r, ifin, d.Date, 2);
                    const QString day = QString::number(DayNumber(d.Date));
                    if (dates && !dates->contains(day))
                        *dates << day;
                } else {
                    AddToRow(r, ifin, QDate(), 1);
                }
            }
        }
    }
};

}  // namespace

const QStringList& MonthSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("JAN_"), QStringLiteral("FEB_"), QStringLiteral("MAR_"), QStringLiteral("APR_"),
                                         QStringLiteral("MAY_"), QStringLiteral("JUN_"), QStringLiteral("JUL_"), QStringLiteral("AUG_"),
                                         QStringLiteral("SEP_"), QStringLiteral("OCT_"), QStringLiteral("NOV_"), QStringLiteral("DEC_")};
    return suffixes;
}

// The month must be 1 to 12; 3 gives SUMMAR_, and NaturalLimit gives SUMNMAR_.
QString RoubleLimit(int month)
{
    return QStringLiteral("SUM") + MonthSuffixes().at(month - 1);
}

QString NaturalLimit(int month)
{
    return QStringLiteral("SUMN") + MonthSuffixes().at(month - 1);
}

QStringList LimitColumns()
{
    QStringList columns;
    for (int m = 1; m <= 12; ++m)
        columns << RoubleLimit(m) << NaturalLimit(m);
    return columns;
}

// AddDocumentRows also reads these values by position (0 to 3 and 5), so a change of order has to
// be made there and in AddToRow too.
QStringList LimitDraftKey()
{
    return {QStringLiteral("IDLIMKIND_"), QStringLiteral("IDKAG_"), QStringLiteral("IDDOG_"), QStringLiteral("IFIN_"),
            QStringLiteral("DATEKORR_"), QStringLiteral("TYPE_")};
}

void ComputeLimitDraft(TImportedRun& run, TImportedSums& sums, int& years, QStringList& correctionDates)
{
    years = 0;
    TLimitDraft draft{run, sums, {}, {}};
    const bool head = run.OrgType == 0;
    const bool corrections = head && run.Flag("_ISPRNTKOR_");
    if (draft.Select(run.Date("_BDATE_"), run.Date("_EDATE_"))) {
        if (!corrections) {
            for (const TImportedDocument& d : LatestPerInstitution(draft.Documents))
                draft.AddDocumentRows(d, 1, nullptr);
        } else {
            // Documents come grouped by institution, oldest first, so a change of institution
            // marks its first document. That one gives main lines, and the ones after it are tried
            // as corrections.
            int previous = 0;
            for (const TImportedDocument& d : draft.Documents) {
                run.Step(QStringLiteral("Обработка"));
                if (d.Institution != previous) {
                    draft.AddDocumentRows(d, 1, nullptr);
                    previous = d.Institution;
                } else {
                    draft.AddDocumentRows(d, 2, &correctionDates);
                }
            }
        }
    }
    // The flag is tested before Select, so the main period's documents and rows are replaced only
    // when the base period is wanted.
    if (head && run.Flag("_ISPRNTBP_") && draft.Select(run.Date("_BDATEBP_"), run.Date("_EDATEBP_"))) {
        std::vector<TImportedDocument> base;
        for (const TImportedDocument& d : draft.Documents)
            if (d.Basis == 0)
                base.push_back(d);
        // the years the base period's documents span, whatever institution comes first
        if (!base.empty()) {
            const auto [first, last] = std::minmax_element(base.begin(), base.end(), [](const TImportedDocument& a, const TImportedDocument& b) {
                return a.Date < b.Date;
            });
            // A difference of calendar years: documents from 2023 to 2025 give 2, those of a
            // single year give 0.
            years = last->Date.year() - first->Date.year();
        }
        for (const TImportedDocument& d : base)
            draft.AddDocumentRows(d, 0, nullptr);
    }
}

}  // namespace Consolidated
