/*
 * Fills a journal table with opening balances (type 0), entries (type 1) and closing balances
 * (type 2), worked out from the cards of three registers and, for accounts 106 and 107, from the
 * calculated totals. Build runs the register passes one after another and the settlement pass
 * last. Each register pass points FReg, FMoves, FKind and FItemBook at its own register, and the
 * card and entry helpers read them, so those helpers work only inside a pass. Rows are found and
 * keyed through FRows, while new balance rows are inserted through FTable, so both must stand on
 * the same table.
 */
#include "reports/ledger/uMolJournalBuilder.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "reports/ledger/uBudgetJournalBuilder.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uJournalRowSelection.h"
#include "reports/workbook/uCustomReportForm.h"

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

namespace uMolJournalBuilder {

int IntOf(TDnDataSet* set, const char* key)
{
    return RefIdOf(set->GetFieldValue(QString::fromLatin1(key)));
}

QString TextOf(TDnDataSet* set, const char* key)
{
    const cds::Value v = set->GetFieldValue(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString().trimmed();
}

double NumOf(TDnDataSet* set, const char* key)
{
    const cds::Value v = set->GetFieldValue(QString::fromLatin1(key));
    return v.isNull() ? 0.0 : v.toDouble();
}

// A date in 1900 or earlier counts as no date, so callers need only test isValid().
QDate DateOf(TDnDataSet* set, const char* key)
{
    const cds::Value v = set->GetFieldValue(QString::fromLatin1(key));
    const QDate d = v.isNull() ? QDate() : v.toDate();
    return d.isValid() && d.year() > 1900 ? d : QDate();
}

// The book of each tag of the captions and codes, and whether its code is shown (else its name).
struct TTagBook
{
    const char* Tag;
    const char* Book;
    bool Code;
};
// Most tags are put together at run time from "MOL", "SCLAD" or "NOM" and the register's kind
// "OS", "MAT" or "NOM", for example "MOL" + "MAT". A new kind therefore needs its three lines
// here; a tag without a line gives empty texts.
constexpr TTagBook kTagBooks[] = {
    {"KBK", "СПРАВОЧНИК.КБК", true},          {"KOSGU", "СПРАВОЧНИК.КОСГУ", true},
    {"MOLOS", "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА", false}, {"SCLADOS", "СПРАВОЧНИК.ПОДР_НФА", false},
    {"NOMOS", "СПРАВОЧНИК.ОС", false},           {"MOLNOM", "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false},
    {"MOLMAT", "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false}, {"SCLADNOM", "СПРАВОЧНИК.СКЛАДЫ", false},
    {"SCLADMAT", "СПРАВОЧНИК.СКЛАДЫ", false},    {"NOMMAT", "СПРАВОЧНИК.МАТЕРИАЛЫ", false},
    {"NOMNOM", "СПРАВОЧНИК.НОМЕНКЛАТУРА", false},
};

}  // namespace uMolJournalBuilder

using namespace uMolJournalBuilder;

TMolJournalBuilder::TMolJournalBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection,
                                       TBudgetJournalBuilder& rows, TDnDataSet& table)
    : FForm(form), FTotals(totals), FSel(selection), FRows(rows), FTable(table)
{
}

bool TMolJournalBuilder::Build()
{
    if (!FRows.BeginRows())
        return false;
    FEntries = FTotals.CollectedEntries;
    if (FEntries && FEntries->ctClientDataSet1 && FEntries->ctClientDataSet1->Active()) {
        // The document comes first in the index, so AddDocumentEntryRows can find a document by
        // CONNECT_ alone and read its entries as one unbroken run.
        FEntries->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("CONNECT_;ID_"));
        // Without usable entries the build still goes on and gives the balance rows; the entry
        // steps check FEntries and do nothing.
        if (!FRows.BindEntries(FEntries->ctClientDataSet1))
            FEntries = nullptr;
    } else {
        FEntries = nullptr;
    }
    FListed.clear();
    // A break stops its pass; the passes after it stop at their first progress step.
    bool whole = AddFixedAssetRegister();
    // The call stands to the left of && so that it runs even when an earlier pass returned false.
    whole = AddStockRegister(1) && whole;
    whole = AddStockRegister(2) && whole;
    whole = AddSettlementRows() && whole;
    return whole && !FForm.Broken;
}

QString TMolJournalBuilder::ReferenceText(int id, const QString& tag)
{
    if (id <= 0)
        return {};
    // The first question for a tag reads the whole column of its book, and later ones are answered
    // from memory. An unknown tag is remembered too, with no texts.
    auto known = FTexts.constFind(tag);
    if (known == FTexts.constEnd()) {
        QHash<int, QString> texts;
        for (const TTagBook& b : kTagBooks)
            if (tag == QLatin1String(b.Tag))
                texts = BookColumn(QString::fromUtf8(b.Book), b.Code ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_"));
        known = FTexts.insert(tag, texts);
    }
    return known->value(id);
}

// The four ids are the holder, the holder's place, the receiver and the receiver's place: even
// positions take the "MOL" book and odd ones the "SCLAD" book of the current FKind. Ids without a
// text are left out, so no double spaces appear.
QString TMolJournalBuilder::PeopleText(const std::array<int, 4>& people)
{
    QStringList parts;
    for (size_t i = 0; i < people.size(); ++i) {
        const QString text = ReferenceText(people[i], (i % 2 == 0 ? QStringLiteral("MOL") : QStringLiteral("SCLAD")) + FKind);
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' ')).trimmed();
}

bool TMolJournalBuilder::CardPasses()
{
    TDnDataSet* c = FReg->MainDataSet;
    if (LegalEntity != 0 && IntOf(c, "_IDURL_") != LegalEntity)
        return false;
    // The card's value is looked for inside IFin, so the filter can name several: "2,4" takes
    // cards with "2" and with "4". An empty value is refused first, because every string contains
    // the empty one.
    if (!IFin.trimmed().isEmpty()) {
        const QString own = TextOf(c, "_IFIN_");
        if (own.isEmpty() || !IFin.contains(own))
            return false;
    }
    return true;
}

// The key is the type, the sides and the person, with document 0. Cards that share it add up in
// one row, and the caption, which is not in the key, stays that of the first card. Person 0 marks
// the account's own row, which gets no caption.
void TMolJournalBuilder::AddBalanceRow(int type, int accDt, int anlDt1, int accCt, int anlCt1, int person, const QString& caption, double amount)
{
    if (!FRows.FindRow(type, 0, {accDt, anlDt1, 0, accCt, anlCt1, 0}, {person, 0, 0})) {
        FTable.Insert();
        FRows.FillMolRowKey(type, accDt, anlDt1, 0, accCt, anlCt1, 0, person);
        if (person != 0)
            FTable.SetFieldValue(QStringLiteral("_CODEANL3_"), cds::Value(caption.left(50)));
    }
    FRows.AddToSum(amount);
}

// ---- fixed assets ----

int TMolJournalBuilder::FixedAssetAccountAt(const QDate& date)
{
    TDnDataSet* c = FReg->MainDataSet;
    // Kept apart from the returned account, because the movements of a card that passes the
    // filters are listed even when it has no balance, as when it was disposed of during the
    // period.
    FCardPassed = CardPasses();
    if (!FCardPassed || TextOf(c, "_ISPARTIAL_") == QStringLiteral("1"))
        return 0;
    const QString condition = TextOf(c, "_CONDITION_");
    const QDate disposed = DateOf(c, "_DOCDATE5_");
    // A state without its date counts as reached before any date.
    if (condition == QStringLiteral("5") && (!disposed.isValid() || disposed < date))
        return 0;
    int account = IntOf(c, "_IDACC_");
    const QDate offBalance = DateOf(c, "_DOCDATE7_");
    // Once off balance, the card is counted on the account its item names for that state instead
    // of its own; an item without one gives 0 and no balance rows.
    if ((condition == QStringLiteral("7") && !offBalance.isValid()) || (offBalance.isValid() && offBalance < date)) {
        const auto asset = FAssetOffBalance.constFind(IntOf(c, "_IDNOM_"));
        account = asset == FAssetOffBalance.constEnd() ? 0 : asset->toInt();
    }
    return account != 0 && FSel.IsAccountSelected(account) ? account : 0;
}

void TMolJournalBuilder::AddFixedAssetBalanceRows(int account, int type)
{
    TDnDataSet* c = FReg->MainDataSet;
    // These sums are those of the date given to RestoreCardState, which has to be called for the
    // card first.
    const double value = NumOf(c, "_SUMBS_"), depreciation = NumOf(c, "_SUMAM_");
    if (TextOf(c, "_CONDITION_") == QStringLiteral("0") && value == 0)
        return;
    int depreciationAccount = 0;
    if (depreciation != 0) {
        // The depreciation account comes from the item, not the card, and is tested against the
        // selection on its own: if it is not selected, the value rows are written without the
        // depreciation.
        depreciationAccount = FAssetDepreciation.value(IntOf(c, "_IDNOM_")).toInt();
        if (depreciationAccount != 0 && !FSel.IsAccountSelected(depreciationAccount))
            depreciationAccount = 0;
    }
    const int kbk = IntOf(c, "_IDKBK_"), person = IntOf(c, "_IDMOL_");
    const QString caption = (ReferenceText(person, QStringLiteral("MOLOS")) + QLatin1Char(' ')
                             + ReferenceText(IntOf(c, "_IDSCLAD_"), QStringLiteral("SCLADOS"))).trimmed();
    // The account's row and the person's; a card without a person only on the account's.
    auto add = [&](int accDt, int anlDt1, int accCt, int anlCt1, double amount) {
        if (amount == 0)
            return;
        AddBalanceRow(type, accDt, anlDt1, accCt, anlCt1, 0, caption, amount);
        if (person != 0)
            AddBalanceRow(type, accDt, anlDt1, accCt, anlCt1, person, caption, amount);
    };
    // Value goes to the debit side and depreciation to the credit side. A card with value 1000,
    // depreciation 400 and a person gives four additions: 1000 to the debit rows of the account
    // and of the person, and 400 to the two credit rows.
    add(account, kbk, 0, 0, value);
    if (depreciationAccount != 0)
        add(0, 0, depreciationAccount, kbk, depreciation);
}

void TMolJournalBuilder::AddFixedAssetMovements()
{
    TDnDataSet* c = FReg->MainDataSet;
    if (TextOf(c, "_ISPARTIAL_") == QStringLiteral("1") || !FMoves)
        return;
    const int card = IntOf(c, "_ID_"), item = IntOf(c, "_IDNOM_");
    cds::ClientDataSet* m = FMoves->ctClientDataSet1;
    if (!m->FindKey({cds::Value(card)}))
        return;
    // The holder is carried from record to record, since a document's record names the receiver
    // while the giver is known from the records before it. This relies on the history being sorted
    // by date within the card.
    int person = 0, place = 0;
    for (; !m->Eof() && IntOf(FMoves, "_CONNECT_") == card; m->Next()) {
        const QDate date = DateOf(FMoves, "_DOCDATE_");
        const int document = IntOf(FMoves, "_IDDOC_");
        if (date.isValid() && date > PeriodEnd)
            continue;
        // Records before the period, or without a document or a date, list nothing and only move
        // the holder on.
        if (document != 0 && date.isValid() && date >= PeriodStart) {
            // Such an internal record changes the holder but brings no entries of its own into the
            // journal.
            if (TextOf(FMoves, "_ISVNPER_") == QStringLiteral("1") && IntOf(FMoves, "_IDVNRASH_") != 0) {
                person = IntOf(FMoves, "_IDMOL_");
                place = IntOf(FMoves, "_IDSCLAD_");
                continue;
            }
            // With no earlier record to tell the holder, the record's own person and place stand
            // in.
            if (person == 0 && place == 0) {
                person = IntOf(FMoves, "_IDMOL_");
                place = IntOf(FMoves, "_IDSCLAD_");
            }
            const std::array<int, 4> people = {person, place, IntOf(FMoves, "_IDNAMOL_"), IntOf(FMoves, "_IDNASCLAD_")};
            const int row = m->RecNo();
            AddDocumentEntryRows(document, item, people, QStringLiteral("OS"));
            m->SetRecNo(row);
            continue;
        }
        person = IntOf(FMoves, "_IDMOL_");
        place = IntOf(FMoves, "_IDSCLAD_");
    }
}

bool TMolJournalBuilder::AddFixedAssetRegister()
{
    TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.ОС"));
    TRegisterOSOb history(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС"));
    // A register that is not there or does not open is passed over and not counted as a break, so
    // the other passes still give their rows.
    if (!reg.Valid || !history.MainDataSet->Open() || !reg.MainDataSet->Open())
        return true;
    // The card leads the index for FindKey in AddFixedAssetMovements; date and time follow so that
    // the holder is carried in the right order.
    history.MainDataSet->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    reg.History = history.MainDataSet;
    reg.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    FReg = &reg;
    FMoves = history.MainDataSet;
    FKind = QStringLiteral("OS");
    FItemBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС"));
    FAssetOffBalance = BookColumn(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("_IDACCZB_"));
    FAssetDepreciation = BookColumn(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("_IDACCAM_"));
    cds::ClientDataSet* cards = reg.MainDataSet->ctClientDataSet1;
    const int count = cards->RecordCount();
    bool whole = true;
    int number = 0;
    for (cards->First(); whole && !cards->Eof(); cards->Next()) {
        // Opening balances take a walk of their own. The account is asked for at PeriodStart and
        // the state for the day before: for a period from 1 January, the state at the end of 31
        // December.
        if (!ShowWalkProgress(FForm, QStringLiteral("ОС сальдо на начало - "), ++number, count))
            whole = false;
        else if (const int account = FixedAssetAccountAt(PeriodStart)) {
            reg.RestoreCardState(PeriodStart.addDays(-1), QString(), true);
            AddFixedAssetBalanceRows(account, 0);
        }
    }
    number = 0;
    for (cards->First(); whole && !cards->Eof(); cards->Next()) {
        if (!ShowWalkProgress(FForm, QStringLiteral("ОС сальдо на конец - "), ++number, count)) {
            whole = false;
            break;
        }
        if (const int account = FixedAssetAccountAt(PeriodEnd.addDays(1))) {
            reg.RestoreCardState(PeriodEnd, QString(), true);
            AddFixedAssetBalanceRows(account, 2);
        }
        // This stands outside the account test on purpose: a card with no closing balance may
        // still have moved within the period.
        if (FCardPassed) {
            FItem = IntOf(reg.MainDataSet, "_IDNOM_");
            AddFixedAssetMovements();
        }
    }
    // Both pointers lead to objects local to this method and must not outlive it.
    FReg = nullptr;
    FMoves = nullptr;
    return whole;
}

// ---- materials and goods ----

int TMolJournalBuilder::StockCardAccount()
{
    // Unlike a fixed asset, a stock card has one account for both balances, so no date is asked.
    FCardPassed = CardPasses();
    const int account = IntOf(FReg->MainDataSet, "_IDACC_");
    return FCardPassed && account != 0 && FSel.IsAccountSelected(account) ? account : 0;
}

void TMolJournalBuilder::AddStockBalanceRows(int account)
{
    TDnDataSet* c = FReg->MainDataSet;
    const int kbk = IntOf(c, "_IDKBK_"), person = IntOf(c, "_IDMOL_");
    const QString caption = (ReferenceText(person, QStringLiteral("MOL") + FKind) + QLatin1Char(' ')
                             + ReferenceText(IntOf(c, "_IDSCLAD_"), QStringLiteral("SCLAD") + FKind)).trimmed();
    // One pass over the card gives both balances, type 0 from the opening column and type 2 from
    // the closing one, always on the debit side. The columns must already be worked out for the
    // period by CalcCardBalances.
    for (const auto& [type, key] : {std::pair{0, "_BSUMSEB_"}, std::pair{2, "_ESUMSEB_"}}) {
        const double amount = NumOf(c, key);
        if (amount == 0)
            continue;
        AddBalanceRow(type, account, kbk, 0, 0, 0, caption, amount);
        if (person != 0)
            AddBalanceRow(type, account, kbk, 0, 0, person, caption, amount);
    }
}

void TMolJournalBuilder::AddStockMovements()
{
    TDnDataSet* c = FReg->MainDataSet;
    const int card = IntOf(c, "_ID_");
    // The giver is the card's own person and place for each movement, so nothing has to be carried
    // along as it is for fixed assets.
    const std::array<int, 2> owner = {IntOf(c, "_IDMOL_"), IntOf(c, "_IDSCLAD_")};
    cds::ClientDataSet* m = FMoves->ctClientDataSet1;
    if (!m->FindKey({cds::Value(card)}))
        return;
    int previous = 0;
    for (; !m->Eof() && IntOf(FMoves, "_CONNECT_") == card; m->Next()) {
        // An internal transfer is taken once, through its credit record.
        if (TextOf(FMoves, "_ISVNPER_") == QStringLiteral("1") && TextOf(FMoves, "_ISCREDIT_") != QStringLiteral("1"))
            continue;
        const QDate date = DateOf(FMoves, "_DOCDATE_");
        const int document = IntOf(FMoves, "_IDDOC_");
        // The movements are sorted by document within the card, so comparing with the previous one
        // is enough to take each document once: records of documents 12, 12, 15 lead to two calls.
        if (!date.isValid() || date < PeriodStart || date > PeriodEnd || document == 0 || document == previous)
            continue;
        previous = document;
        const int row = m->RecNo();
        AddDocumentEntryRows(document, FItem, {owner[0], owner[1], IntOf(FMoves, "_IDNAMOL_"), IntOf(FMoves, "_IDNASCLAD_")}, FKind);
        m->SetRecNo(row);
    }
}

bool TMolJournalBuilder::AddStockRegister(int kind)
{
    // Tested before the register is opened, so that a broken run does not load it for nothing.
    if (FForm.Broken)
        return false;
    const QString key = kind == 1 ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ") : QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    const QString progress = kind == 1 ? QStringLiteral("Регистр материалов - ") : QStringLiteral("Регистр номенклатуры - ");
    TRegister reg(nullptr, false, false, key);
    TRegisterOb moves(nullptr, false, false, -1, key);
    if (!reg.Valid || !moves.MainDataSet->Open() || !reg.MainDataSet->Open())
        return true;
    moves.MainDataSet->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("CONNECT_;IDDOC_"));
    reg.Movements = moves.MainDataSet;
    // The balances worked out into the cards are never saved.
    reg.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    FReg = &reg;
    FMoves = moves.MainDataSet;
    FKind = kind == 1 ? QStringLiteral("MAT") : QStringLiteral("NOM");
    FItemBook = CatalogueIdOfKey(kind == 1 ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    cds::ClientDataSet* cards = reg.MainDataSet->ctClientDataSet1;
    const int count = cards->RecordCount();
    bool whole = true;
    int number = 0;
    for (cards->First(); !cards->Eof(); cards->Next()) {
        if (!ShowWalkProgress(FForm, progress, ++number, count)) {
            whole = false;
            break;
        }
        const int account = StockCardAccount();
        // Here a card without a selected account is skipped whole, its movements included.
        if (account == 0)
            continue;
        FItem = IntOf(reg.MainDataSet, "_IDNOM_");
        reg.FindCardMovements(true);
        reg.CalcCardBalances(true, false, PeriodStart, PeriodEnd);
        AddStockBalanceRows(account);
        AddStockMovements();
    }
    FReg = nullptr;
    FMoves = nullptr;
    return whole;
}

// ---- the entries of a document ----

bool TMolJournalBuilder::IsItemEntrySide(int accountId, bool debit)
{
    // The side counts when its account is selected, keeps the register's item book at some level,
    // and holds the current item at that level. Levels start at 1 and the field arrays at 0, hence
    // the minus one.
    if (accountId == 0 || FItemBook == 0 || !FSel.IsAccountSelected(accountId))
        return false;
    const int level = FSel.AnalitLevel(accountId, FItemBook);
    if (level == 0)
        return false;
    const TEntryFields& e = FRows.Entry();
    return Int(debit ? e.IdAnlDt[size_t(level - 1)] : e.IdAnlCt[size_t(level - 1)]) == FItem;
}

void TMolJournalBuilder::AddDocumentEntryRows(int documentId, int itemId, const std::array<int, 4>& people, const QString& kind)
{
    if (!FEntries)
        return;
    FItem = itemId;
    cds::ClientDataSet* entries = FEntries->ctClientDataSet1;
    if (!entries->FindKey({cds::Value(documentId)}))
        return;
    const TEntryFields& e = FRows.Entry();
    cds::Field* id = entries->FindField(QStringLiteral("ID_"));
    const QString itemName = Fold ? QString() : ReferenceText(itemId, QStringLiteral("NOM") + kind);
    for (; !entries->Eof() && Int(e.Connect) == documentId; entries->Next()) {
        // This call also leaves the side and the journal flag of the entry in FSel, so it must be
        // the last entry test before SetSide and the writing of the row.
        if (!FSel.IsEntrySelected(e))
            continue;
        if (!IsItemEntrySide(e.Account(true), true) && !IsItemEntrySide(e.Account(false), false))
            continue;
        // An entry is listed once, however many cards of the document carry its item.
        if (id && FListed.contains(Int(id)))
            continue;
        // The set lasts through all register passes, so in a folded run too an entry's sums are
        // added once, even if a second card with the same item reaches the same document.
        if (id)
            FListed.insert(Int(id));
        FRows.SetSide(FSel.Side);
        // Debit account with its first two analytics, then credit account with its first two: the
        // order FindRow is given throughout.
        const std::array<int, 6> sides = {e.Account(true), Int(e.IdAnlDt[0]), Int(e.IdAnlDt[1]),
                                          e.Account(false), Int(e.IdAnlCt[0]), Int(e.IdAnlCt[1])};
        // A folded document's rows are found by the key they were written with.
        if (Fold && FRows.FindRow(1, documentId, sides, {0, 0, 0})) {
            FRows.AddEntrySums();
            continue;
        }
        const QString text = Fold ? Text(e.Descr) : Text(e.Descr) + QLatin1Char('-') + itemName;
        FRows.InsertEntryRow(text, !Fold, PeopleText(people));
    }
}

// ---- accounts 106 and 107 ----

bool TMolJournalBuilder::IsSettlementAccount(int accountId) const
{
    // The test goes by the start of the code, so sub-accounts such as 106.31 count as well. An
    // account that is not in the chart does not.
    const TTotalsChartAccount* a = FSel.Chart().Find(accountId);
    return a && (a->Code.startsWith(QStringLiteral("106")) || a->Code.startsWith(QStringLiteral("107")));
}

bool TMolJournalBuilder::IsSettlementEntry(int debitId, int creditId)
{
    // Each side must be in the chart and be either a 106/107 account or one of another journal.
    // With debit 106.31, a credit account of journal 4 is accepted while JournalId is 7 and
    // refused while it is 4.
    for (const int account : {debitId, creditId}) {
        if (!FSel.Chart().Find(account))
            return false;
        // The entries between 106/107 and the journal's own accounts are listed by the registers.
        if (!IsSettlementAccount(account) && FSel.AccountJournal(account) == FSel.JournalId)
            return false;
    }
    return true;
}

bool TMolJournalBuilder::AddSettlementRows()
{
    if (FForm.Broken)
        return false;
    // Clears the side left by the last entry of the register passes, which would otherwise carry
    // over to these rows.
    FRows.SetSide(QString());
    const bool balances = FRows.WalkBalanceRows(
        [this](const TRegisterFields& f) { return IsSettlementAccount(Int(f.IdAcc)) && Text(f.Type) == QStringLiteral("С"); },
        [this](const TRegisterFields&, int type, const TBudgetJournalBuilder::TBalanceSides& s, double amount) {
            AddBalanceRow(type, s.AccDt, s.AnlDt1, s.AccCt, s.AnlCt1, 0, QString(), amount);
        });
    // Without entries the balance rows are all this pass can give, and its result is theirs.
    if (!balances || !FEntries)
        return balances;
    cds::ClientDataSet* entries = FEntries->ctClientDataSet1;
    const TEntryFields& e = FRows.Entry();
    const int count = entries->RecordCount();
    int number = 0;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!ShowWalkProgress(FForm, QStringLiteral("Проводки - "), ++number, count))
            return false;
        const int dt = e.Account(true), ct = e.Account(false);
        if ((!IsSettlementAccount(dt) && !IsSettlementAccount(ct)) || !IsSettlementEntry(dt, ct))
            continue;
        // IsEntrySelected is not asked in this pass, so the flag is set directly; otherwise it
        // would keep the value of an earlier test.
        FSel.SetEntryJournalFlag(dt, ct);
        const std::array<int, 6> sides = {dt, Int(e.IdAnlDt[0]), Int(e.IdAnlDt[1]), ct, Int(e.IdAnlCt[0]), Int(e.IdAnlCt[1])};
        // The row is looked for whether or not Fold is set, so entries of one document with the
        // same sides are summed here even in an unfolded journal, under the description of the
        // first.
        if (FRows.FindRow(1, Int(e.Connect), sides, {0, 0, 0})) {
            FRows.AddEntrySums();
            continue;
        }
        FRows.InsertEntryRow(Fold ? QString() : Text(e.Descr), !Fold, QString());
    }
    return true;
}
