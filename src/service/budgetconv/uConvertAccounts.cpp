// The stage "Конвертация счетов": the working budget chart turned into the new one by the chart
// correspondence, the stored data moved onto the new accounts by the replacement statements, the
// credit account 106 recoded by the debited fixed-asset account and the off-balance side of the
// payment orders filled.

#include "service/budgetconv/uConvertPSBudjet.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <memory>

namespace uConvertAccounts {

const QString kWorkingChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
const QString kNewChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");
const QString kCorrespondence = QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ");
// Pending changes are written once their number exceeds this, so the 51st change triggers a write
// in Flush, Recode106In and PaymentOrders. Whatever is left at the end of a pass needs its own
// final write.
constexpr int kBatch = 50;

QString Text(TDnDataSet& set, const QString& key)
{
    return set.GetFieldValue(key).toString().trimmed();
}

// RefIdOf turns the field value into an id; throughout this code 0 means that no reference is set,
// and the passes test for it before using an id.
int Id(TDnDataSet& set, const QString& key)
{
    return RefIdOf(set.GetFieldValue(key));
}


// The activity digit of a source of finance; empty for one without ("БТ").
QString ActivityDigit(const QString& source)
{
    // A source outside this table yields an empty string, and ConvertBySourceOfFinance skips such
    // a line instead of building a code without a digit.
    static const QHash<QString, QString> digits = {{QStringLiteral("ВБ"), QStringLiteral("2")}, {QStringLiteral("СГ"), QStringLiteral("4")},
                                                   {QStringLiteral("СИ"), QStringLiteral("5")}, {QStringLiteral("БИ"), QStringLiteral("6")},
                                                   {QStringLiteral("МС"), QStringLiteral("7")}};
    return digits.value(source);
}

// A chart data set opened from the database, not from the user's snapshot.
std::unique_ptr<TDnDataSet> OpenChart(const QString& key)
{
    // The snapshot switch belongs to the console and is shared, so its state is remembered, turned
    // off for both the construction and the opening of the set, and put back before the result is
    // judged. A null result means the chart could not be opened, and Run turns it into an
    // exception.
    TAppConsole* console = AppConsole();
    const bool snapshot = console && console->ChartSnapshotOn();
    if (console)
        console->SetChartSnapshotOn(false);
    auto set = std::make_unique<TDnDataSet>(nullptr, key);
    const bool open = set->IsReady && set->Open();
    if (console)
        console->SetChartSnapshotOn(snapshot);
    if (!open)
        return {};
    return set;
}

// The run state of the stage.
class TAccountConversion
{
public:
    // Both members are references, so the conversion must not outlive the run. T is the run's own
    // replacement object: its templates, scope and source of finance are state shared by the
    // methods here, and each sets what it needs before calling ExecuteReplacement.
    TAccountConversion(TConvertPSBudjet& run) : R(run), T(run.Replacement) {}
    bool Run();

private:
    TConvertPSBudjet& R;
    TBudgetReplacement& T;
    // Stays as read for the whole stage. The analytics of an old account have to be looked up
    // here, because its row in Work may already hold a new account under the same id.
    TChartRows Old;            // the chart before the conversion
    // In-memory mirror of WorkSet. Every insert, overwrite or deletion in the set is repeated here
    // at once, since later lookups by id, code or parent go to this copy and not to the database.
    TChartRows Work;           // the working chart as written so far
    TChartRows New;            // the new chart
    std::unique_ptr<TDnDataSet> WorkSet, NewSet;
    QHash<QString, int> Written;   // new code -> working id
    // An old row can be overwritten only once. The first new account derived from it keeps the old
    // id, so rows already pointing at that id need no move; further new accounts from the same old
    // one are inserted under fresh ids.
    QSet<int> Reused;              // old ids whose row holds a new account
    QHash<int, QString> BookKeys;  // catalogue id -> table key
    int KbkRef = 0, OsRef = 0, MatRef = 0, NomRef = 0;

    // the correspondence row
    int O = 0;
    // These fields act as hidden arguments of ConvertSubAccounts. The chart pass fills them from a
    // correspondence row, while ConvertStockAccount and StockAccounts fill them for a card, so a
    // new caller must set O, OldCode, NewCode, NewIsElement and Parent first.
    QString OldCode, NewCode;
    int NewId = 0;
    // Indexed 1 to 5 like the IDANL columns; element 0 is not used.
    std::array<int, 6> Analytics{};
    bool NewIsElement = false;
    // The working id under which the next WriteWorkingAccount files its row. It is an implicit
    // argument, so it must be set before each write, and several methods change it on the way.
    int Parent = 0;

