/*
 * Checks control ratios between reporting forms and puts both sides of each ratio into a workbook
 * as formulas. Run selects the ratios, loads the values from the checked forms, from two given
 * data sets or from posted documents, adds the actual expenses if a ratio names them, and then
 * outputs the book. EvaluateRatios walks the ratios and replaces the bracketed names in their
 * formulas with sums, leaving the arithmetic to the workbook. The helpers that read a ratio's
 * columns depend on the current record of FRatios. Events are processed while a check runs, and
 * gRunning refuses a second start meanwhile.
 */
#include "reports/vno/uVNORatioCheck.h"

#include "core/data/uDnDataSet.h"
#include "core/formula/FormulUtil.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBooks.h"
#include "reports/workbook/uDnF1Book.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const QString kRatioBook = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН");
const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kActualExpenses = QStringLiteral("Фактические расходы");
const QString kKosguPrefix = QStringLiteral("КОСГУ=");
// Ids go into IN lists in packets of this size (the database takes at most 1,500 values in one).
constexpr int kIdPacket = 1000;

QString IdList(const QList<int>& ids)
{
    // An empty list gives empty text, which is no valid IN list; ReadTableRows avoids this because
    // its loop does not run without documents.
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// A column of one row of a table by id; empty when there is none.
QString ColumnOfRow(const QString& tableKey, int id, const QString& column)
{
    // The id 0 means that nothing is referenced, so no query is made. A table that does not open,
    // a missing row and a missing column give empty text as well.
    if (id == 0)
        return QString();
    TDnDataSet set(nullptr, tableKey, -1);
    if (!set.IsReady)
        return QString();
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
    if (!set.Open() || set.RecordCount() == 0)
        return QString();
    const cds::Field* f = set.ctClientDataSet1->FindField(column);
    return f ? f->AsString().trimmed() : QString();
}

bool CounterpartyExists(int id)
{
    TDnDataSet set(nullptr, kCounterparties, -1);
    if (!set.IsReady)
        return false;
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
    // A table that cannot be opened counts as "does not exist".
    return set.Open() && set.RecordCount() > 0;
}

// The filter without a leading "and" in any letter case.
QString WithoutLeadingAnd(const QString& text)
{
    QString t = text.trimmed();
    // The word must end after its third letter: "and(SUM_>0)" loses it, while a column name such
    // as "ANDCODE_" is kept whole. The size test comes first because a text of just "and" has no
    // fourth character.
    if (t.startsWith(QLatin1String("and"), Qt::CaseInsensitive)
        && (t.size() == 3 || !(t.at(3).isLetterOrNumber() || t.at(3) == u'_')))
        t = t.mid(3).trimmed();
    return t;
}

bool gRunning = false;

}  // namespace

bool VNORatioCheckRunning()
{
    return gRunning;
}

std::function<void()>& VNOJournalCheckRoute()
{
    // The route is handed out by reference, so the code that owns the journal check can install it
    // here without this unit knowing that code.
    static std::function<void()> route;
    return route;
}

bool VNOJournalCheck()
{
    // False means that nothing was started, either because a check is running or because no route
    // is installed.
    if (gRunning || !VNOJournalCheckRoute())
        return false;
    VNOJournalCheckRoute()();
    return true;
}

QString VNOInstitutionTitle(int institution)
{
    const QString code = ColumnOfRow(kCounterparties, institution, QStringLiteral("CODE_"));
    QString name = ColumnOfRow(kCounterparties, institution, QStringLiteral("DESCRPRNT_"));
    // The description for printing is preferred and the ordinary one is the fallback. The "not
    // found" text appears only when code and name are both empty.
    if (name.isEmpty())
        name = ColumnOfRow(kCounterparties, institution, QStringLiteral("DESCR_"));
    if (code.isEmpty() && name.isEmpty())
        return QStringLiteral("Учреждение не найдено");
    return code + QLatin1Char(' ') + name;
}

TVNORatioCheck::TVNORatioCheck() = default;
TVNORatioCheck::~TVNORatioCheck()
{
    // Cleanup needs the live book, so it runs in the destructor body, before the members are
    // destroyed.
    if (Book)
        DnF1Book::Cleanup(Book.get());
}

