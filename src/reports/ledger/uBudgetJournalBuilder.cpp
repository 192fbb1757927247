/*
 * Turns rolled-up totals and the kept entries of a period into journal rows of the report table.
 * Build opens the table, adds balance rows for one of the forms and then walks the entries;
 * another journal can call the same row methods itself, starting with BeginRows. A row is either
 * found by its key and added to, or inserted, its key and codes filled and then posted. FSide,
 * FEntry and the account object are shared state: the side must be set and the entry current
 * before a row is filled, and text lookups move the account object.
 */
#include "reports/ledger/uBudgetJournalBuilder.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/workbook/uCustomReportForm.h"

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

namespace uBudgetJournalBuilder {

const QString kForm0511802 = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802");

// Key("IDANL", 3) gives "_IDANL3_".
QString Key(const char* name, int n)
{
    return QStringLiteral("_%1%2_").arg(QString::fromLatin1(name)).arg(n);
}

}  // namespace uBudgetJournalBuilder

// The result is empty when the table cannot be opened, so a later lookup by id gives an empty text
// and does not stop the run. If an id came twice, its last text would stay.
QHash<int, QString> BookColumn(const QString& tableKey, const QString& fieldKey)
{
    QHash<int, QString> texts;
    TDnDataSet set(nullptr, tableKey, 0);
    if (set.IsReady && set.Open())
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
            texts.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))), set.GetFieldValue(fieldKey).toString().trimmed());
    return texts;
}

using namespace uBudgetJournalBuilder;

// FindRow builds its search key in exactly this order: type, document, the six side values, the
// three detail values. A field added, dropped or moved here needs the same change there.
const QString TBudgetJournalBuilder::kRowIndex =
    QStringLiteral("_TYPE_;IDDOC_;IDACCDT_;IDANLDT1_;IDANLDT2_;IDACCCT_;IDANLCT1_;IDANLCT2_;IDANL3_;IDANL4_;IDANL5_");

TBudgetJournalBuilder::TBudgetJournalBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection,
                                             TAccount& account, TDnDataSet& table)
    : FForm(form), FTotals(totals), FSel(selection), FAccount(account), FTable(table)
{
}

bool TBudgetJournalBuilder::Build()
{
    // Opening the table comes first because the later steps search it through the index set there.
    // False from any step ends the run, and Broken is looked at once more after the last entry.
    if (!BeginRows())
        return false;
    if (TemplateKey == kForm0511802 && !AddBudgetBalanceRows())
        return false;
    return AddBudgetEntryRows() && !FForm.Broken;
}

bool TBudgetJournalBuilder::BeginRows()
{
    if (!OpenReportTableAfresh(FTable, kRowIndex))
        return false;
    ReadCatalogue();
    // A budget journal counts an entry once, by its credit side when both sides are the journal's.
    FSel.CreditSideOnly = true;
    return true;
}

void TBudgetJournalBuilder::ReadCatalogue()
{
    FKbk = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    FKosgu = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    FContracts = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // The currency codes are read just for a run in currency, the one case in which InsertEntryRow
    // writes them.
    if (InCurrency)
        FCurrencyCodes = BookColumn(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("_CODE_"));
}

bool TBudgetJournalBuilder::BindEntries(cds::ClientDataSet* entries)
{
    return FEntry.Bind(entries);
}

// Gives 0 for an account missing from the chart or a level outside 1 to 5. Callers test for 0
// before comparing with a catalogue id, so a missing book cannot match an id that is itself 0.
int TBudgetJournalBuilder::BookOf(int account, int level) const
{
    const TTotalsChartAccount* a = FSel.Chart().Find(account);
    return a && level >= 1 && level <= 5 ? a->Kinds[size_t(level - 1)] : 0;
}

