/*
 * Builds the row table of a ledger report from the entries and folded rows the totals kept. A
 * first walk over the entries gathers the correspondent accounts, which fix the amount columns;
 * the table can be made only after it. A second walk adds the selected entries to their rows, and
 * the folded rows follow. For date, month, document and entry details the folded rows supply
 * opening balances only, and a last pass in date order turns each row's movement into running
 * balances. Row key, edit, add and post share the table's current row, so each row is posted
 * before the next is looked up.
 */
#include "reports/ledger/uJournalOrderBuilder.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QSet>

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

namespace uJournalOrderBuilder {

// The two flag texts serve the ISCUR_, ISNOSUM_ and ISITOG_ columns, and as the currency part of
// row keys and group keys.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");
const QString kUndefined = QStringLiteral("НЕ ОПРЕДЕЛЕНО");

// PositionKey("IDANL", 2) gives "_IDANL2_", the field key of the column IDANL2_.
QString PositionKey(const char* prefix, int n)
{
    return QStringLiteral("_%1%2_").arg(QString::fromLatin1(prefix)).arg(n);
}

// The descriptions of a book's rows by id (an empty book or missing rows give empty texts).
QHash<int, QString> Descriptions(const QString& tableKey)
{
    // An id met twice keeps the later text, since insert replaces the earlier one.
    QHash<int, QString> texts;
    TDnDataSet set(nullptr, tableKey, 0);
    if (set.IsReady && set.Open())
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
            texts.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))), set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
    return texts;
}

}  // namespace uJournalOrderBuilder

using namespace uJournalOrderBuilder;

TJournalOrderBuilder::TJournalOrderBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection,
                                           TAccount& account)
    : FForm(form), FTotals(totals), FSel(selection), FAccount(account)
{
}

TJournalOrderBuilder::~TJournalOrderBuilder() = default;

// The field order here is a contract with EditGroupRow and AddToTreeRow, which push their key
// values in the same order for FindKey. A field added or moved here has to be added or moved there
// too. Any detail not named falls through to the account index.
QString TJournalOrderBuilder::RowIndex(const QString& detail)
{
    const QString positions = QStringLiteral("_IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;");
    if (detail == QStringLiteral("Юр. лицо"))
        return positions + QStringLiteral("IDURL_;ISCUR_");
    // Month rows can share the date index because WalkEntries moves their date to the first of the
    // month.
    if (detail == QStringLiteral("Дата") || detail == QStringLiteral("Месяц"))
        return positions + QStringLiteral("DATE_;ISCUR_");
    if (detail == QStringLiteral("Документ"))
        return positions + QStringLiteral("IDDOC_;ISCUR_");
    if (detail == QStringLiteral("Проводка"))
        return positions + QStringLiteral("DOCDATE_;IDDOC_;NPP_;ISCUR_");
    // ISITOG_ is part of the key so that the grand total, whose five ids are all 0, has a place of
    // its own.
    if (detail == QStringLiteral("Аналитика"))
        return positions + QStringLiteral("ISITOG_;ISCUR_");
    return positions + QStringLiteral("IDACC_;ISCUR_");
}

// With InCurrency an entry is booked twice, into a "0" row and a "1" row with the same analytics.
QStringList TJournalOrderBuilder::Currencies() const
{
    return InCurrency ? QStringList{kZero, kOne} : QStringList{kZero};
}

bool TJournalOrderBuilder::Progress(const QString& prefix, int number, int count)
{
    // The product is taken in 64 bits, as number * 100 would overflow an int above 21,474,836
    // records. Of 300 records, numbers 1 and 2 give 0 percent and number 3 gives 1. A count of 0
    // gives 100.
    const int percent = count > 0 ? int(qint64(number) * 100 / count) : 100;
    // An unchanged percent skips the form call, but a broken run still goes on to ShowProgress, so
    // that its answer reaches the caller.
    if (percent == FLastPercent && !FForm.Broken)
        return true;
    FLastPercent = percent;
    return FForm.ShowProgress(prefix + QString::number(percent) + QLatin1Char('%'));
}