QString TVNORatioCheck::JoinThirdOperand(const QString& side2, const QString& op, const QString& third)
{
    if (side2.isEmpty() || third.isEmpty())
        return QString();
    // The brackets keep each operand together: "10+5", "-" and "3-1" give "(10+5)-(3-1)", which is
    // 13, while a plain join would give 11. If either operand is empty the whole side is empty.
    return QLatin1Char('(') + side2 + QLatin1Char(')') + op + QLatin1Char('(') + third + QLatin1Char(')');
}

QString TVNORatioCheck::ExpressionOperand(const QString& value)
{
    const QString t = value.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Finite numbers go in as they are, negative ones in brackets so that a sign before them stays
    // readable, as in "5-(-3)". Everything else, including "nan" and "inf", becomes a quoted text
    // with its inner quotes doubled.
    if (ok && std::isfinite(v) && !t.isEmpty())
        return v < 0 ? QLatin1Char('(') + t + QLatin1Char(')') : t;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool TVNORatioCheck::Cancelling()
{
    // Events are processed before the flag is read, so a cancel command still waiting in the queue
    // takes effect in this very call. Once set, Cancelled holds until the next Run.
    if (ProcessEvents)
        ProcessEvents();
    else
        QCoreApplication::processEvents();
    if (P.Cancel && *P.Cancel)
        Cancelled = true;
    return Cancelled;
}

void TVNORatioCheck::Status(const QString& text)
{
    if (OnStatus)
        OnStatus(text);
}

QString TVNORatioCheck::RatioText(const char* column)
{
    const cds::Field* f = FRatios->MainDataSet->ctClientDataSet1->FindField(QString::fromLatin1(column));
    if (!f)
        return QString();
    QString t = f->AsString();
    // Only trailing spaces are cut; leading ones stay, and callers that do not want them trim the
    // text themselves.
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

int TVNORatioCheck::RatioInt(const char* column)
{
    const cds::Field* f = FRatios->MainDataSet->ctClientDataSet1->FindField(QString::fromLatin1(column));
    // A missing column and a null both give 0, which the callers treat as "no form".
    return f && !f->IsNull() ? int(f->AsInteger()) : 0;
}

QString TVNORatioCheck::RatioFormula(int n)
{
    // A formula may be spread over two columns, which are joined without a separator. RatioText
    // cuts the trailing spaces of the first part, so a space at the joint survives only at the
    // start of the second. The temporary byte arrays live until the end of the whole expression,
    // long enough for both calls.
    return RatioText(QStringLiteral("FORMULA%1_").arg(n).toLatin1().constData())
           + RatioText(QStringLiteral("DFORMULA%1_").arg(n).toLatin1().constData());
}

QString TVNORatioCheck::FormName(int id)
{
    if (id == 0)
        return QString();
    auto found = FFormNames.constFind(id);
    if (found != FFormNames.constEnd())
        return *found;
    const QString name = ColumnOfRow(kForms, id, QStringLiteral("DESCR_"));
    // An empty name is cached too, so a form that is not found is looked up only once.
    FFormNames.insert(id, name);
    return name;
}

int TVNORatioCheck::DocumentKindId(const QString& kind)
{
    TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), -1);
    if (!kinds.IsReady)
        return 0;
    kinds.AddCondition(kinds.TextTerm(QStringLiteral("KIND_"), kind), true);
    // The result 0 stands for an unknown kind as well as for a table that does not open; both
    // callers stop on it.
    if (!kinds.Open() || kinds.RecordCount() == 0)
        return 0;
    return int(kinds.GetFieldValue(QStringLiteral("_ID_")).toInt());
}

QList<int> TVNORatioCheck::InstitutionIds()
{
    // An element (or an id the book does not know) is itself; a group every element under it.
    TVNOBook book;
    if (!book.Load(kCounterparties))
        return {P.IDKAG};
    const TVNOBook::TRow* row = book.Find(P.IDKAG);
    if (!row || row->Element)
        return {P.IDKAG};
    const QList<int> elements = book.ElementsOf(P.IDKAG);
    // A group without elements gives -1 in place of an empty list, standing for no institution.
    return elements.isEmpty() ? QList<int>{-1} : elements;
}

