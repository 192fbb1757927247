// Posting entries into the register: through working data sets (one entry at a time, or a bulk
// rebuild over the rows held in memory) and through statements on REG0001.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace uBookkeepingTotalsPosting {

// These one-letter codes go into TYPE_ and split the register into separate rows for amount,
// quantity and currency amount. They are Cyrillic letters that look like Latin C, K and B, so a
// code retyped on a Latin keyboard would match no stored row.
const QString kAmount = QStringLiteral("С");
const QString kQuantity = QStringLiteral("К");
const QString kCurrency = QStringLiteral("В");

// Register rows are yearly and PERIOD_ holds 1 January, so an entry of 2024-03-15 belongs to the
// row dated 2024-01-01.
QDate YearStart(const QDate& date)
{
    return QDate(date.year(), 1, 1);
}

using TotalsFields::Money;
using TotalsFields::Int;

using TotalsFields::SetMoney;

// The closing balance of a row's year: opening balance plus debits minus credits over the twelve
// months, so a credit balance comes out negative. With SaldoB 100, a debit of 50 in March and a
// credit of 30 in May the result is 120, which is what the carrying code hands to the next year as
// its opening balance.
TMoney BalanceAfter12(const TRegisterFields& f)
{
    TMoney v = Money(f.SaldoB);
    for (int m = 0; m < 12; ++m)
        v += Money(f.ObDt[m]) - Money(f.ObCt[m]);
    return v;
}

// A null field reads as an empty string. Trimming lets values padded with blanks compare equal to
// the unpadded keys and codes they are checked against.
QString Trimmed(const cds::Field* f)
{
    return f ? f->AsValue().toString().trimmed() : QString();
}

// The carried balance list: name=value lines in list order.
int IndexOfKey(const QStringList& list, const QString& key)
{
    // The equals sign belongs to the prefix, otherwise looking for key 12 would also hit a line
    // that starts with 123.
    const QString prefix = key + QLatin1Char('=');
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).startsWith(prefix))
            return i;
    return -1;
}

// Replaces the value of a known key in place and appends an unknown one. The carrying loop of
// PostSideType calls this while walking the list by index, which works because replacing a line
// changes neither its position nor the list's size.
void SetCarried(QStringList& list, const QString& key, TMoney value)
{
    const QString line = key + QLatin1Char('=') + MoneyText(value);
    const int i = IndexOfKey(list, key);
    if (i < 0)
        list << line;
    else
        list[i] = line;
}

std::pair<QString, TMoney> CarriedAt(const QStringList& list, int i)
{
    const QString& line = list.at(i);
    // Splitting at the last equals sign keeps a key whole even if it contains one itself. A line
    // K=12.5 gives back the key K and the value 12.5.
    const int eq = line.lastIndexOf(QLatin1Char('='));
    return {line.left(eq), MoneyOf(line.mid(eq + 1).toDouble())};
}

// The 13-part search key of a row in bulk mode.
QString BulkKey(int account, const std::array<int, 5>& a, int url, int ua, const QString& kind, const QDate& year,
                const QString& type, int currency)
{
    // Only the year of the date enters the key. Account 62 with analytics 5,0,0,0,0, entity 1,
    // sector 2, kind A, year 2024, type С and currency 1 gives 62|5|0|0|0|0|1|2|A|2024|С|1. The
    // kind is the last argument of the first template, so a percent sign inside it cannot be taken
    // for a later placeholder.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
               .arg(account)
               .arg(a[0])
               .arg(a[1])
               .arg(a[2])
               .arg(a[3])
               .arg(a[4])
               .arg(url)
               .arg(ua)
               .arg(kind)
           + QStringLiteral("%1|%2|%3").arg(year.year()).arg(type).arg(currency);
}

// Reads the current record of the bound set. It must yield the same text as the BulkKey calls in
// PostSideType and CarryBulkBalances, or an existing row would not be found and a second one would
// be appended.
QString BulkKeyOfRow(const TRegisterFields& f)
{
    std::array<int, 5> a{};
    for (int i = 0; i < 5; ++i)
        a[i] = Int(f.IdAnl[i]);
    return BulkKey(Int(f.IdAcc), a, Int(f.IdUrl), Int(f.IdUa), Trimmed(f.VidUch), f.Period->AsValue().toDate(),
                   Trimmed(f.Type), Int(f.IdCur));
}

// The order of these 47 columns is a contract with insertRow in PostSideTypeDirect, which lists
// its values by position: 11 identity and key columns, 5 IDSC, 5 IDANL, the turnover flag, the
// opening balance, then 12 debit and 12 credit months. A column added here needs its value at the
// same place there and one more mark in InsertStatement.
const char* const kInsertColumns =
    "ID_,IDURL_,IDUA_,VIDUCH_,PERIOD_,TYPE_,IDCUR_,IDACC_,CONNECT_,MDXKEY_,KEYNOOBAN_,IDSC1_,IDSC2_,IDSC3_,IDSC4_,"
    "IDSC5_,IDANL1_,IDANL2_,IDANL3_,IDANL4_,IDANL5_,ISOBOROT_,SALDOB_,OBDT1_,OBDT2_,OBDT3_,OBDT4_,OBDT5_,OBDT6_,"
    "OBDT7_,OBDT8_,OBDT9_,OBDT10_,OBDT11_,OBDT12_,OBCT1_,OBCT2_,OBCT3_,OBCT4_,OBCT5_,OBCT6_,OBCT7_,OBCT8_,OBCT9_,"
    "OBCT10_,OBCT11_,OBCT12_";