bool TJournalOrderBuilder::Build(const QString& tableKey)
{
    // Set before any walk, because AddBalanceRow and AddToGroupRow choose by it between full
    // amounts and running balances.
    FDateLike = Detail == QStringLiteral("Дата") || Detail == QStringLiteral("Месяц") || Detail == QStringLiteral("Документ")
                || Detail == QStringLiteral("Проводка");
    FForm.WithParents = WithParents;
    FForm.TopLevelOnly = TopAccountsOnly;
    if (Detail == QStringLiteral("Юр. лицо"))
        FLegalEntities = Descriptions(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    // The collecting pass: the correspondents of the selected sides become the columns.
    QSet<int> seenCredit, seenDebit;
    // Collects columns during the first walk: the sole selection call made there, IsEntrySelected,
    // is where these callbacks can be run. The set keeps an account met in many entries from being
    // added to the list again.
    FSel.CollectCredit = [&](int account) {
        if (!seenCredit.contains(account)) {
            seenCredit.insert(account);
            FForm.AddAccountCodes(account, CreditList);
        }
    };
    FSel.CollectDebit = [&](int account) {
        if (!seenDebit.contains(account)) {
            seenDebit.insert(account);
            FForm.AddAccountCodes(account, DebitList);
        }
    };
    const bool collected = WalkEntries(true);
    // Both callbacks are dropped before any return, since they hold references to the local sets.
    // Left in place, they could also lengthen the lists in the second walk, after the columns are
    // fixed.
    FSel.CollectCredit = nullptr;
    FSel.CollectDebit = nullptr;
    if (!collected)
        return false;
    // The lists are sorted before the table is made, because CreateGroupTable lays out the amount
    // columns in list order.
    CreditList.sort();
    DebitList.sort();
    CreateGroupTable(tableKey);
    // The key index has to be in place before the first FindKey of the walks below.
    Table->SetIndexFields(RowIndex(Detail));
    if (!WalkEntries(false) || !WalkBalances())
        return false;
    if (FDateLike) {
        // The rows are reordered by currency and analytic texts, then by date, so that the rows of
        // one GroupKey stand together in time order. The texts lead rather than the ids because
        // GroupKey is made of the texts.
        const QString texts = QStringLiteral("_ISCUR_;CODEANL1_;CODEANL2_;CODEANL3_;CODEANL4_;CODEANL5_;");
        Table->SetIndexFields(Detail == QStringLiteral("Проводка")   ? texts + QStringLiteral("DOCDATE_;IDDOC_;NPP_")
                              : Detail == QStringLiteral("Документ") ? texts + QStringLiteral("DOCDATE_;IDDOC_")
                                                                     : texts + QStringLiteral("DATE_"));
        // Must run once, after both walks: it reads the closing fields as movements and overwrites
        // them with balances.
        ComputeRunningBalances();
    }
    return !FForm.Broken;
}

// Makes the table in memory with a fixed set of columns plus one amount column for each collected
// correspondent. The table's id of -1 and the definitions given here stand in place of a stored
// structure, so the definitions must be complete before CreateDataSet.
void TJournalOrderBuilder::CreateGroupTable(const QString& tableKey)
{
    Table = std::make_unique<TDnDataSet>(nullptr, tableKey, -1);
    cds::FieldDefs defs = {{QStringLiteral("ISNOSUM_"), cds::FieldType::String, 1}};
    for (int n = 1; n <= 5; ++n) {
        defs.push_back({QStringLiteral("IDANL%1_").arg(n), cds::FieldType::Integer});
        defs.push_back({QStringLiteral("POSANL%1_").arg(n), cds::FieldType::Integer});
        defs.push_back({QStringLiteral("CODEANL%1_").arg(n), cds::FieldType::String, 130});
    }
    defs.push_back({QStringLiteral("CODEANL_"), cds::FieldType::String, 130});
    defs.push_back({QStringLiteral("ISITOG_"), cds::FieldType::String, 1});
    defs.push_back({QStringLiteral("IDACC_"), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("CODEACC_"), cds::FieldType::String, 20});
    defs.push_back({QStringLiteral("IDURL_"), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("CODEURL_"), cds::FieldType::String, 130});
    defs.push_back({QStringLiteral("DATE_"), cds::FieldType::Date});
    defs.push_back({QStringLiteral("EDATE_"), cds::FieldType::Date});
    defs.push_back({QStringLiteral("IDDOC_"), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("DOCNUM_"), cds::FieldType::String, 20});
    defs.push_back({QStringLiteral("DOCDATE_"), cds::FieldType::Date});
    defs.push_back({QStringLiteral("DOCTYPE_"), cds::FieldType::String, 60});
    defs.push_back({QStringLiteral("NPP_"), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("BSALDOD_"), cds::FieldType::Float});
    defs.push_back({QStringLiteral("BSALDOC_"), cds::FieldType::Float});
    // The account id is the part of the line after its last "=": a line ending in "=15" makes
    // column D15, which AddToGroupRow later writes by the key "_D15". Credit correspondents go to
    // D columns, since they stand opposite a debit row.
    for (const QString& line : CreditList)
        defs.push_back({QStringLiteral("D") + line.section(QLatin1Char('='), -1), cds::FieldType::Float});
    defs.push_back({QStringLiteral("DITOG_"), cds::FieldType::Float});
    for (const QString& line : DebitList)
        defs.push_back({QStringLiteral("C") + line.section(QLatin1Char('='), -1), cds::FieldType::Float});
    for (const char* name : {"CITOG_", "ESALDOD_", "ESALDOC_"})
        defs.push_back({QString::fromLatin1(name), cds::FieldType::Float});
    defs.push_back({QStringLiteral("ISCUR_"), cds::FieldType::String, 1});
    Table->ctClientDataSet1->SetFieldDefs(defs);
    Table->LoadStructureFromFieldDefs();
    Table->ctClientDataSet1->CreateDataSet();
    // The same rows are edited and posted again for many entries, so no change log is kept.
    Table->ctClientDataSet1->SetLogChanges(false);
}

QString TJournalOrderBuilder::ValueText(int account, int level, int value)
{
    if (value == -1)
        return kUndefined;
    const TTotalsChartAccount* a = FSel.Chart().Find(account);
    const int kind = a && level >= 1 && level <= 5 ? a->Kinds[size_t(level - 1)] : 0;
    // The cache key holds the analytic's kind in the high 32 bits and the value in the low 32, so
    // accounts that share a kind share its texts. Kind 3 with value 7 gives 3 * 2^32 + 7 =
    // 12884901895. The cast to quint32 keeps a negative value from spilling into the kind.
    const qint64 key = (qint64(kind) << 32) | quint32(value);
    const auto known = FTexts.constFind(key);
    if (known != FTexts.constEnd())
        return *known;
    QString text;
    // FAccount is shared by the whole builder, so it is turned to this account before the text is
    // asked for.
    UseAccount(account);
    FAccount.GetSubcontoText(-1, level, value, false, false, false, false, 0, text);
    text = text.trimmed();
    if (value == 0 && text.isEmpty())
        text = QStringLiteral("не заполнено");
    FTexts.insert(key, text);
    return text;
}

// Rearranges an account's analytics from the account's own levels to the order of the report's
// detail lines. If the kind of the first detail line sits on level 2 of the account, values[1]
// goes to Values[0] and Levels[0] becomes 2. A kind the account lacks gives level 0, value -1 and
// the undefined text.
TJournalOrderBuilder::TPositions TJournalOrderBuilder::MapAnalyticsToDetail(int account, const std::array<int, 5>& values)
{
    TPositions p;
    for (size_t i = 0; i < DetailLines.size() && i < 5; ++i) {
        const TAnalitDetailLine& line = DetailLines[i];
        const int level = FSel.AnalitLevel(account, line.Kind);
        int value = -1;
        if (level != 0) {
            value = values[size_t(level - 1)];
            // In this mode the element gives way to its parent, so the elements of one group fall
            // into one row.
            if (line.Mode == QStringLiteral("ONLYGRUP") && value > 0) {
                UseAccount(account);
                value = FAccount.GetSubcontoParent(level, value);
            }
            // An unfilled value, or an element whose parent comes back as 0, joins the undefined
            // row under -1.
            if (value == 0)
                value = -1;
        }
        p.Values[i] = value;
        p.Levels[i] = level;
        p.Texts[i] = level != 0 ? ValueText(account, level, value) : kUndefined;
    }
    return p;
}

// Used for both walks, so that they see the same entries. Entries that are absent, closed or
// cannot be bound count as nothing to do and give true; false means that the progress call stopped
// the run.
bool TJournalOrderBuilder::WalkEntries(bool collecting)
{
    TDnDataSet* kept = FTotals.CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    entries->SetIndexFieldNames(QStringLiteral("DOCDATE_;ID_"));
    if (!FEntry.Bind(entries))
        return true;
    const bool analytics = Detail == QStringLiteral("Аналитика");
    const int count = entries->RecordCount();
    int number = 0;
    // No percent equals -1, so the first record of each walk shows its progress.
    FLastPercent = -1;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!Progress(QStringLiteral("Проводки - "), ++number, count))
            return false;
        // The selection is asked first even when collecting, as that call feeds the column
        // callbacks. Nothing is written to the table in that walk, which does not exist yet.
        if (!FSel.IsEntrySelected(FEntry) || collecting)
            continue;
        // An entry matched on both sides is booked once for each. This relies on Side naming the
        // credit side in that case; otherwise the debit would be added twice.
        QStringList sides = {FSel.Side};
        if (FSel.CreditMatched && FSel.DebitMatched)
            sides << QStringLiteral("DT");
        for (const QString& side : sides) {
            const bool debit = side == QStringLiteral("DT");
            int account = FEntry.Account(debit);
            // The move to the root account comes before the analytics are mapped, so the levels
            // are looked up on the root and not on the sub-account.
            if (SubAccountLevel == 3)
                account = FSel.RootAccount(account);
            const TPositions p = MapAnalyticsToDetail(account, FEntry.Analytics(debit));
            // The tree rows go through the currencies themselves, in AddToTreeRow, so the loop
            // below is passed over.
            if (analytics) {
                AddToAnalyticTree(account, p, side);
                continue;
            }
            QDate date = FEntry.DocDate ? FEntry.DocDate->AsValue().toDate() : QDate();
            // An entry of the 17th is keyed by the 1st, which brings the whole month into one row.
            if (Detail == QStringLiteral("Месяц") && date.isValid())
                date = QDate(date.year(), date.month(), 1);
            for (const QString& isCur : Currencies()) {
                if (Detail == QStringLiteral("Счет") && SubAccountLevel == 2)
                    AddToParentAccountRows(account, side, p, isCur);
                EditGroupRow(account, Int(FEntry.IdUrl), p, date, Int(FEntry.Connect), Int(FEntry.Npp), isCur);
                AddToGroupRow(side, isCur);
                Table->Post();
            }
        }
    }
    return true;
}

