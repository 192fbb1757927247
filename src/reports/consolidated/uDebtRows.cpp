/*
 * Adds up supplier debts from imported documents in one of four views chosen by a report
 * parameter. Compute picks the date ranges, and Select finds the documents and rows of each. Then,
 * for each row, Row is set, ReadCodes fills Code, Extra and Supplier from it, and AddAll or
 * AddToRow adds the amounts. This order matters, because the later steps read their input from
 * members. AllRows and ReadDocuments last for the whole run, so overlapping ranges read a
 * document's rows once.
 */
#include "reports/consolidated/uDebtRows.h"

#include "reports/consolidated/uCodeBooks.h"

#include <algorithm>
#include <numeric>

#include <QSet>

namespace Consolidated {

namespace {

const QString kSupplierDebts = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");

class TDebts
{
public:
    TDebts(TImportedRun& run, TImportedSums& sums, QStringList& institutions)
        : Run(run), Sums(sums), Institutions(institutions), Kosgu(QStringLiteral("СПРАВОЧНИК.КОСГУ"))
    {
        // The parameter counts from 0 and View from 1; text that is not a number gives 0 and so
        // View 1. Compute adds nothing for a View outside 1 to 4.
        View = Run.Text("_REPKIND_").toInt() + 1;
    }
    void Compute();

private:
    TImportedRun& Run;
    TImportedSums& Sums;
    QStringList& Institutions;
    TCodeBook Kosgu;
    int View = 1;
    QSet<int> ReadDocuments;
    TImportedRows AllRows;
    std::vector<TImportedDocument> Documents;
    // Null until Select has found documents; ReadCodes and AddToRow use it without a check.
    const TImportedRows* Rows = nullptr;
    int Row = 0;
    QString Code, Extra, Supplier;