QString TBudgetJournalBuilder::ValueText(int account, int level, int value, bool codeOnly)
{
    if (value == -1)
        return QStringLiteral("НЕ ОПРЕДЕЛЕНО");
    // The low 32 bits hold the value, bit 32 the code-only flag and the bits above it the book:
    // book 5, code only, value 7 give 5 * 2^33 + 2^32 + 7. The cast to quint32 keeps a negative
    // value from spreading its sign into the upper bits. The account is left out, so accounts
    // keeping the same book share a text.
    const qint64 key = (qint64(BookOf(account, level)) << 33) | (qint64(codeOnly) << 32) | quint32(value);
    const auto known = FTexts.constFind(key);
    if (known != FTexts.constEnd())
        return *known;
    QString text;
    FAccount.SetAccountId(account);
    FAccount.CreateSubcontoReferences(-1);
    FAccount.GetSubcontoText(-1, level, value, false, codeOnly, codeOnly, false, 0, text);
    text = text.trimmed();
    // The lookup comes first even for value 0, and this text stands in when it finds nothing.
    if (value == 0 && text.isEmpty())
        text = QStringLiteral("не заполнено");
    FTexts.insert(key, text);
    return text;
}

bool TBudgetJournalBuilder::AddBudgetBalanceRows()
{
    // Balance rows have no entry behind them. The empty side keeps FillEntryRowKey from taking
    // detail values out of FEntry.
    FSide.clear();
    return WalkBalanceRows(
        // Currency amounts never mix with the roubles of the balances.
        [this](const TRegisterFields& f) { return FSel.IsTotalsRowSelected(f) && Text(f.Type) != QStringLiteral("В"); },
        [this](const TRegisterFields& f, int type, const TBalanceSides& s, double amount) {
            AddBalance(type, s.AccDt, s.AnlDt1, s.AccCt, s.AnlCt1, 0, amount);
            if (!DetailLines.empty())
                AddBalance(type, s.AccDt, s.AnlDt1, s.AccCt, s.AnlCt1, Int(f.IdAnl[2]), amount);
        });
}

bool TBudgetJournalBuilder::WalkBalanceRows(const std::function<bool(const TRegisterFields&)>& take,
                                            const std::function<void(const TRegisterFields&, int, const TBalanceSides&, double)>& place)
{
    return WalkFoldedRows(FForm, FTotals.RollUpResult, QStringLiteral("Сальдовые записи - "), [&](const TRegisterFields& f) {
        if (!take(f))
            return;
        const int account = Int(f.IdAcc), anl1 = Int(f.IdAnl[0]);
        // An account of credit balance shows it on the credit side.
        const bool credit = FSel.Activity(account) == 2;
        const TBalanceSides sides = credit ? TBalanceSides{0, 0, account, anl1} : TBalanceSides{account, anl1, 0, 0};
        // One totals row can give two report rows, its opening and its closing balance, and a pair
        // of zeros gives none. Equal non-zero debit and credit still give a row, with the amount
        // 0.
        for (const int type : {0, 2}) {
            const TMoney debitSum = Money(type == 0 ? f.RSaldoBDt : f.RSaldoEDt), creditSum = Money(type == 0 ? f.RSaldoBCt : f.RSaldoECt);
            if (debitSum == 0 && creditSum == 0)
                continue;
            // The amount is signed towards the account's own side: debit 30 and credit 100 show as
            // 70 on an account of credit balance and as -70 on the debit side of another.
            place(f, type, sides, MoneyToDouble(credit ? creditSum - debitSum : debitSum - creditSum));
        }
    });
}

void TBudgetJournalBuilder::AddBalance(int type, int accDt, int anlDt1, int accCt, int anlCt1, int anl3, double amount)
{
    // FindRow leaves a found row in edit state and Insert leaves a new one in insert state, so
    // AddToSum can write and post in both cases.
    if (!FindRow(type, 0, {accDt, anlDt1, 0, accCt, anlCt1, 0}, {anl3, 0, 0})) {
        FTable.Insert();
        FillEntryRowKey(type, accDt, anlDt1, 0, accCt, anlCt1, 0, anl3);
    }
    AddToSum(amount);
}

void TBudgetJournalBuilder::AddToSum(double amount)
{
    FTable.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(MoneyOf(FTable.GetFieldValue(QStringLiteral("_SUM_"))) + MoneyOf(amount))));
    FTable.Post();
}