bool TJournalOrderBuilder::WalkBalances()
{
    // FRow points to the folded row only while that row is being placed. AddToGroupRow and
    // AddToTreeRow read it when the side is empty, so it must be set before AddBalanceRow and is
    // cleared after it.
    const bool walked = WalkFoldedRows(FForm, FTotals.RollUpResult, QStringLiteral("Сальдовые записи - "), [this](const TRegisterFields& f) {
        FRow = &f;
        AddBalanceRow(f);
        FRow = nullptr;
    });
    return walked && !FForm.Broken;
}

// Places one folded row in one of three ways: into the analytic tree, into a row of its own key
// with all its amounts, or, for date-like details, into the opening balances of its group. An
// empty side tells the methods below that the amounts come from FRow and not from FEntry.
void TJournalOrderBuilder::AddBalanceRow(const TRegisterFields& f)
{
    if (!FSel.IsTotalsRowSelected(f))
        return;
    // The row's type decides its currency flag, so a folded row goes to one kind of row, while an
    // entry may go to both.
    const QString isCur = Text(f.Type) == QStringLiteral("В") ? kOne : kZero;
    if (isCur == kOne && !InCurrency)
        return;
    int account = Int(f.IdAcc);
    if (SubAccountLevel == 3)
        account = FSel.RootAccount(account);
    std::array<int, 5> values{};
    for (size_t i = 0; i < 5; ++i)
        values[i] = Int(f.IdAnl[i]);
    const TPositions p = MapAnalyticsToDetail(account, values);
    if (Detail == QStringLiteral("Аналитика")) {
        AddToAnalyticTree(account, p, QString());
        return;
    }
    if (!FDateLike) {
        if (Detail == QStringLiteral("Счет") && SubAccountLevel == 2)
            AddToParentAccountRows(account, QString(), p, isCur);
        EditGroupRow(account, Int(f.IdUrl), p, QDate(), 0, 0, isCur);
        AddToGroupRow(QString(), isCur);
        Table->Post();
        return;
    }
    // Only the opening balance is taken here: with date-like details the turnovers come from the
    // entries, and adding them from this row too would double them.
    const double debit = MoneyToDouble(Money(f.RSaldoBDt)), credit = MoneyToDouble(Money(f.RSaldoBCt));
    if (debit == 0 && credit == 0)
        return;
    // Several folded rows may fall into one group, so their openings add up. The two sides are
    // kept apart here and netted only when written to a row.
    TOpening& opening = FOpening[GroupKey(isCur, p.Texts)];
    opening.Debit = MoneyToDouble(MoneyOf(opening.Debit) + MoneyOf(debit));
    opening.Credit = MoneyToDouble(MoneyOf(opening.Credit) + MoneyOf(credit));
}

