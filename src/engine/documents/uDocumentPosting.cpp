// Posting and unposting of a document, building its entries and carrying journal values into them.

#include "engine/documents/uDocumentPosting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"
#include "engine/registers/uNUchet.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"

#include <QMutex>
#include <QScopeGuard>
#include <QTime>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace uDocumentPosting {

// Empty until SetPostingFaultHook installs a hook; Step tests for that, so a posting without a
// hook passes its steps with no effect.
TPostingFaultHook gFaultHook;

// Post calls this at named points: "checks", "built", "totals", "registers" and "marked". The
// calls sit inside its try block and before Finish, so a hook that throws a std::exception there
// makes the posting roll back as any other failure would.
void Step(const QString& name)
{
    if (gFaultHook)
        gFaultHook(name);
}

// Copies the rows into plain records, so the caller can go on without moving the set's cursor. A
// null, unopened or closed set gives the same empty list as a set without rows; a caller that must
// tell them apart checks the set itself, as EntryBuildDocumentOf does with HasRows.
std::vector<TEntryRecord> RowsOf(TDnDataSet* set)
{
    std::vector<TEntryRecord> rows;
    if (!set || !set->ctClientDataSet1 || !set->ctClientDataSet1->Active())
        return rows;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    // The set's own First keeps the bound views still through the walk.
    for (set->First(); !c->Eof(); c->Next())
        rows.push_back(EntryRecordOf(set));
    // The walk ends past the last row, so the cursor is put back on the first one, not on the row
    // where it stood before the call.
    c->First();
    return rows;
}

// The names come back in upper case and as the client set has them, without the leading underscore
// that field access uses: the column "DOCDATE_" is read as "_DOCDATE_". SyncEntriesWithHeader
// depends on this when it cuts the first character off its keys.
QStringList ColumnsOf(TDnDataSet* set)
{
    QStringList names;
    if (!set || !set->ctClientDataSet1)
        return names;
    for (int i = 0; i < set->ctClientDataSet1->FieldCount(); ++i)
        names << set->ctClientDataSet1->Fields(i)->FieldName().toUpper();
    return names;
}

// A row of a cached book by id, read from the console's cache or, without one, from the table.
TEntryRecord CachedRow(const QString& tableKey, int id)
{
    // This empty record is the answer for a zero id, an unreadable table and a missing row alike.
    // Callers test Has("ID_") to learn whether a row was found.
    TEntryRecord none;
    if (id == 0)
        return none;
    TDnDataContext* ctx = DnDataContext();
    // When a cached set exists its answer is final: an id it does not hold gives the empty record,
    // with no second try in the table. The search moves the cursor of that cached set.
    if (TDnDataSet* cached = ctx ? ctx->CachedDataSet(tableKey) : nullptr) {
        if (cached->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault))
            return EntryRecordOf(cached);
        return none;
    }
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return none;
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    if (!set.ctClientDataSet1->Active() || set.ctClientDataSet1->Eof())
        return none;
    return EntryRecordOf(&set);
}

QString One(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

const QString kPostingTitle = QStringLiteral("Режим проведения");

}  // namespace uDocumentPosting

using namespace uDocumentPosting;

// Post hands over what it has done so far: whether it opened the transaction, whether it took the
// lock itself, and the action that puts the document's data sets back. The guard then undoes just
// these things.
TPostingGuard::TPostingGuard(TDnDataContext* ctx, bool started, bool lockTaken, std::function<void()> undo)
    : FCtx(ctx), FStarted(started), FLockTaken(lockTaken), FUndo(std::move(undo))
{
}

// A safety net for the ways out that skip an explicit Finish, such as an exception Post does not
// catch. It counts as a failure, so the transaction is rolled back. Nothing may leave a destructor
// during unwinding, or the program would terminate, hence the catch of everything.
TPostingGuard::~TPostingGuard()
{
    if (FFinished)
        return;
    try {
        Finish(false);
    } catch (...) {
        // Leaving by an exception already: the rollback and the lock are what matter here.
    }
}

// Ends the work in a fixed order: the transaction first, then the lock, then the undo action. The
// lock is given up after the transaction so that the next holder meets its final state. The result
// can differ from the argument: a commit that fails turns true into false, and the caller must use
// the returned value.
bool TPostingGuard::Finish(bool ok)
{
    // Set before any work, so that the destructor does not go through the ending a second time.
    FFinished = true;
    if (FStarted) {
        if (ok) {
            ok = FCtx->FinishTransaction();
        } else {
            // The transaction is marked failed first, which makes the FinishTransaction below roll
            // back instead of commit. Messages are silenced meanwhile, and the earlier setting is
            // put back, not simply switched on, because the caller may have been quiet already.
            FCtx->MarkTransactionFailed();
            const bool wasQuiet = MessagesSuppressed();
            SetMessagesSuppressed(true);
            FCtx->FinishTransaction();
            SetMessagesSuppressed(wasQuiet);
        }
    }
    if (FLockTaken)
        if (auto* console = dynamic_cast<TAppConsoleCustom*>(FCtx))
            console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
    // Reached after a failed commit too, since ok was overwritten above. It comes after the
    // rollback, so data sets refreshed by the undo action read the restored rows when the
    // transaction was opened here.
    if (!ok && FUndo)
        FUndo();
    return ok;
}

