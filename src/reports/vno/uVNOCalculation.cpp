/*
 * Computes the variables and algorithms of one reporting form and hands each finished pass to
 * OnPass. Load reads the journal row with its form; Run then takes balance variables from the rows
 * of the totals register and entry variables from journal entries read once for the form's period
 * and its shifted copies. Results collect in Itog of the variable, or in Details when it names a
 * detail section, and the algorithms are evaluated after them. PrepareTotals must come first,
 * because it sets the period that the entry reading relies on. Cancelled and FInvalid are shared
 * stop flags tested between the steps.
 */
#include "uVNOCalculation.h"

#include "reports/vno/uVNOAlgorithms.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
const QString kKosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");

// These sources have no single code to filter by: SourceFilter returns an empty text for them, and
// Run narrows them with ExcludedSources instead.
bool Composite(const QString& code)
{
    return code == QStringLiteral("УС") || code == QStringLiteral("ЦС");
}

// Both ends of a period are moved with the same code, and 0 leaves them in place. QDate clips to
// the length of the month, so 31 March with shift 2 becomes 28 or 29 February.
QDate Shifted(const QDate& d, int shift)
{
    switch (shift) {
    case 1:
        return d.addDays(-1);
    case 2:
        return d.addMonths(-1);
    case 3:
        return d.addMonths(-3);
    case 4:
        return d.addYears(-1);
    default:
        return d;
    }
}

}  // namespace