// The key has the currency flag and five texts in brackets, such as "[0][Bank][][][][]".
// ComputeRunningBalances builds it again from the CODEANL columns and also splits it back into its
// parts, so all three places must keep the same form.
QString TJournalOrderBuilder::GroupKey(const QString& isCur, const std::array<QString, 5>& texts) const
{
    QString key = QLatin1Char('[') + isCur + QLatin1Char(']');
    for (const QString& t : texts)
        key += QLatin1Char('[') + t + QLatin1Char(']');
    return key;
}

// Leaves the found or new row in editing; the caller adds its amounts and must Post. The values
// are pushed in the field order of RowIndex for the same detail, with the currency flag last.
void TJournalOrderBuilder::EditGroupRow(int account, int legalEntity, const TPositions& p, const QDate& date, int document,
                                        int npp, const QString& isCur)
{
    std::vector<cds::Value> key;
    for (int v : p.Values)
        key.push_back(cds::Value(v));
    if (Detail == QStringLiteral("Юр. лицо"))
        key.push_back(cds::Value(legalEntity));
    else if (Detail == QStringLiteral("Дата") || Detail == QStringLiteral("Месяц"))
        key.push_back(cds::Value(date));
    else if (Detail == QStringLiteral("Документ"))
        key.push_back(cds::Value(document));
    else if (Detail == QStringLiteral("Проводка")) {
        key.push_back(cds::Value(date));
        key.push_back(cds::Value(document));
        key.push_back(cds::Value(npp));
    } else
        key.push_back(cds::Value(account));
    key.push_back(cds::Value(isCur));
    if (Table->FindKey(key))
        Table->Edit();
    else
        InsertGroupRow(account, legalEntity, p, date, document, npp, isCur);
}