// Returns the hook that was in place, so that a caller can install its own for a while and then
// put the earlier one back.
TPostingFaultHook SetPostingFaultHook(TPostingFaultHook hook)
{
    TPostingFaultHook previous = std::move(gFaultHook);
    gFaultHook = std::move(hook);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Services of a build

namespace uDocumentPosting {

// The accounts last read from the chart book's set, kept while the set stays as it was (every
// building reads the chart, and the book changes seldom).
struct TChartAccounts
{
    // Guards the other fields. It is held just for comparing and copying them, not while the chart
    // is being read.
    QMutex Lock;
    // Compared by address to see whether the chart is still the same set; it is not used to reach
    // the data.
    const cds::ClientDataSet* Set = nullptr;
    std::uint64_t Stamp = 0;
    // Part of the key, because the tax accounting mark is worked out differently with a console
    // and without one. Accounts read in one way must not serve the other.
    bool WithConsole = false;
    QHash<int, TEntryChartAccount> Accounts;
};

// A function-level static is built at the first call, and C++ makes that first call safe between
// threads.
TChartAccounts& LastChartAccounts()
{
    static TChartAccounts last;
    return last;
}

}  // namespace uDocumentPosting

TDocumentEntryServices::TDocumentEntryServices()
{
    // Fills FChart with the accounts of the chart, from the kept copy when the set, its change
    // stamp and the presence of a console all match, otherwise by walking the set. Without an open
    // chart FChart stays empty and Account then returns null for any id.
    TReferenceServices* services = ReferenceServices();
    TReference* chart = services ? services->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet || !chart->MainDataSet->ctClientDataSet1->Active())
        return;
    cds::ClientDataSet* c = chart->MainDataSet->ctClientDataSet1;
    // A record being edited is read as it stands, and not kept.
    const bool steady = c->State() == cds::DataSetState::Browse;
    const bool withConsole = AppConsole() != nullptr;
    TChartAccounts& last = LastChartAccounts();
    if (steady) {
        QMutexLocker lock(&last.Lock);
        if (last.Set == c && last.Stamp == c->ChangeStamp() && last.WithConsole == withConsole) {
            // QHash shares its data between copies until one of them is changed, so taking the
            // kept accounts costs little however long the chart is.
            FChart = last.Accounts;
            return;
        }
    }
    // Only the columns read below, found once.
    QList<std::pair<QString, cds::Field*>> fields;
    // A column the set lacks is left out of the list and so never gets into the record. The Has
    // tests below rest on that: they tell a missing column from an empty value.
    for (const char* column : {"ID_", "CODE_", "ELEMENT_", "NOBALANCE_", "QUANTITY_", "IFIN_", "IDJE_", "NBNU_", "IDSC1_", "IDSC2_",
                               "IDSC3_", "IDSC4_", "IDSC5_"})
        if (cds::Field* f = c->FindField(QString::fromLatin1(column)))
            fields.append({QString::fromLatin1(column), f});
    // The set belongs to the chart book and may be on view, so its position is remembered here and
    // restored after the walk.
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        TEntryRecord r;
        for (const auto& [column, f] : fields)
            r.Set(column, f->AsValue());
        TEntryChartAccount a;
        a.Id = r.Id(QStringLiteral("ID_"));
        // The code is taken exactly as stored, leading blanks included: AuxiliaryAccountId looks
        // for " 00" with its space, and a trimmed code would not match.
        a.Code = r.Get(QStringLiteral("CODE_")).isNull() ? QString() : r.Get(QStringLiteral("CODE_")).toString();
        // An account counts as an element unless the column exists and holds "0"; a chart without
        // this column therefore has elements only.
        a.Element = !r.Has(QStringLiteral("ELEMENT_")) || r.Text(QStringLiteral("ELEMENT_")) != QLatin1String("0");
        a.OffBalance = r.Flag(QStringLiteral("NOBALANCE_"));
        a.Quantity = r.Flag(QStringLiteral("QUANTITY_"));
        a.IFin = r.Text(QStringLiteral("IFIN_"));
        a.IdJe = r.Id(QStringLiteral("IDJE_"));
        // The column has the opposite sense: a set flag means no tax accounting. Without the
        // column the answer is false as well, which a plain negation of a missing flag would not
        // give.
        a.TaxAccounting = r.Has(QStringLiteral("NBNU_")) ? !r.Flag(QStringLiteral("NBNU_")) : false;
        // Kinds counts from zero and the columns from one, so IDSC1_ goes to Kinds[0] and IDSC5_
        // to Kinds[4]. BookPosition adds the one back.
        for (int i = 0; i < 5; ++i)
            a.Kinds[i] = r.Id(QStringLiteral("IDSC%1_").arg(i + 1));
        if (a.Id != 0)
            FChart.insert(a.Id, a);
    }
    c->GotoBookmark(mark);
    // With a console the mark read from the column is replaced by the answer of
    // IsTaxAccountingAccount, account by account.
    if (withConsole)
        for (TEntryChartAccount& a : FChart)
            a.TaxAccounting = IsTaxAccountingAccount(a.Id);
    // An edited record may still be cancelled, so what was read during an edit is used for this
    // build and not stored for later ones.
    if (steady) {
        QMutexLocker lock(&last.Lock);
        last.Set = c;
        last.Stamp = c->ChangeStamp();
        last.WithConsole = withConsole;
        last.Accounts = FChart;
    }
}

// The pointer leads into FChart, so it must not be kept beyond the life of this object. Null means
// the id is not in the chart as it was read.
const TEntryChartAccount* TDocumentEntryServices::Account(int id)
{
    auto it = FChart.constFind(id);
    return it == FChart.constEnd() ? nullptr : &it.value();
}

bool TDocumentEntryServices::Evaluate(const QString& text, double& value)
{
    return EvaluateEntryAlgorithm(text, value);
}

QString TDocumentEntryServices::GeneralOption(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(key).trimmed() : QString();
}

QString TDocumentEntryServices::LegalEntityOption(int legalEntityId, const QString& key)
{
    TAppConsole* console = AppConsole();
    return console ? console->LegalEntityOptionByKey(legalEntityId, key).toString().trimmed() : QString();
}

bool TDocumentEntryServices::BudgetMode()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->BudgetMode();
}

bool TDocumentEntryServices::TaxAccounting()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->TaxAccounting();
}

// Without reference services the account comes back unchanged, so the caller always has an account
// to go on with.
int TDocumentEntryServices::AccountForFinancingSource(int accountId, const QString& source)
{
    TReferenceServices* services = ReferenceServices();
    return services ? services->AccountForFinancingSource(accountId, source) : accountId;
}