// Blank parts vanish and codes are trimmed, so "БТ; ;ВР;" gives БТ and ВР. Callers read an empty
// result as no list at all.
QStringList VNOCodeList(const QString& list)
{
    QStringList codes;
    for (const QString& c : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    return codes;
}

QString TVNODetailRow::KeyText() const
{
    QString text;
    for (const QString& c : Codes)
        text += QLatin1Char('[') + c.trimmed() + QLatin1Char(']');
    return text;
}

TVNOCalculation::TVNOCalculation() : FTotals(std::make_unique<TBookkeepingTotals>())
{
    FTotals->Quiet = true;
    if (TDnDataContext* ctx = DnDataContext())
        BudgetMode = ctx->BudgetMode();
}

TVNOCalculation::~TVNOCalculation() = default;

bool TVNOCalculation::Load(int journalRowId)
{
    if (!LoadVNOJournalRow(journalRowId, Journal)) {
        Error = QStringLiteral("Ошибка доступа к отчету!\rОбновите выборку!");
        return false;
    }
    QString error;
    if (!LoadVNOForm(Journal.IdForm, Form, Variables, Algorithms, error)) {
        Error = error;
        return false;
    }
    return true;
}

// The pointer aims into Variables, which Run replaces for each destination account, so it must not
// be kept beyond the current pass.
TVNOVariable* TVNOCalculation::VariableByCode(const QString& code)
{
    for (TVNOVariable& v : Variables)
        if (v.Code == code)
            return &v;
    return nullptr;
}

TVNOAlgorithm* TVNOCalculation::AlgorithmByCode(const QString& code)
{
    for (TVNOAlgorithm& a : Algorithms)
        if (a.Code == code)
            return &a;
    return nullptr;
}

// An empty text means no filtering by source; callers test for it before they compare codes.
QString TVNOCalculation::SourceFilter() const
{
    return BudgetMode && !Composite(Journal.IFin) ? Journal.IFin : QString();
}

// Shows progress and is also the point where the loops notice a cancellation: 3 of 8 shows 37%. A
// flag set on either object ends up in this one together with the message, and a caller that gets
// false must leave at once.
bool TVNOCalculation::Status(const QString& caption, int counter, int total)
{
    if (OnStatus)
        OnStatus(total > 0 ? caption + QStringLiteral(" - ") + QString::number(int(counter * 100.0 / total)) +
                                 QLatin1Char('%')
                           : caption);
    if (Cancelled || FTotals->Cancelled) {
        Cancelled = true;
        Error = QStringLiteral("Процесс прерван пользователем!");
        return false;
    }
    return true;
}

// FormKind decides the width, so Run sets it before a section is named. Kinds beginning with 169
// use three digits and the others two: section 5 is Секция_005 or Секция_05.
QString TVNOCalculation::SectionName(int number) const
{
    const int width = FormKind.startsWith(QStringLiteral("169")) ? 3 : 2;
    return QStringLiteral("Секция_") + PadLeft(QString::number(number), width, QStringLiteral("0")).left(width);
}

void TVNOCalculation::RegisterDetailSection(int number)
{
    if (number == 0)
        return;
    const QString name = SectionName(number);
    if (!DetailSections.contains(name))
        DetailSections << name;
}

QString TVNOCalculation::AccountCode(int id) const
{
    const TTotalsChartAccount* a = FTotals->Chart().Find(id);
    if (!a)
        return QString();
    QString code = a->Code.trimmed();
    if (BudgetMode)
        code.remove(QLatin1Char('.'));
    return code;
}

QString TVNOCalculation::AccountFinance(int id) const
{
    const TTotalsChartAccount* a = FTotals->Chart().Find(id);
    return a ? a->IFin.trimmed() : QString();
}

// Puts the destination account of the current pass in place of the form's template account. The
// comparison is by code; other accounts come back unchanged, as does every account while DestId is
// 0.
int TVNOCalculation::SubstituteTemplateAccount(int accountId) const
{
    if (Form.SrcAcc.trimmed().isEmpty() || DestId == 0)
        return accountId;
    const TTotalsChartAccount* a = FTotals->Chart().Find(accountId);
    if (!a)
        return accountId;
    return a->Code.trimmed() == Form.SrcAcc.trimmed() ? DestId : accountId;
}

// Positions n run from 1 to 5 while Kinds counts from 0. For a group with no kind at this position
// the first account under it that has one decides, so the accounts of a group are expected to
// share the book at a position.
const TVNOBook* TVNOCalculation::AnalyticBook(int accountId, int n)
{
    TTotalsChart& chart = FTotals->Chart();
    const TTotalsChartAccount* a = chart.Find(accountId);
    if (!a || n < 1 || n > 5)
        return nullptr;
    // A group keeps no analytics of its own: its accounts' books stand for it.
    if (a->Kinds[n - 1] == 0 && !a->Element)
        for (int e : chart.ElementsUnder(accountId))
            if (const TTotalsChartAccount* x = chart.Find(e); x && x->Kinds[n - 1] != 0)
                return FBooks.ByKind(x->Kinds[n - 1]);
    return FBooks.ByKind(a->Kinds[n - 1]);
}

// Codes are appended with the separator after them, so own must be empty or end with ";". With own
// "СИ;" and the run's exclusions "БТ;ВР;СИ;БИ;" the result is "СИ;БТ;ВР;БИ;".
QString TVNOCalculation::MergeFinanceExclusions(const QString& own) const
{
    QString result = own;
    for (const QString& c : VNOCodeList(ExcludedSources))
        if (!VNOCodeList(result).contains(c))
            result += c + QLatin1Char(';');
    return result;
}

// Three gates in order: the variable's own source, the source of the journal row, then the
// exclusions. Once the run has exclusions, the variable's own list counts too, even with AdvOpt
// off.
bool TVNOCalculation::IsFinanceSourceAllowed(const QString& code, const TVNOVariable& v) const
{
    if (!v.IFin.isEmpty() && v.IFin != code)
        return false;
    const QString filter = SourceFilter();
    if (!filter.isEmpty() && filter != code)
        return false;
    if (!v.AdvOpt && ExcludedSources.isEmpty())
        return true;
    const QStringList merged = VNOCodeList(MergeFinanceExclusions(v.ExclIFin));
    return merged.isEmpty() || !merged.contains(code);
}

// A listed code matches itself and, if it is a group, what lies under it. First characters are
// compared before the lookup, so a group beginning with another character cannot match. Where 200
// is a group above 211, the list "200;" accepts 211, and with exclude it rejects it. An id missing
// from the book gives false in both modes.
bool TVNOCalculation::MatchesCodeList(int kosguId, const QString& list, bool exclude)
{
    const TVNOBook* book = FBooks.ByKey(kKosgu);
    const TVNOBook::TRow* row = book ? book->Find(kosguId) : nullptr;
    if (!row)
        return false;
    const QString code = row->Code;
    bool matched = false;
    for (const QString& field : VNOCodeList(list)) {
        if (field.isEmpty() || code.isEmpty() || field.at(0) != code.at(0))
            continue;
        if (field == code) {
            matched = true;
            break;
        }
        const int group = book->IdByCode(field);
        const TVNOBook::TRow* g = book->Find(group);
        if (g && !g->Element && book->IsInGroup(kosguId, group)) {
            matched = true;
            break;
        }
    }
    return exclude ? !matched : matched;
}

// classText holds the excluded classes in brackets: "[0][2]" rejects an element of class 2 and
// accepts one of class 1. An element that the book does not know is rejected once classes are
// excluded.
bool TVNOCalculation::IsKbkClassAllowed(int elementId, const QString& classText)
{
    if (!BudgetMode || classText.isEmpty())
        return true;
    const TVNOBook* book = FBooks.ByKey(kKbk);
    const TVNOBook::TRow* row = book ? book->Find(elementId) : nullptr;
    if (!row)
        return false;
    return !classText.contains(QLatin1Char('[') + row->Klass + QLatin1Char(']'));
}

// Collects the КБК ids of classes 0 to 3 for the entry filters; balance variables test the class
// row by row instead. The reference is read only if an entry variable excludes a class. The loaded
// flag is raised at the very end, so BuildSideFilter does not use partly read lists.
void TVNOCalculation::LoadKbkClassLists()
{
    KbkClassLists = {};
    KbkClassListsLoaded = false;
    const bool wanted = std::any_of(Variables.begin(), Variables.end(), [](const TVNOVariable& v) {
        return v.FromEntries() && (v.NoFkr || v.NoKd || v.NoKivf || v.NoKivnf);
    });
    if (!wanted)
        return;
    TDnDataSet set(nullptr, kKbk);
    if (!set.IsReady || !set.Open())
        return;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    cds::Field* id = rows->FindField(QStringLiteral("ID_"));
    cds::Field* klass = rows->FindField(QStringLiteral("VIDKLASS_"));
    if (!id || !klass)
        return;
    std::array<QStringList, 4> lists;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int k = klass->AsValue().toString().trimmed().toInt();
        // toInt gives 0 for a blank text, so the separate blank test keeps rows without a class
        // out of list 0.
        if (k >= 0 && k < 4 && !klass->AsValue().toString().trimmed().isEmpty())
            lists[k] << QString::number(RefIdOf(id->AsValue()));
    }
    for (int i = 0; i < 4; ++i)
        KbkClassLists[i] = lists[i].join(QLatin1Char(','));
    KbkClassListsLoaded = true;
}