// Fills a new row's key fields, texts and zero amounts. The key fields of the current detail must
// be written here, or the next FindKey with the same key would miss the row and insert a second
// one.
void TJournalOrderBuilder::InsertGroupRow(int account, int legalEntity, const TPositions& p, const QDate& date, int document,
                                          int npp, const QString& isCur)
{
    TDnDataSet& t = *Table;
    t.Insert();
    t.SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(isCur));
    t.SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(kZero));
    t.SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(kZero));
    for (int n = 1; n <= 5; ++n) {
        t.SetFieldValue(PositionKey("IDANL", n), cds::Value(p.Values[size_t(n - 1)]));
        t.SetFieldValue(PositionKey("POSANL", n), cds::Value(p.Levels[size_t(n - 1)]));
        t.SetFieldValue(PositionKey("CODEANL", n), cds::Value(p.Texts[size_t(n - 1)]));
    }
    for (const char* amount : {"_BSALDOD_", "_BSALDOC_", "_DITOG_", "_CITOG_", "_ESALDOD_", "_ESALDOC_"})
        t.SetFieldValue(QString::fromLatin1(amount), cds::Value(0.0));
    if (Detail == QStringLiteral("Счет")) {
        const TTotalsChartAccount* a = FSel.Chart().Find(account);
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        t.SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(a ? a->Code.trimmed() : QString()));
        // The report's own legal entity goes into an account row, and in the branch below the
        // report's own account into a legal entity row, as the row's key does not carry them.
        t.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(ParamLegalEntity));
    } else if (Detail == QStringLiteral("Юр. лицо")) {
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(ParamAccount));
        t.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
        t.SetFieldValue(QStringLiteral("_CODEURL_"), cds::Value(FLegalEntities.value(legalEntity)));
    } else if (Detail == QStringLiteral("Дата")) {
        t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
        t.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date));
    } else if (Detail == QStringLiteral("Месяц")) {
        t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
        // The last day is reached from the first of the next month, so months of any length come
        // out right: 1 April plus a month less a day is 30 April.
        t.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(date.addMonths(1).addDays(-1)));
    } else if (Detail == QStringLiteral("Документ") || Detail == QStringLiteral("Проводка")) {
        t.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(document));
        t.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(FEntry.DocDate ? FEntry.DocDate->AsValue().toDate() : date));
        if (document != 0) {
            t.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(Text(FEntry.DocNum).left(20)));
            // The document kinds are read when an entry first names one.
            if (Int(FEntry.IdCode) != 0 && !FDocKindsRead) {
                FDocKinds = Descriptions(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
                // A flag of its own marks the book as read, so that an empty book is not opened
                // again for each new row.
                FDocKindsRead = true;
            }
            t.SetFieldValue(QStringLiteral("_DOCTYPE_"), cds::Value(FDocKinds.value(Int(FEntry.IdCode)).left(60)));
            if (Detail == QStringLiteral("Проводка"))
                t.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        }
    }
}

// Adds on money values and turns only the result into a double, so that rounding errors do not
// build up over many entries. The current row must already be in editing.
void TJournalOrderBuilder::AddAmount(const QString& key, double amount)
{
    TDnDataSet& t = *Table;
    t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + MoneyOf(amount))));
}