// Outside budget mode the source is always empty, whatever the chart holds. In budget mode the
// console is asked first; the chart's own IFIN_ value serves only where there is no console.
QString TDocumentEntryServices::AccountFinancingSource(int accountId)
{
    if (!BudgetMode())
        return QString();
    QString source;
    if (TAppConsole* console = AppConsole())
        console->AccountFinancingSource(accountId, source);
    else if (const TEntryChartAccount* a = Account(accountId))
        source = a->IFin;
    return source.trimmed();
}

void TDocumentEntryServices::DefaultKOSGUForAccount(int accountId, bool debitSide, int& position, int& kosguId)
{
    // Both results are cleared first, so without a console the caller reads zeros and not its own
    // earlier values.
    position = kosguId = 0;
    if (TAppConsole* console = AppConsole())
        console->DefaultKOSGUForAccount(accountId, debitSide, position, kosguId);
}

int TDocumentEntryServices::KosguKindId()
{
    return CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
}

int TDocumentEntryServices::AuxiliaryAccountId()
{
    if (TAppConsole* console = AppConsole())
        return console->Account00Id;
    // Without a console the account is searched by its code in the accounts read at construction.
    // Zero means that there is none.
    for (const TEntryChartAccount& a : FChart)
        if (a.Code == QLatin1String(" 00"))
            return a.Id;
    return 0;
}

// One off-balance side is enough. An account missing from the chart counts as a balance one, so
// two unknown accounts give false.
bool TDocumentEntryServices::IsOffBalanceEntry(int debitAccountId, int creditAccountId)
{
    const TEntryChartAccount* d = Account(debitAccountId);
    const TEntryChartAccount* c = Account(creditAccountId);
    return (d && d->OffBalance) || (c && c->OffBalance);
}

// Gives the place, 1 to 5, at which the account keeps the given book, or 0 when it does not keep
// it. With Kinds of 7, 0, 12, 0, 0 and a book whose id is 12 the loop stops at i = 2 and returns
// 3.
int TDocumentEntryServices::BookPosition(int accountId, const QString& tableKey)
{
    const TEntryChartAccount* a = Account(accountId);
    const int kind = CatalogueIdOfKey(tableKey);
    // The test for a zero kind matters: unused places in Kinds hold 0 too, and an unknown book
    // would otherwise match the first of them.
    if (!a || kind == 0)
        return 0;
    for (int i = 0; i < 5; ++i)
        if (a->Kinds[i] == kind)
            return i + 1;
    return 0;
}

namespace uDocumentPosting {

// Lays a side out as TNUchet takes it: the account in place 0 and its five analytics in places 1
// to 5.
std::array<int, 6> SideArray(const TEntrySideValue& side)
{
    return {side.Account, side.Analytics[0], side.Analytics[1], side.Analytics[2], side.Analytics[3], side.Analytics[4]};
}

}  // namespace uDocumentPosting

int TDocumentEntryServices::NprAccount(const QString& code, int a1, int a2, int a3)
{
    // The current TNUchet is used when there is one; otherwise a temporary object answers for this
    // single call. TaxAccountingKind follows the same pattern.
    if (TNUchet* nuchet = TNUchet::Current())
        return nuchet->GetNprAccount(code, a1, a2, a3);
    TNUchet chartOnly;
    return chartOnly.GetNprAccount(code, a1, a2, a3);
}

// Replaces the side with its tax counterpart and returns true, or returns false and leaves the
// side as it was. Unlike NprAccount it makes no temporary object: without a current TNUchet, or
// without its Account, nothing is mapped.
bool TDocumentEntryServices::MapToTaxAccount(TEntrySideValue& side, int legalEntityId, const TEntrySideValue& correspondent)
{
    TNUchet* nuchet = TNUchet::Current();
    if (!nuchet || !nuchet->Account)
        return false;
    // The call returns its result through nuchet->Account, an object shared by all users of the
    // current TNUchet, so the values are copied out right after it. An AccountId of 0 there means
    // that no tax account was found.
    nuchet->MapToTaxAccount(SideArray(side), legalEntityId, SideArray(correspondent));
    if (nuchet->Account->AccountId == 0)
        return false;
    side.Account = nuchet->Account->AccountId;
    for (int i = 0; i < 5; ++i)
        side.Analytics[i] = nuchet->Account->SubcontoValues[i];
    return true;
}

QString TDocumentEntryServices::TaxAccountingKind(const TEntrySideValue& side)
{
    QString kind;
    if (TNUchet* nuchet = TNUchet::Current()) {
        nuchet->GetVidUch(SideArray(side), kind);
    } else {
        TNUchet chartOnly;
        chartOnly.GetVidUch(SideArray(side), kind);
    }
    return kind;
}

QString TDocumentEntryServices::NomenclatureKind(int id)
{
    const TEntryRecord r = CachedRow(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), id);
    return r.Has(QStringLiteral("ID_")) ? r.Text(QStringLiteral("KIND_")) : QString();
}

QString TDocumentEntryServices::NomenclatureDescription(int id)
{
    const TEntryRecord r = CachedRow(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), id);
    return r.Has(QStringLiteral("ID_")) ? r.Text(QStringLiteral("DESCR_")) : QString();
}

// The two results are written only when the row is found; on false they keep what the caller had
// in them.
bool TDocumentEntryServices::TableOperationTypes(int id, QString& type, QString& extraType)
{
    const TEntryRecord r = CachedRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), id);
    if (!r.Has(QStringLiteral("ID_")))
        return false;
    type = r.Text(QStringLiteral("TYPEOPER_"));
    extraType = r.Text(QStringLiteral("TYPEOPERD_"));
    return true;
}

QDate TDocumentEntryServices::Today()
{
    return QDate::currentDate();
}

QString TDocumentEntryServices::TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// ---------------------------------------------------------------------------------------------
// The sink over an entries data set