const QString& InsertStatement()
{
    // Built on the first call and kept, as the text depends on nothing that changes between
    // entries.
    static const QString statement = [] {
        QStringList marks;
        for (int i = 0; i < 47; ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO REG0001 (") + QString::fromLatin1(kInsertColumns) + QStringLiteral(")VALUES(")
               + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }();
    return statement;
}

// Bulk-mode search index of the main data set, kept while the bulk posting runs.
struct TBulkIndex
{
    // Record ids serve as bookmarks: PostSideType and CarryBulkBalances jump straight to the row
    // instead of scanning the set for each entry.
    QHash<QString, qint64> Rows;   // key -> record id of the client data set
};

}  // namespace uBookkeepingTotalsPosting

using namespace uBookkeepingTotalsPosting;

namespace {
// The account of an entry's side from the chart; a missing one is refused with the message that
// both posting roads give, kept in *lastError.
const TTotalsChartAccount* PostedAccount(const TTotalsChart& chart, int accountId, QString* lastError)
{
    const TTotalsChartAccount* acc = chart.Find(accountId);
    if (!acc) {
        *lastError = QStringLiteral("Счет с ID = %1 не найден").arg(accountId);
        ShowMessageBox(*lastError, QStringLiteral("Бухгалтерские итоги. Проведение документа"), MB_ICONERROR);
    }
    return acc;
}

// One bulk index per totals object (there is rarely more than one bulk posting at a time).
QHash<const TBookkeepingTotals*, TBulkIndex>& BulkIndexes()
{
    // Keyed by the object's address. ReadBulkRows clears and fills the entry and EndBulkPosting
    // removes it, so an index does not outlive its bulk posting to be picked up by another object.
    static QHash<const TBookkeepingTotals*, TBulkIndex> indexes;
    return indexes;
}
}  // namespace

// Takes one side of the current record of the entries set, which must not be null. Account,
// analytics and kind have separate debit and credit fields; entity, sector, currency, date and the
// three sums are common to both sides.
TEntrySide TBookkeepingTotals::ReadSide(TDnDataSet* entries, bool debitSide) const
{
    cds::ClientDataSet* set = entries->ctClientDataSet1;
    // The suffix completes the field names: for the debit side the first analytic is read from
    // IDANL1DT_, for the credit side from IDANL1CT_.
    const QString side = debitSide ? QStringLiteral("DT_") : QStringLiteral("CT_");
    TEntrySide s;
    s.AccountId = Int(set->FindField(QStringLiteral("IDACC") + side));
    for (int i = 0; i < 5; ++i)
        s.Analytics[i] = Int(set->FindField(QStringLiteral("IDANL%1").arg(i + 1) + side));
    s.Kind = Trimmed(set->FindField(QStringLiteral("VIDUCH") + side));
    s.LegalEntity = Int(set->FindField(QStringLiteral("IDURL_")));
    s.Sector = Int(set->FindField(QStringLiteral("IDUA_")));
    s.EntryCurrency = Int(set->FindField(QStringLiteral("IDCUR_")));
    if (const cds::Field* d = set->FindField(QStringLiteral("DOCDATE_")))
        s.Date = d->AsValue().toDate();
    s.Sum = Money(set->FindField(QStringLiteral("SUM_")));
    s.SumCur = Money(set->FindField(QStringLiteral("SUMCUR_")));
    s.Quantity = Money(set->FindField(QStringLiteral("COL_")));
    return s;
}

// ---------------------------------------------------------------------------------------------
// The posting lock

bool TBookkeepingTotals::TakePostingLock(bool& taken)
{
    // The result says whether posting may go on; taken says whether the caller has to release the
    // lock. They differ when the lock is already held, for instance by a bulk posting: the answer
    // is true but taken stays false, so an inner write does not release the outer holder's lock.
    taken = false;
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    // Without a console there is no installation to share the register with.
    if (!console || console->HoldsDocumentLock(TAppConsoleCustom::PostingLockKind))
        return true;
    // Inside a running transaction the lock is held until that transaction ends; the rows are
    // read after it is taken, and read committed, so that another program's posting is seen.
    const bool inTransaction = console->InTransaction();
    if (inTransaction ? !console->AcquirePostingLockForTransaction()
                      : !console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind)) {
        LastError = QStringLiteral("Бухгалтерские итоги не записаны: не удалось получить блокировку проведения");
        return false;
    }
    // A lock tied to a running transaction ends with that transaction, so only the free-standing
    // one is reported for release.
    taken = !inTransaction;
    return true;
}

void TBookkeepingTotals::ReleasePostingLock(bool taken)
{
    // Callers may pass the flag on unchecked; nothing is released that TakePostingLock did not
    // hand out.
    if (!taken)
        return;
    if (auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext()))
        console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
}

