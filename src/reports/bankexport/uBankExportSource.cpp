/*
 * Turns the books and the open document datasets into plain export structs. The caller passes one
 * TExportBooks through the calls, and its row cache is the state they share, so a legal entity,
 * account or classification element already looked up is not read again. LoadPayer builds the
 * payer, which ReadPaymentOrder then takes as input; ReadCashExpenseRequest runs ReadPaymentOrder
 * first and adds to its result. The document readers start from the journal record and the header,
 * resolve ids through the books, and walk the rows with ForEachRow, which moves the document's own
 * cursor. Bank details come from the application console instead of the books.
 */
#include "reports/bankexport/uBankExportSource.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <algorithm>
#include <memory>

namespace BankExport {

namespace {

// Looks the column up without inserting it, so the cached row stays unchanged. A missing column
// and an empty one both come back as an empty string, and callers cannot tell them apart.
QString RowValue(const TExportBooks::TRow& row, const QString& column)
{
    const auto found = row.find(column);
    return found == row.end() ? QString() : found->second;
}

// These names serve both as the table to read and as half of the cache key in TExportBooks, so a
// different spelling would be cached as a different table.
const QString LegalEntities = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА");
const QString OwnAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
const QString Accounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА");
const QString Counterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

// Dataset fields are addressed with a leading underscore that callers leave out: "DOCNUM_" reads
// the field "_DOCNUM_". Book rows read through RowValue, and Columns.FindByName, take the name
// without that prefix. A null dataset gives an empty string.
QString Text(TDnDataSet* set, const char* column)
{
    return set ? set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toString() : QString();
}

// A null dataset gives 0, the value the readers below treat as "no reference" when the field holds
// an id.
int Int(TDnDataSet* set, const char* column)
{
    return set ? int(set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toInt()) : 0;
}

// A null dataset gives a null QDate, which is not valid.
QDate Date(TDnDataSet* set, const char* column)
{
    return set ? set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toDate() : QDate();
}

// Reads the field of the current record, so for document rows the result depends on where the
// cursor stands. A null dataset gives 0.
double Number(TDnDataSet* set, const char* column)
{
    return set ? set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toDouble() : 0;
}

// The town counts only together with a branch: a blank filial gives an empty result even when the
// town is filled.
QString Branch(const QString& filial, const QString& town)
{
    return TrimText(filial).isEmpty() ? QString() : TrimText(filial + u' ' + town);
}

QString Option(const char* key)
{
    TAppConsole* console = AppConsole();
    return console ? TrimText(console->OptionByKey(QString::fromLatin1(key)).toString()) : QString();
}

// Mind the order of the output strings: callers pass account, correspondent account, BIK, bank,
// while the console call takes bank, BIK, account, correspondent account. The full text it also
// returns is dropped. Without a console the four outputs keep the values they had on entry.
void BankTexts(int accountId, int ownerId, bool legalEntity, QString& account, QString& corr, QString& bik,
               QString& bank)
{
    TAppConsole* console = AppConsole();
    QString full;
    if (console)
        console->GetBankDetailsText(accountId, ownerId, legalEntity, bank, bik, account, corr, full);
}

// Without a console the list is empty. The legalEntity flag comes last in the console call here,
// but third in GetBankDetailsText.
QStringList BankList(int accountId, int ownerId, bool legalEntity)
{
    QStringList list;
    if (TAppConsole* console = AppConsole())
        console->GetBankDetails(accountId, ownerId, list, legalEntity);
    return list;
}

}  // namespace

// Reads a row at its first request and keeps it under the table and id. An empty result is kept as
// well, so an id without a row is not searched for again. The returned reference stays valid while
// other rows are added, because std::map does not move its elements; the readers rely on this when
// they hold several rows at once. Switching to a container that relocates elements would break
// them.
const TExportBooks::TRow& TExportBooks::Row(const QString& tableKey, int id)
{
    const auto key = std::make_pair(tableKey, id);
    const auto found = FRows.find(key);
    if (found != FRows.end())
        return found->second;
    // The assignment yields the element stored in the map, so the reference returned does not
    // point to the temporary row.
    return FRows[key] = ReadRowById(tableKey, id);
}

QString TExportBooks::Value(const QString& tableKey, int id, const QString& column)
{
    return RowValue(Row(tableKey, id), column);
}

// Blank or non-numeric text gives 0. A chain of lookups therefore goes on with id 0 when a link is
// missing, instead of stopping with an error.
int TExportBooks::IntValue(const QString& tableKey, int id, const QString& column)
{
    return Value(tableKey, id, column).toInt();
}

// The account's own code wins, and the legal entity's code is used only when the account's is
// blank after trimming.
QString AccountRpbsCode(TExportBooks& books, const TPayerChoice& choice)
{
    QString code = TrimText(books.Value(OwnAccounts, choice.AccountId, QStringLiteral("CODERPBS_")));
    if (code.isEmpty())
        code = TrimText(books.Value(LegalEntities, choice.LegalEntityId, QStringLiteral("CODERPBS_")));
    return code;
}

// Collects the payer from the legal entity's row and the account's row. The name and the Treasury
// fields depend on whether the account refers to a Treasury counterparty; the signatories, the
// Entity fields and the printed name are read the same way in both cases.
TExportPayer LoadPayer(TExportBooks& books, const TPayerChoice& choice)
{
    TExportPayer p;
    const auto& entity = books.Row(LegalEntities, choice.LegalEntityId);
    const auto& account = books.Row(OwnAccounts, choice.AccountId);
    // The account's value takes precedence over the legal entity's. Trimming is used only to
    // decide whether it is blank; the value returned keeps its spaces.
    auto either = [&](const char* column) {
        const QString key = QString::fromLatin1(column);
        const QString own = RowValue(account, key);
        return TrimText(own).isEmpty() ? RowValue(entity, key) : own;
    };
    p.Inn = either("INN_");
    p.Kpp = either("KPP_");
    p.KppInPayment = RowValue(account, QStringLiteral("KPPINPP_")).toInt() == 1;
    p.SenderRpbs = AccountRpbsCode(books, choice);
    // A non-zero IDKAZN_ is an id in the counterparties book. The payer is then named by the
    // entity's full name and gets the account's STHET_ as personal account. With zero, the name is
    // the account's MEMOKAG_, unless BudgetMode is set, in which case Name is left as constructed.
    const int treasury = RowValue(account, QStringLiteral("IDKAZN_")).toInt();
    if (treasury != 0) {
        p.Rpbs = p.SenderRpbs;
        p.Name = RowValue(entity, QStringLiteral("DESCRFULL_"));
        p.PersonalAccount = RowValue(account, QStringLiteral("STHET_"));
        const auto& office = books.Row(Counterparties, treasury);
        p.TreasuryCode = RowValue(office, QStringLiteral("UFK_"));
        p.TreasuryInn = RowValue(office, QStringLiteral("INN_"));
        p.TreasuryName = RowValue(office, QStringLiteral("DESCRFULL_"));
    } else if (!choice.BudgetMode) {
        p.Name = RowValue(account, QStringLiteral("MEMOKAG_"));
    }
    // An explicitly chosen office replaces the code and name taken from the account's Treasury
    // counterparty, so this block has to stay after the one above. With OfficeId 0 the earlier
    // values remain.
    if (choice.OfficeId != 0) {
        const auto& office = books.Row(Counterparties, choice.OfficeId);
        p.TreasuryCode = RowValue(office, QStringLiteral("UFK_"));
        p.TreasuryName = RowValue(office, QStringLiteral("DESCRFULL_"));
    }
    p.PrintedName = RowValue(account, QStringLiteral("MEMOKAG_"));
    p.Branch = Branch(RowValue(account, QStringLiteral("FILIAL_")), RowValue(account, QStringLiteral("FILIALV_")));
    p.Budget = RowValue(account, QStringLiteral("BUDGET_"));
    p.Kbk.NoKbk = TrimText(RowValue(account, QStringLiteral("ISNOKBK_")));
    p.Kbk.FullKbk = TrimText(RowValue(account, QStringLiteral("FULLKBK_")));
    p.FinUpr = TrimText(RowValue(account, QStringLiteral("ISFINUPR_")));
    p.FioDir = RowValue(entity, QStringLiteral("FIODIR_"));
    p.FioBuh = RowValue(entity, QStringLiteral("FIOBUH_"));
    p.BudgetLevel = TrimText(RowValue(account, QStringLiteral("BUDGLEVEL_")));
    const int ppp = RowValue(account, QStringLiteral("IDPPP_")).toInt();
    const auto& pppRow = books.Row(QStringLiteral("СПРАВОЧНИК.ППП"), ppp);
    // Both tests are needed: the id must be set and must also name an existing row. The code and
    // name below are simply empty when it does not.
    p.PppFound = ppp != 0 && !pppRow.empty();
    p.PppCode = RowValue(pppRow, QStringLiteral("CODE_"));
    p.PppName = RowValue(pppRow, QStringLiteral("DESCR_"));
    p.FinanceBody = RowValue(account, QStringLiteral("NAMEFO_"));
    p.DljDir = RowValue(entity, QStringLiteral("DLJDIR_"));
    p.DljBuh = RowValue(entity, QStringLiteral("DLJBUH_"));
    p.EntityFullName = RowValue(entity, QStringLiteral("DESCRFULL_"));
    p.EntityInn = RowValue(entity, QStringLiteral("INN_"));
    p.EntityKpp = RowValue(entity, QStringLiteral("KPP_"));
    p.FinanceBodyOkpo = RowValue(account, QStringLiteral("OKPOFO_"));
    p.EntityAddress = RowValue(entity, QStringLiteral("ADR10_"));
    p.EntityRpbs = RowValue(entity, QStringLiteral("CODERPBS_"));
    // With no account chosen the four bank fields stay empty; the default account below is used
    // for the BankDetails list only.
    if (choice.AccountId != 0)
        BankTexts(choice.AccountId, choice.LegalEntityId, true, p.Account, p.CorrAccount, p.Bik, p.BankNameTown);
    if (choice.ClientBank) {
        // If no account was chosen, the list is built for the legal entity's IDDEFLS_ account. A
        // blank IDDEFLS_ converts to 0, and the list is then requested with account id 0.
        int accountId = choice.AccountId;
        if (accountId == 0)
            accountId = RowValue(entity, QStringLiteral("IDDEFLS_")).toInt();
        p.BankDetails = BankList(accountId, choice.LegalEntityId, true);
    }
    return p;
}

// VAT is added only when ISVTCNDS_ is exactly "0" after trimming. For example, DOCSUM_ 1000 and
// DOCNDS_ 200 give 1200 with "0", but 1000 with "1" or a blank flag.
double DocumentAmount(TDocument& document)
{
    double amount = Number(document.JournalRecord, "DOCSUM_");
    if (TrimText(Text(document.JournalRecord, "ISVTCNDS_")) == QStringLiteral("0"))
        amount += Number(document.JournalRecord, "DOCNDS_");
    return amount;
}

namespace {

// The amount of the row under the cursor, meant to be called from inside ForEachRow, where
// document.Rows is known to exist. The VAT flag is taken from the journal record, so one setting
// governs the whole document.
double RowAmount(TDocument& document)
{
    double amount = Number(document.Rows, "SUM_");
    // Not every table has a VAT column.
    if (TrimText(Text(document.JournalRecord, "ISVTCNDS_")) == QStringLiteral("0")
        && document.Rows->Columns.FindByName(QStringLiteral("NDS_")))
        amount += Number(document.Rows, "NDS_");
    return amount;
}

// A classification line of the header or of the current row. The КБК comes from the debit side
// when debitSideKbk is set and the line has a debit account and a debit КБК; the КОСГУ always so.
TExportClassLine ClassLine(TExportBooks& books, TDnDataSet* set, bool debitSideKbk, double amount)
{
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК");
    const QString kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    TExportClassLine line;
    // The starting value is the credit-side id. With IDANL1BS_ 5, IDACCDS_ 3 and IDANL1DS_ 8 the
    // result is 8 if debitSideKbk is set and 5 if not; with IDANL1DS_ 0 it stays 5 either way.
    int kbk = Int(set, "IDANL1BS_");
    if (debitSideKbk && Int(set, "IDACCDS_") != 0 && Int(set, "IDANL1DS_") != 0)
        kbk = Int(set, "IDANL1DS_");
    // The found flag lets a reader of the line tell an id without a row from a row whose code is
    // blank, since KbkCode is empty in both cases.
    line.KbkFound = kbk != 0 && !books.Row(kbkBook, kbk).empty();
    line.KbkCode = books.Value(kbkBook, kbk, QStringLiteral("CODE_"));
    line.ClassificationKind = books.IntValue(kbkBook, kbk, QStringLiteral("VIDKLASS_"));
    int kosgu = Int(set, "IDANL2BS_");
    // ZeroTail is set only when the КОСГУ really came from the debit side, independently of
    // debitSideKbk.
    if (Int(set, "IDACCDS_") != 0 && Int(set, "IDANL2DS_") != 0) {
        kosgu = Int(set, "IDANL2DS_");
        line.ZeroTail = true;
    }
    line.KosguFound = kosgu != 0 && !books.Row(kosguBook, kosgu).empty();
    line.KosguCode = books.Value(kosguBook, kosgu, QStringLiteral("CODE_"));
    // Not every document kind carries the subsidy target codes.
    if (set && set->Columns.FindByName(QStringLiteral("ADDKLASSP_"))) {
        line.PayerTarget = Text(set, "ADDKLASSP_");
        line.RecipientTarget = Text(set, "ADDKLASSR_");
    }
    // The recipient's classification, the purpose and the note, where the table has them.
    if (set && set->Columns.FindByName(QStringLiteral("IDKBKRCP_"))) {
        // The presence of IDKBKRCP_ also stands for IDKOSGURC_: the second column is read without
        // a test of its own, so a table must carry both or neither.
        const int recipient = Int(set, "IDKBKRCP_");
        const QString recipients = QStringLiteral("СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ");
        line.RecipientKbkFound = recipient != 0 && !books.Row(recipients, recipient).empty();
        line.RecipientKbkCode = books.Value(recipients, recipient, QStringLiteral("CODE_"));
        line.RecipientClassificationKind = books.IntValue(recipients, recipient, QStringLiteral("VIDKLASS_"));
        line.RecipientKosguCode = books.Value(kosguBook, Int(set, "IDKOSGURC_"), QStringLiteral("CODE_"));
    }
    if (set && set->Columns.FindByName(QStringLiteral("PURPOSE_")))
        line.Purpose = Text(set, "PURPOSE_");
    if (set && set->Columns.FindByName(QStringLiteral("NOTE_")))
        line.Note = Text(set, "NOTE_");
    if (set && set->Columns.FindByName(QStringLiteral("CHECKKAS_"))) {
        // CHECKKAS_ is the marker for this whole group of columns; the other four are read on the
        // strength of it.
        line.CashSymbol = Text(set, "CHECKKAS_");
        line.SourceCode = Text(set, "KODIST_");
        line.Target = Text(set, "ADDKLASS_");
        line.Description = Text(set, "DESCR_");
        // The raw SUM_ column, whereas Amount below may include VAT: a row with SUM_ 100, NDS_ 20
        // and the flag "0" has 100 here and 120 there.
        line.SumWithoutVat = Number(set, "SUM_");
    }
    // The caller supplies the amount because it differs by source: RowAmount for a table row, the
    // whole document amount for a line made from the header.
    line.Amount = amount;
    return line;
}

QString ObligationCode(TExportBooks& books, int obligation)
{
    return books.Value(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), obligation, QStringLiteral("CODE_"));
}

// The recipient of a payment: its account first, then its counterparty.
TExportRecipient ReadRecipient(TExportBooks& books, TDnDataSet* h, bool clientBank)
{
    // Both ids come from the header, and either may be 0; the values taken from that row are then
    // empty.
    const int counterparty = Int(h, "IDKAG_");
    const int accountId = Int(h, "IDKAGLS_");
    const auto& account = books.Row(Accounts, accountId);
    const auto& party = books.Row(Counterparties, counterparty);
    // The same precedence as in LoadPayer, with the counterparty in place of the legal entity: a
    // blank account value falls back, a filled one is returned untrimmed.
    auto either = [&](const char* column) {
        const QString key = QString::fromLatin1(column);
        const QString own = RowValue(account, key);
        return TrimText(own).isEmpty() ? RowValue(party, key) : own;
    };
    TExportRecipient r;
    r.Inn = either("INN_");
    r.Kpp = either("KPP_");
    r.AccountPrintedName = RowValue(account, QStringLiteral("MEMOKAG_"));
    const int treasury = RowValue(account, QStringLiteral("IDKAZN_")).toInt();
    // The Treasury INN, name and personal account are filled only under this flag. The name is the
    // counterparty's DESCR_ here, while LoadPayer takes DESCRFULL_ for the payer's Treasury.
    r.HasTreasury = treasury != 0;
    if (r.HasTreasury) {
        r.TreasuryInn = books.Value(Counterparties, treasury, QStringLiteral("INN_"));
        r.TreasuryName = books.Value(Counterparties, treasury, QStringLiteral("DESCR_"));
        r.PersonalAccount = RowValue(account, QStringLiteral("STHET_"));
    }
    r.Branch = Branch(RowValue(account, QStringLiteral("FILIAL_")), RowValue(account, QStringLiteral("FILIALV_")));
    r.CounterpartyKpp = RowValue(party, QStringLiteral("KPP_"));
    r.CounterpartyFullName = RowValue(party, QStringLiteral("DESCRFULL_"));
    // The false argument tells the console that the owner is a counterparty and not one of the
    // legal entities; LoadPayer passes true for its own accounts.
    BankTexts(accountId, counterparty, false, r.Account, r.CorrAccount, r.Bik, r.BankNameTown);
    if (clientBank)
        r.BankDetails = BankList(accountId, counterparty, false);
    return r;
}

// The classification line of a КБК and a КОСГУ element named by their ids.
TExportClassLine ClassificationOf(TExportBooks& books, int kbk, int kosgu)
{
    // Fills only the КБК and КОСГУ fields. Amount, purpose and the rest stay at their defaults,
    // and callers that need them set them afterwards.
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК");
    const QString kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    TExportClassLine line;
    line.KbkFound = kbk != 0 && !books.Row(kbkBook, kbk).empty();
    line.KbkCode = books.Value(kbkBook, kbk, QStringLiteral("CODE_"));
    line.ClassificationKind = books.IntValue(kbkBook, kbk, QStringLiteral("VIDKLASS_"));
    line.KosguFound = kosgu != 0 && !books.Row(kosguBook, kosgu).empty();
    line.KosguCode = books.Value(kosguBook, kosgu, QStringLiteral("CODE_"));
    return line;
}

// A date as the books' rows hold it: ISO or "dd.mm.yyyy".
QDate BookDate(const QString& text)
{
    // Ten characters cut off a time part: "2020-03-15T00:00:00" is read as 2020-03-15.
    // "15.03.2020" fails the ISO attempt and is read by the second format. Empty or other text
    // gives an invalid date.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
}

// Calls f for each row in _NPP_ order, and does nothing for a missing or empty table. It moves the
// document's own dataset and leaves it at the end with this index set, so f must not move the
// cursor and code that follows must not count on the earlier position.
template <typename F>
void ForEachRow(TDocument& document, F&& f)
{
    TDnDataSet* rows = document.Rows;
    if (!rows || rows->RecordCount() == 0)
        return;
    rows->SetIndexFields(QStringLiteral("_NPP_"));
    rows->First();
    while (!rows->ctClientDataSet1->Eof()) {
        f(rows);
        rows->Next();
    }
}

// Number and title are trimmed for the message text: " 15 " appears as "№ 15". The Number field
// set by Identified keeps the journal's text as it is.
QString DocumentName(TDocument& document)
{
    return TrimText(document.KindTitle) + QStringLiteral(" № ") + TrimText(Text(document.JournalRecord, "DOCNUM_"))
           + QStringLiteral(" от ") + DateText(Date(document.JournalRecord, "DOCDATE_"));
}

// A document as the journal names it: how messages name it, its number and its date.
template <typename T>
T Identified(TDocument& document)
{
    // T needs the members Name, Number and Date; everything else in it stays at its defaults for
    // the calling reader to fill.
    T t;
    t.Name = DocumentName(document);
    t.Number = Text(document.JournalRecord, "DOCNUM_");
    t.Date = Date(document.JournalRecord, "DOCDATE_");
    return t;
}

}  // namespace

