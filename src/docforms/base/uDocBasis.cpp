/*
 * Creates a new document from an existing one and carries values over from it. EnterDocOsn turns a
 * rule chosen by the user into a target document, opens its form and queues the filling call on
 * that form, while FillFromBasis does the copying between the records of the two documents.
 * FillFromBasis tries its branches in order; several can apply to one pair of kinds, and the
 * advance invoice branches end it early. Column keys are written "_NAME_", and the small helpers
 * skip columns that a record lacks, so documents with different tables can share one list of keys.
 */
#include "docforms/base/uDocBasis.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QWidget>

#include <memory>

namespace {

const QString kTitle = QStringLiteral("Ввод на основании");
// A source is matched with the two cash order kinds by prefix, so a longer kind that begins with
// one of them also counts; a target must be equal to them.
const QString kCashIn = QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
const QString kCashOut = QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
const QString kBank = QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
const QString kObligation = QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО");
const QString kTypical = QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ");
const QString kInvoiceIssued = QStringLiteral("СФ_ВЫДАННЫЙ");
const QString kInvoiceReceived = QStringLiteral("СФ_ПОЛУЧЕННЫЙ");

// Receipts, disposals and the invoices for goods, materials and fixed assets, in both directions.
// The comparison is exact, and a source kind absent from the list skips steps 1, 2 and 5 of
// FillFromBasis.
bool IsStockKind(const QString& kind)
{
    static const QStringList kinds = {
        QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),          QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
        QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),           QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ТОВАРЫ"),
        QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_МАТЕРИАЛЫ"), QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС"),
        QStringLiteral("ВЫБЫТИЕ_МПЗ"),              QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
        QStringLiteral("РЕАЛИЗАЦИЯ_ОС"),            QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ"),
        QStringLiteral("СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"),  QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ОС")};
    return kinds.contains(kind);
}

// Keys carry a leading underscore that the column collection does not have: "_IDKAG_" is looked up
// as "IDKAG_". A null set simply has no columns.
bool Has(TDnDataSet* set, const QString& key)
{
    return set && set->Columns.FindByName(key.mid(1));
}

// A missing set, a missing column and an empty set all give a null value, so callers can read
// optional columns without checks of their own.
cds::Value Get(TDnDataSet* set, const QString& key)
{
    return Has(set, key) && set->RecordCount() > 0 ? set->GetFieldValue(key) : cds::Value();
}

