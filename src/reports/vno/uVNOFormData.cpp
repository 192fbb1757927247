/*
 * Loads the definition of a reporting form and its journal row from the database into plain
 * structures, and derives the default period and the template name. LoadVNOForm first reads the
 * form's own row through LoadVNOFormRow, then its variables and its algorithms, and sorts both
 * lists. TRowReader does the column reading for these loaders, so a missing column gives an empty
 * text, 0, false or an invalid date instead of a failure. The loaders reset their results first,
 * and these are complete only when true is returned.
 */
#include "uVNOFormData.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <algorithm>

namespace {

// One row of a set read by column names; missing columns read as empty.
class TRowReader
{
public:
    // Keeps only a pointer to the set and reads whatever row is current, so one reader serves a
    // whole loop and must not outlive the set.
    explicit TRowReader(cds::ClientDataSet* rows) : FRows(rows) {}
    QString Text(const char* name) const
    {
        const cds::Field* f = FRows->FindField(QString::fromLatin1(name));
        return f ? f->AsValue().toString().trimmed() : QString();
    }
    int Int(const char* name) const
    {
        const cds::Field* f = FRows->FindField(QString::fromLatin1(name));
        if (!f)
            return 0;
        const cds::Value v = f->AsValue();
        // A fractional value is cut toward zero: 3.7 gives 3.
        if (v.kind() == cds::Value::Kind::Float)
            return int(v.toDouble());
        const int id = RefIdOf(v);
        // When no reference id comes out, the value is read as text, so " 12 " gives 12 and a text
        // that is no number gives 0.
        return id != 0 ? id : v.toString().trimmed().toInt();
    }
    bool Flag(const char* name) const
    {
        const cds::Field* f = FRows->FindField(QString::fromLatin1(name));
        return f && RefFlagOf(f->AsValue());
    }
    QDate Date(const char* name) const
    {
        const cds::Field* f = FRows->FindField(QString::fromLatin1(name));
        return f ? f->AsValue().toDate() : QDate();
    }

private:
    cds::ClientDataSet* FRows;
};

// The live rows of a book of the form.
bool OpenOwnedRows(TDnDataSet& set, int formId)
{
    if (!set.IsReady)
        return false;
    // Restricts the rows to the form's own, and has to be set before Open. Rows flagged DEL_ are
    // skipped by the callers' loops.
    set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(formId)));
    return set.Open();
}

}  // namespace

bool TVNOVariable::IsTurnover() const
{
    // Only the first six characters count, without regard to case, so a longer type with the same
    // beginning qualifies too.
    return Type.left(6).toUpper() == VNOText::Turnover().toUpper();
}

bool TVNOVariable::FromEntries() const
{
    if (!IsTurnover())
        return false;
    // One correspondent account, correspondent detail or ADVOPT_ setting is enough. Types other
    // than turnover have already returned false, whatever these settings hold.
    if (AccKs != 0 || DetKs || DetAccKs || AdvOpt)
        return true;
    return std::any_of(DetAnlKs.begin(), DetAnlKs.end(), [](bool b) { return b; });
}

bool LoadVNOFormRow(int formId, TVNOFormRow& form, QString& error)
{
    form = TVNOFormRow();
    TDnDataSet forms(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"));
    if (!forms.IsReady) {
        error = QStringLiteral("Не найден справочник форм внешней отчетности");
        return false;
    }
    forms.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(formId)));
    if (!forms.Open() || forms.ctClientDataSet1->RecordCount() == 0) {
        error = QStringLiteral("Форма отчетности не найдена");
        return false;
    }
    TRowReader r(forms.ctClientDataSet1);
    forms.ctClientDataSet1->First();
    // The id comes from the argument, not from the row, which was selected by that same id.
    form.Id = formId;
    form.Code = r.Text("CODE_");
    form.Descr = r.Text("DESCR_");
    form.SrcAcc = r.Text("SRCACC_");
    form.DstAcc = r.Text("DSTACC_");
    form.IsHand = r.Flag("ISHAND_");
    form.Use00 = r.Flag("USE00_");
    form.IsIFin = r.Flag("ISIFIN_");
    return true;
}