    // Writes the pending chart rows: with always set, whatever is pending, otherwise only when the
    // count exceeds kBatch. A refused write throws, so the true result carries no further
    // information.
    bool Flush(bool always);
    int WriteWorkingAccount(int reuse, const TChartAccount& source);
    void RemoveWorking(int id);
    bool CheckCorrespondence();
    void ConvertSubAccounts();
    void ConvertBySourceOfFinance(int account, const QString& code, const QString& source);
    void PrepareAccountReplacement(int account, const QString& code, const QString& kbkIds);
    QString BookKey(int catalogueId);
    QList<int> BookElementIds(const QString& bookKey, int id);
    int Recode106(int debit, int credit);
    bool Recode106In(const QString& tableKey, const QString& debitKey, const QString& creditKey, const QString& ids, const QString& state);
    bool PaymentOrders();
    int WorkingByCode(const QString& code, bool create);
    // The fixed assets' accounts by their property group.
    void AssetAccounts();
    int ConvertAssetAccount(int account, int asset, const QString& group);
    int ReplaceCardAccount(int account, const QString& code, int card);
    void MoveAssetSubAccounts(int group, int account, int asset);
    int AssetKbk = 0;        // the current asset's КБК
    QString AssetSource;     // and its source of finance
    // The materials' (or nomenclature's) accounts by their property group.
    void StockAccounts(bool materials);
    int ConvertStockAccount(int& account, const QString& group, const QHash<int, int>& groupAccounts);
    int Card = 0;   // the card whose account the card passes move
};

bool TAccountConversion::Flush(bool always)
{
    if (!WorkSet || (!always && WorkSet->ChangeCount() <= kBatch))
        return true;
    R.ShowState(QStringLiteral("[Запись информации]"));
    if (WorkSet->ChangeCount() == 0)
        return true;
    if (!WorkSet->ApplyUpdates(false))
        throw std::runtime_error("Рабочий план счетов не записан");
    return true;
}

// Turns a row of the new chart into a row of the working chart and returns its working id. With a
// non-zero reuse that is found, the row is overwritten and keeps its id; with zero, or an id no
// longer present, a row is inserted. Parent must already name the working parent.
int TAccountConversion::WriteWorkingAccount(int reuse, const TChartAccount& source)
{
    // The column values below are taken from the current row of NewSet, so it has to stand on the
    // source account before the loop starts.
    NewSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(source.Id), true, cds::LocateDefault);
    const bool found = reuse != 0 && WorkSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(reuse), true, cds::LocateDefault);
    if (found ? !WorkSet->Edit() : !WorkSet->Insert())
        throw std::runtime_error("Рабочий план счетов не изменяется");
    // Column by column by name: the working chart has columns the new chart does not.
    for (const auto& column : NewSet->Columns) {
        const QString name = column.Field_Name.trimmed().toUpper();
        // Ids and parent ids of the new chart mean nothing in the working chart, so these two
        // columns are never copied; the parent is set separately from Parent. Columns unknown to
        // the working chart are skipped as well.
        if (name == QStringLiteral("ID_") || name == QStringLiteral("PARENT_") || !WorkSet->Columns.FindByName(name))
            continue;
        const cds::Value v = NewSet->GetFieldValue(QLatin1Char('_') + name);
        // On an overwritten row only differing values are assigned, while an inserted row gets
        // every shared column.
        if (!found || cds::CompareValues(WorkSet->GetFieldValue(QLatin1Char('_') + name), v) != 0)
            WorkSet->SetFieldValue(QLatin1Char('_') + name, v, true);
    }
    WorkSet->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(Parent), true);
    if (!WorkSet->Post())
        throw std::runtime_error("Рабочий план счетов не изменяется");
    // The mirror row takes its content from the new chart but its id and parent from the working
    // chart. The id is read back from the set after the post, because for an inserted row it is
    // not known earlier.
    TChartAccount written = source;
    written.Id = Id(*WorkSet, QStringLiteral("_ID_"));
    written.Parent = Parent;
    Work.Put(written);
    Flush(false);
    return written.Id;
}

void TAccountConversion::RemoveWorking(int id)
{
    // The list is collected before the loop because each Work.Remove changes the rows it comes
    // from. Children go before the account itself. The deletions stay pending in WorkSet until a
    // Flush applies them.
    QList<int> ids = Work.Children(id);
    ids << id;
    for (const int one : ids) {
        if (WorkSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(one), true, cds::LocateDefault))
            WorkSet->MarkDeleted(QStringLiteral("1"), true);
        Work.Remove(one);
    }
    Flush(false);
}

QString TAccountConversion::BookKey(int catalogueId)
{
    if (catalogueId == 0)
        return {};
    // The map is filled on the first call with a non-zero id, and its being empty serves as the
    // sign that the catalogue has not been read yet. An unknown id gives an empty key.
    if (BookKeys.isEmpty())
        TConvertPSBudjet::ForEachRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QString(), QString(),
                                     [&](TDnDataSet& set) { BookKeys.insert(Id(set, QStringLiteral("_ID_")), Text(set, QStringLiteral("_KIND_"))); });
    return BookKeys.value(catalogueId);
}

// Loads the whole book into a TChartRows so that its ElementIds can resolve a group of cards to
// the element cards for the given id. The id doubles as the code, which gives each row a distinct
// one. The book is read again on every call.
QList<int> TAccountConversion::BookElementIds(const QString& bookKey, int id)
{
    TChartRows book;
    TConvertPSBudjet::ForEachRow(bookKey, QString(), QString(), [&](TDnDataSet& set) {
        TChartAccount row;
        row.Id = Id(set, QStringLiteral("_ID_"));
        row.Parent = Id(set, QStringLiteral("_PARENT_"));
        row.Code = QString::number(row.Id);
        row.Element = RefFlagOf(set.GetFieldValue(QStringLiteral("_ELEMENT_")));
        book.Put(row);
    });
    return book.ElementIds(id);
}

bool TAccountConversion::CheckCorrespondence()
{
    const TChartAccount* old = Old.ById(O);
    // Id and code must both agree. An id that now carries another code counts as not found, and
    // the row is reported and skipped rather than applied to the wrong account.
    if (!old || old->Code != OldCode) {
        R.Message(QStringLiteral("Соответствие счетов: счет %1 (ID=%2) не найден в плане счетов, строка пропущена").arg(OldCode).arg(O));
        return false;
    }
    Parent = old->Parent;
    // No new account means the old one is dropped: it and its children leave the working chart,
    // and the false result keeps ConvertSubAccounts from running, so this row issues no
    // replacement statement.
    if (NewId == 0) {
        RemoveWorking(O);
        return false;
    }
    const TChartAccount* fresh = New.ById(NewId);
    if (!fresh || fresh->Code != NewCode) {
        R.Message(QStringLiteral("Соответствие счетов: счет %1 (ID=%2) не найден в новом плане счетов, строка для счета %3 пропущена")
                      .arg(NewCode).arg(NewId).arg(OldCode));
        return false;
    }
    NewIsElement = fresh->Element;
    // A new group is written once, on the first row that needs it. If old group 10 maps to
    // "101.11", row 10 itself is overwritten and Parent becomes 10. If group 10 also maps to
    // "101.12", row 10 is taken, so a second row is inserted and Parent becomes its id. Either way
    // the accounts converted next are filed under the new group.
    if (!old->Element && !fresh->Element && !Written.contains(NewCode)) {
        int reuse = 0;
        if (!Reused.contains(O)) {
            reuse = O;
            Reused.insert(O);
        }
        Parent = WriteWorkingAccount(reuse, *fresh);
        Written.insert(NewCode, Parent);
    } else if (!old->Element && !fresh->Element) {
        // a second old group mapped to the same new group: its accounts go under that group
        Parent = Written.value(NewCode);
    }
    return true;
}