// Runs the write under the posting lock and, when the lock was newly taken here, inside a
// transaction as well. The transaction is finished before the lock is released, so the next holder
// reads rows that are already committed. Exceptions from the write are passed on after the same
// clean-up.
bool TBookkeepingTotals::WriteUnderPostingLock(const std::function<bool()>& write)
{
    bool taken = false;
    if (!TakePostingLock(taken))
        return false;
    // Here the caller's transaction, an outer lock or the absence of a console already governs the
    // write, so no transaction is opened; PostStandalone starts its own if none is running.
    if (!taken)
        return write();
    TDnDataContext* ctx = DnDataContext();
    const bool own = ctx->StartTransaction();
    bool ok = false;
    try {
        ok = write();
    } catch (...) {
        // Marked before finishing, so that the half-done write is not committed. If the
        // transaction belongs to someone else, the mark is left for its owner to act on.
        ctx->MarkTransactionFailed();
        if (own)
            ctx->FinishTransaction();
        ReleasePostingLock(taken);
        throw;
    }
    if (!ok)
        ctx->MarkTransactionFailed();
    // FinishTransaction stands first in the expression because it has to run even when ok is
    // already false; the other order would skip it and leave the transaction open.
    if (own)
        ok = ctx->FinishTransaction() && ok;
    ReleasePostingLock(taken);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Data-set road

bool TBookkeepingTotals::PostEntryRecord(TDnDataSet* entries, bool post)
{
    LastError.clear();
    if (!entries || !entries->ctClientDataSet1->Active() || entries->ctClientDataSet1->IsEmpty())
        return false;
    // A non-null PostDebitSet doubles as the sign of bulk mode: ReadBulkRows sets it for the whole
    // bulk run, while PostStandalone sets it only for the length of one entry and clears it again.
    if (PostDebitSet) {
        // Bulk mode: the caller saves its rows (BeginBulkPosting saw to the lock).
        StandalonePosting = false;
        return PostEntrySide(entries, post, true) && PostEntrySide(entries, post, false);
    }
    return WriteUnderPostingLock([&] { return PostStandalone(entries, post); });
}

bool TBookkeepingTotals::PostStandalone(TDnDataSet* entries, bool post)
{
    // PostEntrySide and PostSideType look at this flag to choose between reopening the set for the
    // entry's key and searching the bulk index.
    StandalonePosting = true;
    PostDebitSet = StandaloneSet(0);
    PostCreditSet = StandaloneSet(1);
    bool ok = PostDebitSet && PostCreditSet;
    if (ok) {
        // Both sides and every row type in one transaction: the caller's when one runs (it
        // commits), else one of our own.
        TDnDataContext* ctx = DnDataContext();
        // When WriteUnderPostingLock has already opened a transaction this one is not started, and
        // finishing is left to the level that opened it.
        const bool own = ctx && !ctx->InTransaction() && ctx->StartTransaction();
        // A row the register refuses (one of its identity written meanwhile) is named.
        auto save = [this](TDnDataSet* set) {
            if (set->ApplyUpdates(false))
                return true;
            // A more exact message set earlier is kept; the list of refused records is only the
            // fallback.
            if (LastError.isEmpty())
                LastError = QStringLiteral("Регистр бухгалтерских итогов (REG0001): строки не записаны: ")
                            + set->RefusedRecords.join(QStringLiteral("; "));
            return false;
        };
        try {
            // The debit side is saved before the credit side is opened. If both sides have the
            // same account, analytics and kind, the credit set then reads the row the debit has
            // just written; with both saves at the end it would not see that row and would append
            // a second one of the same identity.
            ok = PostEntrySide(entries, post, true) && save(PostDebitSet) && PostEntrySide(entries, post, false)
                 && save(PostCreditSet);
        } catch (const std::exception& e) {
            LastError = QString::fromUtf8(e.what());
            ok = false;
        }
        // Marked even when the transaction is the caller's, so that one side of an entry is not
        // committed without the other.
        if (!ok && ctx)
            ctx->MarkTransactionFailed();
        if (own)
            ok = ctx->FinishTransaction() && ok;
    }
    // The rows a refused save left behind are not the next entry's.
    for (TDnDataSet* set : {PostDebitSet, PostCreditSet})
        if (set && !ok)
            set->CancelUpdates();
    // Left set, these pointers would make the next PostEntryRecord take the bulk branch.
    PostDebitSet = nullptr;
    PostCreditSet = nullptr;
    return ok;
}

TDnDataSet* TBookkeepingTotals::StandaloneSet(int side)
{
    // A reference to the member slot, so the assignments below update the cached set itself. The
    // set is kept between entries to spare creating it anew for each one.
    TDnDataSet*& set = FStandaloneSets[side];
    // A set of a database since closed or replaced is made anew.
    if (set && set->ctClientDataSet1->Active() && !set->StorageAttached()) {
        delete set;
        set = nullptr;
    }
    if (!set)
        set = NewRegisterSet();
    return set;
}

// Posts one side as up to three row types: the amount, then quantity and currency amount if the
// chart account keeps them. A false result means the account is unknown, the set could not be
// opened or a row could not be written.
bool TBookkeepingTotals::PostEntrySide(TDnDataSet* entries, bool post, bool debitSide)
{
    const TEntrySide s = ReadSide(entries, debitSide);
    TDnDataSet* set = debitSide ? PostDebitSet : PostCreditSet;
    if (!set)
        return false;
    // A side without an account has nothing to post and counts as done, so one-sided entries pass.
    if (s.AccountId == 0)
        return true;
    const TTotalsChartAccount* acc = PostedAccount(Chart(), s.AccountId, &LastError);
    if (!acc)
        return false;
    if (Account)
        Account->SetAccountId(s.AccountId);
    const QDate yearStart = YearStart(s.Date);
    bool earlier = false;
    if (StandalonePosting) {
        // An entry dated before the totals year also changes the opening balances of the years
        // after it. For that case the set is loaded by the group key, with no condition on the
        // period, so that the group's later years are at hand to be corrected. An entry of the
        // totals year needs only the rows of its own full key.
        earlier = yearStart < TotalsYearStart();
        const auto& a = s.Analytics;
        const QString text =
            earlier ? set->TextTerm(QStringLiteral("KEYNOOBAN_"),
                                    MakeTotalsKey(s.AccountId, a[0], a[1], a[2], a[3], a[4], s.LegalEntity, s.Sector,
                                                  s.Kind, false, &Chart()))
                    : set->TextTerm(QStringLiteral("MDXKEY_"), MakeTotalsKey(s.AccountId, a[0], a[1], a[2], a[3], a[4],
                                                                             s.LegalEntity, s.Sector, s.Kind, true));
        set->AddCondition(text, true);
        // The field objects of the set's first opening serve every entry.
        if (!set->Reopen())
            return false;
        set->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;IDCUR_;PERIOD_;MDXKEY_"));
    }
    FCarried.clear();
    // Amount rows fall back to the default currency when the entry names none. Quantity rows below
    // are kept under currency 0, and currency rows take the entry's currency as it stands.
    const int amountCurrency = s.EntryCurrency != 0 ? s.EntryCurrency : DefaultCurrencyId;
    if (!PostSideType(set, s, acc, post, debitSide, kAmount, amountCurrency, s.Sum, earlier))
        return false;
    if (acc->Quantity && !PostSideType(set, s, acc, post, debitSide, kQuantity, 0, s.Quantity, earlier))
        return false;
    if (acc->Currency && !PostSideType(set, s, acc, post, debitSide, kCurrency, s.EntryCurrency, s.SumCur, earlier))
        return false;
    FCarried.clear();
    return true;
}

// Fills a freshly appended record, but neither appends nor posts it. Connect, IdSc, IsOborot and
// KeyNoOban may be absent from the set and are checked; the other fields are used at once, so Bind
// must have succeeded before. The analytics come as a separate argument because a carried row can
// have others than side.Analytics.
void TBookkeepingTotals::FillNewRow(const TRegisterFields& f, const TEntrySide& side, const TTotalsChartAccount* acc,
                                    const QString& type, int currency, const QDate& yearStart,
                                    const std::array<int, 5>& analytics, TMoney saldo)
{
    f.IdUrl->SetValue(cds::Value(side.LegalEntity));
    f.IdUa->SetValue(cds::Value(side.Sector));
    f.VidUch->SetValue(cds::Value(side.Kind));
    f.Period->SetValue(cds::Value(yearStart));
    f.Type->SetValue(cds::Value(type));
    f.IdCur->SetValue(cds::Value(currency));
    f.IdAcc->SetValue(cds::Value(side.AccountId));
    if (f.Connect)
        f.Connect->SetValue(cds::Value(acc ? acc->ConnectId : 0));
    for (int i = 0; i < 5; ++i) {
        if (f.IdSc[i])
            f.IdSc[i]->SetValue(cds::Value(acc ? acc->Kinds[i] : 0));
        f.IdAnl[i]->SetValue(cds::Value(analytics[i]));
    }
    // The row starts as one without turnover; addTurnover sets the flag to 1 when an entry is
    // posted into it, while rows made only to carry a balance keep 0.
    if (f.IsOborot)
        f.IsOborot->SetValue(cds::Value(QStringLiteral("0")));
    SetMoney(f.SaldoB, saldo);
    // Zeros rather than nulls, so that adding a turnover or summing the year starts from a defined
    // value.
    for (int m = 0; m < 12; ++m) {
        SetMoney(f.ObDt[m], 0);
        SetMoney(f.ObCt[m], 0);
    }
    const auto& a = analytics;
    f.MdxKey->SetValue(cds::Value(
        MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity, side.Sector, side.Kind, true)));
    if (f.KeyNoOban)
        f.KeyNoOban->SetValue(cds::Value(MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity,
                                                       side.Sector, side.Kind, false, &Chart())));
}