// Gives the accounts whose totals rows CalculateBalanceVariable reads. A single account stands for
// itself, with no source check; a group yields the accounts under it; an inclusion list in SS
// takes the place of the group altogether. An empty result makes the variable 0.
QList<int> TVNOCalculation::CollectVariableAccounts(const TVNOVariable& v)
{
    QList<int> result;
    if (v.AccBs == 0)
        return result;
    TTotalsChart& chart = FTotals->Chart();
    const int account = SubstituteTemplateAccount(v.AccBs);
    const TTotalsChartAccount* a = chart.Find(account);
    if (!a)
        return result;
    if (a->Element)
        return {account};
    const QString source = !SourceFilter().isEmpty() ? SourceFilter() : v.IFin;
    auto passesSource = [&](int id) { return source.isEmpty() || AccountFinance(id) == source; };
    const QStringList ss = VNOCodeList(v.SS);
    if (v.AdvOpt && !ss.isEmpty() && !v.ExclSS) {
        for (const QString& code : ss) {
            const int id = chart.IdByCode(code);
            const TTotalsChartAccount* c = chart.Find(id);
            if (!c)
                continue;
            // Listed codes may overlap, such as a group and an account under it; the contains test
            // keeps such an account from being summed twice.
            for (int e : chart.ElementsUnder(id))
                if ((c->Element || passesSource(e)) && IsFinanceSourceAllowed(AccountFinance(e), v) &&
                    !result.contains(e))
                    result << e;
        }
        return result;
    }
    for (int e : chart.ElementsUnder(account)) {
        if (!passesSource(e))
            continue;
        if (v.AdvOpt && !ss.isEmpty() && v.ExclSS) {
            const QString code = chart.Find(e)->Code.trimmed();
            // The added dot keeps the match at a level boundary: 201 leaves out 201 and 201.10,
            // but not 2011.
            const bool listed = std::any_of(ss.begin(), ss.end(), [&](const QString& s) {
                return code == s || code.startsWith(s + QLatin1Char('.'));
            });
            if (listed)
                continue;
        }
        if (IsFinanceSourceAllowed(AccountFinance(e), v))
            result << e;
    }
    return result;
}