void TAccountConversion::ConvertSubAccounts()
{
    // the chart pass reads the chart as it was; the card passes read it as the passes before left it
    const TChartRows& chart = T.TableScope == 1 ? Old : Work;
    const TChartAccount* old = chart.ById(O);
    if (!old)
        return;
    QList<int> rows;
    // In the chart pass an element is converted by itself and a group through its children. The
    // card passes always arrive with a group in O, as ConvertStockAccount climbs from an element
    // to its parent.
    if (old->Element && T.TableScope == 1)
        rows << O;
    else
        rows = chart.Children(O);
    // Sorting by id makes the outcome repeatable: the order decides which old row is the first to
    // claim a new code and so keeps its id.
    std::sort(rows.begin(), rows.end());
    int budgetRow = 0;
    QString budgetCode;
    auto convert = [&](int id, const QString& code, const QString& source) {
        if (T.TableScope == 1)
            ConvertBySourceOfFinance(id, code, source);
        else
            ReplaceCardAccount(id, code, Card);
    };
    for (const int id : rows) {
        const TChartAccount* row = chart.ById(id);
        if (!row)
            continue;
        // When the new account is an element, every old row collapses onto that one code. The
        // empty source makes ConvertBySourceOfFinance treat the new account's source as a change,
        // unless that is empty too.
        if (NewIsElement) {
            convert(id, NewCode, QString());
            continue;
        }
        // The group part of the code is exchanged and the tail kept: with "101.01" mapped to
        // "101.11", "101.01.2" becomes "101.11.2". A result shorter than six characters gets a
        // zero after the dot, so "101.1" becomes "101.01".
        QString code = row->Code;
        code.replace(OldCode, NewCode);
        if (code.size() < 6)
            code = code.left(4) + QLatin1Char('0') + code.mid(4);
        // The budget row is held back until its siblings are done. It is spread over codes with
        // activity digits, and those the siblings lead to should by then be in Written under the
        // siblings' own ids; the budget data then moves onto these rows instead of claiming the
        // codes first.
        if (R.ConvertIfinByKbk && row->IFin == QStringLiteral("БТ")) {
            budgetRow = id;
            budgetCode = code;
            continue;
        }
        convert(id, code, row->IFin);
    }
    if (budgetRow)
        convert(budgetRow, budgetCode, QStringLiteral("БТ"));
}

// Decides whether an account moves as a whole or is split by source of finance. A code present in
// the new chart moves whole, unless its source is "БТ" and sources follow the КБК. Otherwise each
// listed source is tried with its own digit. With an empty list nothing happens, so a code unknown
// to the new chart then leaves the account as it is.
void TAccountConversion::ConvertBySourceOfFinance(int account, const QString& code, const QString& source)
{
    if (const TChartAccount* c = New.ByCode(code)) {
        T.NewFinanceSource = c->IFin;
        if (!(R.ConvertIfinByKbk && T.NewFinanceSource == QStringLiteral("БТ"))) {
            // An empty NewFinanceSource means that IFIN_ is not rewritten, which is right when the
            // old account already has the same source.
            if (T.NewFinanceSource == source)
                T.NewFinanceSource.clear();
            PrepareAccountReplacement(account, code, QString());
            return;
        }
    }
    for (const QString& line : T.FinanceSourceKbkList) {
        const QString f = line.section(QLatin1Char('='), 0, 0);
        const QString ids = line.section(QLatin1Char('='), 1);
        const QString digit = ActivityDigit(f);
        if (digit.isEmpty())
            continue;
        T.NewFinanceSource = f;
        // The activity digit is the last character of a six-character code and the eighth of a
        // longer one. For "ВБ", digit 2, "201.01" becomes "201.02" and "101.11.1" becomes
        // "101.11.2". Codes the new chart does not have are passed over.
        const QString withDigit = code.size() == 6 ? code.left(5) + digit : code.left(7) + digit + code.mid(8);
        if (New.ByCode(withDigit))
            PrepareAccountReplacement(account, withDigit, ids);
    }
}