// Adds one amount to the month column of one row type, creating the row if needed. In bulk mode it
// only notes the year and leaves the balances of later years to EndBulkPosting; in standalone mode
// it carries them at once when the entry's year is earlier than the totals year.
bool TBookkeepingTotals::PostSideType(TDnDataSet* set, const TEntrySide& side, const TTotalsChartAccount* acc,
                                      bool post, bool debitSide, const QString& type, int currency, TMoney amount,
                                      bool earlierYear)
{
    // A zero amount would change no total, so no empty row is made for it.
    if (amount == 0)
        return true;
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(cds))
        return false;
    const QDate yearStart = YearStart(side.Date);
    // Zero-based, as it indexes the ObDt and ObCt arrays: March is 2.
    const int month = side.Date.month() - 1;
    const auto& a = side.Analytics;
    const QString fullKey =
        MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity, side.Sector, side.Kind, true);
    auto addTurnover = [&]() {
        cds::Field* column = debitSide ? f.ObDt[month] : f.ObCt[month];
        // Unposting subtracts from the same column that posting added to: 500 with an amount of
        // 120 becomes 620, and unposting the entry brings it back to 500.
        SetMoney(column, Money(column) + (post ? amount : -amount));
        // Unposting leaves the flag alone, so a row keeps its 1 even if its turnover falls back to
        // zero.
        if (post && f.IsOborot)
            f.IsOborot->SetValue(cds::Value(QStringLiteral("1")));
        const QString groupKey = MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity,
                                               side.Sector, side.Kind, false, &Chart());
        // The bulk index finds rows by their separate fields, so a stored key may differ from the
        // one computed now; it is brought up to date along with the turnover.
        if (Trimmed(f.MdxKey) != fullKey)
            f.MdxKey->SetValue(cds::Value(fullKey));
        if (f.KeyNoOban && Trimmed(f.KeyNoOban) != groupKey)
            f.KeyNoOban->SetValue(cds::Value(groupKey));
    };
    try {
        if (!StandalonePosting) {
            TBulkIndex& index = BulkIndexes()[this];
            const QString key = BulkKey(side.AccountId, a, side.LegalEntity, side.Sector, side.Kind, yearStart, type,
                                        currency);
            const auto it = index.Rows.constFind(key);
            if (it != index.Rows.constEnd()) {
                cds->GotoBookmark(cds::Bookmark{it.value()});
                cds->Edit();
            } else {
                cds->Append();
                // A new row opens at 0 here; its real opening balance is filled in by
                // CarryBulkBalances if the year before hands one on.
                FillNewRow(f, side, acc, type, currency, yearStart, a, 0);
            }
            addTurnover();
            cds->Post();
            index.Rows.insert(key, cds->CurrentRecordId());
            // Only the earliest touched year is remembered, because carrying from there upward
            // also covers the later years that were touched.
            if (FBulkEarliestYear == 0 || yearStart.year() < FBulkEarliestYear)
                FBulkEarliestYear = yearStart.year();
            return true;
        }
        bool found = false;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            // The condition of PostEntrySide selects by key alone, so rows of other types,
            // currencies and years are in the set too and are passed over here.
            if (Trimmed(f.Type) != type || Int(f.IdCur) != currency || f.Period->AsValue().toDate() != yearStart)
                continue;
            if (Trimmed(f.MdxKey) == fullKey) {
                cds->Edit();
                addTurnover();
                cds->Post();
                found = true;
            }
            // Taken after the turnover was added, so the balance handed on already includes this
            // entry. Other rows of the group enter the list as well, since the zero test below
            // needs the group's sum.
            if (earlierYear)
                SetCarried(FCarried, Trimmed(f.MdxKey), BalanceAfter12(f));
        }
        if (!found) {
            cds->Append();
            FillNewRow(f, side, acc, type, currency, yearStart, a, 0);
            addTurnover();
            cds->Post();
            if (earlierYear)
                SetCarried(FCarried, fullKey, BalanceAfter12(f));
        }
        if (!earlierYear)
            return true;
        // Carry the group's balances into every later year up to the totals year.
        const int lastYear = TotalsYearStart().year();
        for (int year = yearStart.year() + 1; year <= lastYear; ++year) {
            // The sum is taken before the inner loop starts replacing list values with those of
            // the new year.
            TMoney total = 0;
            for (int i = 0; i < FCarried.size(); ++i)
                total += CarriedAt(FCarried, i).second;
            const QDate y(year, 1, 1);
            for (int i = 0; i < FCarried.size(); ++i) {
                const auto [k, b] = CarriedAt(FCarried, i);
                // When the group's balances cancel out, its rows open the new year at zero instead
                // of carrying opposite amounts on. Balances of 100 and -100 both open at 0; 100
                // and -40 sum to 60 and are carried as they are.
                const TMoney c = total == 0 ? 0 : b;
                bool there = false;
                for (cds->First(); !cds->Eof(); cds->Next()) {
                    if (Trimmed(f.Type) == type && Int(f.IdCur) == currency && f.Period->AsValue().toDate() == y
                        && Trimmed(f.MdxKey) == k) {
                        there = true;
                        break;
                    }
                }
                // The break above has left the cursor on the matching row, which the code below
                // reads and edits.
                if (there) {
                    if (Money(f.SaldoB) != c) {
                        cds->Edit();
                        SetMoney(f.SaldoB, c);
                        cds->Post();
                    }
                    // The next year starts from this row's corrected opening balance plus its own
                    // turnover, not from the opening balance alone.
                    SetCarried(FCarried, k, BalanceAfter12(f));
                } else {
                    // A missing year gets a row only if there is a balance to hold. With 300
                    // carried from 2022 and no row for 2023, one is added with an opening balance
                    // of 300, and the same 300 goes on to 2024.
                    if (c != 0) {
                        int account = 0;
                        std::array<int, 5> analytics{};
                        // Members of the group can differ from the entry in account and analytics,
                        // so both are taken back out of the member's key.
                        ParseTotalsKey(k, account, analytics);
                        TEntrySide carriedSide = side;
                        carriedSide.AccountId = account;
                        cds->Append();
                        FillNewRow(f, carriedSide, acc, type, currency, y, analytics, c);
                        cds->Post();
                    }
                    SetCarried(FCarried, k, c);
                }
            }
        }
        return true;
    } catch (const std::exception& e) {
        LastError = QString::fromUtf8(e.what());
        // A failure between Edit or Append and Post leaves the record open; cancelling drops it,
        // so it is not posted with the next cursor move.
        if (cds->State() == cds::DataSetState::Edit || cds->State() == cds::DataSetState::Insert)
            cds->Cancel();
        return false;
    }
}