void TJournalOrderBuilder::UseAccount(int account)
{
    // The books of the account's analytics are opened once per account in turn.
    if (FAccount.AccountId == account && FBooksOf == account)
        return;
    // The account is set first, as the references are created for the account then current. The
    // check above compares both ids because FAccount may have been turned to another account
    // without its books being opened through this method.
    FAccount.SetAccountId(account);
    FAccount.CreateSubcontoReferences(-1);
    FBooksOf = account;
}

// Answers are kept per account for all later calls, so form settings that bear on them have to be
// made before the first call, as Build does.
QList<int> TJournalOrderBuilder::CoveredAccounts(int account)
{
    const auto known = FCovered.constFind(account);
    if (known != FCovered.constEnd())
        return *known;
    const QList<int> ids = FForm.CoveredAccounts(account);
    FCovered.insert(account, ids);
    return ids;
}

// Works on the current row, which must be in editing, and treats the opening and the closing pair
// separately.
void TJournalOrderBuilder::NetBalances()
{
    TDnDataSet& t = *Table;
    for (const auto& [d, c] : {std::pair{"_BSALDOD_", "_BSALDOC_"}, std::pair{"_ESALDOD_", "_ESALDOC_"}}) {
        double debit = t.GetFieldValue(QString::fromLatin1(d)).toDouble(), credit = t.GetFieldValue(QString::fromLatin1(c)).toDouble();
        NetPair(debit, credit);
        t.SetFieldValue(QString::fromLatin1(d), cds::Value(debit));
        t.SetFieldValue(QString::fromLatin1(c), cds::Value(credit));
    }
}

void TJournalOrderBuilder::AddToGroupRow(const QString& side, const QString& isCur)
{
    // With an empty side the amounts come from the folded row in FRow. Date-like rows take nothing
    // from it, since AddBalanceRow has put its opening aside.
    if (side.isEmpty()) {
        if (FDateLike || !FRow)
            return;
        const TRegisterFields& f = *FRow;
        if (FoldedRowIsEmpty(f))
            return;
        // Inside the analytic tree the flag is raised from a turnover-only analytic downwards;
        // such rows get the turnovers below but no balances.
        if (!FTurnoverOnly) {
            AddAmount(QStringLiteral("_BSALDOD_"), MoneyToDouble(Money(f.RSaldoBDt)));
            AddAmount(QStringLiteral("_BSALDOC_"), MoneyToDouble(Money(f.RSaldoBCt)));
            AddAmount(QStringLiteral("_ESALDOD_"), MoneyToDouble(Money(f.RSaldoEDt)));
            AddAmount(QStringLiteral("_ESALDOC_"), MoneyToDouble(Money(f.RSaldoECt)));
            NetBalances();
        }
        AddAmount(QStringLiteral("_DITOG_"), MoneyToDouble(Money(f.ROborotDt)));
        AddAmount(QStringLiteral("_CITOG_"), MoneyToDouble(Money(f.ROborotCt)));
        return;
    }
    const bool debit = side == QStringLiteral("DT");
    // The row belongs to the account on `side`, and the column to the account on the opposite side
    // of the entry.
    const int correspondent = FEntry.Account(!debit);
    // A currency row takes the currency sum when that field is bound, and the plain sum otherwise.
    const double amount = MoneyToDouble(isCur != kZero && FEntry.SumCur ? Money(FEntry.SumCur) : Money(FEntry.Sum));
    const QString prefix = debit ? QStringLiteral("_D") : QStringLiteral("_C");
    // The amount goes into the column of every account the form names for the correspondent, so
    // these columns overlap and their sum may exceed the turnover.
    for (int id : CoveredAccounts(correspondent))
        AddAmount(prefix + QString::number(id), amount);
    // For the other details the totals come from the folded rows; adding the entry as well would
    // count it twice.
    if (!FDateLike)
        return;
    AddAmount(debit ? QStringLiteral("_DITOG_") : QStringLiteral("_CITOG_"), amount);
    // The row's movement in the closing fields, on the side of the account's activity.
    if (FSel.Activity(FEntry.Account(debit)) != 2)
        AddAmount(QStringLiteral("_ESALDOD_"), debit ? amount : -amount);
    else
        AddAmount(QStringLiteral("_ESALDOC_"), debit ? -amount : amount);
}