QList<QPair<int, int>> TVNORatioCheck::Documents(int kindId, bool withTime)
{
    QList<QPair<int, int>> documents;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1);
    if (!journal.IsReady)
        return documents;
    journal.FieldList = QStringLiteral("ID_,IDCODE_,ISPOST_,IDURL_,IDKAG_,DOCDATE_,DOCTIME_,DOCNUM_");
    // Only posted documents of the kind are taken. The legal entity narrows the selection when
    // given, both dates are inclusive, and an invalid date leaves its end of the period open.
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), kindId), true);
    journal.AddCondition(QStringLiteral("ISPOST_='1'"));
    if (P.IDURL != 0)
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), P.IDURL));
    if (P.BDate.isValid())
        journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(P.BDate), QStringLiteral(">="));
    if (P.EDate.isValid())
        journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(P.EDate), QStringLiteral("<="));
    // The institution comes first in the order, so its documents stand together with the latest at
    // the end. SumActualExpenses depends on this.
    journal.SetIndexFields(withTime ? QStringLiteral("_IDKAG_;DOCDATE_;DOCTIME_;DOCNUM_;ID_")
                                    : QStringLiteral("_IDKAG_;DOCDATE_;DOCNUM_;ID_"));
    if (!journal.Open())
        return documents;
    // The institutions are kept in memory: a group may hold more of them than a statement takes.
    QSet<int> institutions;
    if (P.IDKAG != 0)
        for (int id : InstitutionIds())
            institutions.insert(id);
    cds::ClientDataSet* rows = journal.ctClientDataSet1;
    const cds::Field* id = rows->FindField(QStringLiteral("ID_"));
    const cds::Field* kag = rows->FindField(QStringLiteral("IDKAG_"));
    if (!id || !kag)
        return documents;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int institution = int(kag->AsInteger());
        if (P.IDKAG != 0 && !institutions.contains(institution))
            continue;
        documents << qMakePair(institution, int(id->AsInteger()));
    }
    return documents;
}

void TVNORatioCheck::ReadTableRows(const QString& tableKey, const QList<int>& documents, TVNORatioValues& values,
                                   bool estimate)
{
    // For 2,500 documents this makes three statements of 1,000, 1,000 and 500 ids, and the rows of
    // all of them are gathered in the same values object.
    for (int from = 0; from < documents.size(); from += kIdPacket) {
        TDnDataSet rows(nullptr, tableKey, -1);
        if (!rows.IsReady)
            return;
        // Only the columns the check reads: the name, form, document, source, sums and what the
        // ratios' filters name.
        QStringList columns = {QStringLiteral("ID_"), QStringLiteral("CONNECT_"), QStringLiteral("IFIN_"), QStringLiteral("SUM_")};
        columns << (estimate ? QStringList{QStringLiteral("SUMVB_"), QStringLiteral("IDKOSGU_")}
                             : QStringList{QStringLiteral("PARAMNAME_"), QStringLiteral("IDFORM_")});
        // A filter column that this table lacks is left out, since selecting it would fail.
        // Whether the filter can be used on these rows is settled later, when Filter binds it.
        for (const QString& c : FFilterColumns)
            if (!columns.contains(c) && rows.Columns.FindByName(c))
                columns << c;
        rows.FieldList = columns.join(QLatin1Char(','));
        rows.AddCondition(QStringLiteral("CONNECT_ in (") + IdList(documents.mid(from, kIdPacket)) + QLatin1Char(')'), true);
        if (!rows.Open())
            return;
        // Estimate rows are read with a second sum and the КОСГУ id in place of a parameter name,
        // because expenses are summed by those and not by name.
        if (estimate)
            values.AddRows(rows, QString(), QStringLiteral("SUM_"), QStringLiteral("SUMVB_"), QStringLiteral("IDKOSGU_"));
        else
            values.AddRows(rows, QStringLiteral("PARAMNAME_"), QStringLiteral("SUM_"));
    }
}

QStringList TVNORatioCheck::FilterColumns()
{
    QStringList columns;
    TDnDataSet* set = FRatios->MainDataSet;
    for (set->First(); !set->ctClientDataSet1->Eof(); set->Next())
        for (int n = 1; n <= 3; ++n) {
            QString text = RatioText(QStringLiteral("FILTER%1_").arg(n).toLatin1().constData()).trimmed();
            // The prefix "КОСГУ=" and its three-character code are no part of the condition
            // language, so they are cut off before parsing. "КОСГУ=226 and IFIN_='2'" leaves
            // "IFIN_='2'", which gives the column IFIN_.
            if (text.startsWith(kKosguPrefix))
                text = WithoutLeadingAnd(text.mid(kKosguPrefix.size() + 3));
            if (text.isEmpty())
                continue;
            try {
                for (const QString& c : cds::Condition::Parse(text).ColumnNames())
                    if (!columns.contains(c))
                        columns << c;
            } catch (const cds::Error&) {
                // told when the ratio is evaluated
            }
        }
    return columns;
}