bool TBookkeepingTotals::BeginBulkPosting(const QDate& from, const QDate& to)
{
    // The rows are read and saved under the lock, held until EndBulkPosting.
    LastError.clear();
    // FBulkLock remembers across calls whether this object has to release the lock. If it is still
    // set from an earlier start, the lock is not asked for again.
    if (!FBulkLock && !TakePostingLock(FBulkLock))
        return false;
    if (!ReadBulkRows(from, to)) {
        // The exchange clears the flag while passing on its old value, so a later release finds
        // nothing to do.
        ReleasePostingLock(std::exchange(FBulkLock, false));
        return false;
    }
    return true;
}

bool TBookkeepingTotals::ReadBulkRows(const QDate& from, const QDate& to)
{
    FBulkEarliestYear = 0;
    // Zero means that no upper year was set and the rows of all years were read; otherwise
    // EndBulkPosting carries no further than this year.
    FBulkLastReadYear = from.isValid() && to.isValid() ? to.year() : 0;
    // The years travel as typed values, not as text in the condition.
    MainDataSet->AddCondition(QString(), true);
    if (from.isValid() && to.isValid()) {
        MainDataSet->AddFieldCondition(QStringLiteral("_PERIOD_"), cds::Value(YearStart(from)), QStringLiteral(">="));
        MainDataSet->AddFieldCondition(QStringLiteral("_PERIOD_"), cds::Value(YearStart(to)), QStringLiteral("<="));
    }
    MainDataSet->Filter.clear();
    if (!MainDataSet->Open())
        return false;
    cds::ClientDataSet* cds = MainDataSet->ctClientDataSet1;
    cds->SetLogChanges(true);
    cds->SetIndexFieldNames(
        QStringLiteral("IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;IDURL_;IDUA_;VIDUCH_;PERIOD_;TYPE_;IDCUR_;ID_"));
    TRegisterFields f;
    if (!f.Bind(cds))
        return false;
    TBulkIndex& index = BulkIndexes()[this];
    index.Rows.clear();
    // If two rows share a key, the later one in index order replaces the other; ID_ closes the
    // index, so it decides between them.
    for (cds->First(); !cds->Eof(); cds->Next())
        index.Rows.insert(BulkKeyOfRow(f), cds->CurrentRecordId());
    // Set last, because these pointers switch PostEntryRecord to bulk mode and the index has to be
    // complete by then. Both sides work on the one main set, so they see each other's rows without
    // a save in between.
    PostDebitSet = MainDataSet;
    PostCreditSet = MainDataSet;
    return true;
}