// Finds or writes the working row for the code, then builds the statements that move the stored
// data from the old id to it. The card and analytics filters are written into the templates
// themselves, so ExecuteReplacement is called with the kind alone.
void TAccountConversion::PrepareAccountReplacement(int account, const QString& code, const QString& kbkIds)
{
    // With a single source there is nothing to tell apart by КБК, so the accounts move here
    // without a change of IFIN_.
    const bool oneLine = T.FinanceSourceKbkList.size() == 1;
    if (oneLine)
        T.NewFinanceSource.clear();
    // On the move from 201.01 to 201.11 the fourth analytic shifts to the fifth place and the
    // fourth is emptied. Standard SQL reads the right-hand sides from the row before the update,
    // so the value is not lost. PaymentOrders later puts the contract into an empty fourth place.
    const QString extra = OldCode.startsWith(QStringLiteral("201.01")) && code.startsWith(QStringLiteral("201.11"))
                              ? QStringLiteral(", IDANL5_ = IDANL4_ , IDANL4_ = 0")
                              : QString();
    const TChartAccount* fresh = New.ByCode(code);
    if (!fresh)
        return;
    int w = Written.value(code);
    if (w == 0) {
        if (!Reused.contains(account)) {
            Reused.insert(account);
            w = WriteWorkingAccount(account, *fresh);
        } else {
            w = WriteWorkingAccount(0, *fresh);
        }
        Written.insert(code, w);
    }
    // Same id, no new source and no analytics shift: the stored rows are already right and no
    // statement is needed.
    if (w == account && T.NewFinanceSource.isEmpty() && extra.isEmpty())
        return;
    T.ClearTemplates();
    const TChartAccount* a = Old.ById(account);
    const std::array<int, 6> kinds = a ? a->Kinds : std::array<int, 6>{};
    QString condition, kind, kbkCondition;
    int p = 0;
    // Of the analytics filled in the correspondence row, only the one with the highest number
    // narrows the move; with places 1 and 3 filled, p is 3.
    for (int n = 5; n >= 1 && p == 0; --n)
        if (Analytics[size_t(n)] != 0)
            p = n;
    if (p != 0 && kinds[size_t(p)] != 0) {
        const QString book = BookKey(kinds[size_t(p)]);
        if (book == QStringLiteral("СПРАВОЧНИК.ОС"))
            kind = QStringLiteral("OS");
        else if (book == QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"))
            kind = QStringLiteral("MAT");
        else if (book == QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))
            kind = QStringLiteral("NOM");
        const QString ids = IdList(BookElementIds(book, Analytics[size_t(p)]));
        if (!ids.isEmpty()) {
            condition = QStringLiteral(" and (IDANL%1_ in (%2))").arg(p).arg(ids);
            if (!kind.isEmpty()) {
                // The cards are picked by their own ids, because the correspondence names
                // particular cards; the account they carry now does not matter here.
                T.CardTemplate = QStringLiteral("update [DS] set IDACC_ = %1 WHERE ID_ in (%2)").arg(w).arg(ids);
                T.RegisterTemplate = T.CardTemplate;
                if (!T.NewFinanceSource.isEmpty())
                    T.CardSourceTemplate = QStringLiteral("update [DS] set IFIN_ = ? WHERE ID_ in (%1) and (IFIN_ = 'БТ')").arg(ids);
            }
        } else {
            // Without element cards the narrowing falls away, and the kind is worked out below
            // from the analytics the account keeps, as if none had been named.
            kind.clear();
        }
    }
    if (!kbkIds.isEmpty()) {
        // The first analytic of the account that is a КБК carries the filter. With КБК in place 1
        // and ids 12,15 the condition starts with " and (IDANL1_ in (12,15))". Cards hold their
        // КБК in a column of their own, hence the separate condition. An account without КБК
        // analytics gets no entry filter.
        for (int q = 1; q <= 5; ++q)
            if (kinds[size_t(q)] == KbkRef && KbkRef != 0) {
                condition = QStringLiteral(" and (IDANL%1_ in (%2))").arg(q).arg(kbkIds) + condition;
                break;
            }
        kbkCondition = QStringLiteral(" and (IDKBK_ in (%1))").arg(kbkIds);
    }
    const bool narrowed = !condition.isEmpty() || T.NewFinanceSource == QStringLiteral("СГ") || oneLine;
    // The statement finds its rows by the old account id and touches only those still marked 'БТ',
    // so a source already assigned is not overwritten. It can match rows only while they still
    // carry the old id.
    if (narrowed && !T.NewFinanceSource.isEmpty())
        T.EntrySourceTemplate = QStringLiteral("update [DS] set IFIN_ = ? WHERE (IFIN_ = 'БТ') and (IDACC_ = %1)").arg(account) + condition;
    // Data of an account that does not keep its identifier always moves to the new one: two old
    // accounts mapped to one new account leave nothing on the second.
    if (narrowed || !extra.isEmpty() || w != account)
        T.MainTemplate = QStringLiteral("update [DS] set IDACC_ = %1").arg(w) + extra + QStringLiteral(" WHERE (IDACC_ = %1)").arg(account) + condition;
    if (kind.isEmpty()) {
        // The search starts at place 1, since element 0 is unused. A zero ref is refused because
        // empty analytics places also hold 0 and would match it.
        auto has = [&](int ref) { return ref != 0 && std::find(kinds.begin() + 1, kinds.end(), ref) != kinds.end(); };
        kind = has(OsRef) ? QStringLiteral("OS") : has(MatRef) ? QStringLiteral("MAT") : has(NomRef) ? QStringLiteral("NOM") : QString();
        const QString statement = QStringLiteral("update [DS] set IDACC_ = %1 WHERE (IDACC_ = %2)").arg(w).arg(account);
        if (kind == QStringLiteral("OS")) {
            T.CardTemplate = statement + kbkCondition;
        } else if (!kind.isEmpty()) {
            // For materials and nomenclature the КБК filter applies to the registers only; the
            // card statement selects by account alone. For fixed assets the card statement itself
            // is filtered.
            T.RegisterTemplate = statement + kbkCondition;
            if (oneLine || T.NewFinanceSource == QStringLiteral("СГ") || w != account)
                T.CardTemplate = statement;
        }
    }
    // When the account keeps its id, setting IDACC_ would change nothing. The main statement
    // survives only for the analytics shift, and the source statements remain in force.
    if (w == account) {
        if (extra.isEmpty())
            T.MainTemplate.clear();
        T.CardTemplate.clear();
        T.RegisterTemplate.clear();
    }
    T.ExecuteReplacement(kind);
}

// Returns the working id of a code, or 0 when the new chart does not know it or creation is not
// wanted. If the new parent has no working row, Parent stays as the caller left it, which is why
// Recode106 sets it beforehand.
int TAccountConversion::WorkingByCode(const QString& code, bool create)
{
    if (const TChartAccount* w = Work.ByCode(code))
        return w->Id;
    const TChartAccount* fresh = New.ByCode(code);
    if (!fresh || !create)
        return 0;
    // filed under the working row of the new chart's parent, as the other passes file theirs
    if (const TChartAccount* parent = New.ById(fresh->Parent))
        if (const TChartAccount* wp = Work.ByCode(parent->Code))
            Parent = wp->Id;
    const int id = WriteWorkingAccount(0, *fresh);
    Written.insert(code, id);
    return id;
}