TDataSetEntrySink::TDataSetEntrySink(TDnDataSet* set) : FSet(set)
{
    // Indexes the entries already in the set by their key text, so that AddEntry can add to an
    // existing entry instead of making a second one with the same key. With a closed set the index
    // stays empty.
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (!c->Active())
        return;
    for (c->First(); !c->Eof(); c->Next()) {
        const TEntryRecord r = EntryRecordOf(set);
        FIds.insert(EntryKeyText(r), r.Id(QStringLiteral("ID_")));
    }
}

// Entries with the same key are merged. The first call for a key inserts a row; a later one adds
// its sums and quantity to that row and leaves its number, date, time and description as they
// were. The caller's counter therefore grows with inserted rows, not with calls.
bool TDataSetEntrySink::AddEntry(const TEntryRecord& key, const QString& description, double sum, double sumCur,
                                 double quantity, int& counter, const QDate& today, const QString& time)
{
    const QString text = EntryKeyText(key);
    auto found = FIds.constFind(text);
    if (found == FIds.constEnd()) {
        if (!FSet->Insert())
            return false;
        // Record keys carry no leading underscore while the set's field access expects one, so it
        // is put in front here.
        for (auto it = key.Values.constBegin(); it != key.Values.constEnd(); ++it)
            FSet->SetFieldValue(QLatin1Char('_') + it.key(), it.value());
        FSet->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++counter));
        FSet->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(today));
        FSet->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(time));
        FSet->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(description));
        // Amounts are rounded to hundredths (factor 100) and quantities to ten-thousandths (factor
        // 10000). The merging branch below uses the same factors, so a row keeps the same
        // precision however many calls built it.
        FSet->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(RoundByFactor(100, sum)));
        FSet->SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(RoundByFactor(100, sumCur)));
        FSet->SetFieldValue(QStringLiteral("_COL_"), cds::Value(RoundByFactor(10000, quantity)));
        if (!FSet->Post())
            return false;
        // The id is read back after the row is posted and remembered under the key text. Without
        // this the next call with the same key would insert a duplicate.
        FIds.insert(text, RefIdOf(FSet->GetFieldValue(QStringLiteral("_ID_"))));
        return true;
    }
    // The set has to stand on the found row before it is edited, because the field calls below
    // work on the current record.
    if (!FSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(found.value()), false, cds::LocateDefault) || !FSet->Edit())
        return false;
    // Rounds the new total, not the addend: an old sum of 10.10 plus 5.05 is stored as 15.15.
    // Binary fractions left over from the addition do not pile up from call to call.
    auto add = [this](const char* column, double amount, int factor) {
        const QString key = QString::fromLatin1(column);
        const double old = FSet->GetFieldValue(key).toDouble();
        FSet->SetFieldValue(key, cds::Value(RoundByFactor(factor, old + amount)));
    };
    add("_SUM_", sum, 100);
    add("_SUMCUR_", sumCur, 100);
    add("_COL_", quantity, 10000);
    return FSet->Post();
}

int TDataSetEntrySink::PendingChanges() const
{
    return FSet->ChangeCount();
}

bool TDataSetEntrySink::Save()
{
    return FSet->ApplyUpdates(false);
}

// ---------------------------------------------------------------------------------------------
// The document as building reads it

TEntryBuildDocument EntryBuildDocumentOf(TDocument* document)
{
    // Takes a snapshot of the document in plain records, so that the builder works without the
    // live data sets. RowsOf leaves the header, row and extra sets on their first record.
    TEntryBuildDocument d;
    d.Kind = document->Kind;
    d.Journal = EntryRecordOf(document->JournalRecord);
    d.Headers = RowsOf(document->Header);
    // RowsOf gives an empty list both for a missing table and for one without rows; this flag,
    // like HasExtra below, keeps the two cases apart.
    d.HasRows = document->Rows != nullptr;
    d.RowColumns = ColumnsOf(document->Rows);
    d.Rows = RowsOf(document->Rows);
    d.HasExtra = document->Extra1 != nullptr;
    d.Extra = RowsOf(document->Extra1);
    d.Rate = document->DocCurrencyRate(true);
    d.DefaultCurrency = document->IsDocDefaultCurrency();
    // The operation comes from the journal record. When it is not found OperationFound is false,
    // and EntryTemplatesOf gives no templates for the same id.
    const TEntryRecord operation = CachedRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), d.Journal.Id(QStringLiteral("IDHOPER_")));
    d.OperationFound = operation.Has(QStringLiteral("ID_"));
    d.Storno = operation.Flag(QStringLiteral("ISSTORNO_"));
    d.Service = operation.Flag(QStringLiteral("ISUSLUGA_"));
    return d;
}

namespace uDocumentPosting {

// The outermost TPostingReads now alive, or null. EntryTemplateRows keeps its results there, so
// they last as long as that object does.
TPostingReads* gPostingReads = nullptr;

}  // namespace uDocumentPosting

// An object created while another is active does not take its place. In a batch that holds its own
// TPostingReads, the documents posted inside share one set of templates.
TPostingReads::TPostingReads() : FOuter(gPostingReads)
{
    if (!FOuter)
        gPostingReads = this;
}

TPostingReads::~TPostingReads()
{
    // Only the object that registered itself clears the pointer; the end of an inner one leaves
    // the outer one in use.
    if (gPostingReads == this)
        gPostingReads = nullptr;
}

// False means that the templates could not be read; true with no rows means that the owner has
// none. EntryTemplatesOf treats the first as an error and the second as a normal result.
bool EntryTemplateRows(int owner, std::vector<TEntryRecord>& rows)
{
    rows.clear();
    if (gPostingReads) {
        const auto kept = gPostingReads->Templates.constFind(owner);
        if (kept != gPostingReads->Templates.constEnd()) {
            rows = kept.value();
            return true;
        }
    }
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"));
    if (!set.IsReady)
        return false;
    set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(owner), QStringLiteral("="), QStringLiteral("and"), true);
    if (!set.ctClientDataSet1->Active())
        return false;
    rows = RowsOf(&set);
    // Stored after a successful read only, so a failed one is tried again at the next call. An
    // empty list is stored too and saves the next query.
    if (gPostingReads)
        gPostingReads->Templates.insert(owner, rows);
    return true;
}