bool LoadVNOForm(int formId, TVNOFormRow& form, QList<TVNOVariable>& variables, QList<TVNOAlgorithm>& algorithms,
                 QString& error)
{
    // Cleared before the form row is read, so a missing form leaves no variables or algorithms of
    // an earlier call behind.
    variables.clear();
    algorithms.clear();
    if (!LoadVNOFormRow(formId, form, error))
        return false;

    TDnDataSet vars(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"));
    if (!OpenOwnedRows(vars, formId)) {
        error = QStringLiteral("Не открываются переменные формы отчетности");
        return false;
    }
    cds::ClientDataSet* v = vars.ctClientDataSet1;
    TRowReader r(v);
    for (v->First(); !v->Eof(); v->Next()) {
        if (r.Flag("DEL_"))
            continue;
        TVNOVariable x;
        x.Id = r.Int("ID_");
        x.Code = r.Text("CODE_");
        x.Type = r.Text("TYPE_");
        x.Parametr = r.Text("PARAMETR_");
        x.IFin = r.Text("IFIN_");
        x.NumSect = r.Text("NUMSECT_").toInt();
        // Values outside 0 to 4 are pulled to the nearer end: 7 becomes 4, -1 becomes 0.
        x.DopDate = std::clamp(r.Int("DOPDATE_"), 0, 4);
        x.AccBs = r.Int("IDACCBS_");
        x.AccKs = r.Int("IDACCKS_");
        // The columns are numbered from 1 and the arrays from 0: n = 0 reads "IDANL1BS_" and n = 4
        // reads "IDANL5BS_". The temporary byte array behind constData() lives until the call is
        // over, so the pointer must not be stored.
        for (int n = 0; n < 5; ++n) {
            x.AnlBs[n] = r.Int(QStringLiteral("IDANL%1BS_").arg(n + 1).toLatin1().constData());
            x.AnlKs[n] = r.Int(QStringLiteral("IDANL%1KS_").arg(n + 1).toLatin1().constData());
            x.DetAnl[n] = r.Flag(QStringLiteral("DETANL%1_").arg(n + 1).toLatin1().constData());
            x.DetAnlKs[n] = r.Flag(QStringLiteral("DETANL%1KS_").arg(n + 1).toLatin1().constData());
            x.DopAnl[n] = r.Text(QStringLiteral("DOPANL%1BS_").arg(n + 1).toLatin1().constData());
        }
        x.IdUrl = r.Int("IDURL_");
        x.IdUa = r.Int("IDUA_");
        x.IdKosgu = r.Int("IDKOSGU_");
        x.DetAcc = r.Flag("DETACC_");
        x.DetKs = r.Flag("DETKS_");
        x.DetAccKs = r.Flag("DETACCKS_");
        x.ColsKbk = r.Int("COLSKBK_");
        x.NoFkr = r.Flag("NOFKR_");
        x.NoKd = r.Flag("NOKD_");
        x.NoKivf = r.Flag("NOKIVF_");
        x.NoKivnf = r.Flag("NOKIVNF_");
        x.AdvOpt = r.Flag("ADVOPT_");
        x.SS = r.Text("SS_");
        x.ExclSS = r.Flag("EXCLSS_");
        x.Kosgu = r.Text("KOSGU_");
        x.ExclKosgu = r.Flag("EXCLKOSGU_");
        x.ExclIFin = r.Text("EXCLIFIN_");
        x.KS = r.Text("KS_");
        x.ExclKS = r.Flag("EXCLKS_");
        x.ExclAllKS = r.Flag("EXCLALLKS_");
        x.IsValSum = r.Flag("ISVALSUM_");
        x.IsChkKsKbk = r.Flag("ISCHKSKBK_");
        variables << x;
    }
    // Stable, so variables with the same code keep the order in which they were read.
    std::stable_sort(variables.begin(), variables.end(),
                     [](const TVNOVariable& a, const TVNOVariable& b) { return a.Code < b.Code; });

    TDnDataSet algs(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"));
    if (!OpenOwnedRows(algs, formId)) {
        // At this point the variables are already filled, so a caller must go by the return value
        // and not by the lists.
        error = QStringLiteral("Не открываются алгоритмы формы отчетности");
        return false;
    }
    cds::ClientDataSet* a = algs.ctClientDataSet1;
    TRowReader ra(a);
    for (a->First(); !a->Eof(); a->Next()) {
        if (ra.Flag("DEL_"))
            continue;
        TVNOAlgorithm x;
        x.Id = ra.Int("ID_");
        x.Code = ra.Text("CODE_");
        x.Index = ra.Text("INDEX_");
        x.Text = ra.Text("ALGORITM_");
        x.Condition = ra.Text("CONDITION_");
        x.IsSum = ra.Flag("ISSUM_");
        x.IsNonOl = ra.Flag("ISNONOL_");
        x.IsAnaliz = ra.Flag("ISANALIZ_");
        x.NumSect = ra.Text("NUMSECT_").toInt();
        algorithms << x;
    }
    // "Порядок" orders the pass: numbers by value, then the code.
    std::stable_sort(algorithms.begin(), algorithms.end(), [](const TVNOAlgorithm& x, const TVNOAlgorithm& y) {
        bool nx = false, ny = false;
        const double ix = x.Index.toDouble(&nx), iy = y.Index.toDouble(&ny);
        // By value "2" comes before "10", which a comparison of texts would reverse. Equal values
        // such as "1" and "1.0" fall through to the code.
        if (nx && ny && ix != iy)
            return ix < iy;
        // Numbers come before texts, and an empty index counts as a text; two texts compare as
        // texts. Keeping the two groups apart gives the sort the consistent order it requires.
        if (nx != ny || (!nx && x.Index != y.Index))
            return nx != ny ? nx : x.Index < y.Index;
        return x.Code < y.Code;
    });
    return true;
}

bool LoadVNOJournalRow(int rowId, TVNOJournalRow& row)
{
    row = TVNOJournalRow();
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
    if (!set.IsReady)
        return false;
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(rowId)));
    if (!set.Open() || set.ctClientDataSet1->RecordCount() == 0)
        return false;
    set.ctClientDataSet1->First();
    TRowReader r(set.ctClientDataSet1);
    // A row flagged as deleted is treated like a missing one, and row keeps its defaults.
    if (r.Flag("DEL_"))
        return false;
    row.Id = rowId;
    row.IdForm = r.Int("IDFORM_");
    row.IdUrl = r.Int("IDURL_");
    row.IdUa = r.Int("IDUA_");
    row.FileName = r.Text("FILENAME_");
    row.IFin = r.Text("IFIN_");
    row.BDate = r.Date("BDATE_");
    row.EDate = r.Date("EDATE_");
    row.IsByYear = r.Flag("ISBYEAR_");
    row.Delta = r.Text("DELTA_").replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return true;
}

void VNONewRowPeriod(const QDate& today, QDate& begin, QDate& end)
{
    begin = QDate(today.year(), 1, 1);
    end = today.month() == 1 ? QDate(today.year(), 1, 31) : QDate(today.year(), today.month(), 1).addDays(-1);
}

// Accepts a bare name without any path part. Two points in a row are refused anywhere, so "a..b"
// fails as well, and so do a colon and control characters.
bool IsPlainFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

QString VNOTemplateName(const QString& code)
{
    const int at = code.indexOf(QLatin1Char('_'));
    // The name is what follows the first underscore, at most 100 characters: "A_B_C" gives "B_C".
    // Without an underscore the whole code is taken. "A_" leaves nothing, which IsPlainFileName
    // refuses, so the result is empty.
    const QString name = (at < 0 ? code : code.mid(at + 1).left(100)).trimmed();
    return IsPlainFileName(name) ? name : QString();
}