// Gives a 106 credit account the fifth character of the 101 account debited with it: debit
// "101.34" and credit "106.11" give "106.31". In every other case, including codes that are too
// short or already agree, the credit id comes back unchanged, and callers take that as nothing to
// do.
int TAccountConversion::Recode106(int debit, int credit)
{
    // the codes as the passes before left them (a fixed asset's account already in its group)
    const TChartAccount* d = Work.ById(debit);
    const TChartAccount* k = Work.ById(credit);
    if (!d || !k || !d->Code.startsWith(QStringLiteral("101")) || !k->Code.startsWith(QStringLiteral("106")))
        return credit;
    if (d->Code.size() < 5 || k->Code.size() < 5 || d->Code[4] == k->Code[4])
        return credit;
    Parent = k->Parent;
    const QString code = k->Code.left(4) + d->Code[4] + k->Code.mid(5);
    const int id = WorkingByCode(code, true);
    return id ? id : credit;
}

bool TAccountConversion::Recode106In(const QString& tableKey, const QString& debitKey, const QString& creditKey, const QString& ids,
                                     const QString& state)
{
    // An empty list would produce an invalid "in ()" condition, and without 106 accounts there is
    // nothing to recode.
    if (ids.isEmpty())
        return true;
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return true;
    // Field keys carry a leading underscore that the physical column lacks, so it is cut off for
    // the condition: "_IDACCCT_" becomes "IDACCCT_".
    set.AddCondition(QStringLiteral("(%1 in (%2))").arg(creditKey.mid(1), ids), true);
    if (!set.Open())
        throw std::runtime_error(("Таблица не открывается: " + tableKey).toStdString());
    set.First();
    while (set.Fetch()) {
        R.ShowState(state);
        const int credit = Id(set, creditKey);
        const int recoded = Recode106(Id(set, debitKey), credit);
        if (recoded == credit)
            continue;
        if (!set.Edit() || !set.SetFieldValue(creditKey, cds::Value(recoded), true) || !set.Post())
            throw std::runtime_error(("Запись не изменяется: " + tableKey).toStdString());
        if (set.ChangeCount() > kBatch && !set.ApplyUpdates(false))
            throw std::runtime_error(("Изменения не записаны: " + tableKey).toStdString());
    }
    if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
        throw std::runtime_error(("Изменения не записаны: " + tableKey).toStdString());
    // Recoding may have added 106 accounts to the working chart; they are written here even if
    // fewer than a batch.
    Flush(true);
    return true;
}

bool TAccountConversion::PaymentOrders()
{
    R.ShowOperation(QStringLiteral("Обработка платежны поручений"));
    int kosgu610 = 0;
    TConvertPSBudjet::ForEachRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("(CODE_ = '610')"), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        if (!kosgu610)
            kosgu610 = Id(set, QStringLiteral("_ID_"));
    });
    QHash<int, int> contracts;   // document -> contract
    auto convert = [&](TDnDataSet& set, int contract) {
        const TChartAccount* account = Work.ById(Id(set, QStringLiteral("_IDACCBS_")));
        if (!account || !account->Code.startsWith(QStringLiteral("201.11")))
            return;
        // The off-balance account is filled only where the document has none. The leading space
        // keeps the code's length, so "201.11.2" gives " 18.01.2", and the row is created in the
        // working chart if the new chart knows that code.
        int offBalance = 0;
        if (Id(set, QStringLiteral("_IDACCDS_")) == 0) {
            QString code = account->Code;
            code.replace(QStringLiteral("201.11"), QStringLiteral(" 18.01"));
            offBalance = WorkingByCode(code, true);
        }
        if (!set.Edit())
            throw std::runtime_error("Платежное поручение не изменяется");
        if (Id(set, QStringLiteral("_IDANL4BS_")) == 0)
            set.SetFieldValue(QStringLiteral("_IDANL4BS_"), cds::Value(contract), true);
        if (offBalance) {
            set.SetFieldValue(QStringLiteral("_IDACCDS_"), cds::Value(offBalance), true);
            // The off-balance side copies the first three analytics and takes its fourth from the
            // fifth of the balance side. This has to happen before the second balance analytic is
            // overwritten with КОСГУ 610 below, or the off-balance side would receive 610 too.
            for (const auto& [to, from] : {std::pair{"_IDANL1DS_", "_IDANL1BS_"}, {"_IDANL2DS_", "_IDANL2BS_"}, {"_IDANL3DS_", "_IDANL3BS_"},
                                           {"_IDANL4DS_", "_IDANL5BS_"}})
                set.SetFieldValue(QLatin1String(to), set.GetFieldValue(QLatin1String(from)), true);
            set.SetFieldValue(QStringLiteral("_IDANL5DS_"), cds::Value(contract), true);
        }
        set.SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(kosgu610), true);
        if (!set.Post())
            throw std::runtime_error("Платежное поручение не изменяется");
    };
    // Documents come first and their table rows second, because the contract is known only from
    // the document and is passed on through contracts. A row whose document was not read is left
    // untouched.
    for (const bool rows : {false, true}) {
        TDnDataSet set(nullptr, rows ? QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ") : QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
        if (!set.IsReady)
            continue;
        set.OrderColumns = QStringLiteral("CONNECT_,ID_");
        if (!set.Open())
            throw std::runtime_error("Платежные поручения не открываются");
        set.First();
        while (set.Fetch()) {
            R.ShowState(QStringLiteral("[Анализ документов]"));
            const int document = Id(set, QStringLiteral("_CONNECT_"));
            if (!rows)
                contracts.insert(document, Id(set, QStringLiteral("_IDDOG_")));
            else if (!contracts.contains(document))
                continue;
            convert(set, contracts.value(document));
            if (set.ChangeCount() > kBatch && !set.ApplyUpdates(false))
                throw std::runtime_error("Платежные поручения не записаны");
        }
        if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
            throw std::runtime_error("Платежные поручения не записаны");
    }
    return true;
}