std::vector<TEntryTemplate> EntryTemplatesOf(int operationId)
{
    std::vector<TEntryTemplate> templates;
    const TEntryRecord operation = CachedRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operationId);
    if (!operation.Has(QStringLiteral("ID_")))
        return templates;
    // An operation may borrow the templates of another through IDENTOP_. Operation 40 with
    // IDENTOP_ 12 reads the templates of owner 12; with 0 there it reads its own, those of owner
    // 40.
    const int owner = operation.Id(QStringLiteral("IDENTOP_")) != 0 ? operation.Id(QStringLiteral("IDENTOP_")) : operationId;
    std::vector<TEntryRecord> rows;
    // Templates that cannot be read fail the posting: a document is never marked posted without
    // the entries its operation gives.
    if (!EntryTemplateRows(owner, rows))
        throw std::runtime_error("the entry templates of the operation cannot be read");
    for (const TEntryRecord& r : rows) {
        // Rows whose ELEMENT_ is "0" give no template. If the column is missing, every row is
        // taken.
        if (r.Has(QStringLiteral("ELEMENT_")) && r.Text(QStringLiteral("ELEMENT_")) == QLatin1String("0"))
            continue;
        templates.push_back(TEntryTemplate::FromRecord(r));
    }
    // Orders the templates by id, so the building goes through them in the same order whatever
    // order the query returned.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TEntryTemplate& a, const TEntryTemplate& b) { return a.Id < b.Id; });
    return templates;
}

// ---------------------------------------------------------------------------------------------
// The registers a document moves

namespace uDocumentPosting {

// Moves (or takes back) the register the operation names; true without effect when it names none.
// A name of no known register raises an error, which fails the posting.
bool UpdateDocumentRegisters(TDocument* document, const TEntryRecord& operation, bool post)
{
    const QString name = operation.Text(QStringLiteral("REGSCLAD_"));
    if (!operation.Has(QStringLiteral("ID_")) || name.isEmpty())
        return true;
    QString key;
    if (name == QStringLiteral("Материалы"))
        key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    else if (name == QStringLiteral("Товары"))
        key = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    else if (name == QStringLiteral("ОС"))
        key = QStringLiteral("РЕГИСТР.ОС");
    else
        throw EDnError(QStringLiteral("Неизвестный регистр операции: ") + name);
    const int id = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    TRegister reg(document, false, false, key);
    // The turnover sets read every movement; the register selects the document's own.
    std::unique_ptr<TRegisterOb> first, second;
    // This register works with two turnover sets, one for the movements and one for the history;
    // the others need only the first. The register gets bare pointers to the data sets, while
    // first and second keep ownership, so both must live until the work with it is done.
    if (name == QStringLiteral("ОС")) {
        first = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, key);
        second = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, key);
        reg.History = second->MainDataSet;
    } else {
        first = std::make_unique<TRegisterOb>(nullptr, false, false, -1, key);
    }
    reg.Movements = first->MainDataSet;
    bool ok = false;
    if (post) {
        const QString counterparty = document->JournalValue(QStringLiteral("_KAGNAME_")).toString().trimmed();
        QString warehouse;
        // The warehouse text is made only for operations with ISVNPER_ set and stays empty
        // otherwise. For "ОС" the store and the person are looked up in other books than for the
        // two goods registers.
        if (operation.Flag(QStringLiteral("ISVNPER_"))) {
            const bool assets = name == QStringLiteral("ОС");
            const TEntryRecord store = CachedRow(assets ? QStringLiteral("СПРАВОЧНИК.ПОДР_НФА") : QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
                                                 RefIdOf(document->HeaderValue(QStringLiteral("_IDSCLAD_"))));
            const TEntryRecord person = CachedRow(assets ? QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА")
                                                         : QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                                  RefIdOf(document->HeaderValue(QStringLiteral("_IDMOL_"))));
            warehouse = QStringLiteral("СКЛАД: ") + store.Text(QStringLiteral("DESCR_")) + QStringLiteral(" (") +
                        person.Text(QStringLiteral("DESCR_")) + QLatin1Char(')');
        }
        const TRegisterDocument source{document->Kind, document->JournalRecord, document->Header, document->Rows};
        ok = reg.PostDocument(source, operation.Flag(QStringLiteral("REGSCCT_")), operation.Flag(QStringLiteral("ISVNPER_")),
                              operation.Flag(QStringLiteral("ISINEXP_")), operation.Flag(QStringLiteral("ISOUTEXP_")),
                              counterparty, warehouse);
    } else {
        // The changed movements are written only if the register took the document back; a failure
        // of either step makes the result false.
        ok = reg.UnpostDocument(id) && reg.Movements->ApplyUpdates(false);
    }
    // The register names the row and what is missing; the general message follows.
    if (!ok && !reg.LastError.isEmpty())
        ShowMessageBox(reg.LastError, post ? QStringLiteral("Режим проведения") : QStringLiteral("Режим отмены проведения"),
                       MB_ICONERROR);
    return ok;
}