// Reads the journal record, then the header, then the rows. The payer must already be loaded,
// since its INN and KPP are the starting values and its Kbk.NoKbk decides whether the detail code
// is read.
TExportPaymentOrder ReadPaymentOrder(TExportBooks& books, const TExportPayer& payer, TDocument& document,
                                     bool clientBank, bool debitSideRows)
{
    TDnDataSet* j = document.JournalRecord;
    TDnDataSet* h = document.Header;
    TExportPaymentOrder o = Identified<TExportPaymentOrder>(document);
    o.Amount = DocumentAmount(document);
    o.FinanceSource = Text(j, "IFIN_");
    o.Tax = Int(h, "ISNALOG_") == 1;
    o.PayerInn = payer.Inn;
    o.PayerKpp = payer.Kpp;
    const int tax = Int(h, "IDNALOG_");
    // The entry of the tax book can replace the payer's INN and KPP, each on its own: an entry
    // with only a KPP changes the KPP and leaves the payer's INN. Blank values never erase what
    // the payer has.
    if (o.Tax && tax != 0) {
        const QString taxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
        const QString inn = books.Value(taxes, tax, QStringLiteral("INN_"));
        const QString kpp = books.Value(taxes, tax, QStringLiteral("KPP_"));
        if (!TrimText(inn).isEmpty())
            o.PayerInn = inn;
        if (!TrimText(kpp).isEmpty())
            o.PayerKpp = kpp;
    }
    o.VidPl = Text(h, "VIDPL_");
    o.VidOpl = Text(h, "VIDOPL_");
    o.OterPl = Text(h, "OTERPL_");
    // The three parts are joined without a separator, so any space between them has to be in the
    // stored text.
    o.Purpose = Text(h, "NAZNPL01_") + Text(h, "NAZNPL02_") + Text(h, "NAZNPL03_");
    o.Status = Text(h, "STATUS_");
    o.Kbk = Text(h, "KBK_");
    o.Okato = Text(h, "OKATO_");
    o.Oktmo = Text(h, "OKTMO_");
    o.Osnovan = Text(h, "OSNOVAN_");
    if (o.Tax) {
        // The dots are removed only to see whether anything was entered. Parts "МС", "03", "2020"
        // give "МС.03.2020"; three blank parts give "..", which becomes "0"; a year alone keeps
        // its dots, as "..2020".
        const QString period = Text(h, "PERIODD_") + u'.' + Text(h, "PERIODM_") + u'.' + Text(h, "PERIODY_");
        o.TaxPeriod = TrimText(QString(period).remove(u'.')).isEmpty() ? QStringLiteral("0") : period;
    }
    o.DeclNum = Text(h, "DECLNUM_");
    o.DeclDate = Date(h, "DECLDATE_");
    o.TypePl = Text(h, "TYPEPL_");
    const int obligation = Int(h, "IDBO_");
    if (obligation != 0)
        o.ObligationCode = ObligationCode(books, obligation);
    o.ObligationMonth = Int(h, "BOMONTH_");
    o.SourceOfFunds = TrimText(Text(h, "KODISTKBK_"));
    const int detail = Int(h, "IDDOPCODE_");
    // A blank flag counts as "0". With any other value Detail stays empty.
    if (payer.Kbk.NoKbk == QStringLiteral("0") || payer.Kbk.NoKbk.isEmpty()) {
        const QString code = TrimText(books.Value(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), detail, QStringLiteral("CODE_")));
        o.Detail = code;
    }

    o.Recipient = ReadRecipient(books, h, clientBank);

    // RowAmount takes the document but reads the same dataset that ForEachRow is walking, so the
    // amount belongs to the row being converted.
    ForEachRow(document, [&](TDnDataSet* rows) { o.Lines.push_back(ClassLine(books, rows, debitSideRows, RowAmount(document)));
    });
    // Must be taken before the fallback line is added; afterwards Lines is never empty and the
    // flag would be true for every order.
    o.LinesFromRows = !o.Lines.empty();
    // A document without rows still gets one line, built from the header with the full amount and
    // with the debit side allowed for the КБК whatever debitSideRows says.
    if (o.Lines.empty())
        o.Lines.push_back(ClassLine(books, h, true, o.Amount));
    return o;
}