// Null counts as zero, so that sums can be added to a field that was not filled yet.
double NumberOf(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Writes the values into the current record of a set (the columns it has), then posts it.
void Put(TDnDataSet* set, const QList<std::pair<QString, cds::Value>>& values)
{
    // An empty set is left as it is: no record is inserted here, so the target's record must exist
    // before the values are put.
    if (!set || set->RecordCount() == 0)
        return;
    set->Edit();
    for (const auto& [key, value] : values)
        if (Has(set, key))
            set->SetFieldValue(key, value);
    set->Post();
}

// Reads the current record. A column the source lacks is left out of the list, so a later Put
// keeps the target's own value; a column that is there but null is carried over and overwrites it.
QList<std::pair<QString, cds::Value>> Take(TDnDataSet* from, const QStringList& keys)
{
    QList<std::pair<QString, cds::Value>> values;
    for (const QString& key : keys)
        if (Has(from, key))
            values.append({key, from->GetFieldValue(key)});
    return values;
}

// The account of a side and its five analytics. For "KS" this gives "_IDACCKS_" and then
// "_IDANL1KS_" to "_IDANL5KS_".
QStringList SideKeys(const QString& side)
{
    QStringList keys{QStringLiteral("_IDACC") + side + QLatin1Char('_')};
    for (int n = 1; n <= 5; ++n)
        keys << QStringLiteral("_IDANL%1%2_").arg(n).arg(side);
    return keys;
}

// Every column both records have, except ID_ (and the link, set by the caller).
void CopyCommon(TDnDataSet* from, TDnDataSet* to)
{
    // Neither Edit nor Post is called here: the caller must have put the target record into insert
    // or edit state and posts it afterwards.
    cds::ClientDataSet* c = from->ctClientDataSet1;
    for (int i = 0; i < c->FieldCount(); ++i) {
        const QString name = c->Fields(i)->FieldName().toUpper();
        if (name == QStringLiteral("ID_") || name == QStringLiteral("CONNECT_") || !to->Columns.FindByName(name))
            continue;
        to->SetFieldValue(QLatin1Char('_') + name, c->Fields(i)->AsValue());
    }
}

// The monthly sum column of the obligation's rows ("SUM01_" .. "SUM12_"; the months 3 to 9 are
// kept without the leading zero).
QString MonthColumn(TDnDataSet* rows, const QDate& date)
{
    // For March "_SUM03_" is tried first and "_SUM3_" is the fallback; for October both spellings
    // are "_SUM10_". An invalid date has month 0 and ends as "_SUM0_", which AddToRow passes over
    // if the rows have no such column.
    const QString twoDigits = QStringLiteral("_SUM%1_").arg(date.month(), 2, 10, QLatin1Char('0'));
    return Has(rows, twoDigits) ? twoDigits : QStringLiteral("_SUM%1_").arg(date.month());
}

// Adds to what the row already holds, in the month's column and in both totals: 100 followed by 50
// leaves 150. The row must be in edit or insert state, and posting is left to the caller.
void AddToRow(TDnDataSet* rows, const QString& column, double amount)
{
    for (const QString& key : {column, QStringLiteral("_SUM_"), QStringLiteral("_SUMALL_")})
        if (Has(rows, key))
            rows->SetFieldValue(key, cds::Value(NumberOf(rows->GetFieldValue(key)) + amount));
}

// The third to fifth analytics of an account taken from the source header by their books.
void PartyAnalytics(TDnDataSet* rows, int account, const QString& side, TDnDataSet* sourceHeader)
{
    // Without a known account there are no analytics kinds to compare, so the row's columns stay
    // untouched.
    if (account == 0 || AccountCodeById(account).isEmpty())
        return;
    const int parties = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    const int contracts = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    const int settlements = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    for (int n = 3; n <= 5; ++n) {
        // The account itself says which book its analytic n belongs to, so the same counterparty
        // may land in the third column for one account and in the fourth for another. Zero means
        // there is no book at this level.
        const int kind = AccountSubcontoKind(account, n);
        if (kind == 0)
            continue;
        QString key;
        if (kind == parties)
            key = QStringLiteral("_IDKAG_");
        else if (kind == contracts)
            key = QStringLiteral("_IDDOG_");
        else if (kind == settlements)
            key = QStringLiteral("_IDLS_");
        // An analytic from any other book leaves the key empty and the column unchanged. For a
        // known book the column is written even when the source header has no value, and then it
        // becomes null.
        const QString column = QStringLiteral("_IDANL%1%2_").arg(n).arg(side);
        if (!key.isEmpty() && Has(rows, column))
            rows->SetFieldValue(column, Get(sourceHeader, key));
    }
}

// Gives the operation's account for one side, or 0 when the operation is not found. A non-empty
// ifin passes that account through the reference services, which choose the account for the
// financing source; without the services the operation's own account is returned.
int OperationAccount(int operationId, const QString& side, const QString& ifin)
{
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* operations = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")) : nullptr;
    // The lookup moves the current record of the cached set, and the account below is read from
    // that record.
    if (!operations || operationId == 0 ||
        !operations->LocateRecord(QStringLiteral("_ID_"), cds::Value(operationId), false, cds::LocateDefault))
        return 0;
    const int account = RefIdOf(operations->GetFieldValue(QStringLiteral("_IDACC") + side + QLatin1Char('_')));
    TReferenceServices* services = ReferenceServices();
    return services && account != 0 && !ifin.isEmpty() ? services->AccountForFinancingSource(account, ifin) : account;
}

// Writes the rows of an obligation. A typical operation, or a source without rows, gives one row;
// otherwise the source rows are grouped by their first two analytics, and the sums go into the
// column of the month.
void FillObligation(TDocument* t, TDocument* s)
{
    TDnDataSet* rows = t->Rows;
    if (!rows)
        return;
    const QDate date = s->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // The month is taken from the source's date, not from the date of the new document.
    const QString month = MonthColumn(rows, date);
    const bool typical = s->Kind == kTypical;
    // A typical operation uses a fixed financing source; other sources bring their own from the
    // journal record.
    const QString ifin = typical ? QStringLiteral("БТ") : DataLayer::ValueText(s->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    const int bs = OperationAccount(t->BasisOperationId, QStringLiteral("BS"), ifin);
    const int ks = OperationAccount(t->BasisOperationId, QStringLiteral("KS"), ifin);
    // The parties go into the obligation's header as well as into the rows' analytics. For a
    // typical operation both are skipped.
    if (!typical)
        Put(t->Header, Take(s->Header, {QStringLiteral("_IDLS_"), QStringLiteral("_IDKAG_"), QStringLiteral("_IDDOG_")}));
    const bool sourceRows = s->Rows && s->Rows->RecordCount() > 0;
    // Starts a row and leaves it in insert state: the caller still has to add the amount and post.
    // The accounts bs and ks are the same for each row, because they come from the operation and
    // not from the source row.
    auto append = [&](int npp, TDnDataSet* from) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), t->JournalValue(QStringLiteral("_ID_")));
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, cds::Value>>{
                 {"_NPP_", cds::Value(npp)}, {"_IDACCBS_", cds::Value(bs)}, {"_IDACCKS_", cds::Value(ks)}})
            if (Has(rows, QString::fromLatin1(key)))
                rows->SetFieldValue(QString::fromLatin1(key), value);
        // Both sides of the new row take the source's BS analytics: "_IDANL1BS_" of the source
        // goes to "_IDANL1BS_" and also to "_IDANL1KS_".
        for (const char* n : {"1", "2"})
            for (const char* side : {"BS", "KS"})
                rows->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(QLatin1String(n), QLatin1String(side)),
                                    Get(from, QStringLiteral("_IDANL%1BS_").arg(QLatin1String(n))));
        // Must follow the setting of the accounts' first two analytics only in the sense of
        // levels: this call fills levels 3 to 5, so the two steps do not overwrite each other.
        if (!typical) {
            PartyAnalytics(rows, bs, QStringLiteral("BS"), s->Header);
            PartyAnalytics(rows, ks, QStringLiteral("KS"), s->Header);
        }
    };
    // The single row case. A typical operation with rows uses its current row and that row's sum,
    // so the row selected in the source matters; otherwise the analytics come from the header and
    // the amount from the journal record.
    if (typical || !sourceRows) {
        TDnDataSet* from = typical && sourceRows ? s->Rows : s->Header;
        const double amount = typical && sourceRows ? NumberOf(s->Rows->GetFieldValue(QStringLiteral("_SUM_")))
                                                    : NumberOf(s->JournalValue(QStringLiteral("_DOCSUM_")));
        append(1, from);
        AddToRow(rows, month, amount);
        rows->Post();
        return;
    }
    // One row of the obligation for each pair of first and second analytics of the source rows.
    cds::ClientDataSet* c = s->Rows->ctClientDataSet1;
    // Numbers the new rows from 1 and grows only when a new pair of analytics appears, so merged
    // source rows leave no gaps.
    int npp = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        // The pair is read before the search, which walks the obligation's rows and compares ids
        // through RefIdOf rather than raw values.
        const cds::Value a1 = s->Rows->GetFieldValue(QStringLiteral("_IDANL1BS_"));
        const cds::Value a2 = s->Rows->GetFieldValue(QStringLiteral("_IDANL2BS_"));
        bool found = false;
        cds::ClientDataSet* r = rows->ctClientDataSet1;
        for (r->First(); !r->Eof() && !found; r->Next())
            found = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))) == RefIdOf(a1) &&
                    RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))) == RefIdOf(a2);
        if (found) {
            r->Prior();
            rows->Edit();
        } else {
            append(++npp, s->Rows);
        }
        // A new row and a row found by the search receive the amount in the same way, since
        // AddToRow treats the empty sum of a new row as zero.
        AddToRow(rows, month, NumberOf(s->Rows->GetFieldValue(QStringLiteral("_SUM_"))));
        rows->Post();
    }
}