// Moves the data of a single card from one account to another and returns the id it should now
// have. The account comes back unchanged if the new chart lacks the code. Storing the id in the
// card's own account columns is left to the callers that need it.
int TAccountConversion::ReplaceCardAccount(int account, const QString& code, int card)
{
    const int ref = T.TableScope == 3 ? MatRef : T.TableScope == 4 ? NomRef : OsRef;
    const QString kind = T.TableScope == 3 ? QStringLiteral("MAT") : T.TableScope == 4 ? QStringLiteral("NOM") : QStringLiteral("OS");
    const TChartAccount* fresh = New.ByCode(code);
    if (!fresh)
        return account;
    int w = 0;
    if (const TChartAccount* existing = Work.ByCode(code)) {
        w = existing->Id;
    } else {
        w = WriteWorkingAccount(0, *fresh);
        Written.insert(code, w);
    }
    const TChartAccount* old = Work.ById(account);
    // The place where the account keeps this kind of card. Without one the card's entries cannot
    // be told from others on the account, so no statement runs, although the new id is still
    // returned.
    int position = 0;
    for (int n = 1; n <= 5 && old && position == 0; ++n)
        if (old->Kinds[size_t(n)] == ref && ref != 0)
            position = n;
    if (w != account && position != 0) {
        T.ClearTemplates();
        const QString statement = QStringLiteral("update [DS] set IDACC_ = %1 WHERE (IDACC_ = %2)").arg(w).arg(account);
        // For card 7 held in place 1 and a move from 40 to 57, the card is updated where IDACC_ is
        // 40 and ID_ is 7, and the entries where IDACC_ is 40 and IDANL1_ is 7.
        T.CardTemplate = statement + QStringLiteral(" and (ID_ = %1)").arg(card);
        T.MainTemplate = statement + QStringLiteral(" and ( IDANL%1_ = %2)").arg(position).arg(card);
        T.ExecuteReplacement(kind);
    }
    return w;
}

// Brings one account of an asset into its property group by exchanging the fifth character of the
// code: "101.04.1" with group "3" becomes "101.34.1". The result equals the argument when the
// group already fits or the new chart has no such account, and AssetAccounts then stores nothing.
int TAccountConversion::ConvertAssetAccount(int account, int asset, const QString& group)
{
    const TChartAccount* a = Work.ById(account);
    if (!a)
        return account;
    // Rows of the asset on sibling off-balance accounts are gathered on this account first, so the
    // move below carries them along.
    if (a->NoBalance)
        MoveAssetSubAccounts(a->Parent, account, asset);
    a = Work.ById(account);
    if (!a || a->Code.size() < 5 || a->Code.mid(4, 1) == group)
        return account;
    Parent = a->Parent;
    if (a->Element)
        if (const TChartAccount* p = Work.ById(a->Parent))
            Parent = p->Parent;
    const QString code = a->Code.left(4) + group + a->Code.mid(5);
    const TChartAccount* fresh = New.ByCode(code);
    if (!fresh)
        return account;
    // The new account goes under the working row of its new parent. If that row does not exist yet
    // it is written first, filed under the Parent worked out above, which for an element is its
    // grandparent.
    if (const TChartAccount* newParent = New.ById(fresh->Parent)) {
        if (const TChartAccount* working = Work.ByCode(newParent->Code))
            Parent = working->Id;
        else
            Parent = WriteWorkingAccount(0, *newParent);
    }
    return ReplaceCardAccount(account, code, asset);
}

void TAccountConversion::MoveAssetSubAccounts(int group, int account, int asset)
{
    // The gathering makes sense only if sources were split by КБК into at least two and the asset
    // names its own КБК.
    if (!R.ConvertIfinByKbk || T.FinanceSourceKbkList.size() < 2 || AssetKbk == 0)
        return;
    const TChartAccount* p = Work.ById(group);
    int position = 0;
    for (int n = 1; n <= 5 && p && position == 0; ++n)
        if (p->Kinds[size_t(n)] == OsRef && OsRef != 0)
            position = n;
    if (position == 0)
        return;
    QList<int> ids;
    for (const int id : Work.Children(group))
        if (const TChartAccount* c = Work.ById(id); c && c->Element && id != account)
            ids << id;
    if (ids.isEmpty())
        return;
    std::sort(ids.begin(), ids.end());
    // the asset's rows on the sibling off-balance accounts gather on its own account, with its source
    const QString where = QStringLiteral(" WHERE (IDACC_ in (%1)) and (IDANL%2_ = %3)").arg(IdList(ids)).arg(position).arg(asset);
    T.ClearTemplates();
    T.MainTemplate = QStringLiteral("update [DS] set IDACC_ = %1").arg(account) + where;
    T.EntrySourceTemplate = QStringLiteral("update [DS] set IFIN_ = ?") + where;
    // NewFinanceSource supplies the "?" of the source statement. It is swapped for the asset's
    // source for this one call and then restored, because it is shared with the other passes.
    const QString kept = T.NewFinanceSource;
    T.NewFinanceSource = AssetSource;
    T.ExecuteReplacement(QString());
    T.NewFinanceSource = kept;
}

// Finds the group account a card should move to. The account argument is changed too: it ends as
// the present group, while the result is the target group. Equal values mean no move. On a real
// move OldCode, NewCode, NewIsElement and Parent are left ready for ConvertSubAccounts.
int TAccountConversion::ConvertStockAccount(int& account, const QString& group, const QHash<int, int>& groupAccounts)
{
    int w = account;
    if (account == 0 && Parent == 0)
        return w;
    // A card without an account takes that of its group, with Parent holding the card's group at
    // this point. Groups already handled supply their converted account.
    if (account == 0)
        w = account = groupAccounts.value(Parent);
    if (account == 0)
        return w;
    const TChartAccount* a = Work.ById(account);
    if (!a)
        return w;
    Parent = a->Parent;
    if (a->Element) {
        a = Work.ById(a->Parent);
        if (!a)
            return w;
        Parent = a->Parent;
    }
    // From here on the work is done on the group account, even if the card named an element: the
    // elements are moved afterwards as children of this group.
    w = account = a->Id;
    OldCode = a->Code;
    if (OldCode.size() < 5 || OldCode.mid(4, 1) == group)
        return w;
    const QString code = OldCode.left(4) + group + OldCode.mid(5);
    const TChartAccount* fresh = New.ByCode(code);
    if (!fresh)
        return w;
    NewCode = code;
    // With this off, ConvertSubAccounts derives a separate code for each child instead of sending
    // them all to one account.
    NewIsElement = false;
    if (const TChartAccount* existing = Work.ByCode(code)) {
        Parent = existing->Id;
    } else {
        Parent = WriteWorkingAccount(0, *fresh);
        Written.insert(code, Parent);
    }
    return Parent;
}