// Turns a condition such as "-ID_ in (5, 7)" into the ids that satisfy it: the minus makes exclude
// true, ID_ is the column, and 5 and 7 are its values. The set flag tells the caller whether there
// is a filter to apply. False means that the condition cannot be read or has no book to work on;
// FInvalid then ends the whole run, not just this variable.
bool TVNOCalculation::DopAnlSet(const TVNOVariable& v, int accountId, int n, QSet<int>& ids, bool& exclude, bool& set)
{
    set = false;
    const QString text = v.DopAnl[n - 1].trimmed();
    exclude = text.startsWith(QLatin1Char('-'));
    // A sign alone (the column not chosen yet) filters nothing.
    if (text.size() <= 1)
        return true;
    static const QRegularExpression form(
        QStringLiteral(R"(^[+-]?\s*([A-Za-z][A-Za-z0-9]*_)\s+in\s*\(\s*(-?\d+(?:\s*,\s*-?\d+)*)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    const TVNOBook* book = AnalyticBook(accountId, n);
    QSet<qint64> values;
    if (m.hasMatch())
        for (const QString& id : m.captured(2).split(QLatin1Char(',')))
            values.insert(id.trimmed().toLongLong());
    if (!m.hasMatch() || !book || !book->IdsWhere(m.captured(1).toUpper(), values, ids)) {
        FInvalid = true;
        Error = QStringLiteral("Неверно заданы условия фильтрации ") + v.Code;
        if (OnMessage)
            OnMessage(Error);
        return false;
    }
    set = true;
    return true;
}

// Sums one pair of register columns over the variable's accounts, passing over rows that fail a
// filter. With a detail section each row's amount goes to AddDetailRow and the result is 0, so
// such a variable has no total in Itog.
TMoney TVNOCalculation::CalculateBalanceVariable(const TVNOVariable& v)
{
    QString classText;
    if (v.NoFkr)
        classText += QStringLiteral("[0]");
    if (v.NoKd)
        classText += QStringLiteral("[1]");
    if (v.NoKivf)
        classText += QStringLiteral("[2]");
    if (v.NoKivnf)
        classText += QStringLiteral("[3]");
    const QList<int> accounts = CollectVariableAccounts(v);
    std::array<QSet<int>, 5> dop;
    std::array<bool, 5> dopSet{}, dopExclude{};
    for (int n = 1; n <= 5; ++n)
        if (!v.DopAnl[n - 1].trimmed().isEmpty() &&
            !DopAnlSet(v, v.AccBs, n, dop[n - 1], dopExclude[n - 1], dopSet[n - 1]))
            return 0;
    // Money holds debit and credit side by side: opening at 0 and 1, closing at 2 and 3, turnover
    // at 4 and 5. For a closing balance of 700 debit and 200 credit, DebitLessCredit gives 500.
    // Another type leaves -1, and then every row is skipped.
    int col = -1;
    if (v.Type == VNOText::OpeningBalance())
        col = 0;
    else if (v.Type == VNOText::ClosingBalance())
        col = 2;
    else if (v.IsTurnover())
        col = 4;
    TMoney value = 0;
    for (int account : accounts) {
        const TTotalsChartAccount* acc = FTotals->Chart().Find(account);
        for (int index : FTotalsByAcc.value(account)) {
            const TTotalsRow& r = FTotalsRows[size_t(index)];
            if ((v.IdUrl != 0 && r.Url != v.IdUrl) || (v.IdUa != 0 && r.Ua != v.IdUa))
                continue;
            if (!IsKbkClassAllowed(r.Anl[0], classText))
                continue;
            if (v.AdvOpt && !v.Kosgu.isEmpty() && !MatchesCodeList(r.Anl[1], v.Kosgu, v.ExclKosgu))
                continue;
            bool skip = false;
            for (int n = 0; n < 5 && !skip; ++n) {
                if (v.AnlBs[n] != 0 && r.Anl[n] != v.AnlBs[n]) {
                    const TVNOBook* book = acc ? FBooks.ByKind(acc->Kinds[n]) : nullptr;
                    skip = !book || !book->IsInGroup(r.Anl[n], v.AnlBs[n]);
                }
                // The equality covers both modes: an id absent from an including set (false and
                // false) and an id present in an excluding set (true and true) are both dropped.
                // Matches uses the same form.
                if (dopSet[n] && dop[n].contains(r.Anl[n]) == dopExclude[n])
                    skip = true;
            }
            if (skip || col < 0)
                continue;
            const TMoney dt = r.Money[size_t(col)], ct = r.Money[size_t(col + 1)];
            if (v.Parametr == VNOText::Debit())
                value += dt;
            else if (v.Parametr == VNOText::Credit())
                value += ct;
            else if (v.Parametr == VNOText::DebitLessCredit())
                value += dt - ct;
            else if (v.Parametr == VNOText::CreditLessDebit())
                value += ct - dt;
            // value is emptied after each detail row, so here it holds the amount of this row
            // only. A row whose sides cancel out still registers the section but adds no detail
            // row.
            if (v.NumSect != 0) {
                RegisterDetailSection(v.NumSect);
                if (value == 0)
                    continue;
                std::array<int, 12> dim{};
                if (v.DetAcc)
                    dim[0] = account;
                for (int n = 0; n < 5; ++n)
                    if (v.DetAnl[n])
                        dim[size_t(n + 1)] = r.Anl[n];
                AddDetailRow(v.NumSect, v, account, dim, value);
                value = 0;
            }
        }
    }
    return v.NumSect != 0 ? 0 : value;
}

// dim has a fixed layout: 0 is the account, 1 to 5 its analytics, 6 the corresponding account and
// 7 to 11 its analytics, with 0 for a dimension that is not detailed. Amounts with the same
// section, variable and dim add up in one row, so codes and descriptions are looked up only for
// the first of them.
void TVNOCalculation::AddDetailRow(int section, const TVNOVariable& v, int accountId, const std::array<int, 12>& dim,
                                   TMoney amount)
{
    std::array<int, 14> key{};
    key[0] = section;
    key[1] = v.Id;
    std::copy(dim.begin(), dim.end(), key.begin() + 2);
    auto it = Details.find(key);
    if (it == Details.end()) {
        TVNODetailRow row;
        row.NumSect = section;
        row.IdVar = v.Id;
        row.Dim = dim;
        auto fillSide = [&](int base, int account) {
            if (base == 0 ? dim[0] != 0 : dim[6] != 0)
                row.Codes[size_t(base)] = AccountCode(dim[size_t(base)]);
            for (int n = 1; n <= 5; ++n) {
                const int id = dim[size_t(base + n)];
                if (id == 0)
                    continue;
                const TVNOBook* book = AnalyticBook(account, n);
                const TVNOBook::TRow* e = book ? book->Find(id) : nullptr;
                QString code = e ? e->Code : QString::number(id);
                const bool kbk = book && book->TableKey() == kKbk;
                // Keeps the leading ColsKbk characters and fills up with zeros to 18: with 3, a
                // code beginning with 182 becomes 182 and fifteen zeros.
                if (kbk && v.ColsKbk != 0)
                    code = code.left(v.ColsKbk).leftJustified(18, QLatin1Char('0'));
                row.Codes[size_t(base + n)] = code;
                // Descr holds analytics only, five for each side, so base 6 with n = 1 lands at
                // index 5. A КБК of class 0 or of no class gets no description.
                if (e && !(kbk && (e->Klass == QLatin1String("0") || e->Klass.isEmpty())))
                    row.Descr[size_t((base == 0 ? 0 : 5) + n - 1)] = e->Descr;
            }
        };
        fillSide(0, dim[0] != 0 ? dim[0] : accountId);
        if (dim[6] != 0)
            fillSide(6, dim[6]);
        it = Details.emplace(key, row).first;
    }
    it->second.Sum += amount;
}

// Decides by source whether an account reached through a group or a list counts in budget mode.
// The journal row's source is asked first, then the variable's, then the exclusions. With row
// source БТ and variable source СИ no account is allowed.
bool TVNOCalculation::BudgetFinanceAllows(int accountId, const TVNOVariable& v, bool additional) const
{
    if (!BudgetMode)
        return true;
    const QString t = SourceFilter();
    const QStringList excluded = VNOCodeList(additional ? MergeFinanceExclusions(v.ExclIFin) : QString());
    const QString code = AccountFinance(accountId);
    if (!t.isEmpty()) {
        if ((!v.IFin.isEmpty() && v.IFin != t) || excluded.contains(t))
            return false;
        return code == t;
    }
    if (!v.IFin.isEmpty())
        return code == v.IFin;
    if (additional)
        return !excluded.contains(code);
    return true;
}

// Builds the id set for an account, a list of codes, or both. An exclusion list given with an
// account is subtracted here, so excludeResult stays false; without an account the listed ids are
// returned and excludeResult tells the caller to negate them. An inclusion list replaces the
// account. For a group of 201.10 and 201.20, excluding 201.20 leaves a set of 201.10 alone. False
// means that neither was given or that the account is unknown.
bool TVNOCalculation::AccountListSet(const QString& bookKey, int accountId, bool additional, bool exclude,
                                     const QString& codes, const TVNOVariable& v, QSet<int>& ids, bool& excludeResult)
{
    ids.clear();
    excludeResult = false;
    const bool chart = bookKey == kChart;
    const QStringList list = VNOCodeList(additional ? codes : QString());
    auto elementsOf = [&](int id) -> QList<int> {
        if (chart)
            return FTotals->Chart().Find(id) ? FTotals->Chart().ElementsUnder(id) : QList<int>();
        const TVNOBook* book = FBooks.ByKey(bookKey);
        return book ? book->ElementsOf(id) : QList<int>();
    };
    auto idOf = [&](const QString& code) {
        if (chart)
            return FTotals->Chart().IdByCode(code);
        const TVNOBook* book = FBooks.ByKey(bookKey);
        return book ? book->IdByCode(code) : 0;
    };
    if (accountId != 0 && ((additional && exclude) || list.isEmpty())) {
        const QList<int> elements = elementsOf(accountId);
        if (elements.isEmpty() && !(chart ? FTotals->Chart().Find(accountId) : nullptr))
            return false;
        const bool group = chart ? !FTotals->Chart().Find(accountId)->Element : elements != QList<int>{accountId};
        for (int e : elements) {
            if (group && chart && !BudgetFinanceAllows(e, v, additional))
                continue;
            if (additional && exclude && chart) {
                const QString code = FTotals->Chart().Find(e)->Code.trimmed();
                if (list.contains(code))
                    continue;
            }
            ids.insert(e);
        }
        return true;
    }
    if (!list.isEmpty()) {
        for (const QString& code : list)
            for (int e : elementsOf(idOf(code)))
                if (!chart || BudgetFinanceAllows(e, v, additional))
                    ids.insert(e);
        excludeResult = exclude;
        return true;
    }
    return false;
}

// Translates a variable into the tests that Matches applies to an entry. Counted is set only at
// the end, so an early return gives a filter that CalculateEntryTurnovers skips.
TVNOCalculation::TSideFilter TVNOCalculation::BuildSideFilter(const TVNOVariable& v, bool additional)
{
    TSideFilter f;
    int account = v.AccBs;
    const QStringList ss = VNOCodeList(additional ? v.SS : QString());
    // Without an account the first listed code stands in for it, because the analytic positions
    // below can be resolved only through an account.
    if (account == 0 && !ss.isEmpty())
        account = FTotals->Chart().IdByCode(ss.first());
    if (!AccountListSet(kChart, account, additional, additional && v.ExclSS, v.SS, v, f.Own, f.OwnExclude))
        return f;
    if (account != 0) {
        for (int n = 1; n <= 5; ++n) {
            const TVNOBook* book = AnalyticBook(account, n);
            if (!book)
                continue;
            const int i = n - 1;
            // One filter per position: the КОСГУ list goes before the written condition, and that
            // before the fixed analytic. Each continue keeps a later source from overwriting the
            // set.
            if (book->TableKey() == kKosgu && additional && !v.Kosgu.isEmpty()) {
                bool excl = false;
                AccountListSet(kKosgu, 0, true, v.ExclKosgu, v.Kosgu, v, f.OwnAnl[size_t(i)], excl);
                f.OwnAnlSet[size_t(i)] = true;
                f.OwnAnlExclude[size_t(i)] = excl;
                continue;
            }
            if (!v.DopAnl[size_t(i)].trimmed().isEmpty()) {
                bool excl = false, set = false;
                if (!DopAnlSet(v, account, n, f.OwnAnl[size_t(i)], excl, set))
                    return TSideFilter();
                f.OwnAnlSet[size_t(i)] = set;
                f.OwnAnlExclude[size_t(i)] = excl;
                continue;
            }
            if (v.AnlBs[size_t(i)] != 0) {
                const QList<int> e = book->ElementsOf(v.AnlBs[size_t(i)]);
                f.OwnAnl[size_t(i)] = e.isEmpty() ? QSet<int>{v.AnlBs[size_t(i)]} : QSet<int>(e.begin(), e.end());
                f.OwnAnlSet[size_t(i)] = true;
            }
        }
    } else if (BudgetMode && additional && !v.Kosgu.isEmpty()) {
        // With no account to tell where КОСГУ stands, it is taken as the second analytic, index 1,
        // just as the balance calculation does.
        bool excl = false;
        AccountListSet(kKosgu, 0, true, v.ExclKosgu, v.Kosgu, v, f.OwnAnl[1], excl);
        f.OwnAnlSet[1] = true;
        f.OwnAnlExclude[1] = excl;
    }
    if (BudgetMode && KbkClassListsLoaded) {
        const std::array<bool, 4> flags = {v.NoFkr, v.NoKd, v.NoKivf, v.NoKivnf};
        for (int i = 0; i < 4; ++i)
            if (flags[size_t(i)] && !KbkClassLists[size_t(i)].isEmpty())
                for (const QString& id : KbkClassLists[size_t(i)].split(QLatin1Char(',')))
                    f.KbkExcluded.insert(id.toInt());
        f.KbkOnCorr = v.IsChkKsKbk;
    }
    // When AccountListSet returns false, CorrSet stays off and any correspondent passes. ExclAllKS
    // is the opposite extreme: only entries with no account on the other side remain.
    if (!v.ExclAllKS) {
        bool excl = false;
        QSet<int> corr;
        if (AccountListSet(kChart, v.AccKs, additional, additional && v.ExclKS, v.KS, v, corr, excl)) {
            f.CorrSet = true;
            f.Corr = corr;
            f.CorrExclude = excl;
            if (v.AccKs != 0)
                for (int n = 1; n <= 5; ++n) {
                    const int value = v.AnlKs[size_t(n - 1)];
                    const TVNOBook* book = AnalyticBook(v.AccKs, n);
                    if (value == 0 || !book)
                        continue;
                    const QList<int> e = book->ElementsOf(value);
                    f.CorrAnl[size_t(n - 1)] = e.isEmpty() ? QSet<int>{value} : QSet<int>(e.begin(), e.end());
                    f.CorrAnlSet[size_t(n - 1)] = true;
                }
        }
    } else {
        f.NoCorr = true;
    }
    f.Url = v.IdUrl;
    f.Ua = v.IdUa;
    f.Kosgu = v.IdKosgu;
    f.Counted = true;
    return f;
}

// side is 0 for debit and 1 for credit; the own tests look at that side and the correspondent
// tests at the other. Zero in Url, Ua or Kosgu of the filter accepts any value.
bool TVNOCalculation::Matches(const TSideFilter& f, const TVNOEntry& e, int side) const
{
    const int other = 1 - side;
    if (f.Own.contains(e.Acc[size_t(side)]) == f.OwnExclude)
        return false;
    for (int n = 0; n < 5; ++n)
        if (f.OwnAnlSet[size_t(n)] &&
            f.OwnAnl[size_t(n)].contains(e.Anl[size_t(side)][size_t(n)]) == f.OwnAnlExclude[size_t(n)])
            return false;
    if (!f.KbkExcluded.isEmpty() && f.KbkExcluded.contains(e.Anl[size_t(f.KbkOnCorr ? other : side)][0]))
        return false;
    if (f.NoCorr && e.Acc[size_t(other)] != 0)
        return false;
    if (f.CorrSet) {
        if (f.Corr.contains(e.Acc[size_t(other)]) == f.CorrExclude)
            return false;
        for (int n = 0; n < 5; ++n)
            if (f.CorrAnlSet[size_t(n)] && !f.CorrAnl[size_t(n)].contains(e.Anl[size_t(other)][size_t(n)]))
                return false;
    }
    return (f.Url == 0 || e.Url == f.Url) && (f.Ua == 0 || e.Ua == f.Ua) && (f.Kosgu == 0 || e.Kosgu == f.Kosgu);
}

// Adds the entries of one shifted period to the variables with that shift. Each entry is looked at
// from both sides: for DebitLessCredit an entry of 100 that debits an own account adds 100, and
// one of 30 that credits it takes off 30, giving 70. An entry between two own accounts that passes
// the filter on both sides cancels out.
void TVNOCalculation::CalculateEntryTurnovers(const std::vector<const TVNOEntry*>& entries, int shift)
{
    QList<TVNOVariable*> vars;
    for (TVNOVariable& v : Variables)
        if (v.FromEntries() && v.DopDate == shift)
            vars << &v;
    // The period's entries by the account of each side: a side looks only at its own accounts.
    std::array<QHash<int, std::vector<const TVNOEntry*>>, 2> byAccount;
    for (const TVNOEntry* e : entries)
        for (int side = 0; side < 2; ++side)
            byAccount[size_t(side)][e->Acc[size_t(side)]].push_back(e);
    int count = 0;
    for (TVNOVariable* v : vars) {
        if (!Status(QStringLiteral("Расчет оборотов"), count++, int(vars.size())))
            return;
        const bool additional = v->AdvOpt || !ExcludedSources.isEmpty();
        const TSideFilter filter = BuildSideFilter(*v, additional);
        if (FInvalid)
            return;
        if (!filter.Counted)
            continue;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0 && v->Parametr == VNOText::Credit()) || (side == 1 && v->Parametr == VNOText::Debit()))
                continue;
            std::vector<const TVNOEntry*> candidates;
            // An excluding set names the accounts that do not count, so it is of no use for the
            // lookup by account, and all entries go to Matches.
            if (filter.OwnExclude) {
                candidates = entries;
            } else {
                for (int account : filter.Own) {
                    const auto it = byAccount[size_t(side)].constFind(account);
                    if (it != byAccount[size_t(side)].constEnd())
                        candidates.insert(candidates.end(), it->begin(), it->end());
                }
            }
            for (const TVNOEntry* e : candidates) {
                if (!Matches(filter, *e, side))
                    continue;
                const TMoney amount = v->IsValSum ? e->SumCur : e->Sum;
                TMoney signedAmount = 0;
                if (v->Parametr == VNOText::Debit() || v->Parametr == VNOText::Credit())
                    signedAmount = amount;
                else if (v->Parametr == VNOText::DebitLessCredit())
                    signedAmount = side == 0 ? amount : -amount;
                else if (v->Parametr == VNOText::CreditLessDebit())
                    signedAmount = side == 1 ? amount : -amount;
                else
                    continue;
                if (v->NumSect == 0) {
                    v->Itog += signedAmount;
                    continue;
                }
                RegisterDetailSection(v->NumSect);
                // DetKs turns the detailing round: the other side's account and analytics fill dim
                // 0 to 5 and the matched side's fill 6 to 11. The amount and its sign still follow
                // the matched side.
                const int own = v->DetKs ? 1 - side : side, oth = 1 - own;
                std::array<int, 12> dim{};
                if (v->DetAcc)
                    dim[0] = e->Acc[size_t(own)];
                for (int k = 0; k < 5; ++k) {
                    if (v->DetAnl[size_t(k)])
                        dim[size_t(k + 1)] = e->Anl[size_t(own)][size_t(k)];
                    if (v->DetAnlKs[size_t(k)])
                        dim[size_t(k + 7)] = e->Anl[size_t(oth)][size_t(k)];
                }
                if (v->DetAccKs)
                    dim[6] = e->Acc[size_t(oth)];
                AddDetailRow(v->NumSect, *v, e->Acc[size_t(own)], dim, signedAmount);
            }
        }
    }
}

