/*
 * Builds a consolidated printed report from the rows of imported documents: it loads the form with
 * its algorithms, gathers and filters the rows in memory, works out the algorithms' values and
 * fills a template workbook. Run drives these steps in a fixed order, because the row filter needs
 * the FormKey that LoadForm sets, and the layouts need the filtered Rows and an open Book. The
 * Book carries named values: the code sets them, outputs a section, then resets them before the
 * next line. An id of 0 in the parameters means no restriction. Findings that do not stop the
 * build are added to Messages.
 */
#include "reports/consolidated/uR9001Report.h"

#include "reports/vno/uVNOAlgorithms.h"
#include "reports/vno/uVNOBooks.h"
#include "reports/vno/uVNOCalculation.h"
#include "reports/vno/uVNOOutput.h"
#include "reports/workbook/uDnF1Book.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace Consolidated {

namespace {

// Used both as the kind in the document query and as the tail of the rows' table name,
// "ДОК.ТАБЛИЦА.ДИ_ВНО".
const QString kKind = QStringLiteral("ДИ_ВНО");

// The columns of a row the build reads (those the table has; the others read as empty).
const QStringList& RowColumns()
{
    static const QStringList columns = {
        QStringLiteral("IDFORM_"),   QStringLiteral("PARAMKEY_"),  QStringLiteral("PARAMNAME_"), QStringLiteral("SUM_"),
        QStringLiteral("NUMSECT_"),  QStringLiteral("IFIN_"),      QStringLiteral("KVZ_"),       QStringLiteral("IDKAG_"),
        QStringLiteral("IDPPP_"),    QStringLiteral("IDFKR_"),     QStringLiteral("IDKCSR_"),    QStringLiteral("IDKVR_"),
        QStringLiteral("IDKIF_"),    QStringLiteral("IDKD_"),      QStringLiteral("IDKOSGU_"),   QStringLiteral("IDACCBS_"),
        QStringLiteral("IDACCKS_"),  QStringLiteral("IDKORKOGU_"), QStringLiteral("IDKORPPP_"),  QStringLiteral("KOROKATO_"),
        QStringLiteral("KOREB_"),    QStringLiteral("KVNR_"),      QStringLiteral("YEAR_"),      QStringLiteral("PARAMVAL_")};
    return columns;
}

// A missing key and a value that is not a number both give 0, which the report reads as "not
// chosen".
int IntOf(const QVariantMap& record, const char* key)
{
    const QVariant v = record.value(QString::fromLatin1(key));
    return v.isValid() ? v.toInt() : 0;
}

// The program's zero date is turned into an invalid QDate, so that callers need only isValid() to
// tell whether a bound was given.
QDate DateOf(const QVariantMap& record, const char* key)
{
    const QDate d = record.value(QString::fromLatin1(key)).toDate();
    return d.isValid() && !IsZeroDate(d) ? d : QDate();
}

// A section number of a row or of a defined name as a number; false when it is none.
bool SectionNumber(const QString& text, int& number)
{
    bool ok = false;
    // On failure toInt leaves 0 in number, overwriting whatever the caller put there, and 0 is
    // also a real section (the algorithms' own values). Code that acts on section 0 must therefore
    // test the returned flag; "7 " gives 7 and true, "7a" gives 0 and false.
    number = text.trimmed().toInt(&ok);
    return ok;
}

// The analytics values of a line.
const QStringList& AnalyticsValueNames()
{
    // These values are texts: OutputLine clears them to an empty string, and BuildSectionedBook
    // takes them out of the list of values that are zeroed. A name missing here would be treated
    // as an amount.
    static const QStringList names = {QStringLiteral("Аналитика1"), QStringLiteral("Анл1_Наименование"), QStringLiteral("Аналитика2"),
                                      QStringLiteral("Анл2_Наименование"), QStringLiteral("Аналитика3"), QStringLiteral("Анл3_Наименование"),
                                      QStringLiteral("Счет")};
    return names;
}

}  // namespace

// State kept out of the header. UnitOfDocument is filled while the documents are selected and must
// be ready before rows are grouped by unit.
struct TReport9001::TState
{
    TVNOBooks Books;
    QHash<int, int> UnitOfDocument;   // document id -> IDKAG_ of its journal record
};