void TJournalOrderBuilder::AddToParentAccountRows(int account, const QString& side, const TPositions& p, const QString& isCur)
{
    const TTotalsChart& chart = FSel.Chart();
    const TTotalsChartAccount* a = chart.Find(account);
    // The climb ends at the top of the chart or at a parent the chart lacks. The limit of 64 steps
    // ends it too if the parent ids form a loop.
    for (int guard = 0; a && a->ParentId != 0 && guard < 64; ++guard) {
        const int parent = a->ParentId;
        a = chart.Find(parent);
        if (!a)
            break;
        EditGroupRow(parent, 0, p, QDate(), 0, 0, isCur);
        AddToGroupRow(side, isCur);
        // Marks a row that repeats amounts of accounts below it. It is set after EditGroupRow,
        // because a new row starts with "0"; a parent row that already had entries of its own
        // turns to "1" as well and stays so.
        Table->SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(kOne));
        Table->Post();
    }
}

// Carries the balance from row to row inside each group. With an opening debit of 500 and
// movements of 200 and -50, the rows open at 500 and 700 and close at 700 and 650. It needs the
// text and date index set by Build, or groups would be split and restarted.
void TJournalOrderBuilder::ComputeRunningBalances()
{
    TDnDataSet& t = *Table;
    QString previous;
    bool first = true;
    double debit = 0, credit = 0;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        std::array<QString, 5> texts;
        for (int n = 1; n <= 5; ++n)
            texts[size_t(n - 1)] = t.GetFieldValue(PositionKey("CODEANL", n)).toString().trimmed();
        const QString key = GroupKey(t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed(), texts);
        if (first || key != previous) {
            debit = credit = 0;
            const auto it = FOpening.find(key);
            // A group takes its opening once, at its first row. Those still unused after the walk
            // belong to groups without entries and are handled below.
            if (it != FOpening.end() && !it->Used) {
                debit = it->Debit;
                credit = it->Credit;
                it->Used = true;
            }
            previous = key;
            first = false;
        }
        // None of the fields written here belongs to the current index, so posting does not move
        // the row during the walk.
        t.Edit();
        t.SetFieldValue(QStringLiteral("_BSALDOD_"), cds::Value(debit));
        t.SetFieldValue(QStringLiteral("_BSALDOC_"), cds::Value(credit));
        // ESALDOD_ still holds the movement at this point, so it is read before the balance
        // replaces it.
        debit = MoneyToDouble(MoneyOf(debit) + MoneyOf(t.GetFieldValue(QStringLiteral("_ESALDOD_"))));
        credit = MoneyToDouble(MoneyOf(credit) + MoneyOf(t.GetFieldValue(QStringLiteral("_ESALDOC_"))));
        t.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(debit));
        t.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(credit));
        // Only the row's fields are netted. The running debit and credit stay as they are and
        // carry both full sums to the next row.
        NetBalances();
        t.Post();
    }
    // A group with an opening balance and no entry of the period gets a row at the period start.
    const bool byDate = Detail == QStringLiteral("Дата") || Detail == QStringLiteral("Месяц");
    for (auto it = FOpening.begin(); it != FOpening.end(); ++it) {
        if (it->Used || (it->Debit == 0 && it->Credit == 0))
            continue;
        // Without its outer brackets the key splits into six parts, the currency flag and then the
        // five texts: "[0][Bank][][][][]" gives "0", "Bank" and four empty texts.
        const QStringList parts = it.key().mid(1, it.key().size() - 2).split(QStringLiteral("]["));
        t.Insert();
        t.SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(parts.value(0)));
        t.SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(kZero));
        t.SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(kZero));
        for (int n = 1; n <= 5; ++n)
            t.SetFieldValue(PositionKey("CODEANL", n), cds::Value(parts.value(n)));
        // Nothing moved in the period, so the same netted pair is written as opening and closing.
        double d = it->Debit, c = it->Credit;
        NetPair(d, c);
        t.SetFieldValue(QStringLiteral("_BSALDOD_"), cds::Value(d));
        t.SetFieldValue(QStringLiteral("_BSALDOC_"), cds::Value(c));
        t.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(d));
        t.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(c));
        t.SetFieldValue(QStringLiteral("_DITOG_"), cds::Value(0.0));
        t.SetFieldValue(QStringLiteral("_CITOG_"), cds::Value(0.0));
        t.SetFieldValue(byDate ? QStringLiteral("_DATE_") : QStringLiteral("_DOCDATE_"), cds::Value(PeriodStart));
        if (byDate)
            t.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(PeriodStart));
        t.Post();
    }
}