// Fills the journal record and header of an advance invoice. The amounts come either from the
// source's current row or from its journal record, then have VAT taken off and the rate applied
// where the source asks for it.
void FillAdvanceInvoice(TDocument* t, TDocument* s, bool fromBank, const QString& basis)
{
    TDnDataSet* sj = s->JournalRecord;
    // A bank statement uses its current row, a cash order does so when RowBasis is set. If there
    // are no rows, the journal record supplies the amounts in both cases.
    const bool fromRow = (fromBank || s->RowBasis) && s->Rows && s->Rows->RecordCount() > 0;
    QList<std::pair<QString, cds::Value>> journal = {
        {QStringLiteral("_DOCDESCR_"), cds::Value(basis)},
        {QStringLiteral("_IDHOPER_"), cds::Value(t->BasisOperationId)},
        {QStringLiteral("_DOCCOL_"), fromRow ? Get(s->Rows, QStringLiteral("_COL_")) : Get(sj, QStringLiteral("_DOCCOL_"))},
        {QStringLiteral("_IDDOCOSN_"), Get(sj, QStringLiteral("_ID_"))}};
    // Currency and rate are not in this list, unlike in step 9, because the sums below are already
    // multiplied by the rate.
    journal += Take(sj, {QStringLiteral("_IDURL_"), QStringLiteral("_IDUA_"), QStringLiteral("_STNDS_"), QStringLiteral("_IFIN_")});
    double amount = NumberOf(fromRow ? Get(s->Rows, QStringLiteral("_SUM_")) : Get(sj, QStringLiteral("_DOCSUM_")));
    double vat = NumberOf(fromRow ? Get(s->Rows, QStringLiteral("_NDS_")) : Get(sj, QStringLiteral("_DOCNDS_")));
    // VAT comes off before the conversion, while both numbers are in the source's currency. With a
    // sum of 120, VAT of 20 and a rate of 10, the invoice gets 1000 and 200.
    if (DataLayer::ValueText(Get(sj, QStringLiteral("_ISVTCNDS_"))).trimmed() == QStringLiteral("1"))
        amount -= vat;
    // An absent or zero rate means no conversion; multiplying by it would wipe out both sums.
    if (const double rate = NumberOf(Get(sj, QStringLiteral("_CURS_"))); rate != 0) {
        amount *= rate;
        vat *= rate;
    }
    journal += {{QStringLiteral("_DOCSUM_"), cds::Value(RoundByFactor(100, amount))},
                {QStringLiteral("_DOCNDS_"), cds::Value(RoundByFactor(100, vat))}};
    Put(t->JournalRecord, journal);
    // For a bank statement the counterparty is that of the current row, because one statement can
    // hold rows of different parties; for a cash order it is that of the journal record.
    Put(t->Header, {{QStringLiteral("_ISAVANS_"), cds::Value(QStringLiteral("1"))},
                    {QStringLiteral("_IDKAG_"), fromBank ? Get(s->Rows, QStringLiteral("_IDKAG_")) : Get(sj, QStringLiteral("_IDKAG_"))}});
}

}  // namespace