// Turns the saved parameters record into typed ones; absent ids become 0 and absent dates invalid.
// Only the text "1" in ISPODR_ switches on the unit-by-unit layout.
TReport9001Params TReport9001Params::FromRecord(const QVariantMap& record)
{
    TReport9001Params p;
    p.Form = IntOf(record, "IDFORM_");
    p.Unit = IntOf(record, "IDKAG_");
    p.From = DateOf(record, "BDATE_");
    p.To = DateOf(record, "EDATE_");
    p.Ifin = record.value(QStringLiteral("IFIN_")).toString().trimmed();
    p.ByUnit = record.value(QStringLiteral("ISPODR_")).toString().trimmed() == QLatin1String("1");
    p.Fkr = IntOf(record, "IDFKR_");
    p.Kcsr = IntOf(record, "IDKCSR_");
    p.Kvr = IntOf(record, "IDKVR_");
    p.KosguExpense = IntOf(record, "IDKOSGUR_");
    p.Kd = IntOf(record, "IDKD_");
    p.KosguIncome = IntOf(record, "IDKOSGUD_");
    p.Account = IntOf(record, "IDACC_");
    return p;
}

// Takes the first Latin "F" and up to three characters after it, so a code such as "0503F127_1"
// gives "F127"; a code without "F" gives an empty key, which matches none of the special forms.
QString Report9001FormKey(const QString& code)
{
    const int at = int(code.indexOf(QLatin1Char('F')));
    return at < 0 ? QString() : code.mid(at, 4);
}

TReport9001::TReport9001(const TReport9001Params& params) : Params(params), S(std::make_unique<TState>()) {}

// Defined here rather than in the header because unique_ptr can destroy TState only where the type
// is complete.
TReport9001::~TReport9001() = default;

void TReport9001::Status(const QString& text) const
{
    if (OnStatus)
        OnStatus(text);
}

// Fills Form, Algorithms and FormKey. The variables are read as well but not kept, and a failure
// without a text of its own is reported as no form chosen.
bool TReport9001::LoadForm()
{
    QList<TVNOVariable> variables;
    QString error;
    if (!LoadVNOForm(Params.Form, Form, variables, Algorithms, error)) {
        Error = error.isEmpty() ? QStringLiteral("Не выбрана форма отчетности") : error;
        return false;
    }
    FormKey = Report9001FormKey(Form.Code);
    return true;
}

// Gives 0 for a document that was not selected.
int TReport9001::UnitOfDocument(int document) const
{
    return S->UnitOfDocument.value(document, 0);
}

// Gives an empty string for a unit whose name was not loaded; the unit-by-unit layout leaves such
// units out.
QString TReport9001::PrintName(int unit) const
{
    return FPrintNames.value(unit);
}

// Fills Documents and Rows from an open document instead of the database. No condition is applied
// here: SelectData afterwards passes these rows through RowKept like queried ones.
bool TReport9001::TakeGivenSets(TDnDataSet* docJournal, TDnDataSet* docRows)
{
    // The interchange document's own journal record and rows, as they stand in its form.
    TImportedDocument d;
    d.Id = RefIdOf(docJournal->GetFieldValue(QStringLiteral("_ID_")));
    d.Institution = RefIdOf(docJournal->GetFieldValue(QStringLiteral("_IDKAG_")));
    d.Date = docJournal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    Documents = {d};
    S->UnitOfDocument.insert(d.Id, d.Institution);
    // CONNECT_ is put first, and the loop below relies on that position to fill in the document
    // id.
    Rows.Columns = QStringList{QStringLiteral("CONNECT_")} + RowColumns();
    Rows.Values.clear();
    cds::ClientDataSet* c = docRows->ctClientDataSet1;
    std::vector<const cds::Field*> fields;
    // A column the data set lacks leaves a null pointer in its place, so positions still agree
    // with Rows.Columns and the value is read as empty.
    for (const QString& column : Rows.Columns)
        fields.push_back(c->FindField(column));
    // Controls are detached while the cursor walks the whole set, so that the open form does not
    // follow every step.
    docRows->SetControlsEnabled(false);
    const int at = c->RecNo();
    for (c->First(); !c->Eof(); c->Next()) {
        std::vector<cds::Value> values;
        // Place 0 takes the journal record's id rather than a field's value, because the rows are
        // later tied to their unit by looking up CONNECT_ in UnitOfDocument.
        for (size_t i = 0; i < fields.size(); ++i)
            values.push_back(i == 0 ? cds::Value(d.Id) : fields[i] ? fields[i]->AsValue() : cds::Value());
        Rows.Values.push_back(std::move(values));
    }
    // Puts the user's cursor back where it was; a record number of 0 or less has no place to
    // return to.
    if (at > 0)
        c->SetRecNo(at);
    docRows->SetControlsEnabled(true);
    return true;
}