// What the user is told of the entries that empty accounts kept from being made: the header or
// the row and the account's caption in its table, for each side left empty (the first ten).
QString ShortfallText(TDocument* document, const std::vector<TEntryShortfall>& shortfalls)
{
    // Falls back to the column's own name when the table does not describe it or its caption is
    // blank, so the message never has an empty name in it.
    auto caption = [](TDnDataSet* set, const QString& column) {
        const TStructureTableCollectionItem* c = set ? set->Columns.FindByName(column) : nullptr;
        return c && !c->Column.trimmed().isEmpty() ? c->Column.trimmed() : column;
    };
    QStringList lines;
    for (const TEntryShortfall& s : shortfalls) {
        TDnDataSet* set = s.Source == 0 ? document->Header : (s.Source == 1 ? document->Rows : document->Extra1);
        const QString where = s.Source == 0   ? QStringLiteral("В заголовке документа")
                              : s.Source == 1 ? QStringLiteral("В строке № ") + s.Npp
                                              : QStringLiteral("В строке № ") + s.Npp + QStringLiteral(" дополнительной таблицы");
        const QString line = where + QStringLiteral(" не заполнен счет «") + caption(set, s.Column) + QStringLiteral("» (") +
                             (s.Debit ? QStringLiteral("дебет") : QStringLiteral("кредит")) + QStringLiteral(" проводки «") +
                             s.Template.trimmed() + QStringLiteral("»)");
        // Several shortfalls can lead to the same sentence, and it is shown once. The limit below
        // counts these distinct lines: 13 of them give the first 10 and a last line with "и еще
        // 3".
        if (!lines.contains(line))
            lines << line;
    }
    const int shown = 10;
    const qsizetype more = lines.size() - shown;
    if (more > 0) {
        lines = lines.mid(0, shown);
        lines << QStringLiteral("и еще ") + QString::number(more);
    }
    return QStringLiteral("Документ не проведен: не заполнены счета, по которым формируются его проводки!\r\n") + lines.join(QStringLiteral("\r\n"));
}

}  // namespace uDocumentPosting

// ---------------------------------------------------------------------------------------------
// The document's operations

TJournalEntries* TDocument::GetJournalEntries(bool* createdHere)
{
    // Opens the entries of this document. A non-null result is a new object that the caller must
    // delete, and createdHere is true exactly then; callers tie the deletion to that flag. On
    // failure the half-made object is deleted here.
    if (createdHere)
        *createdHere = false;
    if (!Loaded || !JournalRecord)
        return nullptr;
    const int id = RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    auto* journal = new TJournalEntries(this, id, false, false);
    if (!journal->Loaded || !journal->MainDataSet->Open()) {
        delete journal;
        return nullptr;
    }
    if (createdHere)
        *createdHere = true;
    return journal;
}