// Runs the same pass for both books; the scope chosen here also tells ReplaceCardAccount which
// analytic to look for. Scope and Card are reset at the end so that later steps start from the
// chart pass settings.
void TAccountConversion::StockAccounts(bool materials)
{
    T.TableScope = materials ? 3 : 4;
    R.ShowOperation(materials ? QStringLiteral("Материалы") : QStringLiteral("Номенклатура"));
    struct TStockCard
    {
        int Id, Parent, Account;
        QString Code, Group;
    };
    QList<TStockCard> cards;
    QHash<int, int> accounts;   // card or group -> its account as the pass leaves it
    const QString key = materials ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    // All cards are read before any is changed, since the loop below updates the same table.
    TConvertPSBudjet::ForEachRow(key, QString(), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        cards << TStockCard{Id(set, QStringLiteral("_ID_")), Id(set, QStringLiteral("_PARENT_")), Id(set, QStringLiteral("_IDACCNOM_")),
                            Text(set, QStringLiteral("_CODE_")), Text(set, QStringLiteral("_GRUPIMU_"))};
        accounts.insert(cards.last().Id, cards.last().Account);
    });
    const QString table = materials ? QStringLiteral("SET0201") : QStringLiteral("SET0202");
    for (const TStockCard& card : cards) {
        R.ShowState((materials ? QStringLiteral("[Анализ Материалов - %1]") : QStringLiteral("[Анализ номенклатыры - %1]")).arg(card.Code));
        // Cards without a property group stay as they are. Nomenclature needs an account of its
        // own, while a material without one may inherit it from its group through Parent.
        if (card.Group.isEmpty() || (!materials && card.Account == 0))
            continue;
        Parent = materials ? card.Parent : 0;
        Card = card.Id;
        int o = accounts.value(card.Id);
        const int w = ConvertStockAccount(o, card.Group.left(1), accounts);
        if (w == o)
            continue;
        T.RunStatement(QStringLiteral("update %1 set IDACCNOM_ = ? WHERE (ID_ = ?)").arg(table), {w, card.Id});
        // Recorded at once so that cards of this group handled later inherit the converted
        // account.
        accounts.insert(card.Id, w);
        O = o;
        ConvertSubAccounts();
    }
    Flush(true);
    Card = 0;
    T.TableScope = 1;
}

// Handles the three accounts of each asset separately, comparing against the first character of
// its property group. The assets are read into a list first because the loop updates their table.
void TAccountConversion::AssetAccounts()
{
    T.TableScope = 2;
    R.ShowOperation(QStringLiteral("Основные средства"));
    struct TAsset
    {
        int Id;
        QString Code, Group;
        std::array<int, 3> Accounts;
        int Kbk;
        QString Source;
    };
    QList<TAsset> assets;
    TConvertPSBudjet::ForEachRow(QStringLiteral("СПРАВОЧНИК.ОС"), QString(), QStringLiteral("ID_"), [&](TDnDataSet& set) {
        assets << TAsset{Id(set, QStringLiteral("_ID_")), Text(set, QStringLiteral("_CODE_")), Text(set, QStringLiteral("_GRUPIMU_")),
                         {Id(set, QStringLiteral("_IDACCNOM_")), Id(set, QStringLiteral("_IDACCAM_")), Id(set, QStringLiteral("_IDACCZB_"))},
                         Id(set, QStringLiteral("_IDKBK_")), Text(set, QStringLiteral("_IFIN_"))};
    });
    const QStringList columns = {QStringLiteral("IDACCNOM_"), QStringLiteral("IDACCAM_"), QStringLiteral("IDACCZB_")};
    for (const TAsset& asset : assets) {
        R.ShowState(QStringLiteral("[Анализ ОС - %1]").arg(asset.Code));
        if (asset.Group.isEmpty())
            continue;
        // Kept in fields because MoveAssetSubAccounts, reached through ConvertAssetAccount, needs
        // them for the current asset.
        AssetKbk = asset.Kbk;
        AssetSource = asset.Source;
        for (int i = 0; i < 3; ++i) {
            const int old = asset.Accounts[size_t(i)];
            if (old == 0)
                continue;
            const int w = ConvertAssetAccount(old, asset.Id, asset.Group.left(1));
            if (w != old)
                T.RunStatement(QStringLiteral("update SET0102 set %1 = ? WHERE (ID_ = ?)").arg(columns[i]), {w, asset.Id});
        }
    }
    Flush(true);
    T.TableScope = 1;
}