// An obligation based on a receipt refers to the supplier's invoice, provided that both its number
// and a valid date are filled. Other cases name the source document itself, in the form
// "Основание: № 7 от ... (БАНКОВСКАЯ_ВЫПИСКА)". Both pointers must be non-null.
QString BasisText(TDocument* target, TDocument* source)
{
    QString text = QStringLiteral("Основание: ");
    const QString number = DataLayer::ValueText(Get(source->Header, QStringLiteral("_SFPNUM_"))).trimmed();
    const QDate invoiceDate = Get(source->Header, QStringLiteral("_SFPDATE_")).toDate();
    static const QStringList receipts = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                         QStringLiteral("ПОСТУПЛЕНИЕ_ОС")};
    if (target->Kind == kObligation && receipts.contains(source->Kind) && !number.isEmpty() && invoiceDate.isValid())
        return text + QStringLiteral("СФ № ") + number + QStringLiteral(" от ") + invoiceDate.toString(DnShortDateFormat);
    return text + QStringLiteral("№ ") + DataLayer::ValueText(source->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed() +
           QStringLiteral(" от ") + source->JournalValue(QStringLiteral("_DOCDATE_")).toDate().toString(DnShortDateFormat) +
           QStringLiteral(" (") + source->Kind + QLatin1Char(')');
}