// Reads the entries once for all shifts and destination accounts; CalculatePeriodTurnovers later
// picks them by date. FStart and FEnd must already be set by PrepareTotals. The upper bound needs
// no widening, since shifts only move back.
bool TVNOCalculation::ReadEntries()
{
    FEntries.clear();
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (!set.IsReady) {
        Error = QStringLiteral("Не открывается журнал проводок");
        return false;
    }
    // Only the columns the pass reads.
    set.FieldList = QStringLiteral("ID_,DOCDATE_,ISPOST_,IDURL_,IDUA_,IFIN_,IDKOSGU_,SUM_,SUMCUR_,IDACCDT_,IDANL1DT_,IDANL2DT_,"
                                   "IDANL3DT_,IDANL4DT_,IDANL5DT_,IDACCCT_,IDANL1CT_,IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_");
    set.AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    if (Journal.IdUrl != 0)
        set.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(qint64(Journal.IdUrl)));
    if (Journal.IdUa != 0)
        set.AddFieldCondition(QStringLiteral("_IDUA_"), cds::Value(qint64(Journal.IdUa)));
    // The earliest shifted period starts a year before the form's.
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FStart.addYears(-1)), QStringLiteral(">="));
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FEnd), QStringLiteral("<="));
    if (!set.Open()) {
        Error = QStringLiteral("Не открывается журнал проводок");
        return false;
    }
    const QString source = SourceFilter();
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    auto field = [rows](const QString& n) { return rows->FindField(n); };
    cds::Field *date = field(QStringLiteral("DOCDATE_")), *sum = field(QStringLiteral("SUM_")),
               *sumCur = field(QStringLiteral("SUMCUR_")), *url = field(QStringLiteral("IDURL_")),
               *ua = field(QStringLiteral("IDUA_")), *kosgu = field(QStringLiteral("IDKOSGU_")),
               *ifin = field(QStringLiteral("IFIN_"));
    std::array<cds::Field*, 2> acc = {field(QStringLiteral("IDACCDT_")), field(QStringLiteral("IDACCCT_"))};
    std::array<std::array<cds::Field*, 5>, 2> anl{};
    for (int n = 0; n < 5; ++n) {
        anl[0][size_t(n)] = field(QStringLiteral("IDANL%1DT_").arg(n + 1));
        anl[1][size_t(n)] = field(QStringLiteral("IDANL%1CT_").arg(n + 1));
    }
    FEntries.reserve(size_t(rows->RecordCount()));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!source.isEmpty()) {
            const QString s = TotalsFields::Text(ifin);
            if (!s.isEmpty() && s != source)
                continue;
        }
        TVNOEntry e;
        e.Date = date->AsValue().toDate();
        for (int s = 0; s < 2; ++s) {
            e.Acc[size_t(s)] = TotalsFields::Int(acc[size_t(s)]);
            for (int n = 0; n < 5; ++n)
                e.Anl[size_t(s)][size_t(n)] = TotalsFields::Int(anl[size_t(s)][size_t(n)]);
        }
        // The account for entering opening balances counts only where the form
        // allows it.
        if (!Form.Use00 && (e.Acc[0] == 1 || e.Acc[1] == 1))
            continue;
        e.Sum = TotalsFields::Money(sum);
        e.SumCur = TotalsFields::Money(sumCur);
        e.Url = TotalsFields::Int(url);
        e.Ua = TotalsFields::Int(ua);
        e.Kosgu = TotalsFields::Int(kosgu);
        FEntries.push_back(e);
    }
    return true;
}