void TBudgetJournalBuilder::FillMolRowKey(int type, int accDt, int anlDt1, int anlDt2, int accCt, int anlCt1, int anlCt2, int anl3)
{
    // With the side empty and 0 passed as the third analytic, FillEntryRowKey stops after the
    // codes. The given value is then written as it is, and the side is put back for the rows that
    // follow.
    const QString side = FSide;
    FSide.clear();
    FillEntryRowKey(type, accDt, anlDt1, anlDt2, accCt, anlCt1, anlCt2, 0);
    FTable.SetFieldValue(QStringLiteral("_IDANL3_"), cds::Value(anl3));
    FSide = side;
}

bool TBudgetJournalBuilder::FindRow(int type, int document, const std::array<int, 6>& sides, const std::array<int, 3>& detail)
{
    // The type goes in as text because FillEntryRowKey stores it as text, while the rest of the
    // key is numeric.
    std::vector<cds::Value> key = {cds::Value(QString::number(type)), cds::Value(document)};
    for (int v : sides)
        key.push_back(cds::Value(v));
    for (int v : detail)
        key.push_back(cds::Value(v));
    if (!FTable.FindKey(key))
        return false;
    FTable.Edit();
    return true;
}

std::array<int, 3> TBudgetJournalBuilder::EntryDetail(int sideAccount, bool debit)
{
    std::array<int, 3> values{};
    for (size_t i = 0; i < DetailLines.size() && i < 3; ++i) {
        // A detail line whose book the account does not keep leaves 0 in its slot, so the
        // positions of the other lines do not shift.
        const int level = FSel.AnalitLevel(sideAccount, DetailLines[i].Kind);
        if (level == 0)
            continue;
        int value = Int(debit ? FEntry.IdAnlDt[size_t(level - 1)] : FEntry.IdAnlCt[size_t(level - 1)]);
        // In this mode the element is replaced by its parent, so elements 12 and 15 under parent
        // 10 both search as 10. The values 0 and -1 are not elements and stay as they are.
        if (DetailLines[i].Mode == QStringLiteral("ONLYGRUP") && value > 0) {
            FAccount.SetAccountId(sideAccount);
            value = FAccount.GetSubcontoParent(level, value);
        }
        values[i] = value;
    }
    return values;
}

bool TBudgetJournalBuilder::AddBudgetEntryRows()
{
    TDnDataSet* kept = FTotals.CollectedEntries;
    // No kept entries, or columns that cannot be bound, mean a journal without entry rows and not
    // a broken run, hence true.
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    // A folded row keeps the date, number and text of the entry that created it, since later
    // entries add just their sums. Walking by date and then id makes that the earliest one.
    entries->SetIndexFieldNames(QStringLiteral("DOCDATE_;ID_"));
    if (!FEntry.Bind(entries))
        return true;
    const int count = entries->RecordCount();
    int number = 0, shown = -1;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        // The product is taken in 64 bits, as number * 100 would overflow an int beyond 21,474,836
        // entries. Progress is reported when the percent changes, not on each entry.
        const int percent = count > 0 ? int(qint64(++number) * 100 / count) : 100;
        if (percent != shown && !FForm.ShowProgress(QStringLiteral("Проводки - ") + QString::number(percent) + QLatin1Char('%')))
            return false;
        shown = percent;
        if (!FSel.IsEntrySelected(FEntry))
            continue;
        // The side belongs to the row test just made, so it is copied after the test accepts the
        // entry and before EntryDetail, OperationText and the row filling depend on it.
        FSide = FSel.Side;
        const bool debitSide = FSide == QStringLiteral("DT");
        const int dt = FEntry.Account(true), ct = FEntry.Account(false);
        const std::array<int, 6> sides = {dt, Int(FEntry.IdAnlDt[0]), Int(FEntry.IdAnlDt[1]), ct, Int(FEntry.IdAnlCt[0]), Int(FEntry.IdAnlCt[1])};
        if (Fold && FindRow(1, Int(FEntry.Connect), sides, EntryDetail(debitSide ? dt : ct, debitSide))) {
            AddEntrySums();
            continue;
        }
        // The document kind is written on unfolded rows and left unset when rows are folded.
        InsertEntryRow(OperationText(), !Fold, QString());
    }
    return true;
}