bool TVNORatioCheck::SelectInterchangeDocuments()
{
    FKindVNO = DocumentKindId(QStringLiteral("ДИ_ВНО"));
    if (FKindVNO == 0)
        return false;
    const QList<QPair<int, int>> documents = Documents(FKindVNO, true);
    if (documents.isEmpty())
        return false;
    QList<int> ids;
    for (const auto& [institution, id] : documents) {
        ids << id;
        if (P.PerInstitution) {
            // The test must come before the line that adds the document, because that line creates
            // the entry. Each institution is thus listed once, in the order in which it first
            // appears.
            if (!FDocuments.count(institution))
                FInstitutions << institution;
            FDocuments[institution].insert(id);
        }
    }
    ReadTableRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО"), ids, FValues1, false);
    // Documents without usable rows count as no data, and Run then stops with an error.
    return !FValues1.IsEmpty();
}

void TVNORatioCheck::SumActualExpenses()
{
    FKindEstimate = DocumentKindId(QStringLiteral("ДИ_ФР_СМЕТА"));
    if (FKindEstimate == 0)
        return;
    const QList<QPair<int, int>> documents = Documents(FKindEstimate, false);
    if (documents.isEmpty())
        return;
    // The last document of each institution is its latest.
    QList<int> taken;
    // A document is taken when the next one belongs to another institution or there is no next.
    // With (5, 11), (5, 14) and (7, 20) as institution and document, 14 and 20 are taken.
    for (int i = 0; i < documents.size(); ++i)
        if (i + 1 == documents.size() || documents[i + 1].first != documents[i].first) {
            taken << documents[i].second;
            if (P.PerInstitution)
                FEstimates[documents[i].first].insert(documents[i].second);
        }
    ReadTableRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА"), taken, FExpenses, true);
    FHasExpenses = !FExpenses.IsEmpty();
}

bool TVNORatioCheck::Filter(const QString& text, const TVNORatioValues& rows, const cds::Condition*& condition)
{
    condition = nullptr;
    // An empty filter is valid and gives a null condition, which means no restriction.
    if (text.trimmed().isEmpty())
        return true;
    // A condition is bound to the columns of one values object, so the object's address is part of
    // the key and the same text is parsed anew for another object. Failed texts are remembered too
    // and are not parsed again.
    const QString key = QString::number(quintptr(&rows)) + QLatin1Char('|') + text;
    if (FBadFilters.contains(key))
        return false;
    auto found = FFilters.find(key);
    if (found == FFilters.end()) {
        cds::Condition parsed;
        QString error;
        try {
            parsed = cds::Condition::Parse(text);
        } catch (const cds::Error&) {
            FBadFilters.insert(key);
            return false;
        }
        if (!rows.Bind(parsed, error)) {
            FBadFilters.insert(key);
            return false;
        }
        found = FFilters.insert(key, parsed);
    }
    // The pointer leads into the cache, so use it before the next call of Filter, as
    // EvaluateRatioFormula does.
    condition = &*found;
    return true;
}

// Evaluates a filter of the journal mode once per table row, that is, for each run of values with
// the same NumRow, and returns the numbers of the rows that fit. It relies on RowsOfForm giving
// the values of one row next to each other.
QSet<int> TVNORatioCheck::RowGroupCondition(const QString& filter, int formId)
{
    QSet<int> taken;
    const std::vector<int> rows = FValues1.RowsOfForm(formId);
    size_t i = 0;
    while (i < rows.size()) {
        const int numRow = FValues1.Rows()[size_t(rows[i])].NumRow;
        QString expression = filter;
        bool replaced = false;
        for (; i < rows.size() && FValues1.Rows()[size_t(rows[i])].NumRow == numRow; ++i) {
            const TVNORatioValues::TRow& r = FValues1.Rows()[size_t(rows[i])];
            const QString token = QLatin1Char('[') + r.Name + QLatin1Char(']');
            if (expression.contains(token)) {
                // With the filter "[Код]=226" and a row whose value "Код" is 226, the expression
                // becomes "226=226" and the row is taken. If a name occurs twice in a row, its
                // first value is used, as the token is gone by then.
                expression.replace(token, ExpressionOperand(r.Text));
                replaced = true;
            }
        }
        // A row that supplies none of the names, or leaves a bracket unfilled, cannot be judged
        // and is not taken.
        if (!replaced || expression.contains(QLatin1Char('[')))
            continue;
        // The evaluator computes and compares only: no names, no effects.
        TFormula formula;
        // The whole expression is put in upper case, values included, so texts are compared
        // without regard to letter case.
        formula.SetText(expression.toUpper());
        if (formula.ErrorCode() != TFormula::ErrNone)
            continue;
        const double result = formula.IsLogical() ? (formula.LogicalResult() ? 1.0 : 0.0) : double(formula.Value());
        if (result == 1.0)
            taken.insert(numRow);
    }
    if (taken.isEmpty())
        taken.insert(0);
    return taken;
}