// Variables are handled in groups by DopDate, 0 to 4, so entries are picked out once per shift in
// use. CalculateEntryTurnovers returns nothing; a stop inside it shows only in the two flags
// tested after the call.
bool TVNOCalculation::CalculatePeriodTurnovers()
{
    for (int shift = 0; shift <= 4; ++shift) {
        const bool any = std::any_of(Variables.begin(), Variables.end(),
                                     [shift](const TVNOVariable& v) { return v.FromEntries() && v.DopDate == shift; });
        if (!any)
            continue;
        const QDate from = Shifted(FStart, shift), to = Shifted(FEnd, shift);
        std::vector<const TVNOEntry*> period;
        for (const TVNOEntry& e : FEntries)
            if (e.Date >= from && e.Date <= to)
                period.push_back(&e);
        CalculateEntryTurnovers(period, shift);
        if (Cancelled || FInvalid)
            return false;
    }
    return true;
}

// Called even when no variable needs totals, since it also fixes FStart and FEnd for the entries.
// IsByYear moves the start back to 1 January: a row beginning on 1 July 2024 is counted from 1
// January 2024.
bool TVNOCalculation::PrepareTotals(bool needTotals)
{
    TBookkeepingTotals& t = *FTotals;
    t.ClearParams();
    t.Quiet = true;
    t.LegalEntityId = Journal.IdUrl;
    t.SectorId = Journal.IdUa;
    FStart = Journal.IsByYear ? QDate(Journal.BDate.year(), 1, 1) : Journal.BDate;
    t.PeriodStart = FStart;
    // In budget books the row's source filters the totals (a composite one nothing); elsewhere it is
    // the kind of accounting.
    if (BudgetMode)
        t.IFinFilter = SourceFilter();
    else
        t.SetIFinFilter(Journal.IFin);
    if (Journal.EDate.isValid())
        t.PeriodEnd = Journal.EDate;
    // Read back from the totals so that register and entries share one end date, also when EDate
    // is invalid and the totals keep their own.
    FEnd = t.PeriodEnd;
    FTotalsRows.clear();
    FTotalsByAcc.clear();
    if (!needTotals)
        return true;
    t.CalculateTotals(false, false);
    if (t.Cancelled) {
        Cancelled = true;
        Error = QStringLiteral("Процесс прерван пользователем!");
        return false;
    }
    cds::ClientDataSet* rows = t.MainDataSet ? t.MainDataSet->ctClientDataSet1 : nullptr;
    TRegisterFields f;
    // Without an active register the run goes on with no rows, and balance variables come out as
    // 0.
    if (!rows || !rows->Active() || !f.Bind(rows))
        return true;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (f.Type && TotalsFields::Text(f.Type) != QStringLiteral("С"))
            continue;
        TTotalsRow r;
        r.Acc = TotalsFields::Int(f.IdAcc);
        for (int n = 0; n < 5; ++n)
            r.Anl[size_t(n)] = TotalsFields::Int(f.IdAnl[size_t(n)]);
        r.Url = TotalsFields::Int(f.IdUrl);
        r.Ua = TotalsFields::Int(f.IdUa);
        r.Money = {TotalsFields::Money(f.RSaldoBDt), TotalsFields::Money(f.RSaldoBCt),
                   TotalsFields::Money(f.RSaldoEDt), TotalsFields::Money(f.RSaldoECt),
                   TotalsFields::Money(f.ROborotDt), TotalsFields::Money(f.ROborotCt)};
        FTotalsByAcc[r.Acc] << int(FTotalsRows.size());
        FTotalsRows.push_back(r);
    }
    return true;
}