TExportPaymentOrder ReadCashExpenseRequest(TExportBooks& books, const TExportPayer& payer, TDocument& document)
{
    // The base order is read without the client-bank list and with the debit side allowed for the
    // rows' КБК; the fields below are only added to it.
    TExportPaymentOrder o = ReadPaymentOrder(books, payer, document, false, true);
    TDnDataSet* h = document.Header;
    o.RequestType = TrimText(Text(h, "TYPEZR_"));
    o.ExecutionDate = Date(h, "DATEISP_");
    o.BasisKind = TrimText(Text(h, "VIDOSN_"));
    o.BasisNumber = Text(h, "NOMOSN_");
    o.BasisDate = Date(h, "DATEOSN_");
    o.BasisText = Text(h, "OSN_");
    o.Uin = TrimText(Text(h, "UIN_"));
    // The VAT as the journal holds it, whether or not DocumentAmount added it to Amount.
    o.Vat = Number(document.JournalRecord, "DOCNDS_");
    const QString chart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    // Decided by the first three characters of the chart-of-accounts code: "206.31" is an advance,
    // "302.31" is not, and neither is a missing account, whose code is empty.
    o.Advance = TrimText(books.Value(chart, Int(h, "IDACCKS_"), QStringLiteral("CODE_"))).startsWith(QStringLiteral("206"));
    const int contract = Int(h, "IDDOG_");
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    const auto& row = books.Row(contracts, contract);
    TExportContract& c = o.Contract;
    // Without a contract, or with an id that names no row, Found is false and the text fields
    // below are empty.
    c.Found = contract != 0 && !row.empty();
    c.RegistryNumber = RowValue(row, QStringLiteral("GKREESNUM_"));
    c.Code = RowValue(row, QStringLiteral("CODE_"));
    c.Date = BookDate(RowValue(row, QStringLiteral("DOGDATE_")));
    c.Comment = RowValue(row, QStringLiteral("COMMENT_"));
    return o;
}