// Gets the rows either from the given sets (both must be present) or by a query, then filters and
// orders them in memory and loads the units' names. It must run after LoadForm, since RowKept
// decides by FormKey.
bool TReport9001::SelectData(TDnDataSet* docJournal, TDnDataSet* docRows)
{
    Status(QStringLiteral("Журнал документов..."));
    try {
        if (docJournal && docRows) {
            TakeGivenSets(docJournal, docRows);
        } else {
            TImportedQuery query;
            query.Kind = kKind;
            // Without a chosen unit the query is left unrestricted, so documents of every
            // institution are candidates.
            if (Params.Unit != 0) {
                query.Restricted = true;
                query.Institutions = {Params.Unit};
            }
            query.From = Params.From;
            query.To = Params.To;
            std::vector<TImportedDocument> all;
            if (!SelectImportedDocuments(query, all)) {
                Error = QStringLiteral("В справочнике видов документов нет вида \"ДИ_ВНО\"");
                return false;
            }
            // Narrows the found documents before any row is read; only the ids that remain are
            // passed to ReadImportedRows.
            Documents = LatestDatePerInstitution(all);
            for (const TImportedDocument& d : Documents)
                S->UnitOfDocument.insert(d.Id, d.Institution);
            Status(QStringLiteral("Данные..."));
            // Only the form and the source go into the query. The classification is tested in
            // memory, because which ids apply depends on the form and the section of each row.
            TRowConditions conditions;
            conditions.Equal.push_back({QStringLiteral("IDFORM_"), Params.Form});
            if (!Params.Ifin.isEmpty())
                conditions.Text.push_back({QStringLiteral("IFIN_"), Params.Ifin});
            // Only the columns the rows' table has: the others read as empty.
            QStringList columns;
            TDnDataSet table(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kKind, -1);
            for (const QString& c : RowColumns())
                if (table.Columns.FindByName(c))
                    columns << c;
            ReadImportedRows(kKind, DocumentIds(Documents), conditions, columns, Rows);
        }
    } catch (const EDnError& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    // A classification the rows do not carry restricts nothing: the user is told so.
    const struct { const char* Column; int Id; const char* Caption; } chosen[] = {
        {"IDFKR_", Params.Fkr, "ФКР"}, {"IDKCSR_", Params.Kcsr, "КЦСР"}, {"IDKVR_", Params.Kvr, "КВР"},
        {"IDKOSGU_", Params.KosguExpense, "КОСГУ расходов"}, {"IDKD_", Params.Kd, "коду дохода"},
        {"IDKOSGU_", Params.KosguIncome, "КОСГУ доходов"}, {"IDACCBS_", Params.Account, "счету"}};
    // Values and Columns have just been filled, and the Column lookups below come after this call.
    Rows.Index();
    for (const auto& c : chosen)
        if (c.Id != 0 && Rows.Column(QString::fromLatin1(c.Column)) < 0)
            Messages << QStringLiteral("Строки документов не содержат значения \"%1\": отбор по %2 не выполнен")
                            .arg(QString::fromLatin1(c.Column), QString::fromUtf8(c.Caption));
    // The form, the source and the classification, in memory; the rows of the units' order.
    std::vector<std::vector<cds::Value>> kept;
    Rows.Index();
    QHash<int, int> order;
    // The place of a document in Documents becomes the sort key of its rows: with documents 40 and
    // 25 in that order, the rows of 40 get 0 and those of 25 get 1, whatever their ids.
    for (int i = 0; i < int(Documents.size()); ++i)
        order.insert(Documents[size_t(i)].Id, i);
    // (the documents' places computed once: the sort compares numbers only)
    const int connect = Rows.Column(QStringLiteral("CONNECT_"));
    std::vector<std::pair<int, int>> places;
    // Each kept row is paired with its document's place. Rows refused by RowKept go no further, so
    // the later steps need not test the parameters again.
    for (int r = 0; r < Rows.Count(); ++r)
        if (RowKept(r))
            places.emplace_back(order.value(RefIdOf(Rows.Values[size_t(r)][size_t(connect)])), r);
    // The sort must be stable: rows of one document have equal places and keep the order in which
    // they were read.
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> rows;
    rows.reserve(places.size());
    for (const auto& place : places)
        rows.push_back(place.second);
    for (int r : rows)
        kept.push_back(Rows.Values[size_t(r)]);
    Rows.Values = std::move(kept);
    // Called again because the rows have been replaced by the filtered and reordered ones, so row
    // numbers from before this point no longer hold.
    Rows.Index();
    // The print names of the units.
    try {
        TPartyBook parties;
        // A unit that is not found among the parties still gets an entry, with an empty name.
        for (const TImportedDocument& d : Documents)
            FPrintNames.insert(d.Institution, parties.Find(d.Institution) ? parties.PrintName(d.Institution) : QString());
        // The chosen unit may have no document in the period, yet the report's title needs its
        // name.
        if (Params.Unit != 0 && parties.Find(Params.Unit))
            FPrintNames.insert(Params.Unit, parties.PrintName(Params.Unit));
    } catch (const EDnError& e) {
        // Failing to read the names is not fatal: the report goes on and the user gets the text as
        // a message.
        Messages << QString::fromUtf8(e.what());
    }
    return true;
}

// Decides whether a row belongs in the report. Form and source are tested here even though the
// query has them too, because rows taken from an open document come unfiltered.
bool TReport9001::RowKept(int row) const
{
    if (Rows.Id(row, QStringLiteral("IDFORM_")) != Params.Form)
        return false;
    if (!Params.Ifin.isEmpty() && Rows.Text(row, QStringLiteral("IFIN_")) != Params.Ifin)
        return false;
    auto matches = [&](std::initializer_list<std::pair<const char*, int>> pairs) {
        // A pair restricts only when an id was chosen and the rows have the column; all
        // restricting pairs must match. With Fkr 5 and Kvr 0, a row with IDFKR_ 5 passes whatever
        // its IDKVR_ is.
        for (const auto& [column, id] : pairs)
            if (id != 0 && Rows.Column(QString::fromLatin1(column)) >= 0 && Rows.Id(row, QString::fromLatin1(column)) != id)
                return false;
        return true;
    };
    int section = -1;
    // The flag is not needed here: an unreadable number becomes 0, which is neither 7 nor 3, and
    // such a row is kept whole.
    SectionNumber(Rows.Text(row, QStringLiteral("NUMSECT_")), section);
    if (FormKey == QLatin1String("F127") || FormKey == QLatin1String("F137")) {
        // Expenses by the expense classification, incomes by the income one; the rest whole.
        if (section == 7)
            return matches({{"IDFKR_", Params.Fkr}, {"IDKCSR_", Params.Kcsr}, {"IDKVR_", Params.Kvr}, {"IDKOSGU_", Params.KosguExpense}});
        if (section == 3)
            return matches({{"IDKD_", Params.Kd}, {"IDKOSGU_", Params.KosguIncome}});
        return true;
    }
    if (FormKey == QLatin1String("F169")) {
        if (!matches({{"IDFKR_", Params.Fkr}, {"IDKCSR_", Params.Kcsr}, {"IDKVR_", Params.Kvr}, {"IDKOSGU_", Params.KosguExpense},
                      {"IDKD_", Params.Kd}}))
            return false;
        if (Params.Account != 0) {
            // The account with all its sub-accounts.
            if (!FAccountsRead) {
                // The list of accounts is read on the first row that gets this far and then
                // reused, even though the method is const. Without the flag the reference would be
                // queried again for every row.
                FAccountsRead = true;
                QString list;
                TReferenceCustom(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")).ElementIdsByIds({Params.Account}, QString(), list);
                // The chosen account is put in first, so its own rows match whether or not the
                // returned list names it.
                FAccounts = {Params.Account};
                for (const QString& id : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    FAccounts.insert(id.trimmed().toInt());
            }
            return FAccounts.contains(Rows.Id(row, QStringLiteral("IDACCBS_")));
        }
    }
    // Other forms are filtered by form and source alone.
    return true;
}

// Gives each algorithm its Itog in three passes whose order matters: sums of the section 0 rows,
// then a substitute for summing algorithms still at 0, and last the algorithms written over other
// algorithms.
void TReport9001::ComputeVariables()
{
    Status(QStringLiteral("Расчет переменных..."));
    QHash<QString, int> byCode;
    for (int i = 0; i < Algorithms.size(); ++i) {
        Algorithms[i].Itog = 0;
        byCode.insert(Algorithms[i].Code, i);
    }
    // The rows of section 0 are the algorithms' own values.
    QHash<QString, double> byName;
    for (int r = 0; r < Rows.Count(); ++r) {
        const QString name = Rows.Text(r, QStringLiteral("PARAMNAME_"));
        const double sum = Rows.Num(r, QStringLiteral("SUM_"));
        // Collected over all sections, unlike Itog below, because the second pass looks for
        // amounts by name wherever they stand.
        byName[name] += sum;
        int section = -1;
        if (SectionNumber(Rows.Text(r, QStringLiteral("NUMSECT_")), section) && section == 0 && byCode.contains(name))
            Algorithms[byCode.value(name)].Itog += sum;
    }
    // A summing algorithm without a value: the rows of its name with "ИП" and "И" read as "П".
    for (TVNOAlgorithm& a : Algorithms)
        if (a.IsSum && a.Itog == 0) {
            QString name = a.Code;
            name.replace(QStringLiteral("ИП"), QStringLiteral("П"));
            name.replace(QStringLiteral("И"), QStringLiteral("П"));
            a.Itog = byName.value(name);
        }
    // Algorithms over other algorithms.
    TVNOCalculation calc;
    calc.Form = Form;
    calc.Algorithms = Algorithms;
    calc.OnMessage = [this](const QString& line) { Messages << line; };
    TVNOAlgorithmEvaluator evaluator(calc);
    // Only algorithms that do not sum and whose text has "<" but no "[" are evaluated; the others
    // keep the value they have. The work is done on the copy held by calc, which is why the list
    // is taken back afterwards.
    for (TVNOAlgorithm& a : calc.Algorithms)
        if (!a.IsSum && a.Text.contains(QLatin1Char('<')) && !a.Text.contains(QLatin1Char('[')))
            a.Itog = evaluator.Evaluate(a, QString());
    Algorithms = calc.Algorithms;
}

// Gives 0 for an unknown code, the same as for an algorithm whose value is 0.
double TReport9001::AlgorithmValue(const QString& code) const
{
    for (const TVNOAlgorithm& a : Algorithms)
        if (a.Code == code)
            return a.Itog;
    return 0;
}

// Runs the whole build and returns false at the first step that fails. Each step uses what the
// previous one left in the members, so the order cannot be changed.
bool TReport9001::Run(TDnDataSet* docJournal, TDnDataSet* docRows)
{
    Error.clear();
    if (!LoadForm())
        return false;
    if (!SelectData(docJournal, docRows))
        return false;
    // These two forms have layouts of their own, and their algorithms keep the values they had
    // after LoadForm.
    if (FormKey != QLatin1String("F125") && FormKey != QLatin1String("F169"))
        ComputeVariables();
    Book = VNOTemplateBook(Form.Code, Error);
    if (!Book)
        return false;
    // The common values are set before any layout runs, because a section is output with the
    // values the book holds at that moment.
    for (const TVNOAlgorithm& a : Algorithms)
        Book->SetValue(a.Code, cds::Value(a.Itog));
    if (Params.To.isValid())
        Book->SetValue(QStringLiteral("Дата"), cds::Value(Params.To.addDays(1).toString(QStringLiteral("dd.MM.yyyy"))));
    Book->SetValue(QStringLiteral("Период"), cds::Value(QStringLiteral("за ") + FormatPeriodText(Params.From, Params.To)));
    Book->SetValue(QStringLiteral("Исполнитель"), cds::Value(Executor));
    try {
        if (FormKey == QLatin1String("F125"))
            BuildF125Book();
        else if (FormKey == QLatin1String("F169"))
            BuildF169Book();
        else
            BuildSectionedBook();
    } catch (const std::exception& e) {
        // A half-filled book is dropped, so after a failed layout the caller has no Book to open,
        // only the Error.
        Book.reset();
        Error = QString::fromUtf8(e.what());
        return false;
    }
    Book->SetShowTabs(Book->NumSheets() > 1);
    Status(QStringLiteral("Открытие формы..."));
    Title = Form.Descr;
    if (Params.Unit != 0 && !PrintName(Params.Unit).isEmpty())
        Title += QLatin1Char(' ') + PrintName(Params.Unit);
    Status(QString());
    return true;
}

// ---- shared routines of the layouts ----

QString TReport9001::Code(const QString& bookKey, int id) const
{
    if (id == 0 || bookKey.isEmpty())
        return QString();
    const TVNOBook* book = S->Books.ByKey(bookKey);
    const TVNOBook::TRow* row = book ? book->Find(id) : nullptr;
    return row ? row->Code : QString();
}

QString TReport9001::Descr(const QString& bookKey, int id) const
{
    if (id == 0 || bookKey.isEmpty())
        return QString();
    const TVNOBook* book = S->Books.ByKey(bookKey);
    const TVNOBook::TRow* row = book ? book->Find(id) : nullptr;
    return row ? row->Descr : QString();
}

// Asks the chart of accounts for the number on each call; account 0 gives an empty string without
// asking.
QString TReport9001::AccountNumber(int account, int kosgu) const
{
    if (account == 0)
        return QString();
    TAccount chart;
    QString text;
    chart.GetBudgetAccountNumber(account, 0, kosgu, false, text);
    return text;
}

// Returns the given row numbers sorted by the columns in turn; the Rows themselves stay as they
// are. Columns the rows do not have are skipped, and rows equal in all columns keep their incoming
// order.
std::vector<int> TReport9001::Ordered(std::vector<int> rows, const QStringList& columns) const
{
    // Each column's values of the rows read once: numbers as numbers, anything else as trimmed text.
    struct TKey
    {
        bool Numbers = true;
        std::vector<double> Number;
        std::vector<QString> Text;
    };
    std::vector<TKey> keys;
    for (const QString& column : columns) {
        const int c = Rows.Column(column);
        if (c < 0)
            continue;
        TKey key;
        // One value that is neither a number nor null makes the whole column compare as text,
        // where "10" comes before "9". In a numeric column null counts as 0.
        for (int r : rows)
            key.Numbers = key.Numbers && (Rows.Values[size_t(r)][size_t(c)].isNumber() || Rows.Values[size_t(r)][size_t(c)].isNull());
        for (int r : rows) {
            const cds::Value& v = Rows.Values[size_t(r)][size_t(c)];
            if (key.Numbers)
                key.Number.push_back(v.isNull() ? 0.0 : v.toDouble());
            else
                key.Text.push_back(v.isNull() ? QString() : v.toString().trimmed());
        }
        keys.push_back(std::move(key));
    }
    // What is sorted are places within the argument, not row numbers, because the keys were
    // collected in the argument's order. They are turned back into row numbers at the end.
    std::vector<int> places(rows.size());
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = int(i);
    std::stable_sort(places.begin(), places.end(), [&keys](int a, int b) {
        for (const TKey& k : keys) {
            if (k.Numbers) {
                if (k.Number[size_t(a)] != k.Number[size_t(b)])
                    return k.Number[size_t(a)] < k.Number[size_t(b)];
            } else {
                const int cmp = QString::compare(k.Text[size_t(a)], k.Text[size_t(b)]);
                if (cmp != 0)
                    return cmp < 0;
            }
        }
        return false;
    });
    std::vector<int> ordered;
    ordered.reserve(rows.size());
    for (int p : places)
        ordered.push_back(rows[size_t(p)]);
    return ordered;
}

// The brackets keep neighbouring values apart: "1" and "23" give "[1][23]", while "12" and "3"
// give "[12][3]". With the unit asked for, its id comes first and stands in for the document, so
// documents of one unit share a key; CONNECT_ itself is never added.
QString TReport9001::RowKey(int row, const QStringList& columns, bool withUnit) const
{
    QString key;
    if (withUnit) {
        const int document = Rows.Id(row, QStringLiteral("CONNECT_"));
        if (S->UnitOfDocument.contains(document))
            key += QLatin1Char('[') + QString::number(UnitOfDocument(document)) + QLatin1Char(']');
    }
    for (const QString& c : columns)
        if (c != QLatin1String("CONNECT_"))
            key += QLatin1Char('[') + Rows.Text(row, c) + QLatin1Char(']');
    return key;
}

// Prints one line with the amounts already set in the book, adding the analytics of the given row.
// The income code comes first, then the expense codes, then IDKIF_; only one of them fills
// "Аналитика1".
void TReport9001::OutputLine(int row, const QString& section, const QStringList& valueNames)
{
    const QString ppp = Code(QStringLiteral("СПРАВОЧНИК.ППП"), Rows.Id(row, QStringLiteral("IDPPP_")));
    const int kd = Rows.Id(row, QStringLiteral("IDKD_")), kif = Rows.Id(row, QStringLiteral("IDKIF_"));
    const int fkr = Rows.Id(row, QStringLiteral("IDFKR_")), kcsr = Rows.Id(row, QStringLiteral("IDKCSR_")),
              kvr = Rows.Id(row, QStringLiteral("IDKVR_"));
    if (kd != 0) {
        Book->SetValue(QStringLiteral("Аналитика1"), cds::Value(ppp + QLatin1Char(' ') + Code(QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"), kd)));
        Book->SetValue(QStringLiteral("Анл1_Наименование"), cds::Value(Descr(QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"), kd)));
    } else if (fkr != 0 || kcsr != 0 || kvr != 0) {
        Book->SetValue(QStringLiteral("Аналитика1"),
                       cds::Value(QStringList{ppp, Code(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), fkr),
                                              Code(QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"), kcsr),
                                              Code(QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), kvr)}
                                      .join(QLatin1Char(' '))));
    } else if (kif != 0) {
        Book->SetValue(QStringLiteral("Аналитика1"), cds::Value(ppp + QLatin1Char(' ') + QString::number(kif)));
    }
    const int kosgu = Rows.Id(row, QStringLiteral("IDKOSGU_"));
    if (kosgu != 0) {
        Book->SetValue(QStringLiteral("Аналитика2"), cds::Value(Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu)));
        Book->SetValue(QStringLiteral("Анл2_Наименование"), cds::Value(Descr(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu)));
    }
    Book->SetValue(QStringLiteral("Счет"), cds::Value(AccountNumber(Rows.Id(row, QStringLiteral("IDACCBS_")), 0)));
    Book->OutputSection(section, false, false, false, true);
    // The book keeps its values between outputs, so amounts go back to 0 and texts to empty.
    // Otherwise a following row without, say, a КОСГУ would print the one from this line.
    for (const QString& name : valueNames)
        Book->SetValue(name, cds::Value(0.0));
    for (const QString& name : AnalyticsValueNames())
        Book->SetValue(name, cds::Value(QString()));
}

// Prints one line for each different PARAMKEY_. Sorting first brings equal keys together, so a
// change of key is enough to close a group.
void TReport9001::OutputParamKeyGroups(const std::vector<int>& rows, const QString& section, const QStringList& valueNames)
{
    // One line per row key: each row adds its amount to the value of its name.
    const QStringList keys{QStringLiteral("PARAMKEY_")};
    const std::vector<int> ordered = Ordered(rows, keys);
    QHash<QString, double> sums;
    auto flush = [&](int last) {
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            Book->SetValue(it.key(), cds::Value(it.value()));
        sums.clear();
        OutputLine(last, section, valueNames);
    };
    QString current;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int r = ordered[i];
        const QString key = RowKey(r, keys, false);
        // With keys A, A, B the change is seen at the third row: the A line is printed with the
        // analytics of the second row, and B is printed by the call after the loop. Two A rows of
        // one name with 100 and 50 give a single value of 150.
        if (i > 0 && key != current)
            flush(ordered[i - 1]);
        current = key;
        sums[Rows.Text(r, QStringLiteral("PARAMNAME_"))] += Rows.Num(r, QStringLiteral("SUM_"));
    }
    if (!ordered.empty())
        flush(ordered.back());
}

// ---- every other form ----

void TReport9001::BuildSectionedBook()
{
    QStringList names;
    // Template names are numbered from 1.
    for (int i = 1; i <= Book->TemplateNameCount(); ++i) {
        QString name;
        Book->TemplateNameByIndex(i, name);
        names << name;
    }
    // The order is that of text, not of section numbers: a name ending in "_10" is filled before
    // the same name ending in "_2".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Sheets are numbered from 1 and 0 means no sheet, hence the extra element. A sheet not yet
    // visited starts at row 0.
    std::vector<int> positions(size_t(Book->NumSheets()) + 1, 0);
    for (int q = 0; q < names.size(); ++q) {
        const QString& name = names[q];
        Status(QStringLiteral("Печатная форма - %1%").arg(q * 100 / int(names.size())));
        int section = 0;
        // Everything after the first underscore must be a number: "R_7" gives section 7, while
        // "R_7_1" leaves "7_1" and is skipped with a message.
        if (!name.contains(QLatin1Char('_')) || !SectionNumber(name.mid(name.indexOf(QLatin1Char('_')) + 1), section)) {
            Messages << QStringLiteral("Имя \"%1\" шаблона не содержит номера раздела и пропущено").arg(name);
            continue;
        }
        const int sheet = VNOSheetOfDefinedName(*Book, name);
        if (sheet == 0) {
            Messages << QStringLiteral("Имя \"%1\" шаблона не указывает лист и пропущено").arg(name);
            continue;
        }
        // Each sheet fills from its own top downwards.
        if (sheet != Book->Sheet()) {
            // The current row belongs to the sheet being left, so it is saved before the switch
            // and the new sheet's own row is restored after it.
            positions[size_t(Book->Sheet())] = Book->CurrentRow;
            Book->SetSheet(sheet);
            Book->CurrentRow = positions[size_t(sheet)];
        }
        std::vector<int> inSection;
        for (int r = 0; r < Rows.Count(); ++r) {
            int n = -1;
            if (SectionNumber(Rows.Text(r, QStringLiteral("NUMSECT_")), n) && n == section)
                inSection.push_back(r);
        }
        if (inSection.empty()) {
            // A section without rows is still output once, so its part of the form does not vanish
            // from the report.
            Book->OutputSection(name, false, false, false, true);
            continue;
        }
        QStringList valueNames;
        Book->ListSectionValueNames(name, valueNames);
        // The unit's name is a text and must not be among the values that are reset to 0.
        valueNames.removeAll(QStringLiteral("ПодвУч"));
        // The analytics of a line are texts, set by each line itself.
        for (const QString& a : AnalyticsValueNames())
            valueNames.removeAll(a);
        Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(QString()));
        // The lines start from 0 (a value the rows do not name stays empty otherwise).
        for (const QString& v : valueNames)
            Book->SetValue(v, cds::Value(0.0));
        if (!Params.ByUnit) {
            OutputParamKeyGroups(inSection, name, valueNames);
            continue;
        }
        // Unit by unit: the unit's total line in bold, then its lines; the documents of a unit's
        // latest date make one unit.
        for (const auto& [unit, own] : RowsByUnit(inSection)) {
            if (PrintName(unit).isEmpty())
                continue;
            Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(PrintName(unit)));
            QHash<QString, double> sums;
            // The total adds all the unit's rows in the section by name, across their keys; the
            // lines below split the same rows by PARAMKEY_.
            for (int r : own)
                sums[Rows.Text(r, QStringLiteral("PARAMNAME_"))] += Rows.Num(r, QStringLiteral("SUM_"));
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                Book->SetValue(it.key(), cds::Value(it.value()));
            Book->OutputSection(name, true, false, false, true);
            // The name and the totals are cleared after the bold line, or the first line below it
            // would repeat them wherever its own rows have no such value.
            Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(QString()));
            for (const QString& v : valueNames)
                Book->SetValue(v, cds::Value(0.0));
            OutputParamKeyGroups(own, name, valueNames);
        }
    }
}

// Units come out in ascending order of id, and the rows of each keep their incoming order. Rows of
// a document that was not selected are gathered under unit 0.
std::vector<std::pair<int, std::vector<int>>> TReport9001::RowsByUnit(const std::vector<int>& rows) const
{
    std::map<int, std::vector<int>> byUnit;
    for (int r : rows)
        byUnit[UnitOfDocument(Rows.Id(r, QStringLiteral("CONNECT_")))].push_back(r);
    return {byUnit.begin(), byUnit.end()};
}

}  // namespace Consolidated