    // The documents of the dates and the rows of each (ordered by КОСГУ, additional code, supplier).
    bool Select(const QDate& from, const QDate& to, std::vector<int>& rows);
    void ReadCodes();
    void AddToRow(const QString& code, const QString& second, const QString& name, int month, int type, int institution);
    void AddAll(int month, int institution);
};

bool TDebts::Select(const QDate& from, const QDate& to, std::vector<int>& selected)
{
    selected.clear();
    Run.Step(QStringLiteral("Выборка данных..."));
    TImportedQuery q;
    q.Kind = kSupplierDebts;
    q.LegalEntity = Run.Id("_IDURL_");
    Run.RestrictInstitutions(q, Run.Id("_IDKAG_"));
    if (Run.OrgType == 0) {
        const int kind = Run.Text("_KAGKIND_").toInt();
        const QList<int> autonomous = kind > 0 ? Run.Parties().ElementsOfKind(QStringLiteral("Автономное")) : QList<int>();
        if (kind == 1) {
            // only the autonomous institutions (none: nothing)
            QList<int> wanted;
            for (int id : autonomous)
                if (!q.Restricted || q.Institutions.contains(id))
                    wanted << id;
            // Set even when wanted is empty, so the query is limited to an empty list and not left
            // open to all institutions.
            q.Restricted = true;
            q.Institutions = wanted;
        } else if (kind == 2) {
            q.Excluded = true;
            q.ExcludedInstitutions = autonomous;
        }
    }
    q.From = from;
    q.To = to;
    if (!SelectImportedDocuments(q, Documents) || Documents.empty())
        return false;
    // the rows of the kind are read with the row conditions once per document
    QList<int> unread;
    // The row conditions depend on the run's parameters and not on the dates, so rows read for one
    // range also serve a later one. A January document can thus feed both the opening pass and a
    // monthly pass.
    for (const TImportedDocument& d : Documents)
        if (!ReadDocuments.contains(d.Id)) {
            ReadDocuments.insert(d.Id);
            unread << d.Id;
        }
    if (!unread.isEmpty()) {
        TRowConditions c = ClassificationConditions(Run, Kosgu, true);
        if (const int id = Run.Id("_IDKAGPOST_"))
            c.In.emplace_back(QStringLiteral("IDKAG_"), Run.Parties().ElementsOf(id));
        ReadImportedRows(kSupplierDebts, unread, c,
                         {QStringLiteral("IDKOSGU_"), QStringLiteral("IDDKOSGU_"), QStringLiteral("IDKAG_"), QStringLiteral("SUMJANPST_"),
                          QStringLiteral("SUMJANDEC_"), QStringLiteral("SUMJAN1_"), QStringLiteral("SUMMESPRE_"), QStringLiteral("SUMMESOPL_"),
                          QStringLiteral("SUMSPIS_")},
                         AllRows, true);
    }
    Rows = &AllRows;
    // Goes by the documents of this range, since AllRows also holds rows of earlier ranges.
    for (const TImportedDocument& d : Documents)
        for (int r : AllRows.RowsOf(d.Id))
            selected.push_back(r);
    std::stable_sort(selected.begin(), selected.end(), [this](int a, int b) {
        for (const char* c : {"IDKOSGU_", "IDDKOSGU_", "IDKAG_"}) {
            const int x = AllRows.Id(a, QString::fromLatin1(c)), y = AllRows.Id(b, QString::fromLatin1(c));
            if (x != y)
                return x < y;
        }
        return false;
    });
    return !selected.empty();
}

void TDebts::ReadCodes()
{
    Code = Kosgu.Code(Rows->Id(Row, QStringLiteral("IDKOSGU_")));
    Extra = Kosgu.Code(Rows->Id(Row, QStringLiteral("IDDKOSGU_")));
    // The dot lets Code and Extra be joined directly: 225 and 1 give 225.1 in the subtotal's name.
    if (!Extra.isEmpty())
        Extra.prepend(u'.');
    const TParty* supplier = Run.Parties().Find(Rows->Id(Row, QStringLiteral("IDKAG_")));
    Supplier = supplier ? supplier->Name : QString();
}

void TDebts::AddToRow(const QString& code, const QString& second, const QString& name, int month, int type, int institution)
{
    bool created = false;
    // The key values must stand in the order of the columns in DebtKey.
    TImportedSums::TRow& row =
        Sums.At({cds::Value(code), cds::Value(second), cds::Value(name), cds::Value(QString::number(type)), cds::Value(institution)}, &created);
    const TImportedRows& s = *Rows;
    if (created) {
        if (institution != 0) {
            const TParty* p = Run.Parties().Find(institution);
            row.Texts.insert(QStringLiteral("CODEKAG_"), cds::Value(p ? p->Code : QString()));
        }
        // Set only on creation, so a total row keeps the supplier of the first imported row that
        // reached it.
        row.Texts.insert(QStringLiteral("IDKAGPOST_"), cds::Value(s.Id(Row, QStringLiteral("IDKAG_"))));
    }
    const double pst = s.Num(Row, QStringLiteral("SUMJANPST_")), dec = s.Num(Row, QStringLiteral("SUMJANDEC_")),
                 jan1 = s.Num(Row, QStringLiteral("SUMJAN1_")), presented = s.Num(Row, QStringLiteral("SUMMESPRE_")),
                 paid = s.Num(Row, QStringLiteral("SUMMESOPL_")), written = s.Num(Row, QStringLiteral("SUMSPIS_"));
    // View 3 keeps one total, and a January document also brings its opening part. With 100, 20
    // and 30 in pst, dec and jan1, and 50 presented, 40 paid and 5 written off, January adds 90
    // and then 5; a later month adds only the 5.
    if (View == 3) {
        if (month == 1)
            row.Add(QStringLiteral("SUMITOG_"), pst + dec - jan1);
        row.Add(QStringLiteral("SUMITOG_"), presented - paid - written);
        return;
    }
    // Month 0 marks the opening columns handled below. Any other month names its columns, so March
    // goes to SUMP3_ and SUMO3_, while SUMSPIS_ gathers all months.
    if (month != 0) {
        row.Add(QStringLiteral("SUMP%1_").arg(month), presented);
        row.Add(QStringLiteral("SUMO%1_").arg(month), paid);
        row.Add(QStringLiteral("SUMSPIS_"), written);
        if (View == 2)
            row.Add(QStringLiteral("SUMITOG_"), presented - paid - written);
        return;
    }
    row.Add(QStringLiteral("SUMJANPST_"), pst);
    // View 4 puts both amounts in one column: 100 and 20 give 120 in SUMJANPST_, where the other
    // views that get here keep them apart.
    if (View == 4)
        row.Add(QStringLiteral("SUMJANPST_"), dec);
    else
        row.Add(QStringLiteral("SUMJANDEC_"), dec);
    row.Add(QStringLiteral("SUMJAN1_"), jan1);
    if (View == 2)
        row.Add(QStringLiteral("SUMITOG_"), pst + dec - jan1);
}

void TDebts::AddAll(int month, int institution)
{
    // One imported row feeds up to four sums: the supplier (type 0), the additional code if there
    // is one (1), the code (2) and the grand total (3). The text 999 cannot meet an additional
    // code, as those start with a dot.
    AddToRow(Code, Extra, Supplier, month, 0, institution);
    if (!Extra.isEmpty())
        AddToRow(Code, Extra, QStringLiteral("Итого по статье ") + Code + Extra, month, 1, institution);
    AddToRow(Code, QStringLiteral("999"), QStringLiteral("ИТОГО ПО СТАТЬЕ ") + Code, month, 2, institution);
    AddToRow(QString(), QString(), QStringLiteral("ВСЕГО"), month, 3, institution);
}

void TDebts::Compute()
{
    const QDate begin = Run.Date("_BDATE_"), end = Run.Date("_EDATE_");
    std::vector<int> rows;
    int n = 0;
    const auto step = [&] {
        if (++n % 512 == 0)
            Run.Step(QStringLiteral("Обработка"));
    };
    // Opening amounts come from January of the year of begin, whatever month the period starts in.
    if ((View == 1 || View == 2) && begin.isValid()) {
        if (Select(QDate(begin.year(), 1, 1), QDate(begin.year(), 1, 31), rows))
            for (int r : rows) {
                step();
                Row = r;
                ReadCodes();
                AddAll(0, 0);
            }
    }
    if (View == 1 && begin.isValid() && end.isValid()) {
        // Whole months, cut at both ends of the period: 15 March to 10 May gives 15 to 31 March, 1
        // to 30 April and 1 to 10 May.
        for (QDate start = begin; start <= end; start = QDate(start.year(), start.month(), 1).addMonths(1)) {
            const QDate last = std::min(QDate(start.year(), start.month(), start.daysInMonth()), end);
            if (!Select(start, last, rows))
                continue;
            for (int r : rows) {
                step();
                Row = r;
                ReadCodes();
                AddAll(start.month(), 0);
            }
        }
    } else if (View == 2) {
        if (Select(begin, end, rows))
            for (int r : rows) {
                step();
                Row = r;
                ReadCodes();
                // The fixed 1 gathers the whole period in SUMP1_ and SUMO1_ instead of one column
                // pair per month.
                AddAll(1, 0);
            }
    } else if (View == 3) {
        if (Select(begin, end, rows)) {
            for (const TImportedDocument& d : Documents) {
                const std::vector<int>& own = AllRows.RowsOf(d.Id);
                if (own.empty())
                    continue;
                // The equals sign is part of the prefix searched for, so a line for institution 12
                // is not confused with one for 123.
                const QString line = QString::number(d.Institution) + u'=';
                bool listed = false;
                for (const QString& l : Institutions)
                    listed = listed || l.startsWith(line);
                if (!listed) {
                    const TParty* p = Run.Parties().Find(d.Institution);
                    Institutions << line + (p ? p->Code + u' ' + p->PrintName : QString(u' '));
                }
                // Select's order mixes the documents, but each row here needs the month and
                // institution of its own, so the rows are sorted again per document.
                std::vector<int> sorted(own.begin(), own.end());
                std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int b) {
                    for (const char* c : {"IDKOSGU_", "IDDKOSGU_", "IDKAG_"}) {
                        const int x = AllRows.Id(a, QString::fromLatin1(c)), y = AllRows.Id(b, QString::fromLatin1(c));
                        if (x != y)
                            return x < y;
                    }
                    return false;
                });
                for (int r : sorted) {
                    step();
                    Row = r;
                    ReadCodes();
                    AddAll(d.Date.month(), d.Institution);
                }
            }
        }
    } else if (View == 4) {
        // Widens the period to whole calendar years, so January falls in the range even when begin
        // is later in the year.
        const QDate from = begin.isValid() ? QDate(begin.year(), 1, 1) : QDate();
        const QDate to = end.isValid() ? QDate(end.year(), 12, 31) : QDate();
        if (Select(from, to, rows)) {
            QHash<int, QDate> dates;
            for (const TImportedDocument& d : Documents)
                dates.insert(d.Id, d.Date);
            for (int r : rows) {
                step();
                Row = r;
                const int document = AllRows.Id(r, QStringLiteral("CONNECT_"));
                // A row whose CONNECT_ matches no selected document has no month to go to, so it
                // is reported and left out of the sums.
                if (!dates.contains(document)) {
                    Run.Say(QStringLiteral("Неверная запись ID = ") + QString::number(document)
                            + QStringLiteral(" суммы исключены из расчета. Данные отчета могут быть неверными"));
                    continue;
                }
                const int month = dates.value(document).month();
                ReadCodes();
                // A January row is added twice: month 0 fills the opening columns, then month 1
                // fills SUMP1_, SUMO1_ and SUMSPIS_.
                if (month == 1)
                    AddToRow(Code, Extra, Supplier, 0, 0, 0);
                AddToRow(Code, Extra, Supplier, month, 0, 0);
            }
        }
    }
}

}  // namespace

QStringList DebtKey()
{
    return {QStringLiteral("CODEEKR_"), QStringLiteral("CODEDEKR_"), QStringLiteral("DESCR_"), QStringLiteral("TYPE_"),
            QStringLiteral("IDKAG_")};
}

void ComputeDebts(TImportedRun& run, TImportedSums& sums, QStringList& institutions)
{
    TDebts debts(run, sums, institutions);
    debts.Compute();
}

}  // namespace Consolidated