namespace {

// The person's identity document: series and number, then by whom and when it was issued.
QString IdentityDocumentText(const TExportBooks::TRow& person)
{
    // An empty row means no person was found, and the whole text is empty.
    if (person.empty())
        return {};
    QString text = RowValue(person, QStringLiteral("ULSER_")) + u' ' + RowValue(person, QStringLiteral("ULNOM_"));
    const QString issuer = RowValue(person, QStringLiteral("ULUVD_"));
    const QString date = DateText(BookDate(RowValue(person, QStringLiteral("ULDATE_"))));
    // The "выдан" part appears when either the issuer or the date is known. Series "4501", number
    // "123456" and issuer "ОВД" without a date give "4501 123456 выдан ОВД"; with a date, it and "
    // г. " come before the issuer.
    if (!TrimText(issuer).isEmpty() || !date.isEmpty()) {
        text += QStringLiteral(" выдан ");
        if (!date.isEmpty())
            text += date + QStringLiteral(" г. ");
        text += issuer;
    }
    // Trimming removes the spaces left over when the series, the number or the issuer is blank.
    return TrimText(text);
}

}  // namespace

// Splits the document rows into two lists by NPPOLD_: rows marked "ИСХ" are the initial lines, the
// others are corrections, and their NPPOLD_ refers to the line they replace.
TExportClarification ReadClarification(TExportBooks& books, TDocument& document)
{
    TDnDataSet* h = document.Header;
    TExportClarification c = Identified<TExportClarification>(document);
    c.Receipt = TrimText(Text(h, "ISDEBET_")) == QStringLiteral("1");
    c.DocumentType = Text(h, "TYPEKDOC_");
    c.DocumentNumber = Text(h, "NUMKDOC_");
    c.DocumentDate = Date(h, "DATEKDOC_");
    c.RequestNumber = Text(h, "NUMZF_");
    c.RequestDate = Date(h, "DATEZF_");
    c.NamKag = Text(h, "NAMKAG_");
    c.InnKag = Text(h, "INNKAG_");
    c.KppKag = Text(h, "KPPKAG_");
    c.LsKag = Text(h, "LSKAG_");
    c.NamKul = Text(h, "NAMKUL_");
    c.InnUl = Text(h, "INNUL_");
    c.KppUl = Text(h, "KPPUL_");
    c.LsUl = Text(h, "LSUL_");
    c.Counterparty = ReadRecipient(books, h, false);
    // Goes from the counterparty to its person by IDFIZL_. A counterparty without one gives id 0,
    // hence an empty row and an empty identity text.
    const int person = books.IntValue(Counterparties, Int(h, "IDKAG_"), QStringLiteral("IDFIZL_"));
    c.CounterpartyIdentity = IdentityDocumentText(books.Row(QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"), person));
    ForEachRow(document, [&](TDnDataSet* rows) {
        TExportClarificationLine line;
        line.Npp = TrimText(Text(rows, "NPP_"));
        // Trimmed because it is compared with the "ИСХ" mark below and then parsed as a number for
        // sorting.
        line.NppOld = TrimText(Text(rows, "NPPOLD_"));
        line.Okato = Text(rows, "OKATO_");
        line.Target = Text(rows, "ADDKLASS_");
        line.Purpose = Text(rows, "PURPOSE_");
        line.Note = Text(rows, "NOTE_");
        line.Amount = RowAmount(document);
        line.Class = ClassificationOf(books, Int(rows, "IDKBK_"), Int(rows, "IDKOSGU_"));
        (line.NppOld == QStringLiteral("ИСХ") ? c.Initial : c.Corrected).push_back(line);
    });
    // The corrected lines in the order of the lines they replace, numbers as numbers.
    std::stable_sort(c.Corrected.begin(), c.Corrected.end(), [](const auto& a, const auto& b) {
        bool numberA = false, numberB = false;
        const int x = a.NppOld.toInt(&numberA), y = b.NppOld.toInt(&numberB);
        return numberA && numberB ? x < y : a.NppOld < b.NppOld;
    });
    return c;
}

namespace {

// The records a contract owns in a book, in `_CODE_` order.
template <typename F>
void ForEachOwned(const QString& book, int contract, F&& f)
{
    // A zero id means that the document names no contract, so the book is not opened at all.
    if (contract == 0)
        return;
    // A dataset of its own, destroyed on return. The callback has to copy what it needs and must
    // not keep the pointer.
    TDnDataSet set(nullptr, book, -1);
    if (!set.IsReady)
        return;
    // If the owner condition cannot be applied the walk is abandoned, since the records would
    // otherwise not be limited to this contract. The caller just sees no records.
    if (!set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(contract), QStringLiteral("="), QStringLiteral("and"), true))
        return;
    // ID_ settles the order of records with equal codes, so the lines come out in the same order
    // on each run.
    set.SetIndexFields(QStringLiteral("_CODE_;ID_"));
    set.First();
    while (!set.ctClientDataSet1->Eof()) {
        // Records whose DEL_ is "1" are passed over, but the cursor still has to advance past
        // them, which is why Next stays outside the condition.
        if (TrimText(Text(&set, "DEL_")) != QStringLiteral("1"))
            f(&set);
        set.Next();
    }
}

// Text for a column that may be absent: a missing column gives an empty string. The test uses the
// bare name, and Text then adds the underscore.
QString Column(TDnDataSet* set, const char* column)
{
    return set && set->Columns.FindByName(QString::fromLatin1(column)) ? Text(set, column) : QString();
}

}  // namespace

// Combines the document header with the contract it refers to: the contract's own row, its
// financing and subject records, and the supplier's row from the counterparties book.
TExportStateContract ReadStateContract(TExportBooks& books, TDocument& document)
{
    TDnDataSet* h = document.Header;
    TExportStateContract c = Identified<TExportStateContract>(document);
    // Column covers headers that lack the field, and the conversion turns a missing or blank value
    // into 0.
    c.Type = TrimText(Column(h, "TYPE_")).toInt();
    c.BudgetKind = TrimText(Column(h, "VIDBT_")).toInt();
    c.OffBudgetKind = TrimText(Column(h, "VIDVB_")).toInt();
    c.ChangeKind = TrimText(Column(h, "IZMTYPE_"));
    c.ChangeBasis = Column(h, "IZMOSN_");
    // DATEISP_ marks the headers that carry execution data; SUMOPL_ and DESCRPR_ are read on the
    // strength of it. For other headers the three fields keep their defaults.
    if (h->Columns.FindByName(QStringLiteral("DATEISP_"))) {
        c.ExecutionDate = Date(h, "DATEISP_");
        c.Paid = Number(h, "SUMOPL_");
        c.Reason = Text(h, "DESCRPR_");
    }
    c.ConfirmationDate = Date(h, "DATEOS_");
    c.ConfirmationNumber = Text(h, "NUMOS_");
    c.ConfirmationText = Text(h, "DESCROS_");

    const int contract = Int(h, "IDDOG_");
    const auto& row = books.Row(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract);
    c.PlacingWay = TrimText(RowValue(row, QStringLiteral("SPOSOBRAZ_")));
    // Book rows hold dates as text, so they go through BookDate, while header dates are read with
    // Date.
    c.AuctionDate = BookDate(RowValue(row, QStringLiteral("AUKDATE_")));
    c.BasisDate = BookDate(RowValue(row, QStringLiteral("GKDATE_")));
    c.ContractDate = BookDate(RowValue(row, QStringLiteral("DOGDATE_")));
    c.Term = BookDate(RowValue(row, QStringLiteral("DODATE_")));
    c.ContractNumber = RowValue(row, QStringLiteral("GKNUM_"));
    c.ContractText = RowValue(row, QStringLiteral("GKDESCR_"));
    c.ContractCode = RowValue(row, QStringLiteral("CODE_"));
    c.NoticeNumber = RowValue(row, QStringLiteral("GKNUMIZV_"));
    c.RegistryNumber = RowValue(row, QStringLiteral("GKREESNUM_"));
    c.ContractSum = RowValue(row, QStringLiteral("DOGSUM_")).toDouble();
    ForEachOwned(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"), contract, [&](TDnDataSet* set) {
        TExportFinancing f;
        f.Code = TrimText(Text(set, "CODE_"));
        // The ids are kept beside the resolved classification, so that a line can still be matched
        // by id when its codes are empty.
        f.KbkId = Int(set, "IDKBK_");
        f.KosguId = Int(set, "IDKOSGU_");
        f.Class = ClassificationOf(books, f.KbkId, f.KosguId);
        f.Source = TrimText(Text(set, "IFIN_"));
        f.Sum = Number(set, "SUM_");
        c.Financing.push_back(f);
    });
    ForEachOwned(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"), contract, [&](TDnDataSet* set) {
        TExportSubjectLine line;
        line.Name = Text(set, "DESCR_");
        line.ProductCode = Text(set, "OKP_");
        // The unit is exported by its CODE_ from the units enumeration; an unknown unit id leaves
        // it empty.
        line.Unit = books.Value(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"), Int(set, "IDEIZM_"), QStringLiteral("CODE_"));
        line.Price = Number(set, "CENA_");
        line.Quantity = Number(set, "COL_");
        line.Sum = Number(set, "SUM_");
        c.Subject.push_back(line);
    });
    const auto& supplier = books.Row(Counterparties, Int(h, "IDKAG_"));
    c.SupplierName = RowValue(supplier, QStringLiteral("DESCRFULL_"));
    c.SupplierAddress = RowValue(supplier, QStringLiteral("ADRFACT_"));
    c.SupplierInn = RowValue(supplier, QStringLiteral("INN_"));
    c.SupplierKpp = RowValue(supplier, QStringLiteral("KPP_"));
    return c;
}