// Replaces each bracketed name in a ratio's formula with its sum over the rows that the form,
// filter, source and institution select. The result is formula text, not a number. It is empty for
// an empty formula and, with an entry in Messages, when the filter or the КОСГУ code cannot be
// used.
QString TVNORatioCheck::EvaluateRatioFormula(const QString& formulaText, const QString& filterText, int side,
                                             int formId, const QString& ifin, int institution)
{
    QString formula = formulaText.trimmed();
    if (formula.startsWith(QLatin1Char('=')))
        formula = formula.mid(1);
    if (formula.isEmpty())
        return QString();
    const QString code = RatioText("CODE_").trimmed();
    const QString filter = filterText.trimmed();
    // The rows of the side: with given rows those of the document whose form the side names.
    const TVNORatioValues* values = &FValues1;
    int ratioForm = formId;
    if (!FOwnData) {
        // Ratios are selected with their forms in either order, so the form and not the side picks
        // the data set. With 10 and 20 given, a ratio of 20 against 10 reads FValues2 for side 1
        // and FValues1 for side 2. If the form decides nothing, side 2 reads the second set and
        // sides 1 and 3 the first.
        values = side == 2 ? (ratioForm == P.IDForm1 && ratioForm != P.IDForm2 ? &FValues1 : &FValues2)
                           : (ratioForm == P.IDForm2 && ratioForm != P.IDForm1 ? &FValues2 : &FValues1);
    }
    const bool actual = !P.JournalMode && FActualForm > 0 && ratioForm == FActualForm;
    TVNORatioValues::TSelection selection;
    selection.IFin = ifin;
    bool actualTotals = false;
    if (P.JournalMode) {
        selection.Form = formId;
        // In journal mode the filter is an expression over the named values of a table row, not a
        // condition on columns, so it is turned into row numbers.
        if (!filter.isEmpty())
            selection.NumRows = RowGroupCondition(filter, formId);
    } else if (actual) {
        const bool perInstitution = P.PerInstitution && !FEstimates.empty();
        // The detailed selection is made only when something restricts it and there are expense
        // rows. Otherwise the totals of all the expenses read are used.
        if ((!filter.isEmpty() || !ifin.isEmpty() || perInstitution) && FHasExpenses) {
            QString rest = filter;
            if (rest.startsWith(kKosguPrefix)) {
                // The code is exactly the three characters after the prefix; whatever follows is
                // treated as an ordinary filter.
                const QString kosguCode = rest.mid(kKosguPrefix.size(), 3);
                TVNOBook kosgu;
                const int kosguId = kosgu.Load(QStringLiteral("СПРАВОЧНИК.КОСГУ")) ? kosgu.IdByCode(kosguCode) : 0;
                if (kosguId == 0) {
                    Messages << QStringLiteral("Не найдено КОСГУ \"") + kosguCode + QLatin1Char('"');
                    return QString();
                }
                selection.Kosgu = kosguId;
                rest = rest.mid(kKosguPrefix.size() + 3);
            }
            if (!Filter(WithoutLeadingAnd(rest), FExpenses, selection.Filter)) {
                Messages << QStringLiteral("Неверно заданы условия фильтрации: ") + code;
                return QString();
            }
            if (perInstitution) {
                const auto found = FEstimates.find(institution);
                // An institution without an estimate gets -1, because an empty set is what a run
                // without a split by institution leaves here.
                selection.Connects = found == FEstimates.end() ? QSet<int>{-1} : found->second;
            }
        } else {
            actualTotals = true;
            selection = {};
        }
    } else {
        // Given data sets are not narrowed by form, because the choice of values above has already
        // settled the form.
        if (formId != 0 && FOwnData)
            selection.Form = formId;
        if (!Filter(filter, *values, selection.Filter)) {
            Messages << QStringLiteral("Неверно заданы условия фильтрации: ") + code;
            return QString();
        }
        if (P.PerInstitution && FOwnData) {
            const auto found = FDocuments.find(institution);
            selection.Connects = found == FDocuments.end() ? QSet<int>{-1} : found->second;
        }
    }
    int from = 0;
    for (;;) {
        const int open = int(formula.indexOf(QLatin1Char('['), from));
        if (open < 0)
            break;
        const int close = int(formula.indexOf(QLatin1Char(']'), open + 1));
        // An opening bracket without its closing one ends the loop, and the rest of the formula
        // stays as written.
        if (close < 0)
            break;
        const QString name = formula.mid(open + 1, close - open - 1);
        qint64 sum = 0;
        if (actual) {
            // The actual expenses know just these two names; another name gives 0.
            const bool budget = name == QStringLiteral("СуммаБТ");
            const bool offBudget = name == QStringLiteral("СуммаВБ");
            if (budget || offBudget)
                sum = actualTotals ? FExpenses.SumAll({}, offBudget) : FExpenses.SumAll(selection, offBudget);
        } else {
            sum = values->Sum(name, selection);
        }
        const QString text = TVNORatioValues::SumText(sum);
        // All occurrences of the name are replaced at once, so "[Всего]-[Часть]+[Всего]" with 10
        // and 4 becomes "10-[Часть]+10" and then "10-4+10". The search goes on after the inserted
        // text and does not scan it again.
        formula.replace(QLatin1Char('[') + name + QLatin1Char(']'), text);
        from = open + int(text.size());
    }
    return formula;
}