void TBudgetJournalBuilder::AddEntrySums()
{
    // The currency sum column may be missing from the entries, and it then counts as 0.
    const TMoney sum = Money(FEntry.Sum), sumCur = FEntry.SumCur ? Money(FEntry.SumCur) : 0;
    FTable.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(MoneyOf(FTable.GetFieldValue(QStringLiteral("_SUM_"))) + sum)));
    FTable.SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(MoneyToDouble(MoneyOf(FTable.GetFieldValue(QStringLiteral("_SUMCUR_"))) + sumCur)));
    FTable.Post();
}

void TBudgetJournalBuilder::InsertEntryRow(const QString& operation, bool documentKind, const QString& caption)
{
    const TMoney sum = Money(FEntry.Sum), sumCur = FEntry.SumCur ? Money(FEntry.SumCur) : 0;
    FTable.Insert();
    FillEntryRowKey(1, FEntry.Account(true), Int(FEntry.IdAnlDt[0]), Int(FEntry.IdAnlDt[1]), FEntry.Account(false), Int(FEntry.IdAnlCt[0]),
                    Int(FEntry.IdAnlCt[1]), 0);
    // FillEntryRowKey has set the document to 0, so it has to be written after that call.
    // Otherwise a folded search by document would not find this row.
    FTable.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(Int(FEntry.Connect)));
    FTable.SetFieldValue(QStringLiteral("_DOCDATE_"), FEntry.DocDate ? FEntry.DocDate->AsValue() : cds::Value());
    FTable.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(Text(FEntry.DocNum).left(20)));
    if (documentKind)
        FTable.SetFieldValue(QStringLiteral("_IDDOCTYPE_"), cds::Value(Int(FEntry.IdCode)));
    FTable.SetFieldValue(QStringLiteral("_TXTOPER_"), cds::Value(operation.left(250)));
    FTable.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(sum)));
    FTable.SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(MoneyToDouble(sumCur)));
    const int currency = Int(FEntry.IdCur);
    FTable.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    FTable.SetFieldValue(QStringLiteral("_FORJE_"), cds::Value(FSel.JournalFlag));
    if (InCurrency && currency != 0)
        FTable.SetFieldValue(QStringLiteral("_CODECUR_"), cds::Value(FCurrencyCodes.value(currency)));
    // The caption replaces whatever the row filling put into the same column, which is why it
    // comes last.
    if (!caption.isEmpty())
        FTable.SetFieldValue(QStringLiteral("_CODEANL3_"), cds::Value(caption.left(50)));
    FTable.Post();
}

void TBudgetJournalBuilder::FillSideCodes(bool debit, int type, int account, int anl1, int anl2)
{
    const QString side = debit ? QStringLiteral("DT") : QStringLiteral("CT");
    QString number;
    FAccount.GetBudgetAccountNumber(account, anl1, anl2, false, number);
    FTable.SetFieldValue(QStringLiteral("_CODEACC") + side + QLatin1Char('_'), cds::Value(number));
    const bool form0511802 = TemplateKey == kForm0511802;
    const int book1 = BookOf(account, 1);
    // A first analytic from the FKbk book is shown as a code with its spaces removed, in the
    // side's own column. On form 0511802 another book's text goes to the shared _CODEANL3_ column
    // instead, for the entry's own side or, with no side set, for either. A detail line filled
    // later can overwrite it.
    if (book1 != 0 && book1 == FKbk) {
        FTable.SetFieldValue(QStringLiteral("_CODANL") + side + QStringLiteral("1_"), cds::Value(ValueText(account, 1, anl1, true).remove(QLatin1Char(' '))));
    } else if (book1 != 0 && (FSide == side || FSide.isEmpty()) && form0511802) {
        FTable.SetFieldValue(QStringLiteral("_CODEANL3_"), cds::Value(ValueText(account, 1, anl1, false).left(50)));
    }
    const int book2 = BookOf(account, 2);
    // On form 0511802 a balance row without a second analytic shows "000", whereas an entry row
    // (type 1) with the same 0 gets its looked-up text.
    if (book2 != 0 && book2 == FKosgu)
        FTable.SetFieldValue(QStringLiteral("_CODANL") + side + QStringLiteral("2_"),
                             cds::Value(anl2 != 0 || type == 1 || !form0511802 ? ValueText(account, 2, anl2, true) : QStringLiteral("000")));
}