bool TDocument::BuildEntries(TJournalEntries* entries, bool afterOnly, bool allowAfter, QString* refusal)
{
    if (!entries || !entries->MainDataSet)
        return false;
    // Errors of reading and building end here as a plain false, so the caller cannot tell them
    // from a build that was refused, except by the refusal text. That text is set only when the
    // builder has recorded shortfalls.
    try {
        const TEntryBuildDocument document = EntryBuildDocumentOf(this);
        const std::vector<TEntryTemplate> templates =
            EntryTemplatesOf(document.Journal.Id(QStringLiteral("IDHOPER_")));
        TDocumentEntryServices services;
        // The sink reads the entries present at this moment, so they must be loaded before this
        // line; a new entry with the key of one of them is added to it.
        TDataSetEntrySink sink(entries->MainDataSet);
        TEntryBuilder builder(services, document, templates);
        TDnDataContext* ctx = DnDataContext();
        builder.Status = [ctx](const QString& text) {
            if (ctx)
                ctx->SetStatusText(text);
        };
        const bool built = builder.Build(sink, afterOnly, allowAfter);
        if (!built && refusal && !builder.Shortfalls.empty())
            *refusal = ShortfallText(this, builder.Shortfalls);
        return built;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDocument::SyncEntriesWithHeader()
{
    bool createdHere = false;
    TJournalEntries* journal = GetJournalEntries(&createdHere);
    if (!journal)
        return false;
    // The journal values that entries repeat. A change in the document's header has to be carried
    // into its entries through this list.
    static const QStringList columns = {QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCNUM_"),   QStringLiteral("_DOCTIME_"),
                                        QStringLiteral("_IDCODE_"),  QStringLiteral("_IDURL_"),    QStringLiteral("_IDUA_"),
                                        QStringLiteral("_IDCUR_"),   QStringLiteral("_CURS_"),     QStringLiteral("_IDACCOPER_"),
                                        QStringLiteral("_IFIN_")};
    TDnDataSet* set = journal->MainDataSet;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    const QStringList entryColumns = ColumnsOf(set);
    const QStringList journalColumns = ColumnsOf(JournalRecord);
    for (c->First(); !c->Eof(); c->Next()) {
        set->Edit();
        for (const QString& key : columns) {
            // Drops the leading underscore to compare with ColumnsOf: "_DOCDATE_" becomes
            // "DOCDATE_". A column that either set lacks is skipped, so the list may name more
            // than a given database has.
            const QString column = key.mid(1);
            if (!entryColumns.contains(column) || !journalColumns.contains(column))
                continue;
            const cds::Value value = JournalRecord->GetFieldValue(key);
            // Values that already agree are not written again.
            if (set->GetFieldValue(key) != value)
                set->SetFieldValue(key, value);
        }
        set->Post();
    }
    const bool ok = set->ApplyUpdates(false);
    if (createdHere)
        delete journal;
    return ok;
}

// Posts or unposts the document as one unit: lock, transaction, checks, entries, totals,
// registers, then commit or full rollback. With afterOnly just the entries marked _ISAFTER_ are
// handled, on a document that is already posted, and neither its mark nor the registers are
// touched.
bool TDocument::Post(bool post, bool requirePosted, bool nested, bool afterOnly, bool allowAfter)
{
    Q_UNUSED(requirePosted);
    // Open entry windows stop the posting before the lock is asked for or anything is changed.
    if (FindMDIChildHandle(QStringLiteral("_ENTRIES_"), true)) {
        ShowMessageBox(QStringLiteral("Закройте окна редактирования проводок!"), kPostingTitle, MB_ICONERROR);
        return false;
    }
    // The write right on the kind is checked here, so that no caller posts what its user may not change.
    TReferenceServices* services = ReferenceServices();
    if (services && !services->HasWriteRight(Kind)) {
        ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Контроль прав доступа"),
                          MB_ICONERROR);
        return false;
    }
    TDnDataContext* ctx = DnDataContext();
    auto* console = dynamic_cast<TAppConsoleCustom*>(ctx);
    if (!ctx || !console || !Loaded || !JournalRecord)
        return false;
    // A nonzero code means that the failure has been dealt with on the spot, and the general
    // message at the end is left out. A cancelled question does the same through its own flag.
    int code = 0;
    bool ok = false, cancelled = false, handMet = false;
    // The check and the building read the operation's templates once.
    const TPostingReads reads;
    // A nested posting inside a caller's transaction that holds the posting lock already (taken
    // for the whole transaction) is covered by it: the lock is neither taken again nor given back
    // here, so the caller keeps it to its end and no commit is spent on it per document.
    const bool lockHeld = nested && ctx->InTransaction() && console->HoldsDocumentLock(TAppConsoleCustom::PostingLockKind);
    bool lockTaken = lockHeld || console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind);
    bool started = false;
    TJournalEntries* journal = nullptr;
    bool journalCreated = false;
    std::unique_ptr<TJournalEntries> ownedJournal;
    const bool dbf = ctx->DatabaseKind() == QLatin1String("DBF");
    // A transaction is opened only when none is running. If one is running and the call is not
    // nested, neither started nor inCallers becomes true: the work below is skipped and the call
    // ends with the general error message.
    if (lockTaken && !ctx->InTransaction())
        started = ctx->StartTransaction();
    // A nested posting runs inside the transaction of its caller (a batch of documents written
    // and posted together): the caller commits it, or rolls all of it back when one fails.
    const bool inCallers = lockTaken && !started && nested && ctx->InTransaction();
    // Finishing: commit, or roll back everything quietly; the lock is released and the document's
    // data sets take back their changes on every way out, an exception of any kind included.
    TPostingGuard finishing(ctx, started, lockTaken && !lockHeld, [&] {
        // The caller's transaction cannot be rolled back from here, so it is marked failed, and
        // the caller's own finish then undoes the whole batch.
        if (inCallers)
            ctx->MarkTransactionFailed();
        for (TDnDataSet* set : {JournalRecord, Header, Rows, Extra1})
            if (set) {
                // Pending edits are dropped before the set is read again; otherwise the document
                // in memory could go on showing a posted mark that was never kept.
                set->CancelUpdates();
                set->Refresh();
            }
    });
    const auto clearStatus = qScopeGuard([ctx] { ctx->SetStatusText(QString()); });
    if (started || inCallers) {
        try {
            // The work sits in a lambda called at once, so that any step can leave with a plain
            // return and still pass through the single Finish below.
            ok = [&]() -> bool {
                // Read again now that the lock is held: another user may have posted, unposted or
                // deleted the document since it was loaded, and the tests below must see the
                // present state.
                JournalRecord->Refresh();
                if (post && (JournalRecord->RecordCount() > 1 || (Header && Header->RecordCount() > 1))) {
                    ShowMessageBox(QStringLiteral("ВНИМАНИЕ! Документ поврежден и должен быть помечен для удаления!"),
                                   QStringLiteral("Контроль"), MB_ICONWARNING);
                    code = 3;
                    return false;
                }
                const QString state = JournalRecord->GetFieldValue(QStringLiteral("_ISPOST_")).toString().trimmed();
                const bool deleted = JournalRecord->GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed() == QLatin1String("1");
                const bool posted = state == QLatin1String("1");
                // True when there is nothing left to do: posting a posted document, unposting an
                // unposted one, or touching a deleted one. With afterOnly this is not asked; there
                // the document has to be posted already, so an unposted one is refused.
                const bool done = (post && posted) || (!post && !posted) || deleted;
                if (JournalRecord->RecordCount() == 0 || (done && !afterOnly) || (afterOnly && !posted)) {
                    ShowMessageBox(QStringLiteral("Состояние документа изменено другим пользователем!"), kPostingTitle,
                                   MB_ICONERROR);
                    code = 3;
                    return false;
                }
                if (post && !afterOnly) {
                    Step(QStringLiteral("checks"));
                    if (!CheckBeforePost()) {
                        code = 5;
                        return false;
                    }
                }
                journal = GetJournalEntries(&journalCreated);
                if (!journal)
                    return false;
                // The journal is owned here only if it was made for this call; ownedJournal then
                // deletes it on every way out.
                if (journalCreated)
                    ownedJournal.reset(journal);
                const int operationId = RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_IDHOPER_")));
                const TEntryRecord operation = CachedRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operationId);
                // The advance is demanded only while posting, when the operation asks for it, the
                // document has an extra table and its header has the field. Without the HeaderHas
                // test, documents that lack the field could never be posted.
                if (post && Extra1 && operation.Flag(QStringLiteral("ISZAVANS_")) && HeaderHas(QStringLiteral("ISZAVANS_")) &&
                    HeaderValue(QStringLiteral("_ISZAVANS_")).toString().trimmed() != QLatin1String("1")) {
                    ShowMessageBox(QStringLiteral("Не произведен зачет аванса у документа (вкладка 'Информация')!"),
                                   kPostingTitle, MB_ICONERROR);
                    code = 6;
                    return false;
                }
                // Unposting takes the automatic entries away; the entries typed by hand stay,
                // unposted, unless the user has them deleted too. Both storages ask the same
                // question (quiet: they stay).
                bool deleteManual = false;
                // Returns false only when the user cancels. Quiet and batch runs get no question,
                // and deleteManual keeps its false, so manual entries survive there.
                auto askManual = [&]() -> bool {
                    TDnDataSet* set = journal->MainDataSet;
                    cds::ClientDataSet* c = set->ctClientDataSet1;
                    bool anyManual = false;
                    for (c->First(); !c->Eof() && !anyManual; c->Next())
                        anyManual = set->GetFieldValue(QStringLiteral("_ISHAND_")).toString().trimmed() == QLatin1String("1");
                    if (!anyManual || MessagesSuppressed() || console->BatchMode)
                        return true;
                    const int answer = ShowMessageBox(QStringLiteral("Удалять проводки, введенные вручную?"),
                                                      QStringLiteral("Удаление проводок"), MB_YESNOCANCEL | MB_ICONQUESTION);
                    if (answer == IDCANCEL) {
                        // Returning false rolls back, but a cancel is no error, so this flag keeps
                        // the error message at the end from appearing.
                        cancelled = true;
                        return false;
                    }
                    deleteManual = answer == IDYES;
                    return true;
                };
                auto applyEntries = [&](bool doPost) -> bool {
                    // Outside DBF the totals are updated for the whole journal by one call. Manual
                    // entries are deleted after it, and only when unposting with a yes to the
                    // question; in the other cases the second condition is true without calling
                    // DeleteManualEntries.
                    if (!dbf)
                        return PostEntriesToTotals(journal, doPost, afterOnly) &&
                               (doPost || !deleteManual || DeleteManualEntries(journal, afterOnly));
                    // The folder posts entry by entry into the totals, inside the folder's transaction.
                    TDnDataSet* set = journal->MainDataSet;
                    cds::ClientDataSet* c = set->ctClientDataSet1;
                    TBookkeepingTotals totals(journal);
                    totals.Quiet = true;
                    c->First();
                    while (!c->Eof()) {
                        const bool hand = set->GetFieldValue(QStringLiteral("_ISHAND_")).toString().trimmed() == QLatin1String("1");
                        handMet = handMet || hand;
                        if (afterOnly && set->GetFieldValue(QStringLiteral("_ISAFTER_")).toString().trimmed() != QLatin1String("1")) {
                            c->Next();
                            continue;
                        }
                        const bool entryPosted = set->GetFieldValue(QStringLiteral("_ISPOST_")).toString().trimmed() == QLatin1String("1");
                        // Only entries whose mark differs from the wanted state reach the totals,
                        // so an entry posted earlier is not counted twice. The mark is changed
                        // after the totals have accepted the entry.
                        if (entryPosted != doPost) {
                            if (!totals.PostEntryRecord(set, doPost))
                                return false;
                            set->Edit();
                            set->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(One(doPost)));
                            if (!set->Post())
                                return false;
                        }
                        if (!doPost && (deleteManual || !hand)) {
                            // There is no Next after a deletion: the walk relies on the deleted
                            // row leaving the set and the cursor coming to stand on the following
                            // one. A Next here would skip that entry.
                            if (!set->MarkDeleted(QStringLiteral("1"), true))
                                return false;
                            continue;
                        }
                        c->Next();
                    }
                    return set->ApplyUpdates(false);
                };
                if (post) {
                    if (!afterOnly) {
                        // The posted mark is written before the entries are built, while unposting
                        // clears it as its last step. A failure in between does no harm, since
                        // both run in the transaction that is then rolled back.
                        JournalRecord->Edit();
                        JournalRecord->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
                        if (!JournalRecord->Post() || !JournalRecord->ApplyUpdates(false))
                            return false;
                    }
                    ctx->SetStatusText(QStringLiteral("Формирование проводок..."));
                    QString refusal;
                    if (!BuildEntries(journal, afterOnly, allowAfter, &refusal)) {
                        // An entry its templates expect and the document's accounts cannot give:
                        // the document stays unposted and the user is told what to fill.
                        if (!refusal.isEmpty()) {
                            ShowMessageBox(refusal, kPostingTitle, MB_ICONERROR);
                            code = 7;
                        }
                        return false;
                    }
                    Step(QStringLiteral("built"));
                    // The entries must exist before they can go into the totals, and the registers
                    // follow only after the totals have succeeded.
                    if (!applyEntries(true))
                        return false;
                    Step(QStringLiteral("totals"));
                    if (afterOnly)
                        return true;
                    ctx->SetStatusText(QStringLiteral("Корректировка регистра..."));
                    if (!UpdateDocumentRegisters(this, operation, true))
                        return false;
                    Step(QStringLiteral("registers"));
                    return true;
                }
                // The question about manual entries comes before any change, so a cancel has
                // nothing of its own to take back.
                if (!askManual() || !applyEntries(false))
                    return false;
                Step(QStringLiteral("totals"));
                if (afterOnly)
                    return true;
                ctx->SetStatusText(QStringLiteral("Корректировка регистра..."));
                if (!UpdateDocumentRegisters(this, operation, false))
                    return false;
                Step(QStringLiteral("registers"));
                JournalRecord->Edit();
                JournalRecord->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
                return JournalRecord->Post() && JournalRecord->ApplyUpdates(false);
            }();
            // Still before the commit and inside the try, so an error thrown here undoes a posting
            // whose steps have all succeeded.
            if (ok)
                Step(QStringLiteral("marked"));
        } catch (const std::exception&) {
            // Catches what derives from std::exception and reports it at once; code 4 then
            // prevents a second message. Anything else leaves the method, and the guard's
            // destructor does the rollback.
            ok = false;
            code = 4;
            ShowMessageBox(post ? QStringLiteral("Ошибка проведения документа!") : QStringLiteral("Ошибка отмены проведения документа!"),
                           kPostingTitle, MB_ICONERROR);
        }
    }
    // Commits or rolls back. A failed commit comes back as false with code still 0, so the user
    // gets the general message below.
    ok = finishing.Finish(ok);
    if (!ok && code == 0 && !cancelled) {
        if (post)
            ShowMessageBox(QStringLiteral("Ошибка проведения документа!") +
                               (dbf && handMet ? QStringLiteral("\rВозможно, причина этого в проводке, введенной вручную!") : QString()),
                           kPostingTitle, MB_ICONERROR);
        else
            ShowMessageBox(QStringLiteral("Ошибка отмены проведения документа!"), kPostingTitle, MB_ICONERROR);
    }
    return ok;
}