TExportRefund ReadRefund(TExportBooks& books, TDocument& document)
{
    TDnDataSet* h = document.Header;
    TExportRefund v = Identified<TExportRefund>(document);
    v.Amount = DocumentAmount(document);
    // The refund header names its КБК and КОСГУ directly, so there is no choice between debit and
    // credit sides as in ClassLine.
    v.Line = ClassificationOf(books, Int(h, "IDKBK_"), Int(h, "IDKOSGU_"));
    // ClassificationOf does not set an amount, so the single line receives the document's total
    // here.
    v.Line.Amount = v.Amount;
    if (h && h->Columns.FindByName(QStringLiteral("ADDKLASS_")))
        v.Target = Text(h, "ADDKLASS_");
    v.SourceOfFunds = Text(h, "KODISTKBK_");
    v.Okato = Text(h, "OKATO_");
    v.OterPl = Text(h, "OTERPL_");
    v.VidPl = Text(h, "VIDPL_");
    v.Purpose = Text(h, "NAZNPL_");
    v.BasisKind = TrimText(Text(h, "VIDOSN_"));
    v.BasisNumber = Text(h, "NOMOSN_");
    v.BasisDate = Date(h, "DATEOSN_");
    v.Recipient = ReadRecipient(books, h, false);
    return v;
}