// Adds the current entry or folded row to one node of the analytic tree. Position 0 is the grand
// total, and 1 to 5 is the depth of the node. With an empty side FRow must be set, since the
// currency flag is read from its type.
void TJournalOrderBuilder::AddToTreeRow(const std::array<int, 5>& path, const TPositions& p, const std::array<QString, 5>& texts,
                                        const QString& pathText, int position, const QString& side)
{
    const QStringList kinds = side.isEmpty() ? QStringList{Text(FRow->Type) == QStringLiteral("В") ? kOne : kZero} : Currencies();
    for (const QString& isCur : kinds) {
        std::vector<cds::Value> key;
        for (int v : path)
            key.push_back(cds::Value(v));
        key.push_back(cds::Value(position == 0 ? kOne : kZero));
        key.push_back(cds::Value(isCur));
        TDnDataSet& t = *Table;
        if (t.FindKey(key)) {
            t.Edit();
        } else {
            t.Insert();
            t.SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(isCur));
            t.SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(kZero));
            t.SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(position == 0 ? kOne : kZero));
            for (const char* amount : {"_BSALDOD_", "_BSALDOC_", "_DITOG_", "_CITOG_", "_ESALDOD_", "_ESALDOC_"})
                t.SetFieldValue(QString::fromLatin1(amount), cds::Value(0.0));
            // Ids, levels and texts are written only on insert; a row found by its key already has
            // them. The grand total gets its zero ids, which its key needs, and no texts.
            for (int n = 1; n <= 5; ++n) {
                t.SetFieldValue(PositionKey("IDANL", n), cds::Value(path[size_t(n - 1)]));
                if (position == 0)
                    continue;
                t.SetFieldValue(PositionKey("POSANL", n), cds::Value(p.Levels[size_t(n - 1)]));
                t.SetFieldValue(PositionKey("CODEANL", n), cds::Value(texts[size_t(n - 1)]));
            }
            // The text is indented by one space for each level above it: a node at position 3
            // starts with two spaces.
            if (position > 0)
                t.SetFieldValue(QStringLiteral("_CODEANL_"), cds::Value(QString(position - 1, QLatin1Char(' ')) + pathText.trimmed()));
        }
        AddToGroupRow(side, isCur);
        t.Post();
    }
}

// Adds one entry side or folded row to the grand total and then to a node for each detail line,
// with `path` growing by one value per line. The last part of the path tells the node, the earlier
// ones its place in the tree.
void TJournalOrderBuilder::AddToAnalyticTree(int account, const TPositions& p, const QString& side)
{
    // The grand total carries the balances whatever the analytics keep.
    FTurnoverOnly = false;
    AddToTreeRow({}, p, {}, QString(), 0, side);
    const TTotalsChartAccount* chartAccount = FSel.Chart().Find(account);
    std::array<int, 5> path{};
    std::array<QString, 5> texts;
    TPositions levels = p;
    for (size_t i = 0; i < DetailLines.size() && i < 5; ++i) {
        const int value = p.Values[i];
        if (value == 0)
            continue;
        const int level = FSel.AnalitLevel(account, DetailLines[i].Kind);
        // Once an analytic of the path keeps turnovers only, the flag stays up for the deeper
        // lines too, as their balances could not be split by it.
        if (!FTurnoverOnly && level != 0 && chartAccount)
            FTurnoverOnly = chartAccount->TurnoverOnly[size_t(level - 1)];
        // Such a folded row would bring neither balance nor turnover, so no empty node is made for
        // it.
        if (side.isEmpty() && FTurnoverOnly && Money(FRow->ROborotDt) == 0 && Money(FRow->ROborotCt) == 0)
            continue;
        levels.Levels[i] = level;
        UseAccount(account);
        auto describe = [&](int v, QString& text, QString& pathText) {
            if (level == 0) {
                text = kUndefined;
                pathText.clear();
                return;
            }
            QString shown;
            FAccount.DescribeSubconto(level, v, shown, pathText);
            text = shown;
        };
        QString pathText;
        // With groups, the value and each of its parents get a node at this depth: value 12 under
        // group 5 adds to both 12 and 5. The climb ends at parent 0, and an undefined value of -1
        // is placed once.
        for (int v = value; v != 0;) {
            path[i] = v;
            describe(v, texts[i], pathText);
            AddToTreeRow(path, levels, texts, pathText, int(i) + 1, side);
            if (DetailLines[i].Mode != QStringLiteral("WITHGRUP") || v <= 0 || level == 0)
                break;
            v = FAccount.GetSubcontoParent(level, v);
        }
        // The climb leaves the path on the last group, so the value itself is put back, and deeper
        // lines hang under the element and not under its group.
        path[i] = value;
        describe(value, texts[i], pathText);
    }
    FTurnoverOnly = false;
}