// Turnovers and detail amounts are added up in place, so anything left from the previous
// destination account would be counted again.
void TVNOCalculation::ResetPass()
{
    DetailSections.clear();
    Details.clear();
    for (TVNOVariable& v : Variables)
        v.Itog = 0;
    for (TVNOAlgorithm& a : Algorithms)
        a.Itog = 0;
}

// Entry variables already hold their turnovers here and are passed over, as assigning to them
// would lose the sums. Algorithms are evaluated in list order after all variables. A false from
// OnPass stops the run.
bool TVNOCalculation::CalculateFormValues(int ordinal)
{
    int counter = 0;
    for (TVNOVariable& v : Variables) {
        if (!Status(QStringLiteral("Расчет переменных"), ++counter, int(Variables.size())))
            return false;
        if (!v.FromEntries())
            v.Itog = CalculateBalanceVariable(v);
        if (FInvalid)
            return false;
    }
    TVNOAlgorithmEvaluator evaluator(*this);
    counter = 0;
    for (TVNOAlgorithm& a : Algorithms) {
        if (!Status(QStringLiteral("Расчет алгоритмов"), ++counter, int(Algorithms.size())))
            return false;
        a.Itog = evaluator.Evaluate(a, QString());
    }
    if (OnStatus)
        OnStatus(QString());
    return !OnPass || OnPass(ordinal);
}