// Needs no books, because each field is taken straight from the journal record or the header.
TExportCancellation ReadCancellation(TDocument& document)
{
    TDnDataSet* h = document.Header;
    TExportCancellation c = Identified<TExportCancellation>(document);
    c.RequestCode = TrimText(Text(h, "TIPZAV_"));
    c.RequestNumber = Text(h, "NUMDOCOSN_");
    c.RegistrationDate = Date(h, "DATEREG_");
    c.Note = Text(h, "NOTE_");
    return c;
}

TExportCashRequest ReadCashRequest(TExportBooks& books, TDocument& document)
{
    TDnDataSet* j = document.JournalRecord;
    TDnDataSet* h = document.Header;
    TExportCashRequest q = Identified<TExportCashRequest>(document);
    q.Amount = DocumentAmount(document);
    q.FinanceSource = Text(j, "IFIN_");
    q.ChequeSeries = Text(h, "CHKSER_");
    q.ChequeNumber = Text(h, "CHKNUM_");
    q.ReceiptDate = Date(h, "POLDATE_");
    q.SpecUk = Text(h, "SPECUK_");
    // The person who receives the cash: counterparty → employee → person, position, identity document.
    const int employee = books.IntValue(Counterparties, Int(h, "IDKAG_"), QStringLiteral("IDLK_"));
    const QString employees = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
    const QString persons = QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА");
    // If a link in the chain is missing, the later lookups run with id 0 and leave their fields
    // empty; the request itself is still read.
    q.Employee = books.Value(employees, employee, QStringLiteral("DESCR_"));
    q.Position = books.Value(QStringLiteral("СПРАВОЧНИК.ДОЛЖНОСТИ"),
                             books.IntValue(employees, employee, QStringLiteral("IDDOLJN_")), QStringLiteral("DESCR_"));
    const int person = books.IntValue(employees, employee, QStringLiteral("IDFIZL_"));
    const auto& p = books.Row(persons, person);
    // The kind of document is a reference from the person's row to a separate book, while series,
    // number and issuer are stored in the person's row itself.
    q.IdentityKind = books.Value(QStringLiteral("СПРАВОЧНИК.УД_ЛИЧНОСТИ"), RowValue(p, QStringLiteral("IDTUL_")).toInt(),
                                 QStringLiteral("DESCR_"));
    q.IdentitySeries = RowValue(p, QStringLiteral("ULSER_"));
    q.IdentityNumber = RowValue(p, QStringLiteral("ULNOM_"));
    q.IdentityIssuer = RowValue(p, QStringLiteral("ULUVD_"));
    q.IdentityDate = BookDate(RowValue(p, QStringLiteral("ULDATE_")));
    ForEachRow(document, [&](TDnDataSet* rows) {
        // Rows of a cash request take the КБК from the credit side; the КОСГУ may still come from
        // the debit side inside ClassLine.
        TExportClassLine line = ClassLine(books, rows, false, RowAmount(document));
        const int detail = Int(rows, "IDDOPCODE_");
        const QString code = TrimText(books.Value(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), detail, QStringLiteral("CODE_")));
        // The code "000" counts as no detail and is blanked, whereas "012" is kept.
        // ReadPaymentOrder stores its detail code without this step.
        line.Detail = code == QStringLiteral("000") ? QString() : code;
        q.Lines.push_back(line);
    });
    // Recorded before the header fallback below, which would otherwise make it true for requests
    // without rows.
    q.LinesFromRows = !q.Lines.empty();
    q.ValidUntil = Date(h, "DATELIM_");
    q.LimitDate = Date(h, "DATEPRED_");
    const int obligation = Int(h, "IDBO_");
    if (obligation != 0)
        q.ObligationCode = ObligationCode(books, obligation);
    if (q.Lines.empty()) {
        // The header line takes its classification code from the credit side only.
        TExportClassLine line = ClassLine(books, h, false, q.Amount);
        // This keeps the rule that a request has at least one line, and here that line carries the
        // full document amount.
        q.Lines.push_back(line);
    }
    return q;
}

}  // namespace BankExport