void TVNORatioCheck::StartRatioGroup()
{
    FGroup.Form1 = RatioInt("IDFORM1_");
    FGroup.Form2 = RatioInt("IDFORM2_");
    FGroup.Form3 = RatioInt("IDFORM3_");
    FGroup.Op = RatioText("ZNAK_").trimmed();
    FGroupStarted = true;
    Book->SetValue(QStringLiteral("Форма1"), cds::Value(FormName(FGroup.Form1)));
    Book->SetValue(QStringLiteral("Форма2"), cds::Value(FormName(FGroup.Form2)));
    // The third form shares the heading of the second side: its sign and name are passed with "+",
    // to follow the name already set.
    if (!FGroup.Op.isEmpty() && FGroup.Form3 != 0)
        Book->SetValue(QStringLiteral("Форма2"),
                       cds::Value(QLatin1Char(' ') + FGroup.Op + QLatin1Char(' ') + FormName(FGroup.Form3)),
                       QStringLiteral("+"));
    Book->OutputSection(QStringLiteral("Шапка"));
}

// Outputs one line per ratio for the given institution, 0 meaning no split by institution. It
// returns false only when the run was cancelled, and the lines output until then stay in the book.
bool TVNORatioCheck::EvaluateRatios(int institution)
{
    TDnDataSet* set = FRatios->MainDataSet;
    const int count = set->RecordCount();
    int number = 0;
    for (set->First(); !set->ctClientDataSet1->Eof(); set->Next()) {
        ++number;
        if (Cancelling())
            return false;
        if (RatioText("ELEMENT_").trimmed() == QLatin1String("0"))
            continue;
        if (!P.PerInstitution)
            Status(QStringLiteral("Контр. соотн. - ") + QString::asprintf("%2.0f", 100.0 * number / std::max(count, 1))
                   + QStringLiteral(" %"));
        TGroup group{RatioInt("IDFORM1_"), RatioInt("IDFORM2_"), RatioInt("IDFORM3_"), RatioText("ZNAK_").trimmed()};
        // A heading is output when the forms or the sign differ from the previous ratio. The
        // ratios come in code order, so a combination that returns later gets its heading again.
        if (!FGroupStarted || !(group == FGroup))
            StartRatioGroup();
        Book->OutputSection(QStringLiteral("Секция"));
        // The row is read right after the section is output, so that both formulas land on this
        // ratio's line.
        const int row = Book->CurrentRow;
        const QString ifin = RatioText("IFIN_").trimmed();
        // Each flag tells whether the ratio's source of finance restricts that side; the third
        // operand follows the flag of side 2, to which it is joined.
        const QString ifin1 = RatioText("ISIFIN1_").trimmed() == QLatin1String("1") ? ifin : QString();
        const QString ifin2 = RatioText("ISIFIN2_").trimmed() == QLatin1String("1") ? ifin : QString();
        const QString side1 = EvaluateRatioFormula(RatioFormula(1), RatioText("FILTER1_"), 1, group.Form1, ifin1, institution);
        QString side2 = EvaluateRatioFormula(RatioFormula(2), RatioText("FILTER2_"), 2, group.Form2, ifin2, institution);
        if (!group.Op.isEmpty() && group.Form3 != 0) {
            const QString third =
                EvaluateRatioFormula(RatioFormula(3), RatioText("FILTER3_"), 3, group.Form3, ifin2, institution);
            side2 = JoinThirdOperand(side2, group.Op, third);
        }
        Book->SetFormulaRC(row, 5, side1);
        Book->SetFormulaRC(row, 6, side2);
        ++Evaluated;
    }
    return true;
}