// The order matters: the totals fix the period, the КБК class lists must be ready before entry
// filters are built, and turnovers must be in place before algorithms. A form filled by hand skips
// all of this and gets a single pass with ordinal 0.
bool TVNOCalculation::Run()
{
    Cancelled = false;
    FTotals->Cancelled = false;
    FInvalid = false;
    Error.clear();
    Messages.clear();
    DestCode.clear();
    DestDescr.clear();
    DestId = 0;
    MoreAccounts = false;
    // Each run starts from its own source: an earlier run's exclusions do not
    // carry over.
    ExcludedSources.clear();
    if (Journal.IFin == QStringLiteral("УС"))
        ExcludedSources = QStringLiteral("БТ;ВР;СИ;БИ;");
    else if (Journal.IFin == QStringLiteral("ЦС"))
        ExcludedSources = QStringLiteral("БТ;ВБ;ВР;СГ;МС;");
    if (FormKind.isEmpty())
        FormKind = Form.Code.mid(6, 3) + (Form.IsHand ? QStringLiteral("R") : QString());
    FBooks.Clear();
    ResetPass();
    if (Form.IsHand)
        return !OnPass || OnPass(0);
    if (OnStatus)
        OnStatus(QStringLiteral("Формирование отчета"));
    const bool needTotals =
        std::any_of(Variables.begin(), Variables.end(), [](const TVNOVariable& v) { return !v.FromEntries(); });
    const bool needEntries =
        std::any_of(Variables.begin(), Variables.end(), [](const TVNOVariable& v) { return v.FromEntries(); });
    if (!PrepareTotals(needTotals))
        return false;
    if (BudgetMode)
        LoadKbkClassLists();
    if (needEntries && (!ReadEntries() || !CalculatePeriodTurnovers()))
        return false;
    const QStringList destinations = VNOCodeList(Form.DstAcc);
    if (destinations.isEmpty() || Form.SrcAcc.trimmed().isEmpty())
        return CalculateFormValues(0);
    // The destination accounts from the last to the first: the first one's pass
    // ends the run.
    const QList<TVNOVariable> pristine = Variables;
    // Ordinals run opposite to i: with three destinations i = 2 is pass 1 and i = 0 is pass 3, the
    // one with MoreAccounts false. A code missing from the chart leaves its ordinal unused.
    for (int i = int(destinations.size()) - 1; i >= 0; --i) {
        if (Cancelled) {
            Error = QStringLiteral("Процесс прерван пользователем!");
            return false;
        }
        const int id = FTotals->Chart().IdByCode(destinations[i]);
        if (id == 0) {
            Messages << QStringLiteral("Счет %1 не найден в плане счетов").arg(destinations[i]);
            continue;
        }
        DestCode = destinations[i];
        DestId = id;
        const TVNOBook* chart = FBooks.ByKey(kChart);
        DestDescr = chart && chart->Find(id) ? chart->Find(id)->Descr : QString();
        MoreAccounts = i != 0;
        // Undoes whatever the previous pass changed in the variables. ResetPass then clears their
        // amounts too, which is why the turnovers are counted again below, from the entries
        // already in memory.
        Variables = pristine;
        ResetPass();
        // Entry variables keep their own accounts on every pass.
        if (needEntries && !CalculatePeriodTurnovers())
            return false;
        if (!CalculateFormValues(int(destinations.size()) - i))
            return false;
    }
    return true;
}