void TBudgetJournalBuilder::FillEntryRowKey(int type, int accDt, int anlDt1, int anlDt2, int accCt, int anlCt1, int anlCt2, int anl3)
{
    TDnDataSet& t = FTable;
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
    t.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(0));
    t.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(accDt));
    t.SetFieldValue(QStringLiteral("_IDANLDT1_"), cds::Value(anlDt1));
    t.SetFieldValue(QStringLiteral("_IDANLDT2_"), cds::Value(anlDt2));
    t.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(accCt));
    t.SetFieldValue(QStringLiteral("_IDANLCT1_"), cds::Value(anlCt1));
    t.SetFieldValue(QStringLiteral("_IDANLCT2_"), cds::Value(anlCt2));
    // The three slots are zeroed first, so a slot that no detail line fills holds the same 0 that
    // EntryDetail gives for it.
    for (int n = 3; n <= 5; ++n)
        t.SetFieldValue(Key("IDANL", n), cds::Value(0));
    // Account 0 marks a side the row does not have, as on a balance row, and its codes are left
    // unwritten.
    if (accDt != 0)
        FillSideCodes(true, type, accDt, anlDt1, anlDt2);
    if (accCt != 0)
        FillSideCodes(false, type, accCt, anlCt1, anlCt2);
    // The level of a detail line on an account: its book's, failing that the highest of the first
    // three levels kept by a book other than the classification codes.
    auto levelOf = [this](int account, int kind) {
        int level = FSel.AnalitLevel(account, kind);
        // With books FKbk, some other book and FKosgu at levels 1 to 3, level 3 is passed over and
        // level 2 is taken. The result stays 0 when none of the three qualifies.
        for (int n = 3; level == 0 && n >= 1; --n) {
            const int book = BookOf(account, n);
            if (book != 0 && book != FKbk && book != FKosgu)
                level = n;
        }
        return level;
    };
    if (FSide.isEmpty() && anl3 != 0) {
        const int account = accCt != 0 ? accCt : accDt;
        const int level = DetailLines.empty() ? 0 : levelOf(account, DetailLines.front().Kind);
        t.SetFieldValue(QStringLiteral("_IDANL3_"), cds::Value(level != 0 ? anl3 : -1));
        t.SetFieldValue(QStringLiteral("_CODEANL3_"), cds::Value(level != 0 ? ValueText(account, level, anl3, false).left(50) : QStringLiteral("Не определено")));
        return;
    }
    if (FSide.isEmpty() || DetailLines.empty())
        return;
    const bool debit = FSide == QStringLiteral("DT");
    const int account = debit ? accDt : accCt;
    for (size_t i = 0; i < DetailLines.size() && i < 3; ++i) {
        const int level = levelOf(account, DetailLines[i].Kind);
        if (level == 0)
            continue;
        // The value comes from the current entry and not from the arguments, which carry no more
        // than two analytics per side.
        int value = Int(debit ? FEntry.IdAnlDt[size_t(level - 1)] : FEntry.IdAnlCt[size_t(level - 1)]);
        if (DetailLines[i].Mode == QStringLiteral("ONLYGRUP") && value > 0) {
            // The code lookups above may have left the shared account object on the other side's
            // account, so it is set again before the parent is asked for.
            FAccount.SetAccountId(account);
            value = FAccount.GetSubcontoParent(level, value);
        }
        const int n = int(i) + 3;
        t.SetFieldValue(Key("IDANL", n), cds::Value(value));
        t.SetFieldValue(Key("POSANL", n), cds::Value(level));
        t.SetFieldValue(Key("CODEANL", n), cds::Value(ValueText(account, level, value, false).left(50)));
    }
}