bool TAccountConversion::Run()
{
    TAppConsole* console = AppConsole();
    if (console) {
        // Without a console these ids stay 0, and the comparisons that use them then find no
        // match.
        KbkRef = console->ReferenceIdByName(QStringLiteral("KBKRefID"));
        OsRef = console->ReferenceIdByName(QStringLiteral("OSRefID"));
        MatRef = console->ReferenceIdByName(QStringLiteral("MatRefID"));
        NomRef = console->ReferenceIdByName(QStringLiteral("NomRefID"));
    }
    T.NewFinanceSource.clear();
    T.FinanceSourceKbkList.clear();
    if (R.ConvertIfinByKbk) {
        // The hash has no dependable order, so the sources are also listed in the order they first
        // appear by КБК id. This keeps the sequence of replacements the same from run to run.
        QStringList order;
        QHash<QString, QStringList> lines;
        TConvertPSBudjet::ForEachRow(QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("(ELEMENT_ = '1')"), QStringLiteral("ID_"), [&](TDnDataSet& set) {
            QString source = Text(set, QStringLiteral("_IFIN_"));
            if (source.isEmpty())
                source = QStringLiteral("СГ");
            if (!lines.contains(source))
                order << source;
            lines[source] << QString::number(Id(set, QStringLiteral("_ID_")));
        });
        // Gives lines such as "ВБ=12,15". With only one source the ids are left out, which means
        // no КБК filter and a move of everything.
        for (const QString& source : order)
            T.FinanceSourceKbkList << source + QLatin1Char('=') + (order.size() == 1 ? QString() : lines[source].join(QLatin1Char(',')));
        if (order.isEmpty())
            T.FinanceSourceKbkList << QStringLiteral("СГ=");
    }
    if (!Old.Read(kWorkingChart) || !New.Read(kNewChart))
        throw std::runtime_error("План счетов не открывается");
    Work = Old;
    WorkSet = OpenChart(kWorkingChart);
    NewSet = OpenChart(kNewChart);
    if (!WorkSet || !NewSet)
        throw std::runtime_error("План счетов не открывается");
    T.TableScope = 1;
    R.ShowOperation(QStringLiteral("План счетов"));
    struct TRow { int O, NewId; QString OldCode, NewCode, Code; std::array<int, 6> Analytics; };
    QList<TRow> correspondence;
    // Rows of one old account stand together, ordered by their analytics. The first that needs a
    // working row may take over the old one, so this order affects which new account keeps the old
    // id.
    TConvertPSBudjet::ForEachRow(kCorrespondence, QString(), QStringLiteral("IDACCSR_,IDANL1SR_,IDANL2SR_,IDANL3SR_,IDANL4SR_,IDANL5SR_"),
                                 [&](TDnDataSet& set) {
                                     TRow r{Id(set, QStringLiteral("_IDACCSR_")), Id(set, QStringLiteral("_IDACCDT_")),
                                            Text(set, QStringLiteral("_ACCSR_")), Text(set, QStringLiteral("_ACCDT_")),
                                            Text(set, QStringLiteral("_CODE_")), {}};
                                     for (int n = 1; n <= 5; ++n)
                                         r.Analytics[size_t(n)] = Id(set, QStringLiteral("_IDANL%1SR_").arg(n));
                                     correspondence << r;
                                 });
    for (const TRow& r : correspondence) {
        R.ShowState(QStringLiteral("[Анализ счета - %1]").arg(r.Code));
        O = r.O;
        NewId = r.NewId;
        OldCode = r.OldCode;
        NewCode = r.NewCode;
        Analytics = r.Analytics;
        if (CheckCorrespondence())
            ConvertSubAccounts();
    }
    R.ShowOperation(QStringLiteral("Обработка журналов"));
    if (R.ConvertIfinByKbk) {
        for (const QString& line : T.FinanceSourceKbkList) {
            T.NewFinanceSource = line.section(QLatin1Char('='), 0, 0);
            T.ExecuteReplacement(QStringLiteral("БТ"), line.section(QLatin1Char('='), 1));
        }
    }
    Flush(true);
    // The card passes need the chart pass finished, as they look accounts up by their new codes in
    // Work. The 106 recoding follows them because it copies the group character from the debited
    // 101 account, which AssetAccounts may just have changed.
    AssetAccounts();
    StockAccounts(true);
    StockAccounts(false);

    R.ShowOperation(QStringLiteral("Перекодировка счета 106"));
    // The ids are fixed before recoding starts, since recoding can add further 106 accounts; those
    // already have their final group character.
    QList<int> ids106;
    for (const TChartAccount& a : Work.Accounts())
        if (a.Element && a.Code.startsWith(QStringLiteral("106")))
            ids106 << a.Id;
    std::sort(ids106.begin(), ids106.end());
    const QString list106 = IdList(ids106);
    Recode106In(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), QStringLiteral("_IDACCDT_"), QStringLiteral("_IDACCCT_"), list106, QStringLiteral("[Анализ проводок]"));
    Recode106In(QStringLiteral("ДОК.ТАБЛИЦА.ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QStringLiteral("_IDACCBS_"), QStringLiteral("_IDACCKS_"), list106,
                QStringLiteral("[Анализ документов]"));
    PaymentOrders();
    Flush(true);
    return true;
}

}  // namespace uConvertAccounts

using namespace uConvertAccounts;

// Asks before anything is changed, and any answer but Yes cancels. The first question appears only
// when sources are to follow the КБК and that book has no elements, the case in which Run falls
// back to "СГ", digit 4, for everything.
bool TConvertPSBudjet::ConfirmAccountConversion()
{
    if (ConvertIfinByKbk) {
        bool any = false;
        ForEachRow(QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("(ELEMENT_ = '1')"), QString(), [&](TDnDataSet&) { any = true; });
        if (!any && ShowMessageBox(QStringLiteral("Не настроен справочник КБК!\nПо умолчанию вид деятельности 1 будет заменен на 4\nПродолжить?"),
                                   QStringLiteral("Внимание!!!"), MB_YESNO)
                        != IDYES)
            return false;
    }
    return ShowMessageBox(QStringLiteral("Группы счетов 101.08, 107.02, 203.05, 206.01, 206.23, 206.24, 208.10, \n208.11, 208.12, 208.13, 208.14, "
                                         "208.21, 208.23, 208.24, 305.00.1\nне имеют соответствия в новом плане счетов. При наличии на них\n"
                                         "сальдо и оборотов, данные будут утеряны!!!\nПродолжить?"),
                          QStringLiteral("Внимание!!!"), MB_YESNO)
           == IDYES;
}

bool TConvertPSBudjet::ConvertAccounts()
{
    // A fresh object for each call keeps the records of written codes and reused ids from carrying
    // over between runs. Failures surface as exceptions rather than as a false result.
    TAccountConversion conversion(*this);
    return conversion.Run();
}