// Ends bulk mode whatever the outcome: the set pointers, the index and the lock are given up on
// the failing path too. Without save, no balances are carried and nothing is written to the
// register.
bool TBookkeepingTotals::EndBulkPosting(bool save)
{
    bool carried = true;
    if (save && FBulkEarliestYear != 0) {
        int last = TotalsYearStart().year();
        // Years beyond the range read are not in memory, and their existing rows would be taken
        // for missing. With rows read up to 2023 and a totals year of 2025, carrying stops at
        // 2023.
        if (FBulkLastReadYear != 0)
            last = std::min(last, FBulkLastReadYear);
        // Carrying begins one year after the earliest change: with 2022 touched and 2024 as the
        // last year, the opening balances of 2023 and 2024 are redone.
        if (FBulkEarliestYear < last)
            carried = CarryBulkBalances(FBulkEarliestYear + 1, last);
    }
    FBulkEarliestYear = 0;
    if (!carried) {
        PostDebitSet = nullptr;
        PostCreditSet = nullptr;
        BulkIndexes().remove(this);
        ReleasePostingLock(std::exchange(FBulkLock, false));
        return false;
    }
    PostDebitSet = nullptr;
    PostCreditSet = nullptr;
    BulkIndexes().remove(this);
    // The guard fires after ApplyUpdates in the return expression has finished, or has thrown, so
    // the save itself still runs under the lock.
    const auto release = qScopeGuard([this] { ReleasePostingLock(std::exchange(FBulkLock, false)); });
    return !save || MainDataSet->ApplyUpdates(false);
}