QString TBudgetJournalBuilder::SideAnalyticText(bool debit)
{
    const int account = FEntry.Account(debit);
    const int anl3 = Int(debit ? FEntry.IdAnlDt[2] : FEntry.IdAnlCt[2]);
    if (anl3 == 0 || BookOf(account, 3) == 0)
        return {};
    QString text = ValueText(account, 3, anl3, false);
    const int anl4 = Int(debit ? FEntry.IdAnlDt[3] : FEntry.IdAnlCt[3]);
    // The fourth analytic is added when it is a contract; another book at that level is left out,
    // and without a third analytic neither is shown.
    if (anl4 != 0 && FContracts != 0 && BookOf(account, 4) == FContracts)
        text += QLatin1Char(' ') + ValueText(account, 4, anl4, false);
    return text;
}

QString TBudgetJournalBuilder::OperationText()
{
    // FSide decides which account is the entry's own and which the other, so the text of one entry
    // can differ between the journals of its two sides. An account missing from the chart has an
    // empty code and matches none of the tests below.
    const bool ownDebit = FSide == QStringLiteral("DT");
    const TTotalsChartAccount* own = FSel.Chart().Find(FEntry.Account(ownDebit));
    const TTotalsChartAccount* other = FSel.Chart().Find(FEntry.Account(!ownDebit));
    const QString ownCode = own ? own->Code : QString(), otherCode = other ? other->Code : QString();
    auto has = [](const QString& code, std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            if (code.contains(QLatin1String(part)))
                return true;
        return false;
    };
    QString text = Text(FEntry.Descr);
    // The document kinds are read when an entry first names one.
    const int kindId = Int(FEntry.IdCode);
    // A flag is used and not a test for an empty hash, so a book that yields no rows is not read
    // again for each entry.
    if (kindId != 0 && !FDocKindsRead) {
        FDocKinds = BookColumn(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_KIND_"));
        FDocKindsRead = true;
    }
    const QString kind = FDocKinds.value(kindId);
    if (kind == QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР") || kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"))
        return SideAnalyticText(!ownDebit) + text;
    if (kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") || kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")) {
        QString word;
        // The first match decides: own code 303.02 against other code 302.01 gives the salary
        // word, because that test comes earlier. The first three tests look at both accounts, the
        // fourth at the own account alone.
        if (has(otherCode, {"302.01", "302.02"}) || has(ownCode, {"302.01", "302.02"}))
            word = QStringLiteral("Зарплата");
        else if (has(ownCode, {"302.03"}) || has(otherCode, {"302.03"}))
            word = QStringLiteral("ФСС");
        else if (has(ownCode, {"303.01"}) || has(otherCode, {"303.01"}))
            word = QStringLiteral("Налог на доходы");
        else if (has(ownCode, {"303.02", "303.06", "304.03"}))
            word = SideAnalyticText(ownDebit);
        else
            word = SideAnalyticText(!ownDebit);
        return text + QLatin1Char(' ') + word;
    }
    // Documents of other kinds are worded by the entry's own account, and for these accounts the
    // description is not used.
    if (has(ownCode, {"302.01", "302.02"}))
        return QStringLiteral("Начисление зарплаты");
    if (has(ownCode, {"302.03"}))
        return QStringLiteral("ФСС");
    if (has(ownCode, {"303.01"}))
        return QStringLiteral("Налог на доходы");
    if (has(ownCode, {"303.02", "303.06", "304.03"}))
        return SideAnalyticText(ownDebit);
    // The other side's analytics are added to the description unless its account code contains
    // 401; then the description stands alone.
    if (!otherCode.contains(QStringLiteral("401")))
        return (text + QLatin1Char(' ') + SideAnalyticText(!ownDebit)).trimmed();
    return text;
}