void FillFromBasis(TDocument* t, TDocument* s)
{
    // Both journal records are needed: the target's gives the id for the links, the source's gives
    // the values.
    if (!t || !s || !t->JournalRecord || !s->JournalRecord)
        return;
    const cds::Value id = t->JournalValue(QStringLiteral("_ID_"));
    const bool stockSource = IsStockKind(s->Kind);
    // 1. Stock to stock: the header and every row.
    if (stockSource && IsStockKind(t->Kind) && t->Header && s->Header) {
        // The form may or may not have created the header record already; inserting a second one
        // would give the document two headers.
        if (t->Header->RecordCount() == 0)
            t->Header->Insert();
        else
            t->Header->Edit();
        CopyCommon(s->Header, t->Header);
        // CopyCommon leaves the link out, so it is set here; otherwise the header would not belong
        // to the new document.
        t->Header->SetFieldValue(QStringLiteral("_CONNECT_"), id);
        t->Header->Post();
        if (s->Rows && t->Rows) {
            cds::ClientDataSet* c = s->Rows->ctClientDataSet1;
            // Moves the source's current row to the end. Rows are added to those the target
            // already has, so filling the same target twice would double them.
            for (c->First(); !c->Eof(); c->Next()) {
                t->Rows->Insert();
                CopyCommon(s->Rows, t->Rows);
                t->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), id);
                t->Rows->Post();
            }
        }
    }
    // 2. A payment order of a stock document: the counterparty and the credit side.
    if (stockSource && t->Kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))
        Put(t->Header, Take(s->Header, QStringList{QStringLiteral("_IDLS_"), QStringLiteral("_IDKAG_")} + SideKeys(QStringLiteral("KS"))));
    // 3, 4. A budget obligation.
    if (t->Kind == kObligation && (stockSource || s->Kind == kTypical))
        FillObligation(t, s);
    // 5. A cash order of a stock document.
    if (stockSource && (t->Kind == kCashIn || t->Kind == kCashOut)) {
        // The header takes the credit account with its analytics, while the counterparty goes to
        // the journal record. Step 9 does not copy "_IDKAG_", so this value survives it.
        Put(t->Header, Take(s->Header, SideKeys(QStringLiteral("KS"))));
        Put(t->JournalRecord, {{QStringLiteral("_IDKAG_"), Get(s->Header, QStringLiteral("_IDKAG_"))}});
    }
    const QString basis = BasisText(t, s);
    // 7, 8. Advance invoices of cash orders and bank statements.
    if ((s->Kind.startsWith(kCashIn) && t->Kind == kInvoiceIssued) || (s->Kind.startsWith(kCashOut) && t->Kind == kInvoiceReceived)) {
        FillAdvanceInvoice(t, s, false, basis);
        // Returning here keeps step 9 from overwriting the converted sums with the source's raw
        // ones.
        return;
    }
    if (s->Kind == kBank && (t->Kind == kInvoiceIssued || t->Kind == kInvoiceReceived)) {
        FillAdvanceInvoice(t, s, true, basis);
        return;
    }
    // 9. Any other pair: the journal record's amounts, currency and VAT settings.
    QList<std::pair<QString, cds::Value>> journal = {{QStringLiteral("_DOCDESCR_"), cds::Value(basis)},
                                                     {QStringLiteral("_IDHOPER_"), cds::Value(t->BasisOperationId)},
                                                     {QStringLiteral("_IDDOCOSN_"), s->JournalValue(QStringLiteral("_ID_"))}};
    // Pairs handled by steps 1 to 5 also arrive here, so their journal record gets the amounts
    // too. The sums are copied together with currency and rate, without recalculation.
    journal += Take(s->JournalRecord,
                    {QStringLiteral("_DOCSUM_"), QStringLiteral("_DOCCOL_"), QStringLiteral("_IDCUR_"), QStringLiteral("_CURS_"),
                     QStringLiteral("_IDURL_"), QStringLiteral("_IDUA_"), QStringLiteral("_STNDS_"), QStringLiteral("_ISVTCNDS_"),
                     QStringLiteral("_ISNDS_"), QStringLiteral("_DOCNDS_"), QStringLiteral("_DOCNDSRUR_"),
                     QStringLiteral("_DOCSUMRUR_"), QStringLiteral("_IFIN_")});
    Put(t->JournalRecord, journal);
}