// Redoes the opening balances of the given years from the rows in memory, for the whole set at
// once rather than per entry. The bulk index must still exist, which is why EndBulkPosting calls
// this before removing it.
bool TBookkeepingTotals::CarryBulkBalances(int fromYear, int toYear)
{
    cds::ClientDataSet* cds = MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!cds->Active() || !f.Bind(cds))
        return false;
    TBulkIndex& index = BulkIndexes()[this];
    // What a row of the year before hands on.
    struct TOld
    {
        qint64 Record = 0;
        QString Group;
        TMoney Balance = 0;
    };
    try {
        // Years go upward because the opening balances written for one year are part of the
        // closing balances read for the next.
        for (int year = fromYear; year <= toYear; ++year) {
            const QDate before(year - 1, 1, 1), yearStart(year, 1, 1);
            QList<TOld> olds;
            QHash<QString, TMoney> groupTotals;
            // The rows of the year before are collected first, since the second loop moves the
            // cursor and appends records, which would upset a running scan.
            for (cds->First(); !cds->Eof(); cds->Next()) {
                if (f.Period->AsValue().toDate() != before)
                    continue;
                TOld o;
                o.Record = cds->CurrentRecordId();
                // Type and currency are part of the group, so a debit in one currency cannot
                // cancel a credit in another.
                o.Group = Trimmed(f.Type) + QLatin1Char('|') + QString::number(Int(f.IdCur)) + QLatin1Char('|')
                          + (f.KeyNoOban ? Trimmed(f.KeyNoOban) : Trimmed(f.MdxKey));
                o.Balance = BalanceAfter12(f);
                groupTotals[o.Group] += o.Balance;
                olds << o;
            }
            for (const TOld& o : olds) {
                // The same rule as in PostSideType: a group that sums to zero hands on zero for
                // each of its rows.
                const TMoney carried = groupTotals.value(o.Group) == 0 ? 0 : o.Balance;
                // The bound fields show the current record, so the row's identity is copied into
                // locals before the cursor moves to the new year's row or an append begins.
                cds->GotoBookmark(cds::Bookmark{o.Record});
                std::array<int, 5> a{};
                for (int i = 0; i < 5; ++i)
                    a[i] = Int(f.IdAnl[i]);
                TEntrySide side;
                side.AccountId = Int(f.IdAcc);
                side.Analytics = a;
                side.LegalEntity = Int(f.IdUrl);
                side.Sector = Int(f.IdUa);
                side.Kind = Trimmed(f.VidUch);
                const QString type = Trimmed(f.Type);
                const int currency = Int(f.IdCur);
                const QString key = BulkKey(side.AccountId, a, side.LegalEntity, side.Sector, side.Kind, yearStart,
                                            type, currency);
                const auto it = index.Rows.constFind(key);
                if (it != index.Rows.constEnd()) {
                    cds->GotoBookmark(cds::Bookmark{it.value()});
                    // An opening balance that is already right is not rewritten, which keeps
                    // unchanged rows out of the update.
                    if (Money(f.SaldoB) != carried) {
                        cds->Edit();
                        SetMoney(f.SaldoB, carried);
                        cds->Post();
                    }
                } else if (carried != 0) {
                    cds->Append();
                    FillNewRow(f, side, Chart().Find(side.AccountId), type, currency, yearStart, a, carried);
                    cds->Post();
                    index.Rows.insert(key, cds->CurrentRecordId());
                }
            }
        }
    } catch (const std::exception& e) {
        LastError = QString::fromUtf8(e.what());
        if (cds->State() == cds::DataSetState::Edit || cds->State() == cds::DataSetState::Insert)
            cds->Cancel();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Statement road

bool TBookkeepingTotals::PostEntrySideDirect(TDnDataSet* entries, bool post, bool debitSide)
{
    // Posts a single side; a full entry takes one call for the debit and one for the credit. Apart
    // from an unknown account or a refused lock, which return false, database errors reach the
    // caller as exceptions.
    LastError.clear();
    return WriteUnderPostingLock([&] { return PostSideDirect(entries, post, debitSide); });
}

bool TBookkeepingTotals::PostSideDirect(TDnDataSet* entries, bool post, bool debitSide)
{
    const TEntrySide s = ReadSide(entries, debitSide);
    if (s.AccountId == 0)
        return true;
    const TTotalsChartAccount* acc = PostedAccount(Chart(), s.AccountId, &LastError);
    if (!acc)
        return false;
    const int amountCurrency = s.EntryCurrency != 0 ? s.EntryCurrency : DefaultCurrencyId;
    FCarried.clear();
    bool ok = PostSideTypeDirect(s, *acc, post, debitSide, kAmount, amountCurrency, s.Sum)
              && (!acc->Quantity || PostSideTypeDirect(s, *acc, post, debitSide, kQuantity, 0, s.Quantity))
              && (!acc->Currency || PostSideTypeDirect(s, *acc, post, debitSide, kCurrency, s.EntryCurrency, s.SumCur));
    FCarried.clear();
    return ok;
}

// Works directly on the table with parameterised statements. It reports failure only by throwing,
// and each return is true.
bool TBookkeepingTotals::PostSideTypeDirect(const TEntrySide& side, const TTotalsChartAccount& acc, bool post,
                                            bool debitSide, const QString& type, int currency, TMoney amount)
{
    if (amount == 0)
        return true;
    TDnDataContext* ctx = DnDataContext();
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    if (!storage)
        throw EDnError(QStringLiteral("Нет соединения с базой данных"));
    const QDate yearStart = YearStart(side.Date);
    const QDate totalsYear = TotalsYearStart();
    // One-based here, unlike in PostSideType, because the number goes into the column name: a
    // debit in March changes OBDT3_.
    const int month = side.Date.month();
    const QString sideText = debitSide ? QStringLiteral("DT") : QStringLiteral("CT");
    const auto& a = side.Analytics;
    const QString fullKey =
        MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity, side.Sector, side.Kind, true);
    const QString groupKey = MakeTotalsKey(side.AccountId, a[0], a[1], a[2], a[3], a[4], side.LegalEntity,
                                           side.Sector, side.Kind, false, &Chart());
    const QString column = QStringLiteral("OB%1%2_").arg(sideText).arg(month);
    // One argument fills both places of the marker, giving OBDT3_ = OBDT3_ + ?. The database does
    // the addition, so the old value need not be read first.
    const QString set = post ? QStringLiteral("%1 = %1 + ?, ISOBOROT_ = '1'").arg(column)
                             : QStringLiteral("%1 = %1 - ?").arg(column);
    const QString where = QStringLiteral(" WHERE (MDXKEY_ = ?)and(PERIOD_ = ?)and(TYPE_ = ?)and(IDCUR_ = ?)");
    const double value = MoneyToDouble(amount);
    const QString& insert = InsertStatement();
    // Inserts a row with values in the order of kInsertColumns. It serves two cases: the entry's
    // own row, with an opening balance of 0 and its turnover, and a carried row, with a balance
    // and no turnover.
    auto insertRow = [&](const QString& key, const std::array<int, 5>& analytics, int account, const QDate& year,
                         TMoney saldo, bool withTurnover) {
        bool ok = false;
        const int id = ctx->NextTableId(RegisterTableId, &ok);
        if (!ok)
            throw EDnError(QStringLiteral("Не удалось получить идентификатор записи итогов"));
        QVariantList v{id, side.LegalEntity, side.Sector, side.Kind, year, type, currency, account,
                       0, key, account == side.AccountId && key == fullKey ? groupKey
                                                                         : MakeTotalsKey(account, analytics[0], analytics[1],
                                                                                         analytics[2], analytics[3],
                                                                                         analytics[4], side.LegalEntity,
                                                                                         side.Sector, side.Kind, false,
                                                                                         &Chart())};
        for (int i = 0; i < 5; ++i)
            v << acc.Kinds[i];
        for (int i = 0; i < 5; ++i)
            v << analytics[i];
        v << (withTurnover ? QStringLiteral("1") : QStringLiteral("0")) << MoneyToDouble(saldo);
        for (int s = 0; s < 2; ++s)
            for (int m = 1; m <= 12; ++m) {
                // Of the 24 month values at most one is not zero. Debit months come first, so a
                // credit in March lands at s = 1, m = 3, the fifteenth value, which is OBCT3_.
                // Unposting into a missing row stores the amount with a minus sign.
                const bool here = withTurnover && m == month && (s == 0) == debitSide;
                v << (here ? (post ? value : -value) : 0.0);
            }
        try {
            storage->ExecSQLParams(insert, v);
        } catch (const std::exception& e) {
            // Refused: most often a row of this identity that another program wrote meanwhile.
            throw EDnError(QStringLiteral("Регистр бухгалтерских итогов (REG0001): строка %1 за %2 год (%3, валюта %4) "
                                          "не записана: %5")
                               .arg(key)
                               .arg(year.year())
                               .arg(type)
                               .arg(currency)
                               .arg(QString::fromUtf8(e.what())));
        }
    };
    const int changed = storage->ExecSQLParams(QStringLiteral("UPDATE REG0001 SET ") + set + where,
                                               {value, fullKey, yearStart, type, currency});
    // No row was hit, so the identity does not exist yet. The posting lock keeps another program
    // that respects it from inserting the same row between the two statements.
    if (changed == 0)
        insertRow(fullKey, a, side.AccountId, yearStart, 0, true);
    // Nothing follows the totals year, so there is nothing to carry. An entry dated after it gets
    // past this test, but the year loop below then runs zero times.
    if (yearStart == totalsYear)
        return true;
    const QString keyCondition = groupKey == fullKey ? QStringLiteral("(MDXKEY_ = ?)") : QStringLiteral("(KEYNOOBAN_ = ?)");
    // The same sum as BalanceAfter12, worked out by the database, so the two must be changed
    // together.
    const QString select = QStringLiteral(
                               "SELECT MDXKEY_, (SALDOB_ + OBDT1_ + OBDT2_ + OBDT3_ + OBDT4_ + OBDT5_ + OBDT6_ + OBDT7_ + "
                               "OBDT8_ + OBDT9_ + OBDT10_ + OBDT11_ + OBDT12_ - OBCT1_ - OBCT2_ - OBCT3_ - OBCT4_ - "
                               "OBCT5_ - OBCT6_ - OBCT7_ - OBCT8_ - OBCT9_ - OBCT10_ - OBCT11_ - OBCT12_) AS SALDOYEAR_ "
                               "FROM REG0001 WHERE ")
                           + keyCondition + QStringLiteral("and(PERIOD_ = ?)and(TYPE_ = ?)and(IDCUR_ = ?)");
    const QString update =
        QStringLiteral(" UPDATE REG0001 SET  SALDOB_ = ? WHERE (MDXKEY_ = ?)and (PERIOD_ = ?)and (TYPE_ = ?)and(IDCUR_ = ?)");
    for (int year = yearStart.year() + 1; year <= totalsYear.year(); ++year) {
        // Each pass reads the year before from the table, including the opening balances the
        // previous pass has just written, so the years must be handled in rising order.
        const auto rows = storage->SelectParams(
            select, {groupKey == fullKey ? fullKey : groupKey, QDate(year - 1, 1, 1), type, currency});
        FCarried.clear();
        TMoney total = 0;
        for (const QVariantList& r : rows) {
            const TMoney b = MoneyOf(r.value(1).toDouble());
            SetCarried(FCarried, r.value(0).toString().trimmed(), b);
            total += b;
        }
        for (int i = 0; i < FCarried.size(); ++i) {
            const auto [k, b] = CarriedAt(FCarried, i);
            const TMoney c = total == 0 ? 0 : b;
            const int n = storage->ExecSQLParams(update, {MoneyToDouble(c), k, QDate(year, 1, 1),
                                                          type, currency});
            // The update count tells whether the year has a row: none is inserted for a zero
            // balance, while an existing row has already been set to zero by the update.
            if (n == 0 && c != 0) {
                int account = 0;
                std::array<int, 5> analytics{};
                ParseTotalsKey(k, account, analytics);
                insertRow(k, analytics, account, QDate(year, 1, 1), c, false);
            }
        }
    }
    return true;
}