bool TVNORatioCheck::Run(const TVNORatioCheckParams& params)
{
    P = params;
    Error.clear();
    Messages.clear();
    Cancelled = false;
    Evaluated = 0;
    // The caller's data are used only when both sets are given; with just one, the documents are
    // read instead.
    FOwnData = !(P.DataSet1 && P.DataSet2);
    if (gRunning) {
        Error = QStringLiteral("Контроль соотношений уже выполняется");
        return false;
    }
    gRunning = true;
    // The guard clears the flag and the status on every return below. It is declared after the
    // refusal above, so a refused call cannot clear the flag of the check that is running.
    struct TClearStatus
    {
        TVNORatioCheck* Check;
        ~TClearStatus()
        {
            gRunning = false;
            Check->Status(QString());
        }
    } clearStatus{this};

    // The ratios that take part, in code order.
    FRatios.reset(TReferenceCustom::CreateForTable(nullptr, kRatioBook));
    if (!FRatios || !FRatios->IsReady() || !FRatios->MainDataSet) {
        Error = QStringLiteral("Справочник контрольных соотношений не открывается");
        return false;
    }
    TDnDataSet* ratios = FRatios->MainDataSet;
    // In SQL a comparison with null is not true, so rows whose DEL_ was never filled need a test
    // of their own to be included.
    QString condition = QStringLiteral("(ELEMENT_='1')and((DEL_<>'1')or(DEL_ is null))");
    const QString a = QString::number(P.IDForm1), b = QString::number(P.IDForm2);
    if (P.IDForm1 != 0 && P.IDForm2 != 0) {
        // Forms 10 and 20 match ratios stored as 10 against 20 and as 20 against 10. The optional
        // part adds ratios within either form.
        QString pairs = QStringLiteral("((IDFORM1_=%1)and(IDFORM2_=%2))or((IDFORM1_=%2)and(IDFORM2_=%1))").arg(a, b);
        if (P.WithSameFormRatios)
            pairs += QStringLiteral("or((IDFORM1_=IDFORM2_)and((IDFORM1_=%1)or(IDFORM2_=%2)))").arg(a, b);
        condition += QStringLiteral("and(") + pairs + QLatin1Char(')');
    } else if (P.IDForm1 != 0 || P.IDForm2 != 0) {
        condition += QStringLiteral("and((IDFORM1_ in (%1,%2))or(IDFORM2_ in (%1,%2)))").arg(a, b);
    }
    ratios->AddCondition(condition, true);
    ratios->SetIndexFields(QStringLiteral("_CODE_"));
    if (!ratios->Open() || ratios->RecordCount() == 0) {
        Error = P.JournalMode ? QStringLiteral("Справочник контрольных соотношений не заполнен")
                              : QStringLiteral("По заданным формам соотношений не найдено");
        return false;
    }
    // This has to come before any values are read, because the filter columns decide what
    // ReadTableRows selects and what the values objects keep.
    FFilterColumns = FilterColumns();
    for (TVNORatioValues* v : {&FValues1, &FValues2, &FExpenses})
        v->KeepColumns(FFilterColumns);

    // The values.
    if (P.JournalMode) {
        FValueTable = OpenVNOValueTable();
        if (!FValueTable)
            return false;
        if (!LoadCheckedFormValues(*FValueTable, FormValues, Error))
            return false;
        // The row number is read as well, since RowGroupCondition needs it to tell the table rows
        // apart.
        FValues1.AddRows(*FValueTable, QStringLiteral("KIND_"), QStringLiteral("VALUE_"), QString(), QString(),
                         QStringLiteral("NUMROW_"));
    } else if (!FOwnData) {
        for (TDnDataSet* given : {P.DataSet1, P.DataSet2})
            given->SetControlsEnabled(false);
        FValues1.AddRows(*P.DataSet1, QStringLiteral("PARAMNAME_"), QStringLiteral("SUM_"));
        FValues2.AddRows(*P.DataSet2, QStringLiteral("PARAMNAME_"), QStringLiteral("SUM_"));
        for (TDnDataSet* given : {P.DataSet1, P.DataSet2})
            given->SetControlsEnabled(true);
    } else if (!SelectInterchangeDocuments()) {
        Error = QStringLiteral("По заданным формам данных не найдено");
        return false;
    }

    // The actual expenses, when a ratio names their form on any side.
    if (!P.JournalMode) {
        TDnDataSet forms(nullptr, kForms, -1);
        if (forms.IsReady) {
            forms.AddCondition(forms.TextTerm(QStringLiteral("DESCR_"), kActualExpenses), true);
            // The form of the actual expenses is recognized by its description. If it is not found
            // FActualForm is not set here, and the loop below needs a positive id to look for it.
            if (forms.Open() && forms.RecordCount() > 0)
                FActualForm = int(forms.GetFieldValue(QStringLiteral("_ID_")).toInt());
        }
        bool named = false;
        for (ratios->First(); FActualForm > 0 && !named && !ratios->ctClientDataSet1->Eof(); ratios->Next())
            named = RatioInt("IDFORM1_") == FActualForm || RatioInt("IDFORM2_") == FActualForm
                    || RatioInt("IDFORM3_") == FActualForm;
        // The estimates are read only when some ratio names that form, which saves the queries
        // otherwise.
        if (named)
            SumActualExpenses();
    }

    // The workbook.
    Book = std::make_unique<DnF1Book>(nullptr, QStringLiteral("SET0031"), FRatios.get(), false, false);
    if (!Book->Created) {
        Book.reset();
        return false;
    }
    Book->SetValue(QStringLiteral("Заголовок"), cds::Value(QStringLiteral("Контрольные соотношения")));
    QString header;
    if (!P.JournalMode) {
        if (P.PerInstitution)
            header = QStringLiteral("Все");
        else if (P.IDKAG != 0 && CounterpartyExists(P.IDKAG)) {
            header = ColumnOfRow(kCounterparties, P.IDKAG, QStringLiteral("DESCRPRNT_"));
            if (header.isEmpty())
                header = ColumnOfRow(kCounterparties, P.IDKAG, QStringLiteral("DESCR_"));
        }
        if (!header.isEmpty())
            Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(header));
    }
    Book->OutputSection(QStringLiteral("Заголовок"));
    // Ratios are repeated per institution only for documents read here, because just
    // SelectInterchangeDocuments fills the list of institutions.
    if (P.JournalMode || !P.PerInstitution || !FOwnData) {
        EvaluateRatios(0);
    } else {
        // One block per institution that sent documents, in the order of their codes.
        QList<QPair<QString, int>> blocks;
        for (int institution : FInstitutions)
            blocks << qMakePair(ColumnOfRow(kCounterparties, institution, QStringLiteral("CODE_")), institution);
        std::stable_sort(blocks.begin(), blocks.end(), [](const auto& x, const auto& y) {
            // Equal codes are ordered by id, which keeps the order of the blocks the same from run
            // to run.
            return x.first != y.first ? x.first < y.first : x.second < y.second;
        });
        for (int i = 0; i < blocks.size(); ++i) {
            if (Cancelling())
                break;
            Status(QStringLiteral("Контр. соотн. - ") + QString::asprintf("%2.0f", 100.0 * (i + 1) / blocks.size())
                   + QStringLiteral(" %"));
            Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(VNOInstitutionTitle(blocks[i].second)));
            Book->OutputSection(QStringLiteral("СтрокаПодвУч"));
            if (!EvaluateRatios(blocks[i].second))
                break;
        }
    }
    // A cancelled run arrives here too: the footer closes what was output and the result is true,
    // so the caller has to look at Cancelled to tell a partial book from a full one.
    Book->SetValue(QStringLiteral("Исполнитель"), cds::Value(Executor));
    Book->OutputSection(QStringLiteral("Подвал"));
    Caption = QStringLiteral("Контрольные соотношения \"") + header + QLatin1Char('"');
    return true;
}