// Each early return before the form is opened leaves nothing behind: the rules set is local and
// the target is still held by a unique_ptr.
QWidget* EnterDocOsn(TDocument* source, bool fromForm, const QString& targetKind)
{
    if (!source || !source->JournalRecord)
        return nullptr;
    TDnDataSet rules(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ"));
    if (!rules.IsReady)
        return nullptr;
    // Ids only: the condition is made of numbers.
    QString condition = QStringLiteral("(element_ <> 0) and (iddocsr_=%1) and (idopersr_=%2)")
                            .arg(RefIdOf(source->JournalValue(QStringLiteral("_IDCODE_"))))
                            .arg(RefIdOf(source->JournalValue(QStringLiteral("_IDHOPER_"))));
    if (!targetKind.isEmpty()) {
        TDnDataSet* kinds = DocumentKinds();
        // An unknown kind keeps -1 in the condition. Dropping the condition instead would offer
        // rules for other kinds than the one asked for.
        int kindId = -1;
        if (kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(targetKind), false, cds::LocateDefault))
            kindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
        condition += QStringLiteral(" and (iddocdst_=%1)").arg(kindId);
    }
    rules.AddCondition(condition, true);
    if (!rules.Open())
        return nullptr;
    // Sets the order in which the rules are offered to the user.
    rules.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("CODE_"));
    QStringList lines;
    cds::ClientDataSet* c = rules.ctClientDataSet1;
    // Rules marked as deleted are skipped. The others become "description=id" lines, and the id
    // after the sign identifies the choice later.
    for (c->First(); !c->Eof(); c->Next())
        if (DataLayer::ValueText(rules.GetFieldValue(QStringLiteral("_DEL_"))).trimmed() != QStringLiteral("1"))
            lines << DataLayer::ValueText(rules.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed() + QLatin1Char('=') +
                         QString::number(RefIdOf(rules.GetFieldValue(QStringLiteral("_ID_"))));
    if (lines.isEmpty()) {
        ShowMessageBox(QStringLiteral("По этому типу документов \"ввод на основании\" не предусмотрен!"), kTitle, MB_ICONERROR);
        return nullptr;
    }
    TReferenceServices* services = ReferenceServices();
    // Without the reference services the first rule is taken. The id is cut after the last equals
    // sign, so a description with such a sign does no harm: "A=B=12" gives "12".
    const QString chosen = services ? services->ChooseValueFromList(lines, kTitle) : lines.first().section(QLatin1Char('='), -1);
    if (chosen.isEmpty() || !rules.LocateRecord(QStringLiteral("_ID_"), cds::Value(chosen.toInt()), false, cds::LocateDefault))
        return nullptr;
    const int targetKindId = RefIdOf(rules.GetFieldValue(QStringLiteral("_IDDOCDST_")));
    const int operation = RefIdOf(rules.GetFieldValue(QStringLiteral("_IDOPERDST_")));
    // The window name is obtained before the document is created, and an empty one ends the entry.
    // The same name serves below to find the opened form.
    const QString windowName = ActivateOpenWindow(QStringLiteral("DOCUMENT"), QStringLiteral("0"), QString(), QString());
    if (windowName.isEmpty())
        return nullptr;
    std::unique_ptr<TDocument> target(TDocument::CreateByKindId(nullptr, targetKindId, 0, true, false));
    if (!target || !target->Loaded)
        return nullptr;
    // The check needs the target's kind and so comes after its creation; a refused target is
    // deleted by the unique_ptr. These pairs can be filled from the source's current row, which is
    // selected in the source's form.
    if (!fromForm) {
        QString refusal;
        const QString s = source->Kind, t = target->Kind;
        if (s == kTypical && t == kObligation)
            refusal = QStringLiteral("Ввод бюджетного обязательства производится из формы документа!");
        else if ((s.startsWith(kCashIn) && t == kInvoiceIssued) || (s.startsWith(kCashOut) && t == kInvoiceReceived) ||
                 (s == kBank && (t == kInvoiceIssued || t == kInvoiceReceived)))
            refusal = QStringLiteral("Ввод авансовой СФ производится из формы документа!");
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, kTitle, MB_ICONERROR);
            return nullptr;
        }
    }
    // Set before the opening, because the filling reads it for the accounts and for the operation
    // of the journal record.
    target->BasisOperationId = operation;
    TDocument* document = target.release();
    // The opening frees the document when it fails after the form was asked for.
    if (!OpenDocumentForm(document, domOnBasis, source))
        return nullptr;
    // If the name finds no window, the form is recognised among the application's widgets by the
    // document it holds.
    QWidget* form = FindMDIChildHandle(windowName, false);
    if (!form)
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TCustomDocumentForm*>(w); f && f->Document == document)
                form = f;
    // The queued call runs when control is back in the event loop, after this function has
    // returned, so the caller gets a form that is not filled yet. The method is found by its name,
    // which therefore must stay the same in the form.
    if (form)
        QMetaObject::invokeMethod(form, "FillFromBasisMessage", Qt::QueuedConnection);
    return form;
}
